/*
 * Keeps certificates and RSA keys in plain folders on top of OpenSSL, and signs, verifies, builds
 * chains and exports PKCS#12 with them. An import opens the PFX in memory, finds the certificate
 * with its key, re-encrypts that pair plus the remaining certificates, and writes the files under
 * one base name derived from the certificate. Keys are later reached by that same base name:
 * software keys need the file's password, hardware keys a SetPin call first. Opened hardware keys
 * live in a process-wide map under one mutex; store roots and the picker share another. Failures
 * throw ECertStoreError, while lookups return empty results.
 */
#include "platform/certstore/certstore.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/util/crypto/crypto.h"
#include "platform/util/files/files.h"

namespace fs = std::filesystem;
namespace util = platform::util;

namespace platform::certstore {

namespace {

// The free function is a template argument, so the deleter has no state and each smart pointer
// stays the size of a raw one. unique_ptr does not call it for null.
template <class T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using P12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

// Takes over the caller's reference. Null becomes an empty shared_ptr, so callers can test the
// result directly.
std::shared_ptr<EVP_PKEY> AdoptKey(EVP_PKEY* k) {
  return k ? std::shared_ptr<EVP_PKEY>(k, EVP_PKEY_free) : nullptr;
}

// Text of the most recent OpenSSL error, empty when there is none. It empties the queue, so call
// it once per failure. As an argument to Fail it runs before Fail clears the queue, which is why
// the text survives.
std::string OpenSSLError() {
  unsigned long e = ERR_peek_last_error();
  std::string s;
  if (e) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    s = buf;
  }
  ERR_clear_error();
  return s;
}

// Clears the queue before throwing, so a later OpenSSLError call does not report this failure's
// leftovers.
[[noreturn]] void Fail(const std::string& msg, uint32_t code) {
  ERR_clear_error();
  throw ECertStoreError(msg, code);
}

// The BIO reads the caller's bytes in place without copying them, so data must outlive it.
BioPtr MemBio(std::string_view data) {
  return BioPtr(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
}

std::string BioText(BIO* b) {
  char* p = nullptr;
  long n = BIO_get_mem_data(b, &p);
  return std::string(p, static_cast<size_t>(n));
}

// Never returns null: an unknown name throws. The string copy supplies the terminating NUL that a
// string_view lacks.
const EVP_MD* Digest(std::string_view alg) {
  const EVP_MD* md = EVP_get_digestbyname(std::string(alg).c_str());
  if (!md) Fail("digest " + std::string(alg) + " unknown", err::kBadAlgorithm);
  return md;
}

// Null when the data does not decode as PKCS#12. No password is involved yet, and the error queue
// is cleared because callers also use this as a plain probe.
P12Ptr ParsePKCS12(std::string_view data) {
  BioPtr b = MemBio(data);
  P12Ptr p(d2i_PKCS12_bio(b.get(), nullptr));
  ERR_clear_error();
  return p;
}

// Result of opening a PKCS#12. Any part may be empty even when the password was right, so callers
// test key and cert separately.
struct Parsed {
  std::shared_ptr<EVP_PKEY> key;
  TCertificate cert;
  std::vector<TCertificate> others;
};

// Opens a PKCS#12; false when the password does not open it.
bool OpenPKCS12(PKCS12* p12, std::string_view password, Parsed& out) {
  // A private copy gives PKCS12_parse its terminating NUL and leaves a buffer that can be wiped on
  // both the failing and the succeeding path.
  std::string pass(password);
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  if (!PKCS12_parse(p12, pass.c_str(), &key, &cert, &ca)) {
    OPENSSL_cleanse(pass.data(), pass.size());
    ERR_clear_error();
    return false;
  }
  OPENSSL_cleanse(pass.data(), pass.size());
  out.key = AdoptKey(key);
  if (cert) {
    // Adopt adds its own reference, so the one handed out by PKCS12_parse is released right after.
    // The stack below follows the same pattern: each element is adopted, then pop_free drops the
    // stack's references.
    out.cert = TCertificate::Adopt(cert);
    X509_free(cert);
  }
  for (int i = 0; ca && i < sk_X509_num(ca); ++i) out.others.push_back(TCertificate::Adopt(sk_X509_value(ca, i)));
  sk_X509_pop_free(ca, X509_free);
  return true;
}

std::string NameText(const X509_NAME* name) {
  BioPtr b(BIO_new(BIO_s_mem()));
  // XN_FLAG_DN_REV prints the last entry of the name first, which puts the CN in front for names
  // encoded from country down to CN. The result is cut at 1024 bytes, not characters.
  const unsigned long flags = XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_DN_REV | ASN1_STRFLGS_UTF8_CONVERT |
                              ASN1_STRFLGS_ESC_CTRL | ASN1_STRFLGS_ESC_2253;
  X509_NAME_print_ex(b.get(), name, 0, flags);
  return BioText(b.get()).substr(0, 1024);
}

// Seconds since 1970, or 0 for a missing or unreadable time. timegm reads the fields as UTC;
// mktime would shift them by the local time zone.
int64_t TimeOf(const ASN1_TIME* t) {
  struct tm tm {};
  if (!t || !ASN1_TIME_to_tm(t, &tm)) return 0;
  return static_cast<int64_t>(timegm(&tm));
}

// Writes beside the target and renames over it, so a reader sees either the old file or the
// complete new one. The temporary name stays in the same folder because a rename cannot cross file
// systems.
bool WritePrivateFile(const std::string& path, std::string_view data) {
  const std::string tmp = path + ".tmp";
  {
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return false;
    ::chmod(tmp.c_str(), 0600);
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose counts towards success because buffered bytes may reach the disk only there, for
    // example when it is full.
    ok = (fclose(f) == 0) && ok;
    if (!ok) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return !ec;
}

// Hardware keys opened by their PIN in this process, by entry.
std::mutex g_tokenMutex;
// Keyed by tokenId_. Hold g_tokenMutex for every access.
std::map<std::string, std::shared_ptr<EVP_PKEY>>& Tokens() {
  static std::map<std::string, std::shared_ptr<EVP_PKEY>> m;
  return m;
}

// Guards both g_roots and the picker slot. It is not recursive, so nothing that runs under it may
// call StoreRoot, SetStoreRoot, SetPicker or Pick.
std::mutex g_settingsMutex;
// Index 0 is the current user, 1 the local machine. An empty string means the default root
// applies.
std::string g_roots[2];

TPicker& PickerSlot() {
  static TPicker p;
  return p;
}

// A missing or unreadable file comes back as an empty string, which ParsePKCS12 and FromDER then
// reject like any other bad data.
std::string ReadAll(const std::string& path) {
  auto d = util::ReadFileBytes(path);
  return d ? *d : std::string();
}

}  // namespace

// ---- locations ---------------------------------------------------------------

std::string StoreRoot(TStoreLocation loc) {
  {
    std::lock_guard<std::mutex> g(g_settingsMutex);
    const std::string& set = g_roots[loc == TStoreLocation::CurrentUser ? 0 : 1];
    // The return value is copied while the lock is still held, so a concurrent SetStoreRoot cannot
    // change it halfway.
    if (!set.empty()) return set;
  }
  if (loc == TStoreLocation::LocalMachine) return "/var/lib/Dunel/certstore";
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && *xdg) base = xdg;
  else {
    const char* home = std::getenv("HOME");
    // With HOME=/home/u and no XDG_DATA_HOME the root is /home/u/.local/share/Dunel/certstore.
    // Without HOME it becomes relative to the working directory.
    base = std::string(home && *home ? home : ".") + "/.local/share";
  }
  return base + "/Dunel/certstore";
}

void SetStoreRoot(TStoreLocation loc, const std::string& folder) {
  std::lock_guard<std::mutex> g(g_settingsMutex);
  g_roots[loc == TStoreLocation::CurrentUser ? 0 : 1] = folder;
}

std::string StorePath(TStoreLocation loc, std::string_view storeName) {
  return util::JoinInside(StoreRoot(loc), storeName);
}

// ---- certificates -------------------------------------------------------------

TCertificate TCertificate::Adopt(X509* x) {
  TCertificate c;
  if (x) {
    // The caller keeps its own reference; this extra one belongs to the shared_ptr. FromDER and
    // FromPEM skip this step because the object they get is already theirs.
    X509_up_ref(x);
    c.x_ = std::shared_ptr<X509>(x, X509_free);
  }
  return c;
}

TCertificate TCertificate::FromDER(std::string_view der) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (!x) Fail("not a DER certificate", err::kBadData);
  TCertificate c;
  c.x_ = std::shared_ptr<X509>(x, X509_free);
  return c;
}

TCertificate TCertificate::FromPEM(std::string_view pem) {
  BioPtr b = MemBio(pem);
  X509* x = PEM_read_bio_X509(b.get(), nullptr, nullptr, nullptr);
  if (!x) Fail("not a PEM certificate", err::kBadData);
  TCertificate c;
  c.x_ = std::shared_ptr<X509>(x, X509_free);
  return c;
}

std::string TCertificate::DER() const {
  if (!x_) return {};
  // A null buffer makes i2d_X509 allocate one, which must go back through OPENSSL_free.
  unsigned char* buf = nullptr;
  int n = i2d_X509(x_.get(), &buf);
  if (n <= 0) return {};
  std::string s(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
  OPENSSL_free(buf);
  return s;
}

std::string TCertificate::SerialNumber() const {
  if (!x_) return {};
  // The DER content of the INTEGER: a positive serial with its top bit set keeps its "00".
  const ASN1_INTEGER* sn = X509_get0_serialNumber(x_.get());
  unsigned char* buf = nullptr;
  int n = i2d_ASN1_INTEGER(const_cast<ASN1_INTEGER*>(sn), &buf);
  std::string s;
  if (n > 2) {
    // Tag, length (short or long form), content.
    int off = 2;
    // In the long form the low seven bits count the extra length bytes. Serial 5 encodes as 02 01
    // 05, so the offset is 2 and the result "05"; a 130-byte serial starts 02 81 82, so the offset
    // is 3.
    if (buf[1] & 0x80) off += buf[1] & 0x7F;
    s.assign(reinterpret_cast<char*>(buf) + off, static_cast<size_t>(n - off));
  }
  OPENSSL_free(buf);
  return util::ToHex(s, true);
}

std::string TCertificate::Thumbprint() const { return util::ToHex(util::SHA1(DER()), true); }
std::string TCertificate::SubjectName() const { return x_ ? NameText(X509_get_subject_name(x_.get())) : ""; }
std::string TCertificate::IssuerName() const { return x_ ? NameText(X509_get_issuer_name(x_.get())) : ""; }
int64_t TCertificate::NotBefore() const { return x_ ? TimeOf(X509_get0_notBefore(x_.get())) : 0; }
int64_t TCertificate::NotAfter() const { return x_ ? TimeOf(X509_get0_notAfter(x_.get())) : 0; }

std::optional<std::string> TCertificate::Extension(std::string_view oid) const {
  if (!x_) return std::nullopt;
  // The 1 accepts only dotted numbers, not OpenSSL's short or long names. Text that does not parse
  // gives nothing, just like an absent extension.
  ASN1_OBJECT* obj = OBJ_txt2obj(std::string(oid).c_str(), 1);
  if (!obj) return std::nullopt;
  int idx = X509_get_ext_by_OBJ(x_.get(), obj, -1);
  ASN1_OBJECT_free(obj);
  if (idx < 0) return std::nullopt;
  const ASN1_OCTET_STRING* d = X509_EXTENSION_get_data(X509_get_ext(x_.get(), idx));
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(d)), static_cast<size_t>(ASN1_STRING_length(d)));
}

std::vector<std::pair<std::string, std::string>> TCertificate::OtherNames() const {
  std::vector<std::pair<std::string, std::string>> r;
  if (!x_) return r;
  // Null when the extension is absent or cannot be decoded; both give an empty list.
  auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(x_.get(), NID_subject_alt_name, nullptr, nullptr));
  ERR_clear_error();
  if (!names) return r;
  for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
    const GENERAL_NAME* g = sk_GENERAL_NAME_value(names, i);
    if (g->type != GEN_OTHERNAME) continue;
    char oid[128];
    OBJ_obj2txt(oid, sizeof oid, g->d.otherName->type_id, 1);
    unsigned char* buf = nullptr;
    // Encodes the whole value, tag and length included, so the caller can still tell which string
    // type was used.
    int n = i2d_ASN1_TYPE(g->d.otherName->value, &buf);
    std::string v;
    if (n > 0) v.assign(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
    OPENSSL_free(buf);
    r.emplace_back(oid, v);
  }
  GENERAL_NAMES_free(names);
  return r;
}

// An empty certificate equals nothing, not even another empty one. PrivateKey relies on this to
// keep null away from OpenSSL.
bool TCertificate::SameAs(const TCertificate& o) const {
  return x_ && o.x_ && X509_cmp(x_.get(), o.x_.get()) == 0;
}

// ---- digests --------------------------------------------------------------------

struct THash::Impl {
  MdCtxPtr ctx;
};

THash::THash(std::string_view algorithm) : alg_(algorithm), p_(std::make_unique<Impl>()) {
  const EVP_MD* md = Digest(algorithm);
  p_->ctx.reset(EVP_MD_CTX_new());
  if (!p_->ctx || !EVP_DigestInit_ex(p_->ctx.get(), md, nullptr))
    Fail("digest " + alg_ + " not available: " + OpenSSLError(), err::kBadAlgorithm);
}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
THash::~THash() = default;

void THash::Update(std::string_view data) {
  if (!EVP_DigestUpdate(p_->ctx.get(), data.data(), data.size())) Fail("digest update failed", err::kBadData);
}

// Ends the computation: the context is not initialised again, so one THash gives one digest.
std::string THash::Final() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!EVP_DigestFinal_ex(p_->ctx.get(), md, &n)) Fail("digest failed", err::kBadData);
  return std::string(reinterpret_cast<char*>(md), n);
}

std::string Hash(std::string_view algorithm, std::string_view data) {
  THash h(algorithm);
  h.Update(data);
  return h.Final();
}

namespace {

// Shared by signing and verifying so that both use the same padding and digest settings. The init
// call must come first, since the other settings apply to the chosen operation. Naming the digest
// makes OpenSSL check the digest's length and wrap it in the PKCS#1 DigestInfo. A key that is not
// RSA fails at the padding step.
PkeyCtxPtr SignatureCtx(EVP_PKEY* key, std::string_view algorithm, bool sign) {
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new(key, nullptr));
  if (!ctx || (sign ? EVP_PKEY_sign_init(ctx.get()) : EVP_PKEY_verify_init(ctx.get())) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
      EVP_PKEY_CTX_set_signature_md(ctx.get(), Digest(algorithm)) <= 0)
    Fail("RSA context failed: " + OpenSSLError(), err::kBadAlgorithm);
  return ctx;
}

}  // namespace

// Expects the finished digest, not the data. A missing certificate, missing public key or unknown
// algorithm throws; a signature that does not match returns false.
bool VerifyDigest(const TCertificate& cert, std::string_view algorithm, std::string_view digest,
                  std::string_view signature) {
  if (!cert) Fail("Nenhum certificado.", err::kNotFound);
  EVP_PKEY* pub = X509_get0_pubkey(cert.Handle());
  if (!pub) Fail("certificate without public key", err::kBadData);
  PkeyCtxPtr ctx = SignatureCtx(pub, algorithm, false);
  int r = EVP_PKEY_verify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
  ERR_clear_error();
  // Only 1 means valid. 0 and negative results, such as for a signature of the wrong length, all
  // count as not verified.
  return r == 1;
}

// ---- private keys -----------------------------------------------------------------

EVP_PKEY* TPrivateKey::Handle() const {
  if (kind_ == TKeyKind::Software) return key_.get();
  std::lock_guard<std::mutex> g(g_tokenMutex);
  auto it = Tokens().find(tokenId_);
  return it == Tokens().end() ? nullptr : it->second.get();
}

uint32_t TPrivateKey::SetPin(std::string_view pin) {
  if (kind_ == TKeyKind::Software) return 0;
  if (pin.empty()) {
    std::lock_guard<std::mutex> g(g_tokenMutex);
    Tokens().erase(tokenId_);
    return 0;
  }
  // The PIN is tried as the password of the entry's PKCS#12 file. An unreadable file gives
  // kBadKeyset, a PIN that does not open it kWrongPin, and both return before the map is touched.
  P12Ptr p12 = ParsePKCS12(ReadAll(p12Path_));
  Parsed parsed;
  if (!p12) return err::kBadKeyset;
  if (!OpenPKCS12(p12.get(), pin, parsed) || !parsed.key) return err::kWrongPin;
  // Locked only now, so the slow password derivation above does not hold up other threads.
  std::lock_guard<std::mutex> g(g_tokenMutex);
  Tokens()[tokenId_] = parsed.key;
  return 0;
}

std::string TPrivateKey::SignDigest(std::string_view algorithm, std::string_view digest) const {
  EVP_PKEY* key = Handle();
  if (!key) {
    if (IsHardware()) Fail("PIN not set for the key", err::kPinNeeded);
    Fail("O certificado não tem chave privada.", err::kBadKeyset);
  }
  PkeyCtxPtr ctx = SignatureCtx(key, algorithm, true);
  size_t n = 0;
  const auto* d = reinterpret_cast<const unsigned char*>(digest.data());
  // The first call, without a buffer, only asks for the maximum size, for example 256 bytes for a
  // 2048-bit key. The second signs and sets n to the real length, to which the string is then cut.
  if (EVP_PKEY_sign(ctx.get(), nullptr, &n, d, digest.size()) <= 0) Fail("sign failed: " + OpenSSLError(), err::kBadData);
  std::string sig(n, '\0');
  if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &n, d, digest.size()) <= 0)
    Fail("sign failed: " + OpenSSLError(), err::kBadData);
  sig.resize(n);
  return sig;
}

// ---- memory store (PFX) ---------------------------------------------------------------

bool TMemoryStore::IsPFXBlob(std::string_view data) { return ParsePKCS12(data) != nullptr; }

// Checks the file's MAC only and extracts nothing. A PKCS#12 without a MAC therefore fails, and
// FromPFX refuses it too.
bool TMemoryStore::VerifyPFXPassword(std::string_view pfx, std::string_view password) {
  P12Ptr p = ParsePKCS12(pfx);
  if (!p) return false;
  std::string pass(password);
  // An empty password may be encoded either as no password or as an empty one.
  bool ok = PKCS12_verify_mac(p.get(), pass.c_str(), static_cast<int>(pass.size())) == 1 ||
            (pass.empty() && PKCS12_verify_mac(p.get(), nullptr, 0) == 1);
  OPENSSL_cleanse(pass.data(), pass.size());
  ERR_clear_error();
  return ok;
}

TMemoryStore TMemoryStore::FromPFX(std::string_view pfx, std::string_view password) {
  P12Ptr p = ParsePKCS12(pfx);
  if (!p) Fail("O arquivo não é um certificado PKCS#12 (PFX).", err::kBadData);
  if (!VerifyPFXPassword(pfx, password)) Fail("Senha do certificado (PFX) incorreta.", err::kWrongPassword);
  Parsed parsed;
  if (!OpenPKCS12(p.get(), password, parsed)) Fail("Senha do certificado (PFX) incorreta.", err::kWrongPassword);
  TMemoryStore s;
  // Certificates without key first, as a PFX lists them, then the one with the key.
  for (auto& c : parsed.others) {
    // Each push to certs_ needs a matching push to keys_, since PrivateKey reads both with the
    // same index.
    s.certs_.push_back(c);
    s.keys_.push_back(nullptr);
  }
  if (parsed.cert) {
    s.certs_.push_back(parsed.cert);
    s.keys_.push_back(parsed.key);
  }
  return s;
}

std::optional<TPrivateKey> TMemoryStore::PrivateKey(const TCertificate& cert) const {
  for (size_t i = 0; i < certs_.size(); ++i) {
    // The order of the tests matters: SameAs rules out an empty certificate before its handle is
    // used. The last test confirms that the key really belongs to the certificate.
    if (keys_[i] && certs_[i].SameAs(cert) && X509_check_private_key(cert.Handle(), keys_[i].get()) == 1) {
      TPrivateKey k;
      k.kind_ = TKeyKind::Software;
      k.key_ = keys_[i];
      return k;
    }
  }
  // Failed key comparisons leave entries in the OpenSSL queue.
  ERR_clear_error();
  return std::nullopt;
}

// ---- folder store --------------------------------------------------------------------

TStore TStore::Open(const std::string& folder) {
  if (!util::DirectoryExists(folder)) Fail("Pasta de certificados não encontrada: " + folder, err::kStoreOpen);
  TStore s;
  s.folder_ = folder;
  return s;
}

TStore TStore::OpenOrCreate(const std::string& folder) {
  // Mode 0700 is applied only to a folder created here; an existing one keeps its mode.
  if (!util::DirectoryExists(folder)) {
    if (!util::ForceDirectories(folder)) Fail("Não foi possível criar a pasta de certificados: " + folder, err::kWrite);
    ::chmod(folder.c_str(), 0700);
  }
  return Open(folder);
}

// Path without extension shared by an entry's .cer, .p12 and .hw files, such as
// <folder>/05-A1B2C3D4. The thumbprint part separates equal serials from different issuers.
// Changing this format would cut existing files off from their certificates.
std::string TStore::BaseName(const TCertificate& cert) const {
  return folder_ + "/" + cert.SerialNumber() + "-" + cert.Thumbprint().substr(0, 8);
}

std::vector<TCertificate> TStore::Enumerate() const {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder_, ec)) {
    // A leftover "x.cer.tmp" has the extension ".tmp" and is not picked up.
    if (e.is_regular_file() && e.path().extension() == ".cer") files.push_back(e.path().string());
  }
  // Directory order is unspecified. Sorting makes the first match in FindBySerial and BuildChain
  // repeatable.
  std::sort(files.begin(), files.end());
  std::vector<TCertificate> r;
  for (const auto& f : files) {
    try {
      r.push_back(TCertificate::FromDER(ReadAll(f)));
    } catch (const ECertStoreError&) {
      // A damaged entry is skipped, as the system store skips what it cannot decode.
    }
  }
  return r;
}

// Compares text exactly, so "5" does not find "05". Each call reads and decodes the whole folder
// again.
std::optional<TCertificate> TStore::FindBySerial(std::string_view serial) const {
  for (auto& c : Enumerate())
    if (c.SerialNumber() == serial) return c;
  return std::nullopt;
}

// The .p12 file alone decides whether there is a key; a .hw marker only changes its kind. Neither
// file is opened.
std::optional<TKeyKind> TStore::KeyKind(const TCertificate& cert) const {
  const std::string base = BaseName(cert);
  if (!util::FileExists(base + ".p12")) return std::nullopt;
  return util::FileExists(base + ".hw") ? TKeyKind::Hardware : TKeyKind::Software;
}

std::optional<std::string> TStore::StoredPFX(const TCertificate& cert) const {
  return util::ReadFileBytes(BaseName(cert) + ".p12");
}

TPrivateKey TStore::AcquirePrivateKey(const TCertificate& cert, std::string_view password) const {
  auto kind = KeyKind(cert);
  if (!kind) Fail("O certificado não tem chave privada.", err::kBadKeyset);
  TPrivateKey k;
  k.kind_ = *kind;
  k.p12Path_ = BaseName(cert) + ".p12";
  // The path doubles as the key of the token map, so keys acquired separately for one entry share
  // the PIN state. The folder is used as it was given: two spellings of one path make two ids.
  k.tokenId_ = k.p12Path_;
  // A hardware key returns before its file is read, and password is ignored.
  if (*kind == TKeyKind::Hardware) return k;
  P12Ptr p12 = ParsePKCS12(ReadAll(k.p12Path_));
  if (!p12) Fail("O arquivo da chave privada do certificado não pôde ser lido na pasta de certificados.", err::kBadKeyset);
  Parsed parsed;
  if (!OpenPKCS12(p12.get(), password, parsed))
    Fail(password.empty() ? "A senha do certificado não foi informada." : "A senha do certificado não confere.",
         err::kBadKeyset);
  if (!parsed.key) Fail("O certificado não tem chave privada.", err::kBadKeyset);
  k.key_ = parsed.key;
  return k;
}

TCertificate TStore::ImportPFX(std::string_view pfx, std::string_view password, TKeyKind kind) {
  TMemoryStore mem = TMemoryStore::FromPFX(pfx, password);
  TCertificate withKey;
  std::optional<TPrivateKey> key;
  // Takes the first certificate whose key is present. withKey and key are set together, so the
  // check after the loop also covers the later use of *key.
  for (auto& c : mem.Certificates()) {
    key = mem.PrivateKey(c);
    if (key) {
      withKey = c;
      break;
    }
  }
  if (!withKey) Fail("O arquivo PFX não contém um certificado com a sua chave privada.", err::kBadKeyset);
  std::vector<TCertificate> chain;
  for (auto& c : mem.Certificates())
    if (!c.SameAs(withKey)) chain.push_back(c);
  // Keys from a memory store are of the software kind, so this export is allowed even when the
  // entry is about to be marked as hardware.
  const std::string data = ExportPFX(withKey, *key, chain, password);
  const std::string base = BaseName(withKey);
  // The .cer goes last because Enumerate lists entries by it: a new certificate appears only once
  // its key file is in place.
  if (!WritePrivateFile(base + ".p12", data) || !WritePrivateFile(base + ".cer", withKey.DER()))
    Fail("Não foi possível gravar na pasta de certificados " + folder_, err::kWrite);
  if (kind == TKeyKind::Hardware) {
    if (!WritePrivateFile(base + ".hw", "")) Fail("Não foi possível gravar na pasta de certificados " + folder_, err::kWrite);
  } else {
    // Clears the marker of an earlier hardware import; otherwise KeyKind would go on reporting
    // Hardware.
    std::remove((base + ".hw").c_str());
  }
  return withKey;
}

// Touches only the .cer, so an entry that already has a key keeps it.
void TStore::AddCertificate(const TCertificate& cert) {
  if (!WritePrivateFile(BaseName(cert) + ".cer", cert.DER())) Fail("Não foi possível gravar na pasta de certificados " + folder_, err::kWrite);
}

bool TStore::Remove(const TCertificate& cert) {
  const std::string base = BaseName(cert);
  bool any = false;
  // remove stands before "|| any" so that it runs for all three files; the other way round, the
  // first success would skip the rest. True means at least one file was deleted.
  for (const char* ext : {".cer", ".p12", ".hw"}) any = (std::remove((base + ext).c_str()) == 0) || any;
  return any;
}

// ---- chain and export ---------------------------------------------------------------------

std::vector<TCertificate> BuildChain(const TCertificate& cert, const std::vector<TCertificate>& extra,
                                     const std::vector<TStore>& stores) {
  // Candidates from extra come before those of the stores, and the first match wins. The pool must
  // not change during the search below, because issuer points into it.
  std::vector<TCertificate> pool = extra;
  for (auto& s : stores) {
    auto e = s.Enumerate();
    pool.insert(pool.end(), e.begin(), e.end());
  }
  std::vector<TCertificate> chain{cert};
  // The limit of 16 counts cert itself. A missing issuer also ends the loop, so the result may
  // stop short of a root.
  while (chain.size() < 16) {
    X509* cur = chain.back().Handle();
    if (X509_check_issued(cur, cur) == X509_V_OK) break;  // self-signed: the root
    const TCertificate* issuer = nullptr;
    for (auto& c : pool) {
      // Matches by names and key identifiers, without checking the signature. The result is an
      // ordering of certificates, not proof that the chain is valid.
      if (X509_check_issued(c.Handle(), cur) == X509_V_OK) {
        issuer = &c;
        break;
      }
    }
    if (!issuer) break;
    // Two CAs that certified each other would otherwise alternate until the limit.
    bool seen = false;
    for (auto& c : chain) seen = seen || c.SameAs(*issuer);
    if (seen) break;
    chain.push_back(*issuer);
  }
  ERR_clear_error();
  return chain;
}

std::string ExportPFX(const TCertificate& cert, const TPrivateKey& key, const std::vector<TCertificate>& chain,
                      std::string_view password) {
  // Refuses by kind, so a hardware key is not exported even while its PIN is set.
  if (!key.Exportable()) Fail("A chave privada do certificado não pode ser exportada.", err::kNotExportable);
  EVP_PKEY* k = key.Handle();
  if (!k) Fail("O certificado não tem chave privada.", err::kBadKeyset);
  // The stack borrows the handles owned by chain, so it is released below with sk_X509_free;
  // pop_free would also drop references it does not own. cert is left out because PKCS12_create
  // adds it separately.
  STACK_OF(X509)* ca = sk_X509_new_null();
  for (auto& c : chain)
    if (!c.SameAs(cert)) sk_X509_push(ca, c.Handle());
  std::string pass(password);
  // nid 0 and iterations 0: OpenSSL 3's defaults, AES-256-CBC with PBKDF2 and a SHA-256 MAC.
  PKCS12* p = PKCS12_create(pass.c_str(), nullptr, k, cert.Handle(), ca, 0, 0, 0, 0, 0);
  OPENSSL_cleanse(pass.data(), pass.size());
  sk_X509_free(ca);
  if (!p) Fail("PKCS#12 export failed: " + OpenSSLError(), err::kBadData);
  // Owns the structure from here on, so the throw below does not leak it.
  P12Ptr guard(p);
  unsigned char* buf = nullptr;
  int n = i2d_PKCS12(p, &buf);
  if (n <= 0) Fail("PKCS#12 export failed: " + OpenSSLError(), err::kBadData);
  std::string s(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
  OPENSSL_free(buf);
  return s;
}

// ---- picker ---------------------------------------------------------------------------------

void SetPicker(TPicker picker) {
  std::lock_guard<std::mutex> g(g_settingsMutex);
  PickerSlot() = std::move(picker);
}

std::optional<size_t> Pick(const TPickerRequest& request) {
  // The function is copied under the lock and called after its release. A dialog may stay open for
  // long, and a picker that calls SetPicker or StoreRoot would otherwise deadlock.
  TPicker p;
  {
    std::lock_guard<std::mutex> g(g_settingsMutex);
    p = PickerSlot();
  }
  if (!p) return std::nullopt;
  auto r = p(request);
  // An index outside the list counts as cancelled: with 3 certificates only 0 to 2 pass, so
  // callers may index without checking.
  if (r && *r >= request.Certificates.size()) return std::nullopt;
  return r;
}

}  // namespace platform::certstore
