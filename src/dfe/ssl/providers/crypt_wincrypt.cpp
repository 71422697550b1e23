/*
 * Loads a certificate from a system store or from PFX data, then signs, verifies and exports with
 * it. Loading fills FpCertContext and keeps the store it came from; a PFX load brings the private
 * key along, while a load by serial number leaves ChavePrivada to fetch it on first use. CalcHash,
 * GetCertPFXData and the PIN step all reach the key through that method. DescarregarCertificado
 * undoes a load and clears the PIN while the context still exists. The list of serials whose PIN
 * was set is shared by the whole process under one mutex.
 */
#include "dfe/ssl/providers/crypt_wincrypt.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>

#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"

namespace cs = platform::certstore;
namespace util = platform::util;

namespace dfe {

namespace {

constexpr size_t kBloco = 32768;

std::mutex g_pinMutex;
// Returns a reference to the one list of the process, so the caller must hold g_pinMutex for as
// long as it uses it.
std::string& PinList() {
  static std::string s;
  return s;
}

// Pads to eight digits, so 5 becomes "00000005"; the buffer of 16 leaves room for that and the
// terminator.
std::string Hex8(uint32_t code) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", code);
  return b;
}

// A key that cannot be reached, with its system code for the digest road's message.
class EChaveInacessivel : public EVAZaDFeException {
public:
  // `motivo`: what the store said of the key (a wrong password, no key).
  EChaveInacessivel(uint32_t code, std::string motivo)
      : EVAZaDFeException(MsgErroGetCryptProvider(code)), Code(code), Motivo(std::move(motivo)) {}
  uint32_t Code;
  std::string Motivo;
};

// The failure text with the system code, as every crypto failure of this provider reads.
[[noreturn]] void FalhaCrypto(const std::string& texto, uint32_t code) {
  throw EVAZaDFeException(texto + " , erro: $" + Hex8(code));
}

// Maps both SHA values to sha1 and rejects any digest without a case here. The callers pass
// ClassName(), which is virtual, so the message names the derived provider in use.
std::string NomeDigest(TSSLDgst d, const char* classe) {
  switch (d) {
    case TSSLDgst::dgstMD2: return "md2";
    case TSSLDgst::dgstMD4: return "md4";
    case TSSLDgst::dgstMD5: return "md5";
    case TSSLDgst::dgstSHA:
    case TSSLDgst::dgstSHA1: return "sha1";
    case TSSLDgst::dgstSHA256: return "sha256";
    case TSSLDgst::dgstSHA512: return "sha512";
    default: throw EVAZaDFeException("Digest " + SSLDgstName(d) + " não suportado em " + classe);
  }
}

// Digest of the stream from its start, read in blocks.
std::string HashStream(std::istream& s, TSSLDgst d, const std::string& alg) {
  std::unique_ptr<cs::THash> h;
  try {
    h = std::make_unique<cs::THash>(alg);
  } catch (const cs::ECertStoreError& e) {
    FalhaCrypto("O Provedor de Criptografia não suporta o algoritmo: " + SSLDgstName(d), e.Code());
  }
  // The error state must go before the seek: a stream that was read to its end would otherwise
  // stay where it is and hash as empty.
  s.clear();
  s.seekg(0, std::ios::beg);
  std::string buf(kBloco, '\0');
  while (s) {
    s.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    std::streamsize n = s.gcount();
    if (n <= 0) break;
    try {
      h->Update(std::string_view(buf.data(), static_cast<size_t>(n)));
    } catch (const cs::ECertStoreError& e) {
      FalhaCrypto("CryptHashData", e.Code());
    }
  }
  try {
    return h->Final();
  } catch (const cs::ECertStoreError& e) {
    FalhaCrypto("CryptGetHashParam", e.Code());
  }
}

// Strips an octet string header (tag 4, one length byte) if there is one: 4, 14 and 14 digits
// become the 14 digits. A value without the header is only trimmed.
std::string Unwrap(const std::string& v) {
  std::string r = v;
  if (r.size() >= 2 && static_cast<unsigned char>(r[0]) == 4) {
    size_t n = static_cast<unsigned char>(r[1]);
    r = r.substr(2, n);
  }
  return util::Trim(r);
}

// Codes 0 and 1008 count as success. A wrong or locked PIN always throws; any other code throws
// only with raiseUnknown, and is otherwise ignored.
void CheckPINError(uint32_t code, bool raiseUnknown) {
  if (code == 0 || code == 1008) return;
  if (code == cs::err::kWrongPin)
    throw EVAZaDFeException("O cartão não pode ser acessado porque o PIN errado foi apresentado.");
  if (code == cs::err::kPinLocked)
    throw EVAZaDFeException(
        "O cartão não pode ser acessado porque o número máximo de tentativas de entrada de PIN foi atingido");
  if (raiseUnknown) throw EVAZaDFeException("Falha ao Definir PIN do Certificado. Erro: " + Hex8(code));
}

}  // namespace

// ---- shared routines ---------------------------------------------------------------

std::string GetSerialNumber(const cs::TCertificate& c) { return c.SerialNumber(); }
std::string GetSubjectName(const cs::TCertificate& c) { return c.SubjectName(); }
std::string GetIssuerName(const cs::TCertificate& c) { return c.IssuerName(); }

util::TDateTime UnixToLocalDateTime(int64_t secs) {
  time_t t = static_cast<time_t>(secs);
  struct tm tm {};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0. A leap second, 60, is lowered to 59 before
  // encoding.
  return util::EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                              tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

util::TDateTime GetNotBefore(const cs::TCertificate& c) { return UnixToLocalDateTime(c.NotBefore()); }
util::TDateTime GetNotAfter(const cs::TCertificate& c) { return UnixToLocalDateTime(c.NotAfter()); }
std::string CertToDERBase64(const cs::TCertificate& c) { return util::EncodeBase64(c.DER()); }

// Two passes make the CNPJ win even when the CPF entry is listed first. The CPF sits after eight
// other characters, so 01011980 plus 11 digits gives those 11; a value of eight characters or
// fewer is passed over.
std::string GetTaxIDFromExtensions(const cs::TCertificate& c) {
  auto names = c.OtherNames();
  for (auto& [oid, v] : names)
    if (oid == "2.16.76.1.3.3") {
      std::string r = Unwrap(v).substr(0, 14);
      if (!r.empty()) return r;
    }
  for (auto& [oid, v] : names)
    if (oid == "2.16.76.1.3.1") {
      std::string u = Unwrap(v);
      if (u.size() > 8) return u.substr(8, 11);
    }
  return "";
}

std::string MsgErroGetCryptProvider(uint32_t code) {
  switch (code) {
    case 0x80090019: return "Provedor de Criptografia não encontrado. Verifique a configuração do Certificado";
    case 0x80090016: return "O recipiente da chave não pôde ser aberto";
    case 0x8009001A: return "Estrutura de Chave obtida no Provedor de Criptografia está corrompida";
    default: return "Falha em obter Provedor de Criptografia do Certificado. Erro: " + Hex8(code);
  }
}

void PFXDataToCertContextWinApi(const std::string& dadosPFX, const std::string& senha,
                                std::optional<cs::TMemoryStore>& store, TCertContext& ctx) {
  // Format and password are tested before the import so that each failure has its own message. The
  // store is assigned before the key search, so it stays filled even if no certificate has a key;
  // ctx is written only on success.
  if (!cs::TMemoryStore::IsPFXBlob(dadosPFX))
    throw EVAZaDFeException("PFXDataToCertContextWinApi: DadosPFX informado não são válidos");
  if (!cs::TMemoryStore::VerifyPFXPassword(dadosPFX, senha))
    throw EVAZaDFeException("PFXDataToCertContextWinApi: Senha informada está errada");
  try {
    store = cs::TMemoryStore::FromPFX(dadosPFX, senha);
  } catch (const cs::ECertStoreError& e) {
    throw EVAZaDFeException("PFXDataToCertContextWinApi: Falha em \"PFXImportCertStore\" Erro: " + Hex8(e.Code()));
  }
  for (auto& c : store->Certificates()) {
    auto key = store->PrivateKey(c);
    if (key) {
      ctx.Cert = c;
      ctx.Key = *key;
      return;
    }
  }
  throw EVAZaDFeException("PFXDataToCertContextWinApi: Falha ao localizar o Certificado com a Chave Privada.");
}

// ---- TDFeWinCrypt -----------------------------------------------------------------------

TDFeWinCrypt::TDFeWinCrypt(TDFeSSL& ssl) : TDFeSSLCryptClass(ssl) { TDFeSSLCryptClass::Clear(); }

TDFeWinCrypt::~TDFeWinCrypt() {
  try {
    // The qualified call states which version runs: during destruction, overrides of a derived
    // class are no longer reachable.
    TDFeWinCrypt::DescarregarCertificado();
  } catch (...) {
    // Nothing may escape a destructor.
  }
}

std::string TDFeWinCrypt::CertificadosA3ComPin() {
  std::lock_guard<std::mutex> g(g_pinMutex);
  return PinList();
}

void TDFeWinCrypt::AbrirStore() {
  // An open store is reused as it is, so a changed StoreName or StoreLocation takes effect only
  // after FpStore has been reset.
  if (FpStore) return;
  const auto loc = FpDFeSSL.StoreLocation == TSSLStoreLocation::slLocalMachine ? cs::TStoreLocation::LocalMachine
                                                                                : cs::TStoreLocation::CurrentUser;
  try {
    FpStore = cs::TStore::Open(cs::StorePath(loc, FpDFeSSL.StoreName));
  } catch (const cs::ECertStoreError&) {
    throw EVAZaDFeException("TDFeWinCrypt. Erro ao abrir StoreName: " + FpDFeSSL.StoreName +
                            " Location: " + std::to_string(static_cast<int>(FpDFeSSL.StoreLocation)));
  }
}

// Fetches the key once and keeps it in the context. The reference it returns is valid until that
// context is replaced or unloaded.
cs::TPrivateKey& TDFeWinCrypt::ChavePrivada() {
  if (!FpCertContext) throw EVAZaDFeException("Certificado Digital não Carregado!");
  if (!FpCertContext->Key) {
    try {
      // The memory store is asked first because LerCertificadosStore can leave the system store
      // open beside a certificate that came from a PFX. With neither store, as after
      // CarregarCertificadoPublico, there is nowhere to look for a key.
      if (FpMemStore) {
        auto k = FpMemStore->PrivateKey(FpCertContext->Cert);
        if (!k) throw cs::ECertStoreError("O certificado não tem chave privada.", cs::err::kBadKeyset);
        FpCertContext->Key = *k;
      } else if (FpStore) {
        FpCertContext->Key = FpStore->AcquirePrivateKey(FpCertContext->Cert, FpDFeSSL.Senha());
      } else {
        throw cs::ECertStoreError("O certificado não tem chave privada.", cs::err::kBadKeyset);
      }
    } catch (const cs::ECertStoreError& e) {
      // Also catches the errors thrown just above, so a missing key and a failed acquisition reach
      // the caller as the same type, with code and reason.
      throw EChaveInacessivel(e.Code(), e.what());
    }
  }
  return *FpCertContext->Key;
}

void TDFeWinCrypt::GetCertContextInfo(TDadosCertificado& d, const cs::TCertificate& cert, bool checkHw) {
  d.Clear();
  // Without checkHw the key is never looked up and Tipo stays as Clear() left it; the same holds
  // if no key kind is found. A key from the memory store always counts as software, hence tpcA1.
  if (checkHw) {
    std::optional<cs::TKeyKind> kind;
    if (FpMemStore) {
      if (FpMemStore->PrivateKey(cert)) kind = cs::TKeyKind::Software;
    } else if (FpStore) {
      kind = FpStore->KeyKind(cert);
    }
    if (kind) d.Tipo = *kind == cs::TKeyKind::Hardware ? TSSLTipoCertificado::tpcA3 : TSSLTipoCertificado::tpcA1;
  }
  d.NumeroSerie = GetSerialNumber(cert);
  d.ThumbPrint = cert.Thumbprint();
  d.SetSubjectName(GetSubjectName(cert));
  // Setting the subject name may already have supplied the number, so the extensions are only a
  // fallback and this must come after SetSubjectName.
  if (d.CNPJ.empty()) d.CNPJ = GetTaxIDFromExtensions(cert);
  d.DataVenc = GetNotAfter(cert);
  d.DataInicioValidade = GetNotBefore(cert);
  d.SetIssuerName(GetIssuerName(cert));
  d.DERBase64 = CertToDERBase64(cert);
}

const TCertContext* TDFeWinCrypt::GetCertContextWinApi() {
  CarregarCertificadoSeNecessario();
  if (FpCertContext && !FpCertContext->Key) ChavePrivada();
  return FpCertContext ? &*FpCertContext : nullptr;
}

// Tries the cheapest source first: the cached result, then the configured PFX data returned
// unchanged, and only then an export. Only the export needs the private key, and it fails if the
// key is not exportable.
std::string TDFeWinCrypt::GetCertPFXData() {
  if (!FpPFXData.empty()) return FpPFXData;
  if (!FpDFeSSL.DadosPFX().empty()) {
    FpPFXData = FpDFeSSL.DadosPFX();
    return FpPFXData;
  }
  CarregarCertificadoSeNecessario();
  cs::TPrivateKey& key = ChavePrivada();
  if (!key.Exportable()) throw EVAZaDFeExceptionNoPrivateKey("Certificado não permite Exportar Chave Privada.");
  std::vector<cs::TCertificate> extra;
  std::vector<cs::TStore> stores;
  if (FpStore) {
    stores.push_back(*FpStore);
    // The PFX kept with the certificate may hold its issuers, which help BuildChain. If it does
    // not open with the current password, the export goes on with what the store offers.
    auto p12 = FpStore->StoredPFX(FpCertContext->Cert);
    try {
      if (p12) extra = cs::TMemoryStore::FromPFX(*p12, FpDFeSSL.Senha()).Certificates();
    } catch (const cs::ECertStoreError&) {
      // Without the stored chain the certificate goes alone.
    }
  }
  if (FpMemStore) extra = FpMemStore->Certificates();
  try {
    auto chain = cs::BuildChain(FpCertContext->Cert, extra, stores);
    FpPFXData = cs::ExportPFX(FpCertContext->Cert, key, chain, FpDFeSSL.Senha());
  } catch (const cs::ECertStoreError& e) {
    throw EVAZaDFeException("ExportCertStoreToPFXData: Falha em \"PFXExportCertStoreEx\" Erro: " + Hex8(e.Code()));
  }
  return FpPFXData;
}

void TDFeWinCrypt::CarregarCertificadoDeDadosPFX() {
  TCertContext ctx;
  std::optional<cs::TMemoryStore> mem;
  // Everything is opened into locals first, so a bad PFX or password throws before the currently
  // loaded certificate is touched.
  PFXDataToCertContextWinApi(FpDFeSSL.DadosPFX(), FpDFeSSL.Senha(), mem, ctx);
  FpStore.reset();
  FpMemStore = std::move(mem);
  FpCertContext = std::move(ctx);
}

void TDFeWinCrypt::CarregarCertificadoDeNumeroSerie() {
  AbrirStore();
  auto c = FpStore->FindBySerial(FpDFeSSL.NumeroSerie());
  if (!c) throw EVAZaDFeException("Certificado Série: \"" + FpDFeSSL.NumeroSerie() + "\", não encontrado!");
  // ChavePrivada prefers the memory store, so one left from an earlier PFX would be searched for
  // this certificate's key. The key starts empty and is acquired on first use.
  FpMemStore.reset();
  FpCertContext = TCertContext{*c, std::nullopt};
}

void TDFeWinCrypt::LerInfoCertificadoCarregado() {
  if (!FpCertContext) throw EVAZaDFeException("Certificado Digital não Carregado!");
  GetCertContextInfo(*FDadosCertificado, FpCertContext->Cert, true);
  FCertificadoLido = true;
  if (FDadosCertificado->Tipo != TSSLTipoCertificado::tpcA3) return;
  const std::string senha = FpDFeSSL.Senha();
  const std::string serie = FDadosCertificado->NumeroSerie;
  // The PIN is set once per serial in the process; a serial already in the list, or an empty
  // password, leaves the token alone.
  if (senha.empty() || CertificadosA3ComPin().find(serie + ",") != std::string::npos) return;
  try {
    // Unrecognised codes are tolerated here, and the serial is then recorded as well. An
    // unreachable key throws a subclass of EVAZaDFeException, so it clears the password just as a
    // wrong PIN does.
    CheckPINError(ChavePrivada().SetPin(senha), false);
  } catch (const EVAZaDFeException&) {
    // A wrong PIN is not tried again by the next operation.
    FpDFeSSL.SetSenha("");
    throw;
  }
  std::lock_guard<std::mutex> g(g_pinMutex);
  PinList() += serie + ",";
}

std::string TDFeWinCrypt::Versao() { return std::string("certstore ") + OpenSSL_version(OPENSSL_VERSION); }

std::string TDFeWinCrypt::CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) {
  const std::string alg = NomeDigest(Digest, ClassName());
  if (!Assina) return HashStream(AStream, Digest, alg);
  CarregarCertificadoSeNecessario();
  if (!FpCertContext) FalhaCrypto("Certificado não pode ser carregado po MS CryptoAPI", 0);
  // The key is obtained before the stream is read, so an unreachable key fails without any
  // hashing. A pointer is used because the reference has to outlive the try block.
  cs::TPrivateKey* key = nullptr;
  try {
    key = &ChavePrivada();
  } catch (const EChaveInacessivel& e) {
    // The clerk must learn which certificate failed and why, not only the code.
    const cs::TCertificate& cert = FpCertContext->Cert;
    // The result reads like "O recipiente da chave não pôde ser aberto (certificado série 0A12,
    // <titular>): <motivo> , erro: $80090016".
    std::string qual = "certificado série " + GetSerialNumber(cert);
    const std::string titular = GetSubjectName(cert);
    if (!titular.empty()) qual += ", " + titular;
    FalhaCrypto(std::string(e.what()) + " (" + qual + ")" + (e.Motivo.empty() ? "" : ": " + e.Motivo), e.Code);
  }
  const std::string digest = HashStream(AStream, Digest, alg);
  try {
    return key->SignDigest(alg, digest);
  } catch (const cs::ECertStoreError& e) {
    FalhaCrypto("CryptSignHash", e.Code());
  }
}

bool TDFeWinCrypt::ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado) {
  const std::string alg = NomeDigest(Digest, ClassName());
  // Verification uses the certificate's public key, so a certificate from
  // CarregarCertificadoPublico will do and ChavePrivada is not called.
  if (Assinado && !FpCertContext) CarregarCertificado();
  const std::string digest = HashStream(AStream, Digest, alg);
  if (!Assinado) return Hash.find(digest) != std::string::npos;
  try {
    return cs::VerifyDigest(FpCertContext->Cert, alg, digest, Hash);
  } catch (const cs::ECertStoreError& e) {
    FalhaCrypto("CryptImportPublicKeyInfo", e.Code());
  }
}

void TDFeWinCrypt::DescarregarCertificado() {
  // The serial and the key are needed to clear the PIN, so this comes before the resets. A PIN is
  // cleared only if the list shows that this process set it.
  const std::string serie = FDadosCertificado->NumeroSerie;
  if (!serie.empty() && FpCertContext) {
    bool tinhaPin;
    {
      std::lock_guard<std::mutex> g(g_pinMutex);
      size_t p = PinList().find(serie + ",");
      tinhaPin = p != std::string::npos;
      // One more than the serial's length removes its comma too. The lock ends with this block, so
      // the token is not accessed while it is held.
      if (tinhaPin) PinList().erase(p, serie.size() + 1);
    }
    if (tinhaPin) {
      try {
        CheckPINError(ChavePrivada().SetPin(""), true);
      } catch (...) {
        // Closing the token is best effort.
      }
    }
  }
  FpCertContext.reset();
  FpStore.reset();
  FpMemStore.reset();
  FpPFXData.clear();
  TDFeSSLCryptClass::DescarregarCertificado();
}

std::string TDFeWinCrypt::SelecionarCertificado() {
  // Unloading first makes AbrirStore open the store configured now. Cancelling the picker
  // therefore still leaves no certificate loaded, and returns an empty serial without changing the
  // configured one.
  DescarregarCertificado();
  AbrirStore();
  cs::TPickerRequest req;
  req.Title = "Selecione um Certificado";
  req.Text = "Selecione o Certificado que deseja utilizar:";
  req.Certificates = FpStore->Enumerate();
  std::string serie;
  if (auto i = cs::Pick(req)) serie = GetSerialNumber(req.Certificates[*i]);
  // The store opened for the list is closed before the new serial is set, so the next load starts
  // from a clean state.
  DescarregarCertificado();
  if (!serie.empty()) FpDFeSSL.SetNumeroSerie(serie);
  return serie;
}

void TDFeWinCrypt::LerCertificadosStore() {
  FListaCertificados->Clear();
  // Noted before AbrirStore, which would hide the difference. The store is closed again only if it
  // was opened here and no certificate is loaded.
  const bool abriu = !FpStore;
  AbrirStore();
  for (auto& c : FpStore->Enumerate()) GetCertContextInfo(FListaCertificados->New(), c, false);
  if (abriu && !FpCertContext) FpStore.reset();
}

bool TDFeWinCrypt::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  DescarregarCertificado();
  try {
    FpCertContext = TCertContext{cs::TCertificate::FromDER(util::DecodeBase64(DadosX509Base64)), std::nullopt};
  } catch (const std::exception&) {
    // Any decoding failure is reported with the same bad-data code. The previous certificate is
    // already unloaded by then.
    throw EVAZaDFeException("CryptAcquireContext: " + MsgErroGetCryptProvider(cs::err::kBadData));
  }
  GetCertContextInfo(*FDadosCertificado, FpCertContext->Cert, false);
  return !FDadosCertificado->SubjectName().empty();
}

}  // namespace dfe
