/*
 * Builds a small certificate chain in memory with OpenSSL. MakeTestCertificates creates two keys,
 * a self-signed authority and a server certificate naming that authority as issuer, and signs both
 * with the authority's key. The helpers add extensions and write PEM text, while Check turns a
 * failed step into an exception. Each certificate must be complete before it is signed, since the
 * signature covers its extensions.
 */
#include "tests/e2e/test_certificates.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace kuv {

namespace {

// The free function is a template argument, so the deleter holds no state. It must return void,
// which is why TBio uses BIO_free_all and not BIO_free.
template <class T, void (*Free)(T*)>
struct TOpenSslFree {
  void operator()(T* p) const { Free(p); }
};
using TKey = std::unique_ptr<EVP_PKEY, TOpenSslFree<EVP_PKEY, EVP_PKEY_free>>;
using TCertificate = std::unique_ptr<X509, TOpenSslFree<X509, X509_free>>;
using TBio = std::unique_ptr<BIO, TOpenSslFree<BIO, BIO_free_all>>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

TKey NewKey() {
  TKey key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key generation");
  return key;
}

// The value is in OpenSSL's configuration syntax. The context supplies the certificates from which
// "hash" and "keyid:always" are computed. X509_add_ext stores a copy, so the local extension is
// freed.
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  Check(extension != nullptr, "extension");
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// A certificate of the subject's key; issuer null: signed by itself.
TCertificate NewCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer) {
  TCertificate certificate(X509_new());
  X509* c = certificate.get();
  // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600);
  X509_set_pubkey(c, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509_set_issuer_name(c, X509_get_subject_name(issuer ? issuer : c));
  // Needs the public key set above, and must precede the authority identifier: a self-signed
  // certificate is its own issuer, and "keyid:always" reads this identifier from the issuer.
  AddExtension(c, issuer ? issuer : c, NID_subject_key_identifier, "hash");
  AddExtension(c, issuer ? issuer : c, NID_authority_key_identifier, "keyid:always");
  return certificate;
}

void Sign(X509* certificate, EVP_PKEY* key) { Check(X509_sign(certificate, key, EVP_sha256()) > 0, "signature"); }

// "IP:..." for an address, "DNS:..." for a name.
std::string AlternativeNames(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    unsigned char address[16];
    const bool ip = inet_pton(AF_INET, name.c_str(), address) == 1 || inet_pton(AF_INET6, name.c_str(), address) == 1;
    list += (list.empty() ? "" : ",") + std::string(ip ? "IP:" : "DNS:") + name;
  }
  return list;
}

template <class Write>
std::string Pem(Write write) {
  TBio bio(BIO_new(BIO_s_mem()));
  Check(write(bio.get()) == 1, "PEM");
  char* data = nullptr;
  // The pointer leads into the BIO's own memory, so the text is copied before the BIO is freed on
  // return.
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

}  // namespace

TTestCertificates MakeTestCertificates(const std::vector<std::string>& names) {
  TKey caKey = NewKey(), serverKey = NewKey();
  TCertificate ca = NewCertificate(caKey.get(), "Autoridade de teste", 1, nullptr);
  AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  Sign(ca.get(), caKey.get());
  TCertificate server = NewCertificate(serverKey.get(), "Servidor de teste", 2, ca.get());
  AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(server.get(), ca.get(), NID_subject_alt_name, AlternativeNames(names));
  Sign(server.get(), caKey.get());
  // The order follows the fields of TTestCertificates.
  return {Pem([&](BIO* b) { return PEM_write_bio_X509(b, ca.get()); }),
          Pem([&](BIO* b) { return PEM_write_bio_X509(b, server.get()); }),
          Pem([&](BIO* b) {
            // No cipher is given, so the key is written unencrypted and can be read without a
            // passphrase.
            return PEM_write_bio_PrivateKey(b, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
          })};
}

}  // namespace kuv
