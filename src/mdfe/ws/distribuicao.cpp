/*
 * Holds two services: one fetches the documents and events distributed to an interested party and
 * files them, the other sends a request made entirely by the caller. In both, the caller's input
 * fields survive Clear, which resets only results and identification of the service. The
 * distribution answer is kept in an object that Clear creates, so Clear must come before the
 * answer or the log is handled. The generic send takes address, action and XML as given and leaves
 * the meaning of the answer to its caller.
 */
#include "mdfe/ws/distribuicao.h"

#include "dfe/xml/reader.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;

namespace {
constexpr const char* kCRLF = "\r\n";
}  // namespace

// ---- Distribution ---------------------------------------------------------------------------------

void TDistribuicaoDFe::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeDistDFeInt;
  FPLayout = TLayOutMDFe::LayMDFeDistDFeInt;
  FPArqEnv = "con-dist-dfe";
  FPArqResp = "dist-dfe";
  // The list of names grows with each answer handled, so it is emptied here and nowhere else.
  FNomeArq.clear();
  FListaArqs.clear();
  FretDistDFeInt = std::make_unique<dfe::TRetDistDFeInt>("MDFe");
}

void TDistribuicaoDFe::DefinirURL() {
  FPLayout = TLayOutMDFe::LayMDFeDistDFeInt;
  TMDFeWebService::DefinirURL();
}

void TDistribuicaoDFe::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeDistribuicaoDFe";
  FPSoapAction = FPServico + "/mdfeDistDFeInteresse";
}

// The NSU values and the key are all handed over as the caller set them, the key trimmed. The
// options are adjusted before GerarXML because the text is produced there.
void TDistribuicaoDFe::DefinirDadosMsg() {
  dfe::TDistDFeInt dist(FPVersaoServico, std::string("xmlns=\"") + kNameSpaceMDFe + "\"", "", "consChMDFe", "chMDFe",
                        false);
  dist.tpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  dist.CNPJCPF = CNPJCPF;
  dist.ultNSU = ultNSU;
  dist.NSU = NSU;
  dist.Chave = pu::Trim(chMDFe);
  AjustarOpcoes(dist.Gerador.Opcoes);
  dist.GerarXML();
  FPDadosMsg = dist.Gerador.ArquivoFormatoXML;
}

bool TDistribuicaoDFe::TratarResposta() {
  FPRetWS = ConteudoResposta("mdfeDistDFeInteresseResult");
  auto& ret = *FretDistDFeInt;
  ret.Leitor.Arquivo = FPRetWS;
  ret.LerXml();

  auto& arq = ConfiguracoesMDFe().Arquivos();
  // Documents are named and filed before the status is judged, so what came with the answer is
  // kept even when the result is false.
  for (auto& doc : ret.docZip) {
    if (doc.XML.empty()) continue;
    // Names and folders come from the answer: the name is reduced to safe
    // characters and the folder rules keep the parts inside the download folder.
    std::string nome;
    // Only these two schemas get a name. For any other the name stays empty: it is neither listed
    // nor written, and NomeArq holds just the folder.
    if (doc.schema == dfe::TSchemaDFe::schprocMDFe)
      nome = pu::SafeFileName(doc.resDFe.chDFe + "-mdfe.xml");
    else if (doc.schema == dfe::TSchemaDFe::schprocEventoMDFe)
      nome = pu::SafeFileName(pu::OnlyNumber(doc.procEvento.Id) + "-procEventoMDFe.xml");
    // The name is listed even when saving is off, so ListaArqs tells what was received, not what
    // is on disk.
    if (!nome.empty()) FListaArqs.push_back(nome);

    pu::TDateTime data = pu::Now();
    // An event may come without an emission date; its own date then chooses the folder. Without
    // the setting, today's date is used for both kinds.
    if (arq.EmissaoPathMDFe) {
      data = doc.resDFe.dhEmi;
      if (doc.schema == dfe::TSchemaDFe::schprocEventoMDFe && data.IsZero()) data = doc.procEvento.dhEvento;
    }
    std::string pasta;
    if (doc.schema == dfe::TSchemaDFe::schprocEventoMDFe)
      pasta = arq.GetPathDownloadEvento(doc.procEvento.tpEvento, doc.resDFe.xNome, doc.procEvento.CNPJ,
                                        doc.resDFe.IE, data);
    else
      pasta = arq.GetPathDownload(doc.resDFe.xNome, doc.resDFe.CNPJCPF, doc.resDFe.IE, data);
    // After the loop this holds the path of the last document with content; each document keeps
    // its own in NomeArq.
    FNomeArq = pu::PathWithDelim(pasta) + nome;
    doc.NomeArq = FNomeArq;
    if (arq.Salvar && !nome.empty()) FPMDFe.Gravar(FNomeArq, doc.XML, "", true);
  }
  FPMsg = ret.xMotivo;
  // Both codes count as a successful query; any other gives false, with the reason in FPMsg.
  return ret.cStat == 137 || ret.cStat == 138;
}

std::string TDistribuicaoDFe::GerarMsgLog() {
  const auto& r = *FretDistDFeInt;
  return "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Status Código: " + std::to_string(r.cStat) + " " +
         kCRLF + "Status Descrição: " + r.xMotivo + " " + kCRLF + "Resposta: " + DataHoraBr(r.dhResp) + " " +
         kCRLF + "Último NSU: " + r.ultNSU + " " + kCRLF + "Máximo NSU: " + r.maxNSU + " " + kCRLF;
}

std::string TDistribuicaoDFe::GerarMsgErro(const std::exception& /*E*/) {
  return std::string("WebService Distribuição de DFe:") + kCRLF + "- Inativo ou Inoperante tente novamente.";
}

// ---- Generic send ---------------------------------------------------------------------------------

TMDFeEnvioWebService::TMDFeEnvioWebService(TVAZaMDFe& AOwner) : TMDFeWebService(AOwner) {}

// Address, action and XML stay, since they are the input of the send; only the version read from
// the last request is dropped.
void TMDFeEnvioWebService::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeEnvioWebService;
  FVersao.clear();
}

void TMDFeEnvioWebService::DefinirURL() { FPURL = URLEnvio; }

void TMDFeEnvioWebService::DefinirServicoEAction() {
  FPSoapAction = SoapActionEnvio;
  FPServico = SoapActionEnvio;
}

// The version for the header is read from the request itself, so this has to run before
// GerarVersaoDadosSoap. The XML is sent unchanged, neither signed nor validated here.
void TMDFeEnvioWebService::DefinirDadosMsg() {
  dfe::TLeitor leitor;
  leitor.Arquivo = XMLEnvio;
  leitor.Grupo = XMLEnvio;
  FVersao = leitor.rAtributo("versao");
  FPDadosMsg = XMLEnvio;
}

std::string TMDFeEnvioWebService::GerarVersaoDadosSoap() { return "<versaoDados>" + FVersao + "</versaoDados>"; }

// No status is examined: the content of the body goes to FPRetWS and true means only that the
// answer was taken over.
bool TMDFeEnvioWebService::TratarResposta() {
  FPRetWS = ConteudoResposta("soap:Body");
  return true;
}

std::string TMDFeEnvioWebService::GerarMsgErro(const std::exception& /*E*/) {
  return "WebService: " + FPServico + kCRLF + "- Inativo ou Inoperante tente novamente.";
}

}  // namespace mdfe
