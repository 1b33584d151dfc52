/*
 * Checks TNetworkList from outside: which addresses a list covers, in text and in socket form, and
 * which entries its constructor refuses.
 */
#include "server/system/network_list.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

TEST(NetworkList, AddressesFallInTheirNetworksWhateverTheirForm) {
  // The list mixes a blank after a separator, a lone address, prefixes that end inside a byte and
  // empty entries at the end.
  const TNetworkList deny("169.254.0.0/16; fe80::/10;10.1.2.3;192.168.0.0/23;;");
  struct TCase {
    const char* address;
    bool inside;
  } cases[] = {
      {"169.254.169.254", true},  {"169.254.0.0", true},       {"169.255.0.1", false},
      {"::ffff:169.254.169.254", true},  // an IPv4 address mapped into IPv6 is that address
      {"fe80::1", true},          {"febf:ffff::1", true},      {"fec0::1", false},
      {"10.1.2.3", true},         {"10.1.2.4", false},         {"192.168.1.255", true},
      {"192.168.2.0", false},     {"127.0.0.1", false},        {"::1", false},
      {"nome.exemplo", false},    {"", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(deny.Contains(std::string(c.address)), c.inside) << c.address;

  // Addresses as the system gives them to a connection.
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  inet_pton(AF_INET, "169.254.1.1", &v4.sin_addr);
  EXPECT_TRUE(deny.Contains(reinterpret_cast<const sockaddr&>(v4)));
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  inet_pton(AF_INET6, "::ffff:10.1.2.3", &v6.sin6_addr);
  EXPECT_TRUE(deny.Contains(reinterpret_cast<const sockaddr&>(v6)));
  inet_pton(AF_INET6, "2001:db8::1", &v6.sin6_addr);
  EXPECT_FALSE(deny.Contains(reinterpret_cast<const sockaddr&>(v6)));

  EXPECT_TRUE(TNetworkList("0.0.0.0/0").Contains(std::string("8.8.8.8")));
  // An empty text is a valid list that covers nothing.
  EXPECT_FALSE(TNetworkList("").Contains(std::string("169.254.169.254")));
}

TEST(NetworkList, EntriesThatAreNoNetworkAreRefused) {
  for (const char* bad : {"169.254.0.0/33", "fe80::/129", "10.0.0.0/", "10.0.0.0/x", "10.0.0/8", "exemplo.com",
                          "10.0.0.0/-1"}) {
    try {
      // A valid entry stands first, so the message must name the refused entry alone and not the
      // whole text.
      TNetworkList list(std::string("127.0.0.0/8;") + bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Rede inválida: "_w) + bad);
    }
  }
}

}  // namespace
}  // namespace kuv
