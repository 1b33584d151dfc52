/*
 * Parses the list in the constructor into base addresses with a prefix length, and answers lookups
 * by comparing leading bits. The text and sockaddr forms of Contains both turn their address into
 * 16 bytes and end in the byte form, so IPv4 and its mapped IPv6 spelling compare alike.
 */
#include "server/system/network_list.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

// The mapped prefix of IPv4 in IPv6: 80 zero bits, 16 one bits.
constexpr int kMappedBits = 96;

using TBytes = std::array<uint8_t, 16>;

TBytes MappedV4(const in_addr& v4) {
  TBytes bytes{};
  bytes[10] = bytes[11] = 0xFF;
  std::memcpy(bytes.data() + 12, &v4, 4);
  return bytes;
}

// The address's 16 bytes; false for what is no address.
bool ParseNetworkAddress(const std::string& text, TBytes& bytes, bool& v4) {
  in_addr a4{};
  in6_addr a6{};
  v4 = inet_pton(AF_INET, text.c_str(), &a4) == 1;
  if (v4) bytes = MappedV4(a4);
  else if (inet_pton(AF_INET6, text.c_str(), &a6) == 1) std::memcpy(bytes.data(), &a6, 16);
  else return false;
  return true;
}

std::string TrimmedEntry(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

TNetworkList::TNetworkList(const std::string& text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = std::min(text.find(';', start), text.size());
    std::string entry = TrimmedEntry(text.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    auto refuse = [&entry] { throw Exception(std::string("Rede inválida: "_w) + entry); };
    size_t slash = entry.find('/');
    TNetwork network{};
    bool v4 = false;
    if (!ParseNetworkAddress(entry.substr(0, slash), network.Base, v4)) refuse();
    const int width = v4 ? 32 : 128;
    int bits = width;
    if (slash != std::string::npos) {
      const char* first = entry.data() + slash + 1;
      const char* last = entry.data() + entry.size();
      auto [stop, error] = std::from_chars(first, last, bits);
      // from_chars accepts a minus sign and stops at the first character that is no digit, hence
      // the tests for a negative number and for text left over, as in "8x".
      if (error != std::errc() || stop != last || first == last || bits < 0 || bits > width) refuse();
    }
    // An IPv4 /16 becomes 112, and /0 becomes 96, which covers the IPv4 addresses but no other
    // IPv6 ones.
    network.Bits = v4 ? kMappedBits + bits : bits;
    networks_.push_back(network);
  }
}

bool TNetworkList::Contains(const TBytes& address) const {
  for (const TNetwork& n : networks_) {
    const int whole = n.Bits / 8, rest = n.Bits % 8;
    if (std::memcmp(address.data(), n.Base.data(), static_cast<size_t>(whole)) != 0) continue;
    // For fe80::/10, whole is 1 and rest is 2: 0xFF00 >> 2 leaves 0xC0 in the low byte, so febf
    // matches and fec0 does not. With rest 0 the next byte is not read, which matters at 128 bits,
    // where index 16 would be past the end.
    const uint8_t mask = static_cast<uint8_t>(0xFF00 >> rest);
    if (rest == 0 || ((address[static_cast<size_t>(whole)] ^ n.Base[static_cast<size_t>(whole)]) & mask) == 0)
      return true;
  }
  return false;
}

bool TNetworkList::Contains(const sockaddr& address) const {
  // The reference must be to a full sockaddr_in or sockaddr_in6, as its family says, since the
  // casts read beyond the generic header.
  if (address.sa_family == AF_INET) return Contains(MappedV4(reinterpret_cast<const sockaddr_in&>(address).sin_addr));
  if (address.sa_family != AF_INET6) return false;
  TBytes bytes;
  std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, 16);
  return Contains(bytes);
}

bool TNetworkList::Contains(const std::string& address) const {
  TBytes bytes;
  bool v4;
  return ParseNetworkAddress(address, bytes, v4) && Contains(bytes);
}

}  // namespace kuv
