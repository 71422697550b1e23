/*
 * Holds a client certificate with its private key and chain, and loads them into a TLS context.
 * FromPfx unpacks PKCS#12 data and hands the parts to FromPair, which checks that key and
 * certificate belong together and takes references of its own. Either way the result has data_ set
 * or carries an error number without data. Copies share one constant Data, which releases the
 * OpenSSL objects with the last copy.
 */
#include "platform/http/client_certificate.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "platform/http/http_errors.h"

namespace platform::http {

struct TClientCertificate::Data {
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  STACK_OF(X509)* chain = nullptr;
  Data() = default;
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;
  ~Data() {
    X509_free(cert);
    EVP_PKEY_free(key);
    sk_X509_pop_free(chain, X509_free);
  }
};

namespace {

// Drains the thread's OpenSSL error queue, oldest entry first. Callers clear the queue before the
// work they report on, so that no earlier failure gets into the text.
std::string LastOpenSslError() {
  std::string text;
  unsigned long e;
  while ((e = ERR_get_error()) != 0) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text;
}

}  // namespace

TClientCertificate TClientCertificate::FromPair(X509* cert, EVP_PKEY* key, STACK_OF(X509)* chain) {
  TClientCertificate r;
  if (!cert || !key) {
    r.errorCode_ = kErrClientCertNoPrivateKey;
    r.errorDetail_ = "certificate or private key missing";
    return r;
  }
  ERR_clear_error();
  if (X509_check_private_key(cert, key) != 1) {
    r.errorCode_ = kErrClientCertNoPrivateKey;
    r.errorDetail_ = "private key does not belong to the certificate: " + LastOpenSslError();
    return r;
  }
  auto d = std::make_shared<Data>();
  // Adds a reference instead of copying, so the objects outlive the caller's own frees.
  X509_up_ref(cert);
  d->cert = cert;
  EVP_PKEY_up_ref(key);
  d->key = key;
  if (chain) d->chain = X509_chain_up_ref(chain);
  r.data_ = std::move(d);
  return r;
}

TClientCertificate TClientCertificate::FromPfx(std::string_view pfx, std::string_view password) {
  TClientCertificate r;
  ERR_clear_error();
  BIO* bio = BIO_new_mem_buf(pfx.data(), static_cast<int>(pfx.size()));
  PKCS12* p12 = bio ? d2i_PKCS12_bio(bio, nullptr) : nullptr;
  BIO_free(bio);
  if (!p12) {
    r.errorCode_ = kErrClientCertNoAccessPrivateKey;
    r.errorDetail_ = "PFX data unreadable: " + LastOpenSslError();
    return r;
  }
  // PKCS12_parse wants a C string; the copy is wiped as soon as it is used.
  std::string pass(password);
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* chain = nullptr;
  int ok = PKCS12_parse(p12, pass.c_str(), &key, &cert, &chain);
  OPENSSL_cleanse(pass.data(), pass.size());
  PKCS12_free(p12);
  if (ok != 1 || !cert) {
    r.errorCode_ = kErrClientCertNoAccessPrivateKey;
    r.errorDetail_ = "PFX could not be opened (wrong password?): " + LastOpenSslError();
  } else if (!key) {
    r.errorCode_ = kErrClientCertNoPrivateKey;
    r.errorDetail_ = "PFX holds no private key";
  } else {
    r = FromPair(cert, key, chain);
  }
  // These references came from PKCS12_parse; FromPair took its own, so they are released on every
  // outcome. The free functions accept null.
  X509_free(cert);
  EVP_PKEY_free(key);
  sk_X509_pop_free(chain, X509_free);
  return r;
}

bool TClientCertificate::Install(SSL_CTX* ctx) const {
  // An object with an error has no data either and gives true here, so ErrorCode() has to be
  // checked first, as THttpClient::Execute does.
  if (!data_) return true;
  if (SSL_CTX_use_certificate(ctx, data_->cert) != 1) return false;
  if (SSL_CTX_use_PrivateKey(ctx, data_->key) != 1) return false;
  if (data_->chain)
    for (int i = 0; i < sk_X509_num(data_->chain); ++i)
      if (SSL_CTX_add1_chain_cert(ctx, sk_X509_value(data_->chain, i)) != 1) return false;
  return SSL_CTX_check_private_key(ctx) == 1;
}

}  // namespace platform::http
