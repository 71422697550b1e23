/*
 * Runs the status query of the CT-e service over the SOAP frame and puts an authority's protocol
 * into a document. The base class takes address and version from the component and reports the
 * current stage to it; the status service builds the question and turns the answer into its public
 * fields, which then feed the log text. The address step has to come before the message step,
 * because it yields the version the message carries. AnexarProtocoloEGravar works apart from the
 * classes, on a document and its protocol.
 */
#include "cte/ws/webservice.h"

#include "cte/xml/protcte.h"
#include "dfe/code_tables.h"
#include "dfe/exceptions.h"
#include "dfe/ws/servicos_comuns.h"
#include "dfe/ssl/facade.h"
#include "dfe/xml/filters.h"
#include "dfe/xml/writer.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;

namespace {

constexpr const char* kCRLF = "\r\n";

void CopiarOpcoes(TConfiguracoesCTe& conf, dfe::TGeradorOpcoes& o) {
  auto& g = conf.Geral();
  o.FormatoAlerta = g.FormatoAlerta();
  o.RetirarAcentos = g.RetirarAcentos;
  o.RetirarEspacos = g.RetirarEspacos;
  o.IdentarXML = g.IdentarXML;
  o.TimeZoneConf = conf.WebServices().TimeZoneConf;
  o.QuebraLinha = conf.WebServices().QuebradeLinha;
}

}  // namespace

std::string DataHoraLogCTe(pu::TDateTime d) {
  return d.IsZero() ? std::string() : pu::FormatDateTime("dd/mm/yyyy hh:nn:ss", d);
}

// ---- Base -------------------------------------------------------------------------------------

TCTeWebService::TCTeWebService(TVAZaCTe& AOwner)
    : dfe::TDFeWebService(&AOwner), FPCTe(AOwner), FPConfiguracoesCTe(AOwner.Configuracoes()) {
  FPLayout = TLayOutCTe::LayCTeStatusServico;
  FPHeaderElement = "cteCabecMsg";
  FPBodyElement = "cteDadosMsg";
}

// The idle status set here is what a derived Clear replaces, so the derived one calls this first
// and then sets its own. The certificate flag goes back to true only when an SSL object already
// exists.
void TCTeWebService::Clear() {
  dfe::TDFeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeIdle;
  if (auto* ssl = FPCTe.SSLOuNulo()) ssl->UseCertificateHTTP = true;
}

void TCTeWebService::InicializarServico() {
  dfe::TDFeWebService::InicializarServico();
  FPCTe.SetStatus(FPStatus);
}

// Both results are emptied first, so an address from an earlier call cannot outlive a lookup that
// finds none. LerServicoDeParams fills version and address through its reference parameters, and
// the version is then kept as text with two decimals.
void TCTeWebService::DefinirURL() {
  FPVersaoServico.clear();
  FPURL.clear();
  double versao = 0;
  FPCTe.LerServicoDeParams(FPLayout, versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

void TCTeWebService::FinalizarServico() { FPCTe.SetStatus(TStatusVAZaCTe::stCTeIdle); }

std::string TCTeWebService::GerarVersaoDadosSoap() {
  if (FPVersaoServico.empty()) FPVersaoServico = FPCTe.LerVersaoDeParams(FPLayout);
  return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
}

void TCTeWebService::AplicarRegraCabecalho() { FPHeaderElement = Layout400() ? "" : "cteCabecMsg"; }

// A contingency form wins over the state: with teSVCRS and code 35 the result is SVC-RS, while
// another form with 35 gives that state's own abbreviation.
std::string UFServicoCTe(const TConfiguracoesCTe& AConf, int cUF) {
  switch (AConf.Geral().FormaEmissao()) {
    case dfe::TpcnTipoEmissao::teSVCRS: return "SVC-RS";
    case dfe::TpcnTipoEmissao::teSVCSP: return "SVC-SP";
    default: return dfe::CUFtoUF(cUF);
  }
}

std::string TCTeWebService::ConteudoResposta(const std::string& elemento) const {
  const std::string& texto = FPRetornoWS;
  // Positions found in the lowered copy are used on the original text, so lowering must keep the
  // length; the content is returned in its original case.
  const std::string baixo = pu::LowerCase(texto);
  const std::string nome = pu::LowerCase(elemento);
  // The start tag, with or without a namespace prefix.
  size_t fimAbertura = std::string::npos;
  std::string prefixo;
  for (size_t p = baixo.find(nome); p != std::string::npos; p = baixo.find(nome, p + 1)) {
    if (p == 0) continue;
    size_t lt = p - 1;
    // With a prefix the walk goes back to the start of the tag: for soap:nome it passes soap and
    // stops at the less-than sign, which leaves "soap:" as the prefix. In a closing tag it stops
    // at the slash, and the match is dropped below.
    if (baixo[lt] == ':') {
      while (lt > 0 && baixo[lt] != '<' && baixo[lt] != '/' && baixo[lt] != '>' && baixo[lt] != ' ') --lt;
    }
    if (baixo[lt] != '<') continue;
    const char depois = p + nome.size() < baixo.size() ? baixo[p + nome.size()] : '\0';
    if (depois != '>' && depois != ' ' && depois != '/' && depois != '\t' && depois != '\r' && depois != '\n')
      continue;
    fimAbertura = baixo.find('>', p);
    prefixo = baixo.substr(lt + 1, p - lt - 1);
    break;
  }
  // No start tag, or one that closes itself, gives an empty text; so does a missing closing tag
  // below.
  if (fimAbertura == std::string::npos || baixo[fimAbertura - 1] == '/') return {};
  // Its own closing tag, with the same prefix.
  const size_t fim = baixo.find("</" + prefixo + nome + ">", fimAbertura);
  if (fim == std::string::npos) return {};
  return dfe::ResolverReferencias(pu::Trim(texto.substr(fimAbertura + 1, fim - fimAbertura - 1)));
}

// ---- Status -------------------------------------------------------------------------------------

void TCTeStatusServico::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeStatusServico;
  FPLayout = TLayOutCTe::LayCTeStatusServico;
  FPArqEnv = "ped-sta";
  FPArqResp = "sta";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  dhRecbto = {};
  TMed = 0;
  dhRetorno = {};
  xObs.clear();
  // Environment and state start from the settings, so a log text made before an answer was read
  // shows the ones asked for.
  tpAmb = FPConfiguracoesCTe.WebServices().Ambiente();
  cUF = FPConfiguracoesCTe.WebServices().UFCodigo();
}

void TCTeStatusServico::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + (Layout400() ? "CTeStatusServicoV4" : "CteStatusServico");
  FPSoapAction = FPServico + "/cteStatusServicoCT";
}

void TCTeStatusServico::DefinirURL() {
  TCTeWebService::DefinirURL();
  AplicarRegraCabecalho();
}

void TCTeStatusServico::DefinirDadosMsg() {
  const bool v4 = Layout400();
  dfe::TConsStatServ cons(FPVersaoServico, "xmlns=\"" + std::string(kNameSpaceCTe) + "\"", v4 ? "CTe" : "Cte", v4);
  cons.tpAmb = FPConfiguracoesCTe.WebServices().Ambiente();
  cons.cUF = FPConfiguracoesCTe.WebServices().UFCodigo();
  FPDadosMsg = cons.GerarXML();
}

bool TCTeStatusServico::TratarResposta() {
  FPRetWS = pu::ReplaceAll(ConteudoResposta("cteStatusServicoCTResult"), "retConsStatServCte", "retConsStatServCTe");
  // A SOAP Fault is no status answer: its reason is the failure's text.
  if (FPRetWS.empty()) {
    const std::string falha = dfe::MotivoFalhaSoap(FPRetornoWS);
    if (!falha.empty()) {
      // The reason is stored before the throw, so it can still be read from the object afterwards.
      xMotivo = falha;
      throw dfe::EVAZaDFeException(falha);
    }
  }
  dfe::TRetConsStatServ ret("CTe");
  ret.XmlRetorno = FPRetWS;
  ret.LerXml();
  versao = ret.versao;
  tpAmb = ret.tpAmb == dfe::TVAZaTipoAmbiente::taHomologacao ? dfe::TpcnTipoAmbiente::taHomologacao
                                                              : dfe::TpcnTipoAmbiente::taProducao;
  verAplic = ret.verAplic;
  cStat = ret.cStat;
  xMotivo = ret.xMotivo;
  cUF = ret.cUF;
  dhRecbto = ret.dhRecbto;
  TMed = ret.tMed;
  dhRetorno = ret.dhRetorno;
  xObs = ret.xObs;
  FPMsg = xMotivo + kCRLF + xObs;
  auto& ws = FPConfiguracoesCTe.WebServices();
  // This writes into the shared settings: a mean time of 2 becomes 2000, and zero or a negative
  // one becomes 0.
  if (ws.AjustaAguardaConsultaRet) ws.AguardarConsultaRet = static_cast<uint32_t>(TMed > 0 ? TMed : 0) * 1000;
  return cStat == 107 || cStat == 113;
}

std::string TCTeStatusServico::GerarMsgLog() {
  return "Versão Layout: " + versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(tpAmb) + kCRLF +
         "Versão Aplicativo: " + verAplic + " " + kCRLF + "Status Código: " + std::to_string(cStat) + kCRLF +
         "Status Descrição: " + xMotivo + kCRLF + "UF: " + dfe::CUFtoUF(cUF) + kCRLF +
         "Recebimento: " + DataHoraLogCTe(dhRecbto) + kCRLF + "Tempo Médio: " + std::to_string(TMed) + kCRLF +
         "Retorno: " + DataHoraLogCTe(dhRetorno) + kCRLF + "Observação: " + xObs + kCRLF;
}

std::string TCTeStatusServico::GerarMsgErro(const std::exception& /*E*/) {
  return std::string("WebService Consulta Status serviço:") + kCRLF + "- Inativo ou Inoperante tente novamente.";
}

// ---- Protocol into the document -----------------------------------------------------------------

void CopiarProtocolo(Conhecimento& ACTe, const TProcCTe& AProt) {
  // Id, cMsg and xMsg are not copied, so they keep what the document already had.
  auto& p = ACTe.CTe().procCTe;
  p.tpAmb = AProt.tpAmb;
  p.verAplic = AProt.verAplic;
  p.chCTe = AProt.chCTe;
  p.dhRecbto = AProt.dhRecbto;
  p.nProt = AProt.nProt;
  p.digVal = AProt.digVal;
  p.cStat = AProt.cStat;
  p.xMotivo = AProt.xMotivo;
}

void AnexarProtocoloEGravar(TVAZaCTe& AComp, Conhecimento& ACTe, const TProcCTe& AProt,
                            const std::string& AXMLprot, const std::string& AVersao) {
  CopiarProtocolo(ACTe, AProt);

  TProcCTe proc;
  CopiarOpcoes(AComp.Configuracoes(), proc.Gerador.Opcoes);
  // An XML declaration may stand only at the start of a document, so it comes off before the text
  // is nested in the processed envelope.
  proc.XML_CTe = pu::RemoverDeclaracaoXML(ACTe.XMLAssinado());
  proc.XML_prot = AXMLprot;
  proc.Versao = AVersao;
  // Without a processed document there is nothing new to keep: the signed
  // XML stays, and no file is overwritten with an empty text.
  if (!proc.GerarXML() || proc.Gerador.ArquivoFormatoXML.empty()) return;
  // Gravar below writes XMLOriginal, so the new text has to be in place first.
  ACTe.SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);

  auto& arq = AComp.Configuracoes().Arquivos();
  if (!arq.Salvar || (arq.SalvarApenasCTeProcessados && !ACTe.Processado())) return;
  const std::string calculado = ACTe.CalcularNomeArquivoCompleto();
  // Three cases follow. A file that exists under the computed name is rewritten once; one that
  // exists under another name is rewritten and the document is also saved under the computed name;
  // with no file there is just the second save.
  const bool existente = !ACTe.NomeArq.empty() && pu::FileExists(ACTe.NomeArq);
  if (existente) AComp.Gravar(ACTe.NomeArq, ACTe.XMLOriginal(), "", true);
  // The processed document always ends up under its own name, also when the
  // file it was loaded from is gone.
  if (ACTe.NomeArq != calculado || !existente) ACTe.GravarXML();
}

}  // namespace cte
