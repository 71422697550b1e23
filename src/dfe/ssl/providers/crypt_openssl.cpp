/*
 * Reads a certificate and its key from PFX data held in memory and uses them for digests,
 * signatures and signature checks. LerPFXInfo opens the PFX and fills FCert and FPrivKey, then
 * GetCertInfo copies names, dates and tax number into the shared record. CalcHash and ValidarHash
 * load the certificate on demand and work on those two fields. GetCertContextWinApi opens the same
 * PFX again into a separate context, which is kept until DescarregarCertificado drops everything.
 */
#include "dfe/ssl/providers/crypt_openssl.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <cstdio>

#include "dfe/ssl/providers/crypt_wincrypt.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/text/text.h"

namespace cs = platform::certstore;
namespace util = platform::util;

namespace dfe {

namespace {

constexpr const char* kCRLF = "\r\n";

// The enum's numeric value is the index, so the names must stay in the enum's order.
std::string NomeDigest(TSSLDgst d) {
  static const char* n[] = {"md2", "md4", "md5", "rmd160", "sha", "sha1", "sha256", "sha512"};
  return n[static_cast<int>(d)];
}

std::string PrintName(const X509_NAME* name) {
  BIO* b = BIO_new(BIO_s_mem());
  // ", " between entries, "+" inside multi-valued ones; texts kept as UTF-8.
  X509_NAME_print_ex(b, name, 0, XN_FLAG_SEP_CPLUS_SPC | ASN1_STRFLGS_UTF8_CONVERT);
  char* p = nullptr;
  // p points into the BIO's own buffer, so the text is copied by length before BIO_free_all
  // releases it.
  long n = BIO_get_mem_data(b, &p);
  std::string s(p, static_cast<size_t>(n));
  BIO_free_all(b);
  return s;
}

// The value that follows the encoded end of an ICP-Brasil OID in extension bytes.
std::string ValorAposMarca(const std::string& dados, const std::string& marca) {
  size_t p = dados.find(marca);
  if (p == std::string::npos || p + marca.size() >= dados.size()) return "";
  size_t at = p + marca.size();
  // The byte after the mark is a length. If the value is itself wrapped as an octet string (tag 4,
  // then a length), that header is removed too: with bytes 16, 4, 14 and then 14 digits after the
  // mark, v is first 16 bytes long and then just the 14 digits.
  size_t len = static_cast<unsigned char>(dados[at]);
  std::string v = dados.substr(at + 1, len);
  if (v.size() >= 2 && static_cast<unsigned char>(v[0]) == 4) v = v.substr(2, static_cast<unsigned char>(v[1]));
  return util::Trim(v);
}

// Takes the newest error and empties OpenSSL's queue, so that an old error cannot turn up in a
// later message. With nothing queued the text is empty.
std::string LastLibError() {
  unsigned long e = ERR_peek_last_error();
  char buf[256] = "";
  if (e) ERR_error_string_n(e, buf, sizeof buf);
  ERR_clear_error();
  return buf;
}

}  // namespace

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& ssl) : TDFeSSLCryptClass(ssl) { TDFeOpenSSL::Clear(); }

TDFeOpenSSL::~TDFeOpenSSL() {
  try {
    TDFeOpenSSL::DescarregarCertificado();
  } catch (...) {
    // Nothing may escape a destructor.
  }
}

void TDFeOpenSSL::Clear() {
  TDFeSSLCryptClass::Clear();
  FVersion.clear();
  FOldVersion = false;
}

std::string TDFeOpenSSL::Versao() { return OpenSSL_version(OPENSSL_VERSION); }

std::string TDFeOpenSSL::OpenSSLVersion() {
  if (FVersion.empty()) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%09lX", static_cast<unsigned long>(OpenSSL_version_num()));
    std::string h = hex;
    FVersion = h.substr(0, 2) + "." + h.substr(2, 2) + "." + h.substr(4, 2) + "." + h.substr(6);
    // Dot-separated comparison with 1.1.0.
    int a = std::stoi(h.substr(0, 2), nullptr, 16), b = std::stoi(h.substr(2, 2), nullptr, 16);
    FOldVersion = a < 1 || (a == 1 && b < 1);
  }
  return FVersion;
}

bool TDFeOpenSSL::OpenSSLOldVersion() {
  // Called for its side effect: FOldVersion means nothing until the version has been worked out.
  OpenSSLVersion();
  return FOldVersion;
}

void TDFeOpenSSL::DestroyKey() { FPrivKey.reset(); }
void TDFeOpenSSL::DestroyCert() { FCert = cs::TCertificate(); }

bool TDFeOpenSSL::LerPFXInfo(const std::string& pfxData) {
  DestroyKey();
  if (!cs::TMemoryStore::IsPFXBlob(pfxData)) return false;
  DestroyCert();
  try {
    cs::TMemoryStore m = cs::TMemoryStore::FromPFX(pfxData, FpDFeSSL.Senha());
    for (auto& c : m.Certificates()) {
      // There is no break, so among several certificates with a key the last one wins. If none has
      // a key, the last certificate is taken alone and CalcHash will refuse to sign with it.
      if (auto k = m.PrivateKey(c)) {
        FCert = c;
        FPrivKey = *k;
      }
    }
    if (!FCert && !m.Certificates().empty()) FCert = m.Certificates().back();
  } catch (const cs::ECertStoreError&) {
    return false;
  }
  if (!FCert) return false;
  GetCertInfo();
  return true;
}

void TDFeOpenSSL::CarregarCertificadoDeDadosPFX() {
  if (!LerPFXInfo(FpDFeSSL.DadosPFX()))
    throw EVAZaDFeException(std::string("Erro ao ler informações do Certificado.") + kCRLF +
                            "Provavelmente a senha está errada" + kCRLF + LastLibError());
}

void TDFeOpenSSL::GetCertInfo() {
  TDadosCertificado& d = *FDadosCertificado;
  d.Clear();
  d.NumeroSerie = FCert.SerialNumber();
  d.ThumbPrint = FCert.Thumbprint();
  d.SetSubjectName(PrintName(X509_get_subject_name(FCert.Handle())));
  d.SetIssuerName(PrintName(X509_get_issuer_name(FCert.Handle())));
  // The extensions are searched only if the number is still empty after the subject name was set.
  // A CNPJ ends the loop at once, while a CPF is held back until every extension has been tried.
  // The CPF follows eight other characters, so 01011980 plus 11 digits yields those 11.
  if (d.CNPJ.empty()) {
    std::string cpfDados;
    for (int i = 0; i < X509_get_ext_count(FCert.Handle()); ++i) {
      const ASN1_OCTET_STRING* o = X509_EXTENSION_get_data(X509_get_ext(FCert.Handle(), i));
      std::string bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(o)), static_cast<size_t>(ASN1_STRING_length(o)));
      std::string v = ValorAposMarca(bytes, std::string("\x01\x03\x03\xA0", 4));
      if (!v.empty()) {
        d.CNPJ = v.substr(0, 14);
        break;
      }
      if (cpfDados.empty()) cpfDados = ValorAposMarca(bytes, std::string("\x01\x03\x01\xA0", 4));
    }
    if (d.CNPJ.empty() && cpfDados.size() > 8) d.CNPJ = cpfDados.substr(8, 11);
  }
  d.DataVenc = UnixToLocalDateTime(FCert.NotAfter());
  d.DataInicioValidade = UnixToLocalDateTime(FCert.NotBefore());
  d.DERBase64 = util::EncodeBase64(FCert.DER());
  d.Tipo = TSSLTipoCertificado::tpcA1;
}

const TCertContext* TDFeOpenSSL::GetCertContextWinApi() {
  CarregarCertificadoSeNecessario();
  if (!FCertContextWinApi) {
    TCertContext ctx;
    // Filled through a local, so if opening throws, the cached context stays empty and the next
    // call tries again.
    PFXDataToCertContextWinApi(FpDFeSSL.DadosPFX(), FpDFeSSL.Senha(), FStoreWinApi, ctx);
    FCertContextWinApi = std::move(ctx);
  }
  return &*FCertContextWinApi;
}

std::string TDFeOpenSSL::CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) {
  if (Assina && !FPrivKey) CarregarCertificado();
  const std::string nome = NomeDigest(Digest);
  std::unique_ptr<cs::THash> h;
  try {
    h = std::make_unique<cs::THash>(nome);
  } catch (const cs::ECertStoreError&) {
    throw EVAZaDFeException("Erro ao carregar Digest: " + nome + kCRLF + LastLibError());
  }
  // A stream already read to its end has failbit set, and seekg does nothing until clear() removes
  // it.
  AStream.clear();
  AStream.seekg(0, std::ios::beg);
  std::string buf(32768, '\0');
  while (AStream) {
    AStream.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // A short last read sets the fail state but still delivers bytes, so gcount decides: 40000
    // bytes arrive as 32768 and 7232, and both blocks are hashed.
    if (AStream.gcount() <= 0) break;
    h->Update(std::string_view(buf.data(), static_cast<size_t>(AStream.gcount())));
  }
  const std::string digest = h->Final();
  if (!Assina) return digest;
  if (!FPrivKey) throw EVAZaDFeException("Certificado Digital não Carregado!");
  try {
    return FPrivKey->SignDigest(nome, digest);
  } catch (const cs::ECertStoreError& e) {
    throw EVAZaDFeException(e.what());
  }
}

bool TDFeOpenSSL::ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado) {
  if (Assinado && !FCert) CarregarCertificado();
  // Asks for the digest alone, so a public certificate without its key is enough to check a
  // signature.
  std::string digest = CalcHash(AStream, Digest, false);
  if (!Assinado) return Hash.find(digest) != std::string::npos;
  return cs::VerifyDigest(FCert, NomeDigest(Digest), digest, Hash);
}

void TDFeOpenSSL::DescarregarCertificado() {
  DestroyKey();
  DestroyCert();
  FCertContextWinApi.reset();
  FStoreWinApi.reset();
  TDFeSSLCryptClass::DescarregarCertificado();
}

// The old certificate and key are dropped first, so data that cannot be decoded leaves nothing
// loaded. On success there is a certificate but no private key.
bool TDFeOpenSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  DescarregarCertificado();
  try {
    FCert = cs::TCertificate::FromDER(util::DecodeBase64(DadosX509Base64));
  } catch (const std::exception&) {
    return false;
  }
  GetCertInfo();
  return true;
}

}  // namespace dfe
