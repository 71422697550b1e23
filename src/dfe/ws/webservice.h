#pragma once
// The frame of one tax-authority web-service call: the order of the steps,
// the SOAP envelope, the expiry check, the send (facade, host handler or
// integrator), the retry decided by the host, the request and answer files.
#include <exception>
#include <functional>
#include <string>

namespace dfe {

class ZEVIrAZa;
class TConfiguracoes;
class TGeradorOpcoes;

class TDFeWebService {
public:
  explicit TDFeWebService(ZEVIrAZa* AOwner);
  virtual ~TDFeWebService() = default;
  TDFeWebService(const TDFeWebService&) = delete;
  TDFeWebService& operator=(const TDFeWebService&) = delete;

  // One call; true when TratarResposta accepted the answer.
  virtual bool Executar();
  virtual void Clear();

  const std::string& SoapVersion() const { return FPSoapVersion; }
  const std::string& SoapEnvelopeAtributtes() const { return FPSoapEnvelopeAtributtes; }
  const std::string& HeaderElement() const { return FPHeaderElement; }
  const std::string& BodyElement() const { return FPBodyElement; }
  const std::string& CabMsg() const { return FPCabMsg; }
  const std::string& DadosMsg() const { return FPDadosMsg; }
  const std::string& EnvelopeSoap() const { return FPEnvelopeSoap; }
  const std::string& RetornoWS() const { return FPRetornoWS; }
  const std::string& RetWS() const { return FPRetWS; }
  const std::string& Msg() const { return FPMsg; }
  const std::string& URL() const { return FPURL; }
  const std::string& VersaoServico() const { return FPVersaoServico; }
  const std::string& ArqEnv() const { return FPArqEnv; }
  const std::string& ArqResp() const { return FPArqResp; }
  const std::string& Servico() const { return FPServico; }
  const std::string& SoapAction() const { return FPSoapAction; }
  const std::string& MimeType() const { return FPMimeType; }
  const std::string& AuthorizationHeader() const { return FPAuthorizationHeader; }
  bool ValidateReturnCode() const { return FPValidateReturnCode; }

  // Shows a log line to the user when the configuration's Visualizar is on;
  // the issuer sets it to a message box, the libraries leave it unset.
  static std::function<void(const std::string&)> MostrarMensagem;

protected:
  virtual void FazerLog(const std::string& Msg, bool Exibir);
  virtual void GerarException(const std::string& Msg, const std::exception* E = nullptr);
  virtual void InicializarServico();
  virtual void DefinirServicoEAction();
  virtual void DefinirURL();
  virtual void DefinirDadosMsg();
  virtual void DefinirDadosIntegrador();
  virtual void DefinirEnvelopeSoap();
  virtual void SalvarEnvio();
  virtual void EnviarDados();
  virtual bool TratarResposta();
  virtual void SalvarResposta();
  virtual void FinalizarServico() {}
  virtual void VerificarSemResposta();
  virtual std::string GetUrlWsd();
  virtual void AssinarXML(const std::string& AXML, const std::string& docElement, const std::string& infElement,
                          const std::string& MsgErro, const std::string& SignatureNode = "",
                          const std::string& SelectionNamespaces = "", const std::string& IdSignature = "");
  virtual std::string GerarMsgLog() { return {}; }
  virtual std::string GerarMsgErro(const std::exception& /*E*/) { return {}; }
  virtual std::string GerarCabecalhoSoap();
  virtual std::string GerarVersaoDadosSoap();
  virtual std::string GerarUFSoap();
  virtual std::string GerarPrefixoArquivo();

  bool TemIntegrador() const;
  // Copies the configuration's writer options into a message writer's options.
  void AjustarOpcoes(TGeradorOpcoes& AOpcoes);
  // The run-time class name, as the "não implementado" reports show it.
  std::string ClassName() const;

  ZEVIrAZa* FPOwner;
  TConfiguracoes* FPConfiguracoes;
  std::string FPSoapVersion = "soap12";
  std::string FPSoapEnvelopeAtributtes;
  std::string FPHeaderElement = "nfeCabecMsg";
  std::string FPBodyElement = "nfeDadosMsg";
  std::string FPCabMsg, FPDadosMsg, FPEnvelopeSoap, FPRetornoWS, FPRetWS, FPMsg, FPURL, FPVersaoServico;
  std::string FPArqEnv, FPArqResp, FPServico, FPSoapAction, FPMimeType, FPAuthorizationHeader;
  bool FPValidateReturnCode = true;
};

}  // namespace dfe
