/*
 * Runs one SOAP call from start to finish, leaving the service-specific steps to derived classes.
 * Executar fixes the order: set up the URL and action, build the message, wrap it in an envelope,
 * save it, send it, treat the reply, then log and save that reply. The steps share protected
 * fields: FPDadosMsg goes into FPEnvelopeSoap, sending fills FPRetornoWS, and FPRetWS is for the
 * part of the reply that TratarResposta takes out. Several base steps only raise an error naming
 * the class, so a derived service must override those it reaches. MotivoFalhaSoap stands apart and
 * extracts the reason from a SOAP fault.
 */
#include "dfe/ws/webservice.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "dfe/configuracoes.h"
#include "dfe/component.h"
#include "dfe/util.h"
#include "dfe/exceptions.h"
#include "dfe/ssl/facade.h"
#include "dfe/xml/document.h"
#include "dfe/xml/writer.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/text/text.h"

namespace dfe {

namespace u = platform::util;

// One display hook shared by all services in the process; while it is unset, FazerLog shows
// nothing through it.
std::function<void(const std::string&)> TDFeWebService::MostrarMensagem;

TDFeWebService::TDFeWebService(ZEVIrAZa* AOwner)
    : FPOwner(AOwner), FPConfiguracoes(AOwner ? &AOwner->Configuracoes() : nullptr) {
  FPSoapEnvelopeAtributtes =
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"";
  // The call is qualified because virtual dispatch in a constructor does not reach derived
  // overrides; a derived class must initialise its own fields.
  TDFeWebService::Clear();
}

std::string TDFeWebService::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangler returns memory from malloc, so the deleter has to be free rather than delete. If
  // demangling fails, the raw name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Keeps what follows the last scope mark: "dfe::TDFeWebService" becomes "TDFeWebService".
  size_t p = name.rfind("::");
  return p == std::string::npos ? name : name.substr(p + 2);
}

void TDFeWebService::Clear() {
  FPDadosMsg.clear();
  FPRetornoWS.clear();
  FPRetWS.clear();
  FPMsg.clear();
}

bool TDFeWebService::TemIntegrador() const { return FPOwner && FPOwner->Integrador(); }

void TDFeWebService::AjustarOpcoes(TGeradorOpcoes& AOpcoes) {
  if (!FPConfiguracoes) return;
  TGeralConf& g = FPConfiguracoes->Geral();
  AOpcoes.FormatoAlerta = g.FormatoAlerta();
  AOpcoes.RetirarAcentos = g.RetirarAcentos;
  AOpcoes.RetirarEspacos = g.RetirarEspacos;
  AOpcoes.IdentarXML = g.IdentarXML;
  AOpcoes.TimeZoneConf = FPConfiguracoes->WebServices().TimeZoneConf;
  AOpcoes.QuebraLinha = FPConfiguracoes->WebServices().QuebradeLinha;
}

void TDFeWebService::FazerLog(const std::string& Msg, bool Exibir) {
  if (Msg.empty()) return;
  // The owner sees the message first and may mark it as handled. Otherwise it is displayed only if
  // the caller allows it, Visualizar is on and a hook is set.
  bool tratado = false;
  if (FPOwner) FPOwner->FazerLog(Msg, tratado);
  if (!tratado && Exibir && FPConfiguracoes && FPConfiguracoes->WebServices().Visualizar && MostrarMensagem)
    MostrarMensagem(Msg);
}

// With an owner, that object decides how the error is raised. Code after a call to this method
// must therefore still make sense if it returns, which is why some callers end with a return
// value.
void TDFeWebService::GerarException(const std::string& Msg, const std::exception* E) {
  if (FPOwner) {
    FPOwner->GerarException(Msg, E);
    return;
  }
  throw EVAZaDFeException(E ? Msg + "\r\n" + E->what() : Msg);
}

void TDFeWebService::InicializarServico() {
  Clear();
  DefinirURL();
  if (FPURL.empty()) GerarException("URL não definida para: " + ClassName());
  DefinirServicoEAction();
  if (FPServico.empty()) GerarException("Servico não definido para: " + ClassName());
  if (FPSoapAction.empty()) GerarException("SoapAction não definido para: " + ClassName());
  // An empty action counts as undefined above, so a service that really needs an empty one sets
  // "*", which is turned into empty text only after the check.
  if (FPSoapAction == "*") FPSoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction() {
  FPServico.clear();
  FPSoapAction.clear();
  GerarException("DefinirServicoEAction não implementado para: " + ClassName());
}

void TDFeWebService::DefinirURL() { GerarException("DefinirURL não implementado para: " + ClassName()); }

void TDFeWebService::DefinirDadosMsg() {
  FPDadosMsg.clear();
  GerarException("DefinirDadosMsg não implementado para: " + ClassName());
}

void TDFeWebService::DefinirDadosIntegrador() {
  // The integrator road is never linked in this system; nothing to prepare.
}

void TDFeWebService::DefinirEnvelopeSoap() {
  // The prefix must be one that FPSoapEnvelopeAtributtes declares. The constructor declares
  // soap12, so another prefix needs its own xmlns entry there.
  const std::string& P = FPSoapVersion;
  const std::string ns = " xmlns=\"" + FPServico + "\"";
  std::string env = "<" + P + ":Envelope " + FPSoapEnvelopeAtributtes + ">";
  // The header is written only when an element name is set. A service that sets one must also
  // override GerarVersaoDadosSoap or GerarCabecalhoSoap, because the base version raises.
  if (!FPHeaderElement.empty())
    env += "<" + P + ":Header><" + FPHeaderElement + ns + ">" + GerarCabecalhoSoap() + "</" + FPHeaderElement +
           "></" + P + ":Header>";
  env += "<" + P + ":Body><" + FPBodyElement + ns + ">" + FPDadosMsg + "</" + FPBodyElement + "></" + P + ":Body>";
  env += "</" + P + ":Envelope>";
  FPEnvelopeSoap = env;
}

void TDFeWebService::SalvarEnvio() {
  if (FPArqEnv.empty() || !FPOwner || !FPConfiguracoes) return;
  // The prefix is taken once so that the message and its envelope share a timestamp. Each file has
  // its own switch: Geral for the bare message, WebServices for the envelope.
  std::string prefixo = GerarPrefixoArquivo();
  if (FPConfiguracoes->Geral().Salvar)
    FPOwner->Gravar(prefixo + "-" + FPArqEnv + ".xml", FPDadosMsg, "", XmlEstaAssinado(FPDadosMsg));
  if (FPConfiguracoes->WebServices().Salvar)
    FPOwner->Gravar(prefixo + "-" + FPArqEnv + "-soap.xml", FPEnvelopeSoap, "", XmlEstaAssinado(FPEnvelopeSoap));
}

void TDFeWebService::SalvarResposta() {
  if (FPArqResp.empty() || !FPOwner || !FPConfiguracoes) return;
  std::string prefixo = GerarPrefixoArquivo();
  if (FPConfiguracoes->Geral().Salvar) FPOwner->Gravar(prefixo + "-" + FPArqResp + ".xml", FPRetWS, "", true);
  if (FPConfiguracoes->WebServices().Salvar)
    FPOwner->Gravar(prefixo + "-" + FPArqResp + "-soap.xml", FPRetornoWS, "", true);
}

void TDFeWebService::EnviarDados() {
  FPRetWS.clear();
  FPRetornoWS.clear();
  TCertificadosConf& cert = FPConfiguracoes->Certificados();
  // The expiry date is checked only when some certificate source is configured and
  // VerificarValidade is on; this runs before anything is transmitted.
  if ((!cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty()) &&
      cert.VerificarValidade) {
    u::TDateTime venc = FPOwner->SSL().CertDataVenc();
    if (u::Now().Value() > venc.Value())
      throw EVAZaDFeException("Data de Validade do Certificado já expirou: " + u::FormatDateTime("dd/mm/yyyy", venc));
  }
  std::string mime = u::LowerCase(FPMimeType);
  // Only XML content that carries no signature is converted. A signature covers the exact content,
  // so re-encoding a signed envelope could invalidate it.
  if ((mime.empty() || mime.find("xml") != std::string::npos) && !FPEnvelopeSoap.empty() &&
      !XmlEstaAssinado(FPEnvelopeSoap))
    FPEnvelopeSoap = u::ConverteXMLtoUTF8(FPEnvelopeSoap);

  // Each round starts with cleared replies, codes and flags. There is no limit on attempts here:
  // the OnTransmitError handler must stop setting retentar for the loop to end.
  while (true) {
    bool retentar = false, tratado = false;
    int httpCode = 0, internalCode = 0;
    FPRetWS.clear();
    FPRetornoWS.clear();
    try {
      if (FPOwner->OnTransmit) {
        // When this handler is set it replaces the built-in transport completely. It reports
        // failure through a non-zero internalCode; the HTTP code alone is not judged here.
        FPOwner->OnTransmit(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType, FPRetornoWS, httpCode, internalCode);
        if (internalCode != 0) throw EVAZaDFeException("Erro ao Transmitir");
      } else {
        TDFeSSL& ssl = FPOwner->SSL();
        try {
          FPRetornoWS = ssl.Enviar(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType, FPAuthorizationHeader,
                                   FPValidateReturnCode);
        } catch (...) {
          // The codes are copied before rethrowing because the outer catch passes them to the
          // error handler; otherwise it would receive zeros.
          httpCode = ssl.HTTPResultCode();
          internalCode = ssl.InternalErrorCode();
          throw;
        }
        httpCode = ssl.HTTPResultCode();
        internalCode = ssl.InternalErrorCode();
      }
      return;
    } catch (...) {
      if (FPOwner->OnTransmitError)
        FPOwner->OnTransmitError(httpCode, internalCode, FPURL, FPEnvelopeSoap, FPSoapAction, retentar, tratado);
      // Retry takes precedence over handled. If only tratado is set, the method returns normally
      // and TratarResposta still runs, with an empty FPRetornoWS when the built-in transport
      // failed.
      if (retentar) continue;
      if (tratado) return;
      throw;
    }
  }
}

bool TDFeWebService::TratarResposta() {
  GerarException("TratarResposta não implementado para: " + ClassName());
  return false;
}

// Meant for after FPRetWS has been extracted: an empty value raises, and any raw reply is appended
// to the message so that the server's text is not lost.
void TDFeWebService::VerificarSemResposta() {
  if (FPRetWS.empty()) {
    std::string m = "Erro ao obter resposta do webservice.";
    if (!FPRetornoWS.empty()) m += "\r\n" + FPRetornoWS;
    throw EVAZaDFeException(m);
  }
}

std::string TDFeWebService::GetUrlWsd() { return (FPOwner ? FPOwner->GetNameSpaceURI() : std::string()) + "/wsdl/"; }

void TDFeWebService::AssinarXML(const std::string& AXML, const std::string& docElement, const std::string& infElement,
                                const std::string& MsgErro, const std::string& SignatureNode,
                                const std::string& SelectionNamespaces, const std::string& IdSignature) {
  try {
    // The signed text replaces FPDadosMsg only on success; if signing throws, the previous message
    // stays in place.
    FPDadosMsg = FPOwner->SSL().Assinar(AXML, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature,
                                        "", "");
  } catch (const std::exception& e) {
    GerarException(MsgErro + (MsgErro.empty() ? "" : "\r\n") + e.what());
  }
}

std::string TDFeWebService::GerarCabecalhoSoap() { return GerarUFSoap() + GerarVersaoDadosSoap(); }

std::string TDFeWebService::GerarVersaoDadosSoap() {
  GerarException("GerarVersaoDadosSoap não implementado para: " + ClassName());
  return {};
}

std::string TDFeWebService::GerarUFSoap() {
  return "<cUF>" + std::to_string(FPConfiguracoes ? FPConfiguracoes->WebServices().UFCodigo() : 0) + "</cUF>";
}

std::string TDFeWebService::GerarPrefixoArquivo() { return u::FormatDateTime("yyyymmddhhnnss", u::Now()); }

bool TDFeWebService::Executar() {
  FazerLog("Inicio " + ClassName(), false);
  InicializarServico();
  // Declared after InicializarServico, so FinalizarServico runs on every later exit, normal or by
  // exception, but not when initialisation itself fails. The catch is also needed because an
  // exception leaving a destructor ends the program.
  struct Finalizar {
    TDFeWebService* s;
    ~Finalizar() {
      try {
        s->FinalizarServico();
      } catch (...) {
        // Closing a call must not hide the failure that ended it.
      }
    }
  } finalizar{this};

  DefinirDadosMsg();
  if (TemIntegrador()) DefinirDadosIntegrador();
  DefinirEnvelopeSoap();
  SalvarEnvio();

  bool result = false;
  // Only sending and reply handling are inside this block. Errors from building or saving the
  // request reach the caller directly, without GerarMsgErro.
  try {
    EnviarDados();
    try {
      result = TratarResposta();
    } catch (...) {
      // The reply is logged and saved before the rethrow, so the answer that could not be treated
      // is still on record.
      FazerLog(GerarMsgLog(), true);
      SalvarResposta();
      throw;
    }
    FazerLog(GerarMsgLog(), true);
    SalvarResposta();
  } catch (const std::exception& e) {
    // This matters when the owner's GerarException returns instead of throwing: Executar then
    // reports false.
    result = false;
    GerarException(GerarMsgErro(e), &e);
  }
  return result;
}

std::string MotivoFalhaSoap(const std::string& resposta) {
  // A cheap text test avoids parsing ordinary replies. It is only a filter, since the word may
  // occur in normal content; the Envelope, Body and Fault checks below decide.
  if (u::LowerCase(resposta).find("fault") == std::string::npos) return {};
  try {
    TVAZaXmlDocument doc;
    doc.LoadFromXml(resposta);
    TVAZaXmlNode* envelope = doc.Root();
    if (!envelope || envelope->LocalName() != "Envelope") return {};
    TVAZaXmlNode* corpo = envelope->Childrens().FindAnyNs("Body");
    TVAZaXmlNode* falha = corpo ? corpo->Childrens().FindAnyNs("Fault") : nullptr;
    if (!falha) return {};
    auto texto = [](TVAZaXmlNode* n) { return n ? u::Trim(n->Content()) : std::string(); };
    std::string motivo;
    // SOAP 1.2 puts the text in Reason/Text and SOAP 1.1 in faultstring. If both are empty the
    // fault code is used, from Code/Value or faultcode, so a fault with only the code
    // "soap:Server" yields that text.
    if (TVAZaXmlNode* reason = falha->Childrens().FindAnyNs("Reason")) motivo = texto(reason->Childrens().FindAnyNs("Text"));
    if (motivo.empty()) motivo = texto(falha->Childrens().FindAnyNs("faultstring"));
    if (motivo.empty()) {
      TVAZaXmlNode* code = falha->Childrens().FindAnyNs("Code");
      motivo = code ? texto(code->Childrens().FindAnyNs("Value")) : texto(falha->Childrens().FindAnyNs("faultcode"));
    }
    // A recognised fault never gives empty text, so callers can read an empty result as no fault
    // found; a reply that fails to parse gives the same empty result.
    return motivo.empty() ? std::string("SOAP Fault") : motivo;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace dfe
