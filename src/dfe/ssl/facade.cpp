/*
 * Gives document code one object, TDFeSSL, for certificates, signatures, digests and HTTP. It
 * holds the settings and the certificate source and passes the work to three replaceable
 * providers, which read those settings back through their reference to it. A certificate is loaded
 * on demand: changing the source unloads it, and the next getter or send runs CarregarCertificado,
 * which picks the source, fills TDadosCertificado and marks it read. Enviar runs requests one at a
 * time under a lock shared with the TDFeSendThread workers. Clear installs base providers that
 * refuse most operations, so libraries must be chosen before signing or loading.
 */
#include "dfe/ssl/facade.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "dfe/util.h"
#include "dfe/ssl/providers/factory.h"
#include "dfe/ssl/providers/signature_template.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "platform/util/brazil/validators.h"

namespace util = platform::util;

namespace dfe {

namespace {

constexpr const char* kCRLF = "\r\n";

// The format must take the integer first and the text second. Text beyond 1023 bytes is cut, which
// shortens a very long URL in a message but cannot overrun the buffer.
std::string Format(const char* fmt, int a, const std::string& b) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, fmt, a, b.c_str());
  return buf;
}

std::string Format(const char* fmt, const std::string& a) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, fmt, a.c_str());
  return buf;
}

}  // namespace

// The enum's integer value indexes the array, so the names must stand in the enum's declaration
// order, and a new member needs its name at the same position.
std::string SSLDgstName(TSSLDgst d) {
  static const char* names[] = {"dgstMD2", "dgstMD4", "dgstMD5", "dgstRMD160",
                                "dgstSHA", "dgstSHA1", "dgstSHA256", "dgstSHA512"};
  return names[static_cast<int>(d)];
}

// Indexed by the enum value as in SSLDgstName; order and length must follow TSSLType.
std::string SSLTypeName(TSSLType t) {
  static const char* names[] = {"LT_all", "LT_SSLv2", "LT_SSLv3", "LT_TLSv1",
                                "LT_TLSv1_1", "LT_TLSv1_2", "LT_TLSv1_3", "LT_SSHv2"};
  return names[static_cast<int>(t)];
}

// Looks only at the first 50 bytes, and "utf-8" must come after "encoding". The usual declaration
// with version 1.0 and UTF-8 takes 38 bytes and fits; extra text ahead of the encoding can push it
// out of reach.
bool XmlDeclaraUTF8(const std::string& xml) {
  const std::string head = util::LowerCase(xml.substr(0, 50));
  size_t enc = head.find("encoding");
  return enc != std::string::npos && head.find("utf-8", enc) != std::string::npos;
}

// ---- TDadosCertificado ------------------------------------------------------------

void TDadosCertificado::Clear() {
  ThumbPrint.clear();
  Certificadora.clear();
  CNPJ.clear();
  DataVenc = 0;
  NumeroSerie.clear();
  RazaoSocial.clear();
  subjectName_.clear();
  issuerName_.clear();
  Tipo = TSSLTipoCertificado::tpcDesconhecido;
  DERBase64.clear();
  DataInicioValidade = 0;
}

// Derives the holder's name and document from the CN. "CN=EMPRESA LTDA:12345678000195, OU=X" gives
// RazaoSocial "EMPRESA LTDA" and CNPJ "12345678000195". Both are cleared first, so a subject
// without a CN leaves them empty instead of keeping the previous holder's values.
void TDadosCertificado::SetSubjectName(const std::string& v) {
  if (v == subjectName_) return;
  subjectName_ = v;
  RazaoSocial.clear();
  CNPJ.clear();
  size_t cn = v.find("CN=");
  if (cn == std::string::npos) return;
  const std::string rest = v.substr(cn + 3);
  size_t colon = rest.find(':');
  // Without a colon the name ends at the first comma; without either, end is npos and substr takes
  // the whole rest.
  size_t end = colon != std::string::npos ? colon : rest.find(',');
  RazaoSocial = rest.substr(0, end);
  if (colon != std::string::npos) {
    // Fourteen characters cover a full CNPJ. For a CPF of 11 digits the slice runs into the text
    // that follows, and OnlyNumber drops its separators and letters.
    std::string doc = util::OnlyNumber(rest.substr(colon + 1, 14));
    // The validators return an error text, so empty means valid. The CNPJ field therefore also
    // holds a CPF when the certificate belongs to a person, and stays empty when neither check
    // passes.
    if (util::ValidarDocumentoCNPJ(doc).empty() || util::ValidarDocumentoCPF(doc).empty()) CNPJ = doc;
  }
}

// The authority's name runs from the CN to "RFB", or to the first comma without it: "CN=AC EXEMPLO
// RFB G5, O=X" gives "AC EXEMPLO", the trailing space trimmed.
void TDadosCertificado::SetIssuerName(const std::string& v) {
  if (v == issuerName_) return;
  issuerName_ = v;
  Certificadora.clear();
  size_t cn = v.find("CN=");
  if (cn == std::string::npos) return;
  const std::string rest = v.substr(cn + 3);
  size_t end = rest.find("RFB");
  if (end == std::string::npos) end = rest.find(',');
  Certificadora = util::Trim(rest.substr(0, end));
}

// ---- TDFeSSLCryptClass ------------------------------------------------------------

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL& ssl)
    : FpDFeSSL(ssl),
      FDadosCertificado(std::make_unique<TDadosCertificado>()),
      FListaCertificados(std::make_unique<TListaCertificados>()) {}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

// Throws on every path, which is why base methods such as CalcHash can call it without returning a
// value.
void TDFeSSLCryptClass::NaoSuportado(const std::string& operacao) const {
  throw EVAZaDFeException("\"" + operacao + "\" não suportado em: " + ClassName());
}

void TDFeSSLCryptClass::NaoImplementado(const std::string& operacao) const {
  throw EVAZaDFeException("\"" + operacao + "\" não implementado em: " + ClassName());
}

// The base has no Windows certificate context; callers must expect null here.
const TCertContext* TDFeSSLCryptClass::GetCertContextWinApi() { return nullptr; }
// Also serves certificates that came from a file or a URL, because those loaders first store the
// bytes in the facade's DadosPFX.
std::string TDFeSSLCryptClass::GetCertPFXData() { return FpDFeSSL.DadosPFX(); }

// Reads the file into DadosPFX and continues as if the bytes had been given directly. SetDadosPFX
// clears ArquivoPFX, so later loads take the bytes from memory and do not read the file again.
void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX() {
  const std::string path = FpDFeSSL.ArquivoPFX();
  if (!util::FileExists(path)) throw EVAZaDFeException("Arquivo: " + path + " não encontrado");
  auto data = util::ReadFileBytes(path);
  if (!data) throw EVAZaDFeException("Arquivo: " + path + " não encontrado");
  FpDFeSSL.SetDadosPFX(*data);
  CarregarCertificadoDeDadosPFX();
}

// Downloads the PFX, with ArquivoPFX as an optional cache file. A cached certificate is used while
// it is far enough from expiry or the file is recent; otherwise a new one is fetched, loaded,
// compared with the cached holder and written back. URL and path are copied at the start because
// SetDadosPFX clears both properties on the way.
void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX() {
  const std::string url = FpDFeSSL.URLPFX();
  const std::string cache = FpDFeSSL.ArquivoPFX();
  // The key travels inside the PFX: only over TLS, whose peer the HTTP provider verifies.
  if (!util::StartsText("https://", url))
    throw EVAZaDFeException(Format("Certificado obtido de %s é inválido", url));
  // Stays empty when there is no cache file, and then no comparison of holders is made after the
  // download.
  std::string cnpjAnterior;
  if (!cache.empty() && util::FileExists(cache)) {
    CarregarCertificadoDeArquivoPFX();
    // CarregarCertificado reads this information only after its loader returns, but the expiry
    // date and CNPJ are needed here already.
    LerInfoCertificadoCarregado();
    cnpjAnterior = FDadosCertificado->CNPJ;
    const double hoje = std::floor(static_cast<double>(util::Now()));
    const double venc = std::floor(static_cast<double>(FDadosCertificado->DataVenc));
    // Whole days are compared: with 16 days left the cache is kept, with 15 or fewer the file's
    // date decides.
    bool manter = venc - hoje > 15;
    if (!manter) {
      std::error_code ec;
      auto mtime = std::filesystem::last_write_time(cache, ec);
      if (!ec) {
        auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::file_clock::to_sys(mtime).time_since_epoch())
                        .count();
        // A cache file written on the current UTC day is kept even when expiry is near, so a
        // server that still offers the old certificate is not asked again on every load that day.
        manter = std::floor(static_cast<double>(util::UnixToDateTime(secs))) >= std::floor(static_cast<double>(util::NowUTC()));
      }
    }
    if (manter) return;
  }
  // The certificate is what is being fetched, so the request must not depend on one. The caller's
  // setting is put back on both the normal and the failing path.
  const bool usarCert = FpDFeSSL.UseCertificateHTTP;
  FpDFeSSL.UseCertificateHTTP = false;
  std::string body;
  try {
    body = FpDFeSSL.HTTPGet(url);
  } catch (...) {
    FpDFeSSL.UseCertificateHTTP = usarCert;
    throw;
  }
  FpDFeSSL.UseCertificateHTTP = usarCert;
  // HTTPGet returns the body whatever the status, so the status has to be checked here before the
  // body is taken for a PFX.
  const int status = FpDFeSSL.HTTPResultCode();
  if (status < 200 || status > 202) throw EVAZaDFeException(Format("Http erro %d, baixando Certificado de %s", status, url));
  if (body.empty()) throw EVAZaDFeException(Format("Certificado obtido de %s é inválido", url));
  FpDFeSSL.SetDadosPFX(body);
  try {
    // SetDadosPFX returns early when the downloaded bytes equal those just loaded from the cache,
    // and then unloads nothing; this call makes sure the load starts from an empty state either
    // way.
    DescarregarCertificado();
    CarregarCertificadoDeDadosPFX();
  } catch (const std::exception&) {
    throw EVAZaDFeException(Format("Certificado obtido de %s é inválido", url));
  }
  // A renewed certificate must belong to the same holder as the cached one.
  if (!cnpjAnterior.empty()) {
    LerInfoCertificadoCarregado();
    if (FDadosCertificado->CNPJ != cnpjAnterior)
      throw EVAZaDFeException(Format("CNPJ do Certificado obtido de %s é diferente do CNPJ atual", url));
  }
  // Written last, so the cache only receives bytes that loaded as a PFX and passed the holder
  // comparison.
  if (!cache.empty()) {
    std::remove(cache.c_str());
    util::ForceDirectories(util::ExtractFilePath(cache));
    util::WriteFileAtomic(cache, body);
  }
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX() { NaoImplementado("CarregarCertificadoDeDadosPFX"); }
void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() { NaoSuportado("CarregarCertificadoDeNumeroSerie"); }
// Empty so that CarregarCertificado can call it unconditionally; a provider fills
// FDadosCertificado here.
void TDFeSSLCryptClass::LerInfoCertificadoCarregado() {}

void TDFeSSLCryptClass::Clear() {
  FDadosCertificado->Clear();
  FListaCertificados->Clear();
}

std::string TDFeSSLCryptClass::Versao() { return ""; }

std::string TDFeSSLCryptClass::CalcHash(std::istream&, TSSLDgst, bool) { NaoSuportado("CalcHash"); }
bool TDFeSSLCryptClass::ValidarHash(std::istream&, TSSLDgst, const std::string&, bool) { NaoSuportado("ValidarHash"); }

// Resets both the information and the read flag. Clearing only one would let
// CarregarCertificadoSeNecessario keep a stale certificate or the getters return old data.
void TDFeSSLCryptClass::DescarregarCertificado() {
  Clear();
  FCertificadoLido = false;
}

std::string TDFeSSLCryptClass::SelecionarCertificado() { NaoSuportado("SelecionarCertificado"); }
void TDFeSSLCryptClass::LerCertificadosStore() { NaoSuportado("LerCertificadosStore"); }
bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&) { NaoSuportado("CarregarCertificadoPublico"); }

// Tries the sources in a fixed order. The URL comes first because ArquivoPFX may be set beside it
// as its cache file and must not be taken as the source then. With no source at all it throws.
void TDFeSSLCryptClass::CarregarCertificado() {
  DescarregarCertificado();
  Clear();
  if (!FpDFeSSL.URLPFX().empty()) CarregarCertificadoDeURLPFX();
  else if (!FpDFeSSL.DadosPFX().empty()) CarregarCertificadoDeDadosPFX();
  else if (!FpDFeSSL.ArquivoPFX().empty()) CarregarCertificadoDeArquivoPFX();
  else if (!FpDFeSSL.NumeroSerie().empty()) CarregarCertificadoDeNumeroSerie();
  else throw EVAZaDFeException("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
  LerInfoCertificadoCarregado();
  // Set only at the end: the loaders go through SetDadosPFX, which unloads and resets the flag,
  // and a load that throws must leave it false so that the next use tries again.
  FCertificadoLido = true;
}

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario() {
  if (!FCertificadoLido) CarregarCertificado();
}

// A serial number already present is enough for the getters, even when FCertificadoLido is false.
// Otherwise the load runs only if it has not run yet, so a certificate without a serial number is
// not loaded again on each getter call.
void TDFeSSLCryptClass::CarregarCertificadoSeVazio() {
  if (FDadosCertificado->NumeroSerie.empty()) CarregarCertificadoSeNecessario();
}

// This getter and those below load the certificate on first use, so a plain read can access files
// or the network and can throw. After a load they answer from FDadosCertificado.
util::TDateTime TDFeSSLCryptClass::GetCertDataVenc() {
  CarregarCertificadoSeVazio();
  return FDadosCertificado->DataVenc;
}
std::string TDFeSSLCryptClass::GetCertNumeroSerie() {
  CarregarCertificadoSeVazio();
  return FDadosCertificado->NumeroSerie;
}
std::string TDFeSSLCryptClass::GetCertSubjectName() {
  CarregarCertificadoSeVazio();
  return FDadosCertificado->SubjectName();
}
std::string TDFeSSLCryptClass::GetCertRazaoSocial() {
  CarregarCertificadoSeVazio();
  return FDadosCertificado->RazaoSocial;
}
TSSLTipoCertificado TDFeSSLCryptClass::GetCertTipo() {
  CarregarCertificadoSeVazio();
  return FDadosCertificado->Tipo;
}
std::string TDFeSSLCryptClass::GetCertIssuerName() {
  CarregarCertificadoSeVazio();
  return FDadosCertificado->IssuerName();
}
std::string TDFeSSLCryptClass::GetCertCertificadora() {
  CarregarCertificadoSeVazio();
  return FDadosCertificado->Certificadora;
}
std::string TDFeSSLCryptClass::GetCertCNPJ() {
  CarregarCertificadoSeVazio();
  return FDadosCertificado->CNPJ;
}

// ---- THeaderList / TDFeSSLHttpClass -------------------------------------------------

std::string THeaderList::GetHeaderValue(const std::string& name) const {
  for (const auto& l : lines_) {
    size_t c = l.find(':');
    if (c != std::string::npos && util::SameText(util::Trim(l.substr(0, c)), name)) return util::Trim(l.substr(c + 1));
  }
  return "";
}

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL& ssl) : FpDFeSSL(ssl) { Clear(); }
TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

// Lets a worker thread get its own object of the same kind from a model, so that its request and
// response fields are not shared with the facade's. A provider has to return its own class here.
std::unique_ptr<TDFeSSLHttpClass> TDFeSSLHttpClass::NewInstance(TDFeSSL& ssl) const {
  return std::make_unique<TDFeSSLHttpClass>(ssl);
}

// Resets the outcome of the previous request but leaves DataReq, HeaderReq, URL and Method alone,
// since callers have filled them by the time Execute runs.
void TDFeSSLHttpClass::ConfigConnection() {
  DataResp.clear();
  HTTPResultCode = 0;
  InternalErrorCode = 0;
}

std::string TDFeSSLHttpClass::GetLastErrorDesc() { return ""; }
// The base sends nothing and leaves the status at 0, so Enviar with return code checking ends in
// its error branch.
void TDFeSSLHttpClass::Execute() { ConfigConnection(); }
void TDFeSSLHttpClass::Abortar() {}

void TDFeSSLHttpClass::Clear() {
  DataResp.clear();
  DataReq.clear();
  HeaderReq.Clear();
  HeaderResp.Clear();
  HTTPResultCode = 0;
  InternalErrorCode = 0;
  URL.clear();
  Method.clear();
  SoapAction.clear();
  MimeType.clear();
}

// Does not clear earlier request data or headers; callers that need a fresh request run Clear
// first, as HTTPGet and HTTPPost do.
void TDFeSSLHttpClass::HTTPMethod(const std::string& AMethod, const std::string& AURL) {
  Method = AMethod;
  URL = AURL;
  Execute();
}

// An empty ConteudoXML makes the request a GET, anything else a POST. Failures of the transport
// and, when asked for, a status outside 200 to 202 end in the same exception, whose text carries
// the codes, the URL, the provider's description and the response body.
std::string TDFeSSLHttpClass::Enviar(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& ASoapAction, const std::string& AMimeType,
                                     const std::string& AAuthorizationHeader, bool AValidateReturnCode) {
  DataReq.clear();
  std::string method = "GET";
  if (!ConteudoXML.empty()) {
    method = "POST";
    DataReq = ConteudoXML;
  }
  HeaderReq.Clear();
  if (!AAuthorizationHeader.empty()) HeaderReq.AddHeader("Authorization", AAuthorizationHeader);
  SoapAction = ASoapAction;
  MimeType = AMimeType;
  std::string result;
  bool ok = true;
  try {
    HTTPMethod(method, AURL);
    result = DataResp;
    // The flag is used instead of a throw because a throw here would land in the catch below. With
    // checking off, an answer such as a 500 is returned to the caller as a normal result.
    if (AValidateReturnCode && (HTTPResultCode < 200 || HTTPResultCode > 202)) ok = false;
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    // Only the fixed head with the URL is limited by this buffer; the description and the response
    // body are appended as strings and keep their full length.
    char head[1200];
    std::snprintf(head, sizeof head, "Erro Interno: %d\r\nErro HTTP: %d\r\nURL: %s", InternalErrorCode, HTTPResultCode,
                  AURL.c_str());
    throw EVAZaDFeException(std::string(head) + kCRLF + GetLastErrorDesc() + kCRLF + DataResp);
  }
  return result;
}

// ---- TDFeSSLXmlSignClass --------------------------------------------------------------

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL& ssl) : FpDFeSSL(ssl) {}
TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

std::string TDFeSSLXmlSignClass::Assinar(const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&) {
  throw EVAZaDFeException(std::string(ClassName()) + ".Assinar, não implementado");
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string&) {
  throw EVAZaDFeException(std::string("\"Validar\" não suportado em: ") + ClassName());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string&, const std::string&,
                                              const std::string&, const std::string&, const std::string&,
                                              const std::string&) {
  throw EVAZaDFeException(std::string("\"ValidarAssinatura\" não suportado em: ") + ClassName());
}

// Despite its name it reads SignatureMethod, not DigestMethod, and maps the RSA algorithm there to
// its digest. An Algorithm ending in "xmldsig#rsa-sha1" leaves "rsa-sha1" after the namespace and
// gives dgstSHA1.
TSSLDgst TDFeSSLXmlSignClass::GetSignDigestAlgorithm(const std::string& XML) {
  auto algoritmo = [&](const std::string& ns) -> std::string {
    // A plain text match: Algorithm must be the first attribute, one space after the element name
    // and in double quotes. A prefix such as "ds:" does no harm.
    const std::string marca = "SignatureMethod Algorithm=\"" + ns;
    size_t p = XML.find(marca);
    if (p == std::string::npos) return "";
    p += marca.size();
    size_t e = XML.find('"', p);
    if (e == std::string::npos) return "";
    return util::LowerCase(XML.substr(p, e - p));
  };
  std::string nome = algoritmo("http://www.w3.org/2000/09/xmldsig#");
  // The XML signature standards define rsa-sha1 in the first namespace and rsa-sha256 and
  // rsa-sha512 in the second, so both have to be tried.
  if (nome.empty()) nome = algoritmo("http://www.w3.org/2001/04/xmldsig-more#");
  if (nome.empty()) throw EVAZaDFeException("Não foi possivel recuperar o \"Digest Algorithm\" do XML");
  if (nome == "rsa-sha1") return TSSLDgst::dgstSHA1;
  if (nome == "rsa-sha256") return TSSLDgst::dgstSHA256;
  if (nome == "rsa-sha512") return TSSLDgst::dgstSHA512;
  throw EVAZaDFeException("Digest Algorithm, \"" + nome + "\" não suportado");
}

// Puts an unsigned signature skeleton inside the document element as its last child, pointing at
// the element whose URI EncontrarURI finds. For docElement "CTe", "<CTe>x</CTe>" becomes "<CTe>x",
// the signature and "</CTe>".
std::string TDFeSSLXmlSignClass::AdicionarSignatureElement(const std::string& ConteudoXML, bool AddX509Data,
                                                           const std::string& docElement,
                                                           const std::string& IdSignature, const std::string& IdAttr,
                                                           const std::string& IdSignatureValue) {
  const std::string uri = EncontrarURI(ConteudoXML, docElement, IdAttr);
  const std::string fim = "</" + docElement + ">";
  // Searching from the end picks the outer closing tag when an inner element has the same name;
  // anything after that tag is kept.
  size_t p = ConteudoXML.rfind(fim);
  if (p == std::string::npos) throw EVAZaDFeException("Não encontrei final do elemento: " + fim);
  return ConteudoXML.substr(0, p) +
         SignatureElement(uri, AddX509Data, IdSignature, FpDFeSSL.SSLDgst, IdSignatureValue) +
         ConteudoXML.substr(p);
}

// Normalizes what a signing library returns: drops a declaration that is not UTF-8, removes line
// breaks, leaves one certificate in the signature and strips spaces from the signature value and
// key information. Text without a SignatureValue returns after the first two steps.
std::string TDFeSSLXmlSignClass::AjustarXMLAssinado(const std::string& ConteudoXML, const std::string& X509DER) {
  std::string xml = ConteudoXML;
  if (!util::XmlEhUTF8(xml)) {
    size_t a = xml.find("<?");
    size_t b = a == std::string::npos ? a : xml.find("?>", a);
    if (b != std::string::npos) xml.erase(a, b + 2 - a);
  }
  xml = util::ReplaceAll(util::ReplaceAll(xml, "\n", ""), "\r", "");
  // The last SignatureValue is the anchor for the later searches, so an earlier signature in the
  // same text keeps its certificates.
  const size_t sv = xml.rfind("<SignatureValue>");
  if (sv == std::string::npos) return xml;
  if (!X509DER.empty()) {
    size_t xs = xml.find("<X509Data>", sv);
    size_t xe = xml.rfind("</X509Data>");
    if (xs != std::string::npos && xe != std::string::npos && xe > xs) {
      // The 10 is the length of "<X509Data>". Everything up to the closing tag is replaced, so
      // certificates the library put there give way to the one passed in.
      xml = xml.substr(0, xs + 10) + "<X509Certificate>" + X509DER + "</X509Certificate>" + xml.substr(xe);
    } else {
      size_t ks = xml.find("<KeyInfo>", sv);
      size_t ke = ks == std::string::npos ? ks : xml.find("</KeyInfo>", ks);
      if (ke != std::string::npos)
        xml = xml.substr(0, ks + 9) + "<X509Data><X509Certificate>" + X509DER + "</X509Certificate></X509Data>" +
              xml.substr(ke);
    }
  } else {
    size_t first = xml.find("<X509Certificate>", sv);
    size_t last = xml.rfind("<X509Certificate>");
    // Cuts from the first certificate to the start of the last, so of A, B and C only C remains.
    // With a single one, first equals last and nothing is cut.
    if (first != std::string::npos && last > first) xml.erase(first, last - first);
  }
  size_t end = xml.find("</KeyInfo>", sv);
  if (end != std::string::npos) {
    // Covers the base64 values between SignatureValue and the end of KeyInfo; spaces in the
    // document's own data, ahead of the signature, stay.
    std::string mid = xml.substr(sv, end - sv);
    std::string sem;
    for (char c : mid)
      if (c != ' ') sem += c;
    xml = xml.substr(0, sv) + sem + xml.substr(end);
  }
  return xml;
}

// ---- TDFeSendThread -----------------------------------------------------------------------

// One threaded send. The worker holds the facade's send lock (shared) for the
// whole request; after a time-out the facade keeps the object and joins it at
// destruction, so the worker never outlives the facade it reads settings from.
class TDFeSendThread {
public:
  TDFeSendThread(TDFeSSL& ssl, const TDFeSSLHttpClass& modelo, std::shared_ptr<std::mutex> lock,
                 std::string conteudo, std::string url, std::string soapAction, std::string mimeType)
      : http_(modelo.NewInstance(ssl)), lock_(std::move(lock)) {
    // Checked before the thread starts, so a refusal leaves nothing to join.
    if (conteudo.empty() || url.empty()) throw EVAZaDFeException("TDFeSendThread, parâmetros inválidos");
    thread_ = std::thread([this, conteudo = std::move(conteudo), url = std::move(url),
                           soapAction = std::move(soapAction), mimeType = std::move(mimeType)] {
      try {
        // Waits here while another send is running. That wait counts towards the caller's deadline
        // in EnviarPorThread, which starts before the worker is created.
        std::lock_guard<std::mutex> g(*lock_);
        std::string r = http_->Enviar(conteudo, url, soapAction, mimeType, "", true);
        // Taken only after the request, so that Done and Take can be called from the facade's
        // thread while the request runs.
        std::lock_guard<std::mutex> s(state_);
        Response = std::move(r);
        HttpDone = true;
      } catch (const std::exception& e) {
        // An exception leaving the thread function would end the program; its text is kept instead
        // and EnviarPorThread throws it in the caller's thread.
        std::lock_guard<std::mutex> s(state_);
        ExceptMessage = e.what();
      }
      // Set on success and on error alike, so a worker that ended with an empty response still
      // counts as done.
      terminated_ = true;
    });
  }
  // Can block until the request has ended: Abort only asks the provider to stop, and the join
  // waits for the worker, which still uses the members.
  ~TDFeSendThread() {
    Abort();
    if (thread_.joinable()) thread_.join();
  }
  // A stored response or error already counts, even if the worker has not quite ended; callers
  // therefore still have to join.
  bool Done() {
    std::lock_guard<std::mutex> s(state_);
    return terminated_ || !Response.empty() || !ExceptMessage.empty();
  }
  // HttpDone is set at once, so Abortar is called at most one time: after a time-out
  // EnviarPorThread aborts, and the destructor's second call finds it done. Abortar runs outside
  // state_ so that it cannot hold up the worker when it stores its result.
  void Abort() {
    bool done;
    {
      std::lock_guard<std::mutex> s(state_);
      done = HttpDone || terminated_;
      HttpDone = true;
    }
    if (!done) http_->Abortar();
  }
  // Copies whatever is there; both strings are empty while the worker is still busy.
  void Take(std::string& response, std::string& except) {
    std::lock_guard<std::mutex> s(state_);
    response = Response;
    except = ExceptMessage;
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

private:
  std::unique_ptr<TDFeSSLHttpClass> http_;
  std::shared_ptr<std::mutex> lock_;
  // Guards Response, ExceptMessage and HttpDone, which both threads use; terminated_ is atomic
  // because the worker sets it without this mutex.
  std::mutex state_;
  std::string Response, ExceptMessage;
  // True once a response has arrived or an abort was requested.
  bool HttpDone = false;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

// ---- TDFeSSL ------------------------------------------------------------------------------

TDFeSSL::TDFeSSL() : FHttpSendLock(std::make_shared<std::mutex>()) { Clear(); }

// Workers reach the settings and the certificate through this object, so they must be gone before
// the provider unloads the certificate.
TDFeSSL::~TDFeSSL() {
  FPendingSends.clear();  // aborts and joins workers still running
  if (FSSLCryptClass) {
    try {
      FSSLCryptClass->DescarregarCertificado();
    } catch (...) {
      // Unloading at destruction must not throw.
    }
  }
}

// Returns to the starting state. The fields are set directly, not through the setters, since the
// provider holding any loaded certificate is replaced below anyway. Pending sends and the
// AntesDeAssinar hook are not touched.
void TDFeSSL::Clear() {
  FURLPFX.clear();
  FArquivoPFX.clear();
  FDadosPFX.clear();
  FNumeroSerie.clear();
  FSenha.clear();
  FSenhaChave.clear();
  NameSpaceURI.clear();
  ProxyHost.clear();
  ProxyPass.clear();
  ProxyPort.clear();
  ProxyUser.clear();
  SSLType = TSSLType::LT_TLSv1_2;
  StoreLocation = TSSLStoreLocation::slCurrentUser;
  StoreName = "My";
  TimeOut = 5000;
  TimeOutPorThread = false;
  UseCertificateHTTP = true;
  CABundle.clear();
  SSLDgst = TSSLDgst::dgstSHA1;
  FSSLCryptClass = std::make_unique<TDFeSSLCryptClass>(*this);
  FSSLHttpClass = std::make_unique<TDFeSSLHttpClass>(*this);
  FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this);
  // The library codes have to match the base providers just installed, because the SetSSL...Lib
  // methods do nothing when the requested code equals the stored one.
  FSSLCryptLib = TSSLCryptLib::cryNone;
  FSSLHttpLib = TSSLHttpLib::httpNone;
  FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
}

// Swaps the provider but keeps the certificate source and password in the facade, so the new
// provider loads the same certificate on its next use.
void TDFeSSL::SetSSLCryptLib(TSSLCryptLib v) {
  if (v == FSSLCryptLib) return;
  if (FSSLCryptClass) {
    try {
      FSSLCryptClass->DescarregarCertificado();
    } catch (...) {
      // The old provider goes anyway.
    }
  }
  FSSLCryptClass.reset();
  FSSLCryptClass = CriarSSLCryptClass(*this, v);
  FSSLCryptLib = v;
}

// Workers already started are not affected: each owns the HTTP object it got from NewInstance.
void TDFeSSL::SetSSLHttpLib(TSSLHttpLib v) {
  if (v == FSSLHttpLib) return;
  FSSLHttpClass.reset();
  FSSLHttpLib = v;
  FSSLHttpClass = CriarSSLHttpClass(*this, v);
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib v) {
  if (v == FSSLXmlSignLib) return;
  // The facade stays usable after a refusal: the base signer stands in.
  FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this);
  // Stored before the new signer is created: if creation throws, the code matches the base signer
  // in place, and a second request for the same library is not skipped as already set.
  FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
  FSSLXmlSignClass = CriarSSLXmlSignClass(*this, v);
  FSSLXmlSignLib = v;
}

// -- certificate naming --

void TDFeSSL::SetNumeroSerie(const std::string& v) {
  // Stored in upper case without spaces, so "0a 1b" is kept as "0A1B". A non-empty number
  // displaces the three PFX sources and unloads; an empty one only clears this field and leaves
  // the loaded certificate alone.
  std::string n = util::Trim(util::UpperCase(util::ReplaceAll(v, " ", "")));
  if (v == FNumeroSerie) return;
  FNumeroSerie = n;
  if (!n.empty()) {
    FArquivoPFX.clear();
    FDadosPFX.clear();
    FURLPFX.clear();
    DescarregarCertificado();
  }
}

// URLPFX is left in place on purpose of the pair: together with a URL this path names the cache
// file. The number and the raw data are competing sources and are dropped.
void TDFeSSL::SetArquivoPFX(const std::string& v) {
  if (v == FArquivoPFX) return;
  FArquivoPFX = v;
  if (!v.empty()) {
    FNumeroSerie.clear();
    FDadosPFX.clear();
    DescarregarCertificado();
  }
}

// Clears every other source, including the path and URL that the loaders started from. Equal bytes
// return early and leave the loaded certificate as it is.
void TDFeSSL::SetDadosPFX(const std::string& v) {
  if (v == FDadosPFX) return;
  FDadosPFX = v;
  if (!v.empty()) {
    FArquivoPFX.clear();
    FURLPFX.clear();
    FNumeroSerie.clear();
    DescarregarCertificado();
  }
}

// Keeps ArquivoPFX, the cache file for the download, so URL and path can be set in either order.
void TDFeSSL::SetURLPFX(const std::string& v) {
  if (v == FURLPFX) return;
  FURLPFX = v;
  if (!v.empty()) {
    FNumeroSerie.clear();
    FDadosPFX.clear();
    DescarregarCertificado();
  }
}

// Applying StrCrypt again with the same key restores the text. An empty key means that no password
// was assigned since Clear.
std::string TDFeSSL::Senha() const { return FSenhaChave.empty() ? std::string() : util::StrCrypt(FSenha, FSenhaChave); }

void TDFeSSL::SetSenha(const std::string& v) {
  // The same password again changes nothing, which spares a reload of the certificate. A different
  // one falls through and unloads, so that the next load uses it.
  if (!FSenhaChave.empty() && util::StrCrypt(v, FSenhaChave) == FSenha) return;
  // A fresh random key per assignment: the password is never held in plain form.
  FSenhaChave = util::RandomBytes(32);
  FSenha = util::StrCrypt(v, FSenhaChave);
  DescarregarCertificado();
}

// -- signing, checking, validation --

std::string TDFeSSL::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                             const std::string& infElement, const std::string& SignatureNode,
                             const std::string& SelectionNamespaces, const std::string& IdSignature,
                             const std::string& IdAttr, const std::string& IdSignatureValue) {
  // Only a UTF-8 declaration is remembered, to be restored after signing if the provider drops or
  // rewrites it.
  std::string declaracao;
  if (XmlDeclaraUTF8(ConteudoXML)) {
    size_t a = ConteudoXML.find("<?");
    size_t b = a == std::string::npos ? a : ConteudoXML.find("?>", a);
    if (b != std::string::npos) declaracao = ConteudoXML.substr(a, b + 2 - a);
  }
  if (AntesDeAssinar) {
    std::string copia = ConteudoXML;
    AntesDeAssinar(copia, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
    // A hook that changed the text has taken over the signing: its text is returned as it is, and
    // neither the provider nor the restoring of the declaration runs.
    if (copia != ConteudoXML) return copia;
  }
  std::string r = FSSLXmlSignClass->Assinar(ConteudoXML, docElement, infElement, SignatureNode, SelectionNamespaces,
                                            IdSignature, IdAttr, IdSignatureValue);
  if (!declaracao.empty()) {
    size_t a = r.find("<?");
    size_t b = a == std::string::npos ? a : r.find("?>", a);
    // A result that does not start with a declaration gets the original one in front; one that
    // starts with a different declaration has it replaced up to and including "?>".
    if (a != 0 || b == std::string::npos) r = declaracao + r;
    else if (r.substr(0, b + 2) != declaracao) r = declaracao + r.substr(b + 2);
  }
  return r;
}

// Missing schemas throw before the provider is called; the provider's verdict comes back as the
// result, with its text in MsgErro, which is cleared first so that no older message remains.
bool TDFeSSL::Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) {
  if (ArqSchema.empty()) throw EVAZaDFeException("Arquivo de Schema não especificado");
  if (!util::FileExists(ArqSchema)) throw EVAZaDFeException(std::string("Arquivo ") + kCRLF + ArqSchema + kCRLF + "Não Encontrado");
  MsgErro.clear();
  return FSSLXmlSignClass->Validar(ConteudoXML, ArqSchema, MsgErro);
}

bool TDFeSSL::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                                  const std::string& SignatureNode, const std::string& SelectionNamespaces,
                                  const std::string& IdSignature, const std::string& IdAttr) {
  MsgErro.clear();
  return FSSLXmlSignClass->VerificarAssinatura(ConteudoXML, MsgErro, infElement, SignatureNode, SelectionNamespaces,
                                               IdSignature, IdAttr);
}

// -- HTTP --

std::string TDFeSSL::Enviar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                            const std::string& AMimeType, const std::string& AAuthorizationHeader,
                            bool AValidateReturnCode) {
  // Must come before the request is prepared: loading from a URL uses the same HTTP object through
  // HTTPGet, which clears it. For threaded sends it also means the certificate is loaded in the
  // caller's thread.
  if (UseCertificateHTTP) CarregarCertificadoSeNecessario();
  const std::string mime = AMimeType.empty() ? "application/soap+xml; charset=utf-8" : AMimeType;
  if (TimeOutPorThread) return EnviarPorThread(ConteudoXML, AURL, ASoapAction, mime);
  std::lock_guard<std::mutex> g(*FHttpSendLock);
  return FSSLHttpClass->Enviar(ConteudoXML, AURL, ASoapAction, mime, AAuthorizationHeader, AValidateReturnCode);
}

std::string TDFeSSL::EnviarPorThread(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& ASoapAction, const std::string& AMimeType) {
  using clock = std::chrono::steady_clock;
  // TimeOut is in milliseconds but is cut to whole seconds: 5000 waits 5 seconds, 1999 only 1.
  const auto deadline = clock::now() + std::chrono::seconds(TimeOut / 1000);
  auto t = std::make_unique<TDFeSendThread>(*this, *FSSLHttpClass, FHttpSendLock, ConteudoXML, AURL, ASoapAction,
                                            AMimeType);
  while (!t->Done() && clock::now() <= deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string resposta, erro;
  t->Take(resposta, erro);
  if (t->Done()) {
    // The worker is at its last steps here, so this wait is short.
    t->Join();
  } else {
    // Letting t go out of scope would join the worker and hold the caller past the deadline, so
    // the object moves to FPendingSends.
    t->Abort();
    FPendingSends.push_back(std::move(t));
  }
  // Tested before the empty response, because a failed worker leaves the response empty too and
  // would otherwise be reported as a time-out.
  if (!erro.empty()) throw EVAZaDFeException("Erro na thread de envio: " + erro);
  if (resposta.empty()) throw EVAZaDFeException("Timeout - Não foi possível obter a resposta do servidor");
  return resposta;
}

void TDFeSSL::HTTPMethod(const std::string& AMethod, const std::string& AURL) { FSSLHttpClass->HTTPMethod(AMethod, AURL); }

// Clears the HTTP object first, so headers from an earlier request are not sent. The status is not
// checked; callers read HTTPResultCode afterwards.
std::string TDFeSSL::HTTPGet(const std::string& AURL) {
  FSSLHttpClass->Clear();
  FSSLHttpClass->HTTPMethod("GET", AURL);
  return FSSLHttpClass->DataResp;
}

std::string TDFeSSL::HTTPPost(const std::string& ADataToSend, const std::string& AURL) {
  FSSLHttpClass->Clear();
  // Has to follow Clear, which would empty it; Execute's reset through ConfigConnection leaves it
  // alone.
  FSSLHttpClass->DataReq = ADataToSend;
  FSSLHttpClass->HTTPMethod("POST", AURL);
  return FSSLHttpClass->DataResp;
}

// -- digests --

std::string TDFeSSL::Saida(const std::string& raw, TSSLHashOutput modo) {
  switch (modo) {
    case TSSLHashOutput::outHexa: return util::ToHex(raw, true);
    case TSSLHashOutput::outBase64: return util::Trim(util::EncodeBase64(raw));
    default: return raw;
  }
}

// Hashes the whole stream from its beginning, wherever it was positioned.
std::string TDFeSSL::CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina) {
  if (!AStream) throw EVAZaDFeException("Stream inválido");
  // A stream read to its end has its end-of-file flag set; the flags are cleared so that it can be
  // measured and rewound.
  AStream->clear();
  AStream->seekg(0, std::ios::end);
  const auto size = AStream->tellg();
  AStream->seekg(0, std::ios::beg);
  // Also catches a stream that cannot be positioned, for which tellg gives -1.
  if (size <= 0) throw EVAZaDFeException("Stream vazio");
  return Saida(FSSLCryptClass->CalcHash(*AStream, Digest, Assina), ModoSaida);
}

// An empty string is refused like an empty stream; it does not give the digest of no data.
std::string TDFeSSL::CalcHash(const std::string& AString, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina) {
  std::istringstream s(AString);
  return CalcHash(&s, Digest, ModoSaida, Assina);
}

namespace {
// Each line, the last included, ends in a line feed: "a" and "b" give the 4 bytes "a\nb\n".
// CalcHash and ValidarHash both join through here, and a change would alter the digest of every
// list. An empty list gives empty text, which they refuse.
std::string JuntarLinhas(const std::vector<std::string>& l) {
  std::string s;
  for (const auto& x : l) s += x + "\n";
  return s;
}
}  // namespace

std::string TDFeSSL::CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                              bool Assina) {
  return CalcHash(JuntarLinhas(AStringList), Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                                     bool Assina) {
  // Binary mode keeps line ends untranslated, so the digest covers the file's exact bytes.
  std::ifstream f(NomeArquivo, std::ios::binary);
  if (!f) throw EVAZaDFeException("Arquivo: " + NomeArquivo + " não encontrado");
  return CalcHash(&f, Digest, ModoSaida, Assina);
}

// Prepares the stream as CalcHash does, then leaves the comparison, and the form Hash must have,
// to the provider.
bool TDFeSSL::ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado) {
  if (!AStream) throw EVAZaDFeException("Stream inválido");
  AStream->clear();
  AStream->seekg(0, std::ios::end);
  const auto size = AStream->tellg();
  AStream->seekg(0, std::ios::beg);
  if (size <= 0) throw EVAZaDFeException("Stream vazio");
  if (Hash.empty()) throw EVAZaDFeException("Hash vazio");
  return FSSLCryptClass->ValidarHash(*AStream, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const std::string& SourceString, TSSLDgst Digest, const std::string& Hash, bool Assinado) {
  std::istringstream s(SourceString);
  return ValidarHash(&s, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const std::vector<std::string>& AStringList, TSSLDgst Digest, const std::string& Hash,
                          bool Assinado) {
  return ValidarHash(JuntarLinhas(AStringList), Digest, Hash, Assinado);
}

std::string TDFeSSL::CalcHMAC(const std::string& BinaryString, const std::string& AKey, TSSLDgst Digest) {
  // The HMAC block is the digest's own input block (RFC 2104): 128 bytes for SHA-512.
  size_t bloco = 64;
  if (Digest == TSSLDgst::dgstSHA512) bloco = 128;
  else if (Digest == TSSLDgst::dgstMD2) bloco = 16;
  // Calls the provider directly because HMAC needs the raw bytes of each digest, without the
  // output forms of Saida.
  auto digest = [&](const std::string& d) {
    std::istringstream s(d);
    return FSSLCryptClass->CalcHash(s, Digest, false);
  };
  // Keys longer than a block are hashed, shorter ones are filled with zeros. A 100-byte key
  // becomes 32 bytes with SHA-256 and is filled to 64; with SHA-512 it is used as it is and filled
  // to 128.
  std::string key = AKey.size() > bloco ? digest(AKey) : AKey;
  key.resize(bloco, '\0');
  std::string ipad(bloco, '\x36'), opad(bloco, '\x5C');
  for (size_t i = 0; i < bloco; ++i) {
    ipad[i] = static_cast<char>(ipad[i] ^ key[i]);
    opad[i] = static_cast<char>(opad[i] ^ key[i]);
  }
  // The inner digest covers the padded key and the message, the outer one the other padded key and
  // the inner result. The value returned is raw bytes, which the caller encodes if text is needed.
  return digest(opad + digest(ipad + BinaryString));
}

// -- certificate --

void TDFeSSL::CarregarCertificado() { FSSLCryptClass->CarregarCertificado(); }
void TDFeSSL::CarregarCertificadoSeNecessario() { FSSLCryptClass->CarregarCertificadoSeNecessario(); }
void TDFeSSL::DescarregarCertificado() {
  // The provider is null while SetSSLCryptLib exchanges it, hence the test here and in
  // GetCertificadoLido.
  if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
}
void TDFeSSL::LerCertificadosStore() { FSSLCryptClass->LerCertificadosStore(); }

// An empty serial means that nothing was chosen, and then nothing is loaded. Otherwise the load
// runs at once through the usual order of sources.
std::string TDFeSSL::SelecionarCertificado() {
  std::string serie = FSSLCryptClass->SelecionarCertificado();
  if (!serie.empty()) CarregarCertificado();
  return serie;
}

// Unloads the current certificate even when the data is empty and the result is false.
bool TDFeSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  DescarregarCertificado();
  if (DadosX509Base64.empty()) return false;
  return FSSLCryptClass->CarregarCertificadoPublico(DadosX509Base64);
}

// Checks that document and certificate belong to the same company. Only 14-digit numbers are
// compared, so a CPF on either side ends the check without an error; the document is tested first,
// which avoids loading a certificate for nothing.
void TDFeSSL::ValidarCNPJCertificado(const std::string& CNPJDocumento) {
  const std::string doc = util::OnlyNumber(CNPJDocumento);
  if (doc.size() != 14) return;
  const std::string cert = util::OnlyNumber(CertCNPJ());
  if (cert.size() != 14) return;
  const std::string msg = util::ValidarDocumentoCNPJ(doc);
  if (!msg.empty()) throw EVAZaDFeException("Erro CNPJ Documento: " + msg);
  // The first 8 digits identify the company and the next 4 the branch, so a certificate of
  // 12345678000195 is accepted for a document of 12345678000276.
  if (doc.substr(0, 8) != cert.substr(0, 8))
    throw EVAZaDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

const TCertContext* TDFeSSL::GetCertContextWinApi() {
  // Unlike the provider's method, this one loads the certificate first, so that the context
  // belongs to the configured source.
  CarregarCertificadoSeNecessario();
  return FSSLCryptClass->GetCertContextWinApi();
}

// Only reports the state; unlike the Cert... methods below it never starts a load.
bool TDFeSSL::GetCertificadoLido() const { return FSSLCryptClass && FSSLCryptClass->CertificadoLido(); }
util::TDateTime TDFeSSL::CertDataVenc() { return FSSLCryptClass->GetCertDataVenc(); }
std::string TDFeSSL::CertNumeroSerie() { return FSSLCryptClass->GetCertNumeroSerie(); }
std::string TDFeSSL::CertCertificadora() { return FSSLCryptClass->GetCertCertificadora(); }
std::string TDFeSSL::CertIssuerName() { return FSSLCryptClass->GetCertIssuerName(); }
std::string TDFeSSL::CertSubjectName() { return FSSLCryptClass->GetCertSubjectName(); }
std::string TDFeSSL::CertRazaoSocial() { return FSSLCryptClass->GetCertRazaoSocial(); }
std::string TDFeSSL::CertCNPJ() { return FSSLCryptClass->GetCertCNPJ(); }
TSSLTipoCertificado TDFeSSL::CertTipo() { return FSSLCryptClass->GetCertTipo(); }

}  // namespace dfe
