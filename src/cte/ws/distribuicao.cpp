/*
 * Asks the national distribution service for documents and events and files each named item of the
 * answer, and also sends a message the caller has already written. In both classes the Definir
 * methods fill the inherited FP fields with address, service and message, and TratarResposta then
 * reads the answer into FPRetWS. The distribution puts FPVersaoServico into its message, so
 * DefinirURL has to come before DefinirDadosMsg. Its parsed answer stays in FretDistDFeInt, which
 * the log reads and Clear replaces.
 */
#include "cte/ws/distribuicao.h"

#include "cte/xml/protcte.h"
#include "dfe/util.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;
using dfe::TSchemaDFe;

namespace {

constexpr const char* kCRLF = "\r\n";

// The schemas that hold a whole document; TratarResposta names their files after the document key.
bool SchemaDocumento(TSchemaDFe s) {
  return s == TSchemaDFe::schprocCTe || s == TSchemaDFe::schprocCTeOS || s == TSchemaDFe::schprocGTVe;
}

}  // namespace

// ---- Distribution ---------------------------------------------------------------------------------

TDistribuicaoDFe::TDistribuicaoDFe(TVAZaCTe& AOwner) : TCTeWebService(AOwner) { Clear(); }

// The query fields (cUFAutor, CNPJCPF, ultNSU, NSU, chCTe) are left as the caller set them. The
// answer object is replaced by a new one, so a reference taken earlier from retDistDFeInt() no
// longer holds after this.
void TDistribuicaoDFe::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeDistDFeInt;
  FPLayout = TLayOutCTe::LayCTeDistDFeInt;
  FPArqEnv = "con-dist-dfe";
  FPArqResp = "dist-dfe";
  FPBodyElement = "cteDistDFeInteresse";
  FPHeaderElement.clear();
  FNomeArq.clear();
  FretDistDFeInt = std::make_unique<dfe::TRetDistDFeInt>("CTe");
  FListaArqs.clear();
}

void TDistribuicaoDFe::DefinirURL() {
  AplicarRegraCabecalho();
  FPVersaoServico.clear();
  FPURL.clear();
  double versao = VersaoCTeToDbl(FPConfiguracoesCTe.Geral().VersaoDF());
  // "AN" stands where other services pass a state, so the address does not depend on the
  // configured state.
  Componente().dfe::ZEVIrAZa::LerServicoDeParams(Componente().GetNomeModeloDFe(), "AN",
                                                 FPConfiguracoesCTe.WebServices().Ambiente(),
                                                 LayOutToServico(FPLayout), versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

void TDistribuicaoDFe::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "CTeDistribuicaoDFe";
  FPSoapAction = FPServico + "/cteDistDFeInteresse";
}

void TDistribuicaoDFe::DefinirDadosMsg() {
  dfe::TDistDFeInt dist(FPVersaoServico, "xmlns=\"" + std::string(kNameSpaceCTe) + "\"", "cteDadosMsg", "consChCTe",
                        "chCTe", true);
  dist.tpAmb = FPConfiguracoesCTe.WebServices().Ambiente();
  dist.cUFAutor = cUFAutor;
  dist.CNPJCPF = CNPJCPF;
  dist.ultNSU = ultNSU;
  dist.NSU = NSU;
  dist.Chave = pu::Trim(chCTe);
  // The writer options have to be set before GerarXML, which produces the text taken below. This
  // request has no signing step.
  AjustarOpcoes(dist.Gerador.Opcoes);
  dist.GerarXML();
  FPDadosMsg = dist.Gerador.ArquivoFormatoXML;
}

std::string TDistribuicaoDFe::GerarPathDistribuicao(const dfe::TdocZipCollectionItem& AItem) {
  auto& arq = FPConfiguracoesCTe.Arquivos();
  pu::TDateTime data = pu::Now();
  // Without EmissaoPathCTe the folder follows today's date. With it, the emission date from the
  // summary is used, or the event date when the summary has none.
  if (arq.EmissaoPathCTe) data = AItem.resDFe.dhEmi.IsZero() ? AItem.procEvento.dhEvento : AItem.resDFe.dhEmi;
  if (AItem.schema == TSchemaDFe::schprocEventoCTe)
    return arq.GetPathDownloadEvento(AItem.procEvento.tpEvento, AItem.resDFe.xNome, AItem.procEvento.CNPJ,
                                     AItem.resDFe.IE, data);
  return arq.GetPathDownload(AItem.resDFe.xNome, AItem.resDFe.CNPJCPF, AItem.resDFe.IE, data);
}

// Items are filed whatever the status is; the status only decides the result. FNomeArq is
// overwritten on each pass, so it ends with the name of the last item that had XML, while
// FListaArqs gathers all the names, without folders.
bool TDistribuicaoDFe::TratarResposta() {
  FPRetWS = ConteudoResposta("cteDistDFeInteresseResult");
  auto& ret = *FretDistDFeInt;
  ret.Leitor.Arquivo = FPRetWS;
  ret.LerXml();
  for (auto& item : ret.docZip) {
    if (item.XML.empty()) continue;
    // Keys and identifiers come from the answer: only safe characters make a file name.
    std::string nome;
    // A document is named by its key, an event by the digits of its Id: "ID110111" would give
    // "110111-procEventoCTe.xml". With another schema the name stays empty, and the item is
    // neither listed nor written.
    if (SchemaDocumento(item.schema))
      nome = pu::SafeFileName(item.resDFe.chDFe + "-cte.xml");
    else if (item.schema == TSchemaDFe::schprocEventoCTe)
      nome = pu::OnlyNumber(item.procEvento.Id) + "-procEventoCTe.xml";
    FNomeArq = nome;
    if (!nome.empty()) FListaArqs.push_back(nome);
    const std::string pasta = pu::PathWithDelim(GerarPathDistribuicao(item));
    item.NomeArq = pasta + nome;
    if (FPConfiguracoesCTe.Arquivos().Salvar && !nome.empty()) Componente().Gravar(nome, item.XML, pasta, true);
  }
  FPMsg = ret.xMotivo;
  return ret.cStat == 137 || ret.cStat == 138;
}

std::string TDistribuicaoDFe::GerarMsgLog() {
  const auto& r = *FretDistDFeInt;
  return "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Status Código: " + std::to_string(r.cStat) + " " +
         kCRLF + "Status Descrição: " + r.xMotivo + " " + kCRLF + "Resposta: " + DataHoraLogCTe(r.dhResp) + " " +
         kCRLF + "Último NSU: " + r.ultNSU + " " + kCRLF + "Máximo NSU: " + r.maxNSU + " " + kCRLF;
}

std::string TDistribuicaoDFe::GerarMsgErro(const std::exception& /*E*/) {
  return std::string("WebService Distribuição de DFe:") + kCRLF + "- Inativo ou Inoperante tente novamente.";
}

// ---- Generic send ---------------------------------------------------------------------------------

TCTeEnvioWebService::TCTeEnvioWebService(TVAZaCTe& AOwner) : TCTeWebService(AOwner) { Clear(); }

// XMLEnvio, URLEnvio and SoapActionEnvio survive a Clear, since they are the caller's input.
void TCTeEnvioWebService::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeEnvioWebService;
  FVersao.clear();
}

bool TCTeEnvioWebService::Executar() { return TCTeWebService::Executar(); }

void TCTeEnvioWebService::DefinirURL() {
  FPURL = URLEnvio;
  FPHeaderElement = "cteCabecMsg";
}

// The caller's action serves as service name too, and so is what GerarMsgErro shows.
void TCTeEnvioWebService::DefinirServicoEAction() {
  FPServico = SoapActionEnvio;
  FPSoapAction = SoapActionEnvio;
}

void TCTeEnvioWebService::DefinirDadosMsg() {
  // The reader is used only to take the versao attribute out of the message. GerarVersaoDadosSoap
  // puts it in the header, so header and message state the same version; the message itself goes
  // out unchanged.
  dfe::TLeitor l;
  l.Grupo = XMLEnvio;
  FVersao = l.rAtributo("versao");
  FPDadosMsg = XMLEnvio;
}

std::string TCTeEnvioWebService::GerarVersaoDadosSoap() { return "<versaoDados>" + FVersao + "</versaoDados>"; }

// The whole SOAP body is kept and the result is true for any answer that gets here, so the caller
// must read the status out of it.
bool TCTeEnvioWebService::TratarResposta() {
  FPRetWS = ConteudoResposta("Body");
  return true;
}

std::string TCTeEnvioWebService::GerarMsgErro(const std::exception& /*E*/) {
  return "WebService: " + FPServico + kCRLF + "- Inativo ou Inoperante tente novamente.";
}

}  // namespace cte
