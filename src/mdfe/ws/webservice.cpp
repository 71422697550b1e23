/*
 * Gives the MDF-e services their part of a SOAP exchange: the address and layout version of a
 * request, the stage the component shows meanwhile, and the cutting of the answer's content out of
 * its envelope. Address lookup fills FPURL and FPVersaoServico, and the request texts are built
 * with that version. The status query is a complete example: it builds its message, then
 * TratarResposta turns FPRetornoWS into public fields that the log text reads. A free function at
 * the end merges a protocol into a manifest and stores the result.
 */
#include "mdfe/ws/webservice.h"

#include "dfe/exceptions.h"
#include "dfe/util.h"
#include "dfe/ws/servicos_comuns.h"
#include "dfe/ssl/facade.h"
#include "dfe/xml/filters.h"
#include "mdfe/manifestos.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;

namespace {

constexpr const char* kCRLF = "\r\n";

std::string DataHoraBr(pu::TDateTime d) {
  return d == pu::TDateTime() ? std::string() : pu::FormatDateTime("dd/mm/yyyy hh:nn:ss", d);
}

}  // namespace

// ---- Base -------------------------------------------------------------------------------------

TMDFeWebService::TMDFeWebService(TVAZaMDFe& AOwner) : dfe::TDFeWebService(&AOwner), FPMDFe(AOwner) {
  FPHeaderElement = "mdfeCabecMsg";
  FPBodyElement = "mdfeDadosMsg";
  FPLayout = TLayOutMDFe::LayMDFeStatusServico;
}

// Subclasses call this first and then put their own stage into FPStatus; called last, it would
// leave the stage idle. UseCertificateHTTP belongs to the component's SSL object, not to this
// service.
void TMDFeWebService::Clear() {
  dfe::TDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeIdle;
  FPMDFe.SSL().UseCertificateHTTP = true;
}

void TMDFeWebService::InicializarServico() {
  dfe::TDFeWebService::InicializarServico();
  // FPStatus comes from the subclass's Clear, so without that call the stage reported here is
  // still idle.
  FPMDFe.SetStatus(FPStatus);
}

void TMDFeWebService::DefinirURL() {
  FPVersaoServico.clear();
  FPURL.clear();
  double versao = 0;
  FPMDFe.LerServicoDeParams(FPLayout, versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

void TMDFeWebService::FinalizarServico() { FPMDFe.SetStatus(TStatusVAZaMDFe::stMDFeIdle); }

std::string TMDFeWebService::GerarVersaoDadosSoap() {
  // The configured version is a fallback for when no address lookup has filled the field. It is
  // stored, so later calls reuse it until DefinirURL clears it.
  if (FPVersaoServico.empty()) FPVersaoServico = FPMDFe.LerVersaoDeParams(FPLayout);
  return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
}

TVersaoMDFe TMDFeWebService::VersaoDoManifesto(TManifestos& manifestos) const {
  if (manifestos.Count() == 0) return ConfiguracoesMDFe().Geral().VersaoDF();
  // The flag is not looked at: an unknown version number takes what the conversion gives for it.
  bool ok = false;
  return DblToVersaoMDFe(ok, manifestos.Items(0).MDFe().infMDFe.versao);
}

void TMDFeWebService::DefinirURLPeloManifesto(TManifestos& manifestos, TLayOutMDFe layout, TVersaoMDFe versaoDF,
                                              int& cUF, dfe::TpcnTipoAmbiente& TpAmb) {
  auto& ws = ConfiguracoesMDFe().WebServices();
  if (manifestos.Count() > 0) {
    const auto& ide = manifestos.Items(0).MDFe().Ide;
    cUF = ide.cUF;
    // A mismatch throws before FPLayout, TpAmb and FPURL are touched, though cUF already holds the
    // manifest's state. Past this point the configured environment and the manifest's are the
    // same, which is why TpAmb can come from the settings.
    if (ide.tpAmb != ws.Ambiente())
      throw EVAZaMDFeException(
          "Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)");
  } else {
    cUF = ws.UFCodigo();
  }
  FPLayout = layout;
  TpAmb = ws.Ambiente();
  double versao = VersaoMDFeToDbl(versaoDF);
  FPURL.clear();
  // The base class's overload is named explicitly because it takes state and environment as
  // arguments. The form used in DefinirURL takes just the layout and could not follow the
  // manifest's state.
  FPMDFe.dfe::ZEVIrAZa::LerServicoDeParams(FPMDFe.GetNomeModeloDFe(), dfe::CUFtoUF(cUF), TpAmb,
                                           LayOutToServico(FPLayout), versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

std::string TMDFeWebService::DataHoraBr(pu::TDateTime d) { return mdfe::DataHoraBr(d); }

// Searches a lower-cased copy but cuts from the original text, so both must keep the same byte
// positions. In <ns2:retX>abc</ns2:retX> the name is found at 5, the opening tag ends at 9 and the
// closing one starts at 13, which gives the 3 characters from 10. An element that is absent,
// self-closed or not closed gives an empty string.
std::string TMDFeWebService::ConteudoResposta(const std::string& elemento) const {
  const std::string texto = FPRetornoWS;
  const std::string baixo = pu::LowerCase(texto);
  const std::string nome = pu::LowerCase(elemento);
  // The start tag, with or without a namespace prefix.
  size_t ini = std::string::npos, fimAbertura = std::string::npos;
  for (size_t p = baixo.find(nome); p != std::string::npos; p = baixo.find(nome, p + 1)) {
    size_t q = p;
    while (q > 0 && baixo[q - 1] != '<' && baixo[q - 1] != ':' && baixo[q - 1] != '/') --q;
    // The name must directly follow '<', ':' or '/'. Otherwise it is the tail of a longer name, or
    // plain text, and the search goes on.
    if (q != p || p == 0) continue;
    size_t lt = p - 1;
    if (baixo[lt] == ':') {
      while (lt > 0 && baixo[lt] != '<' && baixo[lt] != '/' && baixo[lt] != '>' && baixo[lt] != ' ') --lt;
    }
    // A closing tag stops at its '/' instead of '<' and is rejected here, with or without a
    // prefix.
    if (baixo[lt] != '<') continue;
    // The next character must end the name, so a search for "ret" does not stop at <retorno>.
    const char depois = p + nome.size() < baixo.size() ? baixo[p + nome.size()] : '\0';
    if (depois != '>' && depois != ' ' && depois != '/') continue;
    fimAbertura = baixo.find('>', p);
    ini = lt;
    break;
  }
  if (ini == std::string::npos || fimAbertura == std::string::npos || baixo[fimAbertura - 1] == '/') return {};
  // The closing tag: the last one of that name.
  size_t fim = std::string::npos;
  for (size_t p = baixo.rfind(nome); p != std::string::npos && p > fimAbertura; p = baixo.rfind(nome, p - 1)) {
    size_t lt = baixo.rfind('<', p);
    if (lt != std::string::npos && lt + 1 < baixo.size() && baixo[lt + 1] == '/' && lt > fimAbertura) {
      fim = lt;
      break;
    }
    if (p == 0) break;
  }
  if (fim == std::string::npos) return {};
  // Trimming comes before the references are resolved, so white space that the answer wrote as a
  // character reference is kept.
  return dfe::ResolverReferencias(pu::Trim(texto.substr(fimAbertura + 1, fim - fimAbertura - 1)));
}

// ---- Status -------------------------------------------------------------------------------------

void TMDFeStatusServico::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeStatusServico;
  FPLayout = TLayOutMDFe::LayMDFeStatusServico;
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
  // Environment and state start from the settings, so a log written before an answer was read
  // still shows the configured ones.
  tpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cUF = ConfiguracoesMDFe().WebServices().UFCodigo();
}

void TMDFeStatusServico::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeStatusServico";
  FPSoapAction = FPServico + "/mdfeStatusServicoMDF";
}

void TMDFeStatusServico::DefinirDadosMsg() {
  // Needs FPVersaoServico, so the address lookup has to come before the message is built.
  dfe::TConsStatServ cons(FPVersaoServico, std::string("xmlns=\"") + kNameSpaceMDFe + "\"", "MDFe", false);
  cons.tpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  FPDadosMsg = cons.GerarXML();
}

bool TMDFeStatusServico::TratarResposta() {
  FPRetWS = ConteudoResposta("mdfeStatusServicoMDFResult");
  // A SOAP Fault is no status answer: its reason is the failure's text.
  if (FPRetWS.empty()) {
    const std::string falha = dfe::MotivoFalhaSoap(FPRetornoWS);
    if (!falha.empty()) {
      // The reason is stored before the throw, so it can still be read from the service once the
      // exception has been caught.
      xMotivo = falha;
      throw dfe::EVAZaDFeException(falha);
    }
  }
  dfe::TRetConsStatServ ret("MDFe");
  ret.XmlRetorno = FPRetWS;
  ret.LerXml();
  versao = ret.versao;
  // The two enums are separate types. Whatever is not taHomologacao in the answer becomes
  // taProducao.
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
  auto& ws = ConfiguracoesMDFe().WebServices();
  // Multiplied by 1000 to store the average time as milliseconds: a TMed of 2 gives a wait of
  // 2000. Without AjustaAguardaConsultaRet the configured wait stays.
  if (ws.AjustaAguardaConsultaRet) ws.AguardarConsultaRet = static_cast<uint32_t>(TMed) * 1000;
  // Just this code counts as success; with another one the fields above are filled all the same.
  return cStat == 107;
}

std::string TMDFeStatusServico::GerarMsgLog() {
  return "Versão Layout: " + versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(tpAmb) + kCRLF +
         "Versão Aplicativo: " + verAplic + " " + kCRLF + "Status Código: " + std::to_string(cStat) + kCRLF +
         "Status Descrição: " + xMotivo + kCRLF + "UF: " + dfe::CUFtoUF(cUF) + kCRLF +
         "Recebimento: " + DataHoraBr(dhRecbto) + kCRLF + "Tempo Médio: " + std::to_string(TMed) + kCRLF +
         "Retorno: " + DataHoraBr(dhRetorno) + kCRLF + "Observação: " + xObs + kCRLF;
}

std::string TMDFeStatusServico::GerarMsgErro(const std::exception& /*E*/) {
  return std::string("WebService Consulta Status serviço:") + kCRLF + "- Inativo ou Inoperante tente novamente.";
}

// ---- Protocol into the manifest -------------------------------------------------------------------

void AnexarProtocoloEGravar(TManifesto& m, const TProcMDFe& prot, const std::string& XMLprot,
                            const std::string& versao) {
  auto& comp = m.MDFe();
  auto& p = comp.procMDFe;
  p.tpAmb = prot.tpAmb;
  p.verAplic = prot.verAplic;
  p.chMDFe = prot.chMDFe;
  p.dhRecbto = prot.dhRecbto;
  p.nProt = prot.nProt;
  p.digVal = prot.digVal;
  p.cStat = prot.cStat;
  p.xMotivo = prot.xMotivo;

  TProcMDFe proc;
  // The signed manifest becomes an inner element of the new document, and an XML declaration is
  // allowed only at the very start of one.
  proc.XML_MDFe = pu::RemoverDeclaracaoXML(m.XMLAssinado());
  proc.XML_Prot = XMLprot;
  proc.Versao = versao;
  proc.GerarXML();
  // Has to come before saving, because the write to the existing file takes its content from
  // XMLOriginal.
  m.SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);

  auto& arq = m.Configuracoes().Arquivos();
  if (arq.Salvar && (!arq.SalvarApenasMDFeProcessados || m.Processado())) {
    const std::string calculado = m.CalcularNomeArquivoCompleto();
    // A manifest whose file exists under a name other than the calculated one has that file
    // refreshed and goes through GravarXML as well. With equal names the refresh alone is enough.
    if (!m.NomeArq().empty() && pu::FileExists(m.NomeArq()))
      m.Componente().Gravar(m.NomeArq(), m.XMLOriginal(), "", true);
    if (m.NomeArq() != calculado) m.GravarXML();
  }
}

}  // namespace mdfe
