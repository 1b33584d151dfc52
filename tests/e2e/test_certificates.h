#pragma once
// Tests only: a certificate authority and a server certificate it signs,
// made at run time (P-256 keys, valid from an hour ago for a day), in PEM.
// No key is kept anywhere but in the test's own files.
#include <string>
#include <vector>

namespace kuv {

struct TTestCertificates {
  std::string CaCertificate;      // the authority's certificate
  std::string ServerCertificate;  // issued for the names given
  std::string ServerKey;
};

// names: IP addresses and DNS names, the server certificate's alternative names.
TTestCertificates MakeTestCertificates(const std::vector<std::string>& names);

}  // namespace kuv
