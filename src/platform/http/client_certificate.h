#pragma once
// The client certificate presented in the TLS handshake: a certificate, its
// private key and the chain, held as OpenSSL objects. It comes either from the
// certificate store (which already holds OpenSSL objects) or from PFX data and
// its password; the password is used while parsing and never kept.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <openssl/x509.h>

namespace platform::http {

class TClientCertificate {
public:
  // No certificate.
  TClientCertificate() = default;

  // Takes references of its own; the caller keeps (and frees) its objects.
  // `chain` may be null.
  static TClientCertificate FromPair(X509* cert, EVP_PKEY* key, STACK_OF(X509)* chain = nullptr);
  // Parses PKCS#12 data. A failure does not raise: the object then carries the
  // error number that a request with it reports, before any connection.
  static TClientCertificate FromPfx(std::string_view pfx, std::string_view password);

  bool Empty() const { return !data_ && errorCode_ == 0; }
  // 0, kErrClientCertNoPrivateKey (no key or a key that is not the
  // certificate's) or kErrClientCertNoAccessPrivateKey (PFX unreadable).
  uint32_t ErrorCode() const { return errorCode_; }
  const std::string& ErrorDetail() const { return errorDetail_; }

  // Puts certificate, key and chain into a TLS context; false when OpenSSL refuses.
  bool Install(SSL_CTX* ctx) const;

private:
  struct Data;
  std::shared_ptr<const Data> data_;
  uint32_t errorCode_ = 0;
  std::string errorDetail_;
};

}  // namespace platform::http
