#pragma once
// Certificate stores, keys and the picker, in place of the system's certificate
// stores and crypto API. A store is a folder; each certificate in it is kept as
// its public certificate ("<serial>-<thumb>.cer", DER) beside its PKCS#12 file
// (".p12"), which stays encrypted with its own password: the store never holds
// a password. A key marked as hardware (".hw" beside them) stands for a token
// key: it is reached only after its PIN has been set, and never exported.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/util/exceptions.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace platform::certstore {

// Error codes in the numbering the certificate code expects of the system API.
namespace err {
inline constexpr uint32_t kNotFound = 0x80092004;        // CRYPT_E_NOT_FOUND
inline constexpr uint32_t kBadData = 0x80090005;         // NTE_BAD_DATA
inline constexpr uint32_t kBadAlgorithm = 0x80090008;    // NTE_BAD_ALGID
inline constexpr uint32_t kBadKeyset = 0x80090016;       // NTE_BAD_KEYSET
inline constexpr uint32_t kBadSignature = 0x80090006;    // NTE_BAD_SIGNATURE
inline constexpr uint32_t kNotExportable = 0x8009000B;   // NTE_BAD_KEY_STATE
inline constexpr uint32_t kWrongPassword = 0x80070056;   // ERROR_INVALID_PASSWORD
inline constexpr uint32_t kWrongPin = 0x8010006B;        // SCARD_W_WRONG_CHV
inline constexpr uint32_t kPinLocked = 0x8010006C;       // SCARD_W_CHV_BLOCKED
inline constexpr uint32_t kPinNeeded = 0x8010006F;       // SCARD_W_CARD_NOT_AUTHENTICATED
inline constexpr uint32_t kStoreOpen = 0x80070002;       // ERROR_FILE_NOT_FOUND
inline constexpr uint32_t kWrite = 0x8007001D;           // ERROR_WRITE_FAULT
}  // namespace err

class ECertStoreError : public platform::util::EVAZaException {
public:
  ECertStoreError(const std::string& msg, uint32_t code) : EVAZaException(msg), code_(code) {}
  uint32_t Code() const { return code_; }

private:
  uint32_t code_;
};

// ---- Store locations (settings) ---------------------------------------------

enum class TStoreLocation { CurrentUser, LocalMachine };

// Root folder of a location. Current user: $XDG_DATA_HOME (or ~/.local/share)
// + "/Dunel/certstore"; local machine: "/var/lib/Dunel/certstore".
std::string StoreRoot(TStoreLocation loc);
// Replaces the root of a location (the setting; empty restores the default).
void SetStoreRoot(TStoreLocation loc, const std::string& folder);
// Root + "/" + store name (reduced to safe characters), e.g. ".../certstore/My".
std::string StorePath(TStoreLocation loc, std::string_view storeName);

// ---- Certificates -----------------------------------------------------------

class TCertificate {
public:
  TCertificate() = default;
  // DER bytes; raises ECertStoreError(kBadData) when they are not a certificate.
  static TCertificate FromDER(std::string_view der);
  static TCertificate FromPEM(std::string_view pem);
  explicit operator bool() const { return x_ != nullptr; }

  std::string DER() const;
  // Serial bytes from the most significant, two uppercase hex digits each;
  // a DER leading zero byte is kept ("00...").
  std::string SerialNumber() const;
  // SHA-1 of the DER, uppercase hex.
  std::string Thumbprint() const;
  // X.500 string form, most specific entry first: "CN=..., OU=..., O=..., C=BR".
  std::string SubjectName() const;
  std::string IssuerName() const;
  // Validity, seconds since 1970 (UTC).
  int64_t NotBefore() const;
  int64_t NotAfter() const;
  // DER content (the extnValue octets) of the extension with the dotted OID.
  std::optional<std::string> Extension(std::string_view oid) const;
  // The otherName entries of subjectAltName: type OID (dotted) and the DER of the value.
  std::vector<std::pair<std::string, std::string>> OtherNames() const;
  bool SameAs(const TCertificate& o) const;

  X509* Handle() const { return x_.get(); }
  static TCertificate Adopt(X509* x);  // takes a reference

private:
  std::shared_ptr<X509> x_;
};

// ---- Digests ----------------------------------------------------------------

// "md5", "sha1", "sha256", "sha512" (and whatever else OpenSSL's default provider knows).
class THash {
public:
  // Raises ECertStoreError(kBadAlgorithm) for an unknown digest.
  explicit THash(std::string_view algorithm);
  ~THash();
  THash(const THash&) = delete;
  THash& operator=(const THash&) = delete;
  void Update(std::string_view data);
  std::string Final();  // raw bytes
  const std::string& Algorithm() const { return alg_; }

private:
  std::string alg_;
  struct Impl;
  std::unique_ptr<Impl> p_;
};
std::string Hash(std::string_view algorithm, std::string_view data);

// RSA PKCS#1 v1.5 check of `signature` (big-endian) over a digest already computed.
bool VerifyDigest(const TCertificate& cert, std::string_view algorithm, std::string_view digest,
                  std::string_view signature);

// ---- Private keys -----------------------------------------------------------

enum class TKeyKind { Software, Hardware };

// A private key reached through a certificate. Software keys are open as soon
// as they are acquired; hardware keys need their PIN (SetPin) once per process.
class TPrivateKey {
public:
  TKeyKind Kind() const { return kind_; }
  bool IsHardware() const { return kind_ == TKeyKind::Hardware; }
  bool Exportable() const { return kind_ == TKeyKind::Software; }
  // Hardware keys: checks the PIN and opens the key for this process; an empty
  // PIN closes it again. Returns 0 or an err:: code (kWrongPin). Software keys: 0.
  uint32_t SetPin(std::string_view pin);
  // RSA PKCS#1 v1.5 signature of a digest, big-endian. ECertStoreError on failure
  // (kPinNeeded for a hardware key whose PIN has not been set).
  std::string SignDigest(std::string_view algorithm, std::string_view digest) const;
  // The key for TLS and export; null for a hardware key without PIN.
  EVP_PKEY* Handle() const;

private:
  friend class TStore;
  friend class TMemoryStore;
  TKeyKind kind_ = TKeyKind::Software;
  std::shared_ptr<EVP_PKEY> key_;  // software keys
  std::string tokenId_;            // hardware keys: entry whose PIN opens it
  std::string p12Path_;
};

// ---- Stores -----------------------------------------------------------------

// The certificates of one PFX, opened with its password (an in-memory store).
class TMemoryStore {
public:
  // Raises ECertStoreError: kBadData when the data is not PKCS#12, kWrongPassword
  // when the password does not open it.
  static TMemoryStore FromPFX(std::string_view pfx, std::string_view password);
  static bool IsPFXBlob(std::string_view data);
  static bool VerifyPFXPassword(std::string_view pfx, std::string_view password);

  const std::vector<TCertificate>& Certificates() const { return certs_; }
  // The key belonging to the certificate, when the PFX holds it.
  std::optional<TPrivateKey> PrivateKey(const TCertificate& cert) const;

private:
  std::vector<TCertificate> certs_;
  std::vector<std::shared_ptr<EVP_PKEY>> keys_;  // parallel to certs_ (null when none)
};

class TStore {
public:
  // Opens an existing store folder; ECertStoreError(kStoreOpen) when it is missing.
  static TStore Open(const std::string& folder);
  // Opens, creating the folder (mode 0700) when needed.
  static TStore OpenOrCreate(const std::string& folder);
  const std::string& Folder() const { return folder_; }

  // Every certificate in store order (file name order).
  std::vector<TCertificate> Enumerate() const;
  // First certificate whose SerialNumber() equals `serial` (upper hex, no blanks).
  std::optional<TCertificate> FindBySerial(std::string_view serial) const;
  // Kind of the certificate's private key; nothing when the store holds no key for it.
  std::optional<TKeyKind> KeyKind(const TCertificate& cert) const;
  // The private key. A software key is opened with `password` (its PKCS#12
  // password): ECertStoreError(kBadKeyset) when it does not open. A hardware key
  // comes back closed unless its PIN was set before in this process.
  TPrivateKey AcquirePrivateKey(const TCertificate& cert, std::string_view password) const;
  // The stored PKCS#12 of the certificate (still encrypted).
  std::optional<std::string> StoredPFX(const TCertificate& cert) const;

  // Imports the certificate that carries a private key in `pfx` (plus its chain,
  // for Chain()); the PKCS#12 is written anew, encrypted with the same password
  // (AES-256, PBKDF2), files mode 0600. Returns the imported certificate.
  TCertificate ImportPFX(std::string_view pfx, std::string_view password,
                         TKeyKind kind = TKeyKind::Software);
  // A certificate without key (a CA, a partner's certificate).
  void AddCertificate(const TCertificate& cert);
  bool Remove(const TCertificate& cert);

private:
  std::string folder_;
  std::string BaseName(const TCertificate& cert) const;
};

// The chain of `cert` up to its root, the certificate first: issuers are looked
// for among `extra` and in the stores given.
std::vector<TCertificate> BuildChain(const TCertificate& cert, const std::vector<TCertificate>& extra,
                                     const std::vector<TStore>& stores = {});

// A PFX of the certificate, its key and chain, encrypted with `password`.
// ECertStoreError(kNotExportable) for a key that cannot be exported.
std::string ExportPFX(const TCertificate& cert, const TPrivateKey& key,
                      const std::vector<TCertificate>& chain, std::string_view password);

// ---- Picker -----------------------------------------------------------------

struct TPickerRequest {
  std::string Title;
  std::string Text;
  std::vector<TCertificate> Certificates;
};
// Returns the index of the chosen certificate, or nothing when cancelled.
using TPicker = std::function<std::optional<size_t>(const TPickerRequest&)>;
// The issuer installs a dialog; tests install a function. Without one the choice is cancelled.
void SetPicker(TPicker picker);
std::optional<size_t> Pick(const TPickerRequest& request);

}  // namespace platform::certstore
