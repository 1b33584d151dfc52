#pragma once
// TNetworkList: networks in the CIDR form ("169.254.0.0/16", "fe80::/10",
// a lone address for itself), separated by ";", and whether an address
// falls in one of them. An IPv4 address mapped into IPv6 (::ffff:a.b.c.d)
// counts as the IPv4 address.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct sockaddr;

namespace kuv {

class TNetworkList {
 public:
  // Raises "Rede inválida: X" for an entry that is not a network.
  explicit TNetworkList(const std::string& text);

  bool Contains(const sockaddr& address) const;
  // The same for an address in text form; false for what is no address.
  bool Contains(const std::string& address) const;

 private:
  // Every address as 16 bytes: IPv4 in its mapped form.
  using TBytes = std::array<uint8_t, 16>;
  struct TNetwork {
    TBytes Base;
    int Bits;  // of the 16 bytes
  };
  bool Contains(const TBytes& address) const;

  std::vector<TNetwork> networks_;
};

}  // namespace kuv
