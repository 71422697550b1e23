#pragma once
// The security facade: the one object through which a document component
// reaches its certificate, digests and signatures, XML signing and checking,
// schema validation and HTTP sends. It owns one provider of each family and
// delegates to it.
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dfe/exceptions.h"
#include "dfe/ssl/types.h"
#include "platform/certstore/certstore.h"
#include "platform/util/types.h"

namespace dfe {

class TDFeSSL;
class TDFeSendThread;

// Names of the enumeration members, as messages print them.
std::string SSLDgstName(TSSLDgst d);
std::string SSLTypeName(TSSLType t);

// "<?xml ... encoding ... utf-8": the facade's test of a UTF-8 declaration (first 50 characters).
bool XmlDeclaraUTF8(const std::string& xml);

// ---- Certificate data ---------------------------------------------------------

class TDadosCertificado {
public:
  std::string ThumbPrint;
  std::string Certificadora;  // derived from the issuer name
  std::string CNPJ;           // derived from the subject name, or from the extensions
  platform::util::TDateTime DataVenc;
  std::string NumeroSerie;
  std::string RazaoSocial;  // derived from the subject name
  TSSLTipoCertificado Tipo = TSSLTipoCertificado::tpcDesconhecido;
  std::string DERBase64;
  platform::util::TDateTime DataInicioValidade;

  const std::string& SubjectName() const { return subjectName_; }
  // Also sets RazaoSocial and CNPJ from the name.
  void SetSubjectName(const std::string& v);
  const std::string& IssuerName() const { return issuerName_; }
  // Also sets Certificadora from the name.
  void SetIssuerName(const std::string& v);
  void Clear();

private:
  std::string subjectName_;
  std::string issuerName_;
};

class TListaCertificados : public platform::util::TObjectList<TDadosCertificado> {
public:
  TDadosCertificado& Objects(int i) { return Items(i); }
};

// What the HTTP layer needs of a loaded certificate for TLS client authentication.
struct TCertContext {
  platform::certstore::TCertificate Cert;
  std::optional<platform::certstore::TPrivateKey> Key;
};

// ---- Certificate and crypto providers --------------------------------------------

class TDFeSSLCryptClass {
public:
  explicit TDFeSSLCryptClass(TDFeSSL& ssl);
  virtual ~TDFeSSLCryptClass();
  TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
  TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

  virtual const char* ClassName() const { return "TDFeSSLCryptClass"; }

  // The certificate and key for the HTTP layer; null without one.
  virtual const TCertContext* GetCertContextWinApi();
  virtual std::string GetCertPFXData();
  virtual void CarregarCertificadoDeArquivoPFX();
  virtual void CarregarCertificadoDeURLPFX();
  virtual void CarregarCertificadoDeDadosPFX();
  virtual void CarregarCertificadoDeNumeroSerie();
  virtual void LerInfoCertificadoCarregado();
  virtual void Clear();
  virtual std::string Versao();
  // Raw digest of the stream, or with Assina the RSA signature (big-endian) of it.
  virtual std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina);
  virtual bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado);
  virtual void DescarregarCertificado();
  virtual std::string SelecionarCertificado();
  virtual void LerCertificadosStore();
  virtual bool CarregarCertificadoPublico(const std::string& DadosX509Base64);

  void CarregarCertificado();
  void CarregarCertificadoSeNecessario();
  void CarregarCertificadoSeVazio();

  platform::util::TDateTime GetCertDataVenc();
  std::string GetCertNumeroSerie();
  std::string GetCertSubjectName();
  std::string GetCertRazaoSocial();
  TSSLTipoCertificado GetCertTipo();
  std::string GetCertIssuerName();
  std::string GetCertCertificadora();
  std::string GetCertCNPJ();

  TDadosCertificado& DadosCertificado() { return *FDadosCertificado; }
  TListaCertificados& ListaCertificados() { return *FListaCertificados; }
  bool CertificadoLido() const { return FCertificadoLido; }

protected:
  [[noreturn]] void NaoSuportado(const std::string& operacao) const;
  [[noreturn]] void NaoImplementado(const std::string& operacao) const;

  TDFeSSL& FpDFeSSL;
  std::unique_ptr<TDadosCertificado> FDadosCertificado;
  std::unique_ptr<TListaCertificados> FListaCertificados;
  bool FCertificadoLido = false;
};

// ---- HTTP providers -----------------------------------------------------------------

// Lines "Name: value".
class THeaderList {
public:
  void AddHeader(const std::string& name, const std::string& value) { lines_.push_back(name + ": " + value); }
  void Add(const std::string& line) { lines_.push_back(line); }
  // Value of the first header of that name (letter case ignored); empty when none.
  std::string GetHeaderValue(const std::string& name) const;
  void Clear() { lines_.clear(); }
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::vector<std::string>& Lines() const { return lines_; }

private:
  std::vector<std::string> lines_;
};

class TDFeSSLHttpClass {
public:
  explicit TDFeSSLHttpClass(TDFeSSL& ssl);
  virtual ~TDFeSSLHttpClass();
  TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
  TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

  virtual const char* ClassName() const { return "TDFeSSLHttpClass"; }
  // A new instance of the same provider class for the facade (the send thread's own).
  virtual std::unique_ptr<TDFeSSLHttpClass> NewInstance(TDFeSSL& ssl) const;

  virtual void ConfigConnection();
  virtual std::string GetLastErrorDesc();
  virtual void Execute();
  virtual void Abortar();

  void Clear();
  void HTTPMethod(const std::string& AMethod, const std::string& AURL);
  std::string Enviar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                     const std::string& AMimeType, const std::string& AAuthorizationHeader,
                     bool AValidateReturnCode);

  std::string DataResp;
  std::string DataReq;
  THeaderList HeaderReq;
  THeaderList HeaderResp;
  std::string URL;
  std::string Method;
  std::string MimeType;
  std::string SoapAction;
  int HTTPResultCode = 0;
  int InternalErrorCode = 0;

protected:
  TDFeSSL& FpDFeSSL;
};

// ---- XML signature providers ------------------------------------------------------------

class TDFeSSLXmlSignClass {
public:
  explicit TDFeSSLXmlSignClass(TDFeSSL& ssl);
  virtual ~TDFeSSLXmlSignClass();
  TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
  TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

  virtual const char* ClassName() const { return "TDFeSSLXmlSignClass"; }

  virtual std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                              const std::string& infElement, const std::string& SignatureNode,
                              const std::string& SelectionNamespaces, const std::string& IdSignature,
                              const std::string& IdAttr, const std::string& IdSignatureValue);
  virtual bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  virtual bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                   const std::string& infElement, const std::string& SignatureNode,
                                   const std::string& SelectionNamespaces, const std::string& IdSignature,
                                   const std::string& IdAttr);

  // The digest named by the SignatureMethod of a signed XML.
  TSSLDgst GetSignDigestAlgorithm(const std::string& XML);
  // Text helpers of the text-based signers.
  std::string AdicionarSignatureElement(const std::string& ConteudoXML, bool AddX509Data,
                                        const std::string& docElement, const std::string& IdSignature,
                                        const std::string& IdAttr, const std::string& IdSignatureValue);
  std::string AjustarXMLAssinado(const std::string& ConteudoXML, const std::string& X509DER);

protected:
  TDFeSSL& FpDFeSSL;
};

// ---- The facade --------------------------------------------------------------------------

using TDFeSSLAntesDeAssinar =
    std::function<void(std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                       const std::string& SignatureNode, const std::string& SelectionNamespaces,
                       const std::string& IdSignature)>;

// Makes the HTTP provider of a selection; the transports register theirs here.
using THttpFactory = std::function<std::unique_ptr<TDFeSSLHttpClass>(TDFeSSL&)>;
void RegisterSSLHttpClass(TSSLHttpLib lib, THttpFactory factory);

class TDFeSSL {
public:
  TDFeSSL();
  virtual ~TDFeSSL();
  TDFeSSL(const TDFeSSL&) = delete;
  TDFeSSL& operator=(const TDFeSSL&) = delete;

  void Clear();

  // Signing, checking, validation.
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                      const std::string& SignatureNode = "", const std::string& SelectionNamespaces = "",
                      const std::string& IdSignature = "", const std::string& IdAttr = "",
                      const std::string& IdSignatureValue = "");
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement = "",
                           const std::string& SignatureNode = "", const std::string& SelectionNamespaces = "",
                           const std::string& IdSignature = "", const std::string& IdAttr = "");

  // HTTP.
  std::string Enviar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                     const std::string& AMimeType = "", const std::string& AAuthorizationHeader = "",
                     bool AValidateReturnCode = true);
  void HTTPMethod(const std::string& AMethod, const std::string& AURL);
  std::string HTTPGet(const std::string& AURL);
  std::string HTTPPost(const std::string& ADataToSend, const std::string& AURL);

  // Digests. A null stream is "Stream inválido".
  std::string CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa,
                       bool Assina = false);
  std::string CalcHash(const std::string& AString, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
  std::string CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
  std::string CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
  bool ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado = false);
  bool ValidarHash(const std::string& SourceString, TSSLDgst Digest, const std::string& Hash, bool Assinado = false);
  bool ValidarHash(const std::vector<std::string>& AStringList, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado = false);
  std::string CalcHMAC(const std::string& BinaryString, const std::string& AKey, TSSLDgst Digest);

  // Certificate.
  void CarregarCertificado();
  void CarregarCertificadoSeNecessario();
  void DescarregarCertificado();
  void LerCertificadosStore();
  std::string SelecionarCertificado();
  virtual bool CarregarCertificadoPublico(const std::string& DadosX509Base64);
  void ValidarCNPJCertificado(const std::string& CNPJDocumento);
  const TCertContext* GetCertContextWinApi();
  bool GetCertificadoLido() const;
  platform::util::TDateTime CertDataVenc();
  std::string CertNumeroSerie();
  std::string CertCertificadora();
  std::string CertIssuerName();
  std::string CertSubjectName();
  std::string CertRazaoSocial();
  std::string CertCNPJ();
  TSSLTipoCertificado CertTipo();
  TDadosCertificado& DadosCertificado() { return FSSLCryptClass->DadosCertificado(); }
  TListaCertificados& ListaCertificados() { return FSSLCryptClass->ListaCertificados(); }
  int HTTPResultCode() const { return FSSLHttpClass->HTTPResultCode; }
  int InternalErrorCode() const { return FSSLHttpClass->InternalErrorCode; }

  // Providers and their selection.
  TDFeSSLCryptClass& SSLCryptClass() { return *FSSLCryptClass; }
  TDFeSSLHttpClass& SSLHttpClass() { return *FSSLHttpClass; }
  TDFeSSLXmlSignClass& SSLXmlSignClass() { return *FSSLXmlSignClass; }
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib v);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib v);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib v);

  // The four exclusive ways to name the certificate.
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  void SetNumeroSerie(const std::string& v);
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& v);
  const std::string& DadosPFX() const { return FDadosPFX; }
  void SetDadosPFX(const std::string& v);
  const std::string& URLPFX() const { return FURLPFX; }
  void SetURLPFX(const std::string& v);
  // Held scrambled; reading gives back what was set.
  std::string Senha() const;
  void SetSenha(const std::string& v);

  // Plain settings.
  TDFeSSLAntesDeAssinar AntesDeAssinar;
  std::string NameSpaceURI;
  std::string ProxyHost, ProxyPass, ProxyPort, ProxyUser;
  TSSLType SSLType = TSSLType::LT_TLSv1_2;
  TSSLStoreLocation StoreLocation = TSSLStoreLocation::slCurrentUser;
  std::string StoreName = "My";
  int TimeOut = 5000;
  bool TimeOutPorThread = false;
  bool UseCertificateHTTP = true;
  // PEM file of roots the HTTP providers trust besides the system store (the
  // authorities' chains are not in it); empty = the system store only.
  std::string CABundle;
  TSSLDgst SSLDgst = TSSLDgst::dgstSHA1;

  // The send lock (shared with a send thread that outlives a time-out).
  std::mutex& HttpSendCriticalSection() { return *FHttpSendLock; }

private:
  std::string EnviarPorThread(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                              const std::string& AMimeType);
  static std::string Saida(const std::string& raw, TSSLHashOutput modo);

  std::string FURLPFX, FArquivoPFX, FDadosPFX, FNumeroSerie;
  std::string FSenha;       // scrambled
  std::string FSenhaChave;  // scrambling key
  TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
  TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
  TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
  std::unique_ptr<TDFeSSLCryptClass> FSSLCryptClass;
  std::unique_ptr<TDFeSSLHttpClass> FSSLHttpClass;
  std::unique_ptr<TDFeSSLXmlSignClass> FSSLXmlSignClass;
  std::shared_ptr<std::mutex> FHttpSendLock;
  std::vector<std::unique_ptr<TDFeSendThread>> FPendingSends;  // timed-out workers, joined at destruction
};

}  // namespace dfe
