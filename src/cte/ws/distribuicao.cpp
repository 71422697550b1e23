#include "cte/ws/distribuicao.h"

#include "cte/xml/protcte.h"
#include "dfe/util.h"
#include "platform/util/datetime.h"
#include "platform/util/encoding.h"
#include "platform/util/files.h"
#include "platform/util/numbers.h"
#include "platform/util/text.h"

namespace cte {

namespace pu = platform::util;
using dfe::TSchemaDFe;

namespace {

constexpr const char* kCRLF = "\r\n";

// The namespaces of the registry service, which belongs to the NF-e layout.
std::string ServicoCadastro(const char* nome) { return std::string(dfe::kNameSpaceNFe) + "/wsdl/" + nome; }

bool SchemaDocumento(TSchemaDFe s) {
  return s == TSchemaDFe::schprocCTe || s == TSchemaDFe::schprocCTeOS || s == TSchemaDFe::schprocGTVe;
}

}  // namespace

// ---- Registry query -----------------------------------------------------------------------------

TCTeConsultaCadastro::TCTeConsultaCadastro(TVAZaCTe& AOwner) : TCTeWebService(AOwner) { Clear(); }

void TCTeConsultaCadastro::SetCNPJ(const std::string& AValue) {
  if (!AValue.empty()) {
    FIE.clear();
    FCPF.clear();
  }
  FCNPJ = AValue;
}

void TCTeConsultaCadastro::SetCPF(const std::string& AValue) {
  if (!AValue.empty()) {
    FIE.clear();
    FCNPJ.clear();
  }
  FCPF = AValue;
}

void TCTeConsultaCadastro::SetIE(const std::string& AValue) {
  if (!AValue.empty()) {
    FCNPJ.clear();
    FCPF.clear();
  }
  FIE = AValue;
}

void TCTeConsultaCadastro::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeCadastro;
  FPLayout = TLayOutCTe::LayCTeCadastro;
  FPArqEnv = "ped-cad";
  FPArqResp = "cad";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  DhCons = {};
  cUF = FPConfiguracoesCTe.WebServices().UFCodigo();
  FRetConsCad = std::make_unique<dfe::TRetConsCad>();
}

void TCTeConsultaCadastro::InicializarServico() {
  TCTeWebService::InicializarServico();
  FOldBodyElement = FPBodyElement;
  if (FPConfiguracoesCTe.Geral().VersaoDF() != TVersaoCTe::ve200 && pu::UpperCase(UF) != "MT")
    FPBodyElement = "consultaCadastro";
}

void TCTeConsultaCadastro::FinalizarServico() {
  TCTeWebService::FinalizarServico();
  if (!FOldBodyElement.empty()) FPBodyElement = FOldBodyElement;
}

void TCTeConsultaCadastro::DefinirURL() {
  AplicarRegraCabecalho();
  FPVersaoServico.clear();
  FPURL.clear();
  if (UF.empty()) UF = FPConfiguracoesCTe.WebServices().UF();
  double versao = VersaoCTeToDbl(FPConfiguracoesCTe.Geral().VersaoDF());
  FPServico.clear();
  FPSoapAction.clear();
  Componente().dfe::ZEVIrAZa::LerServicoDeParams(Componente().GetNomeModeloDFe(), UF,
                                                 FPConfiguracoesCTe.WebServices().Ambiente(),
                                                 LayOutToServico(FPLayout), versao, FPURL, FPServico, FPSoapAction);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

void TCTeConsultaCadastro::DefinirServicoEAction() {
  if (FPConfiguracoesCTe.Geral().VersaoDF() != TVersaoCTe::ve200) {
    if (FPServico.empty()) FPServico = ServicoCadastro("CadConsultaCadastro4");
    if (FPSoapAction.empty()) FPSoapAction = FPServico + "/consultaCadastro";
  } else {
    FPServico = ServicoCadastro("CadConsultaCadastro2");
    FPSoapAction = FPServico;
  }
}

void TCTeConsultaCadastro::DefinirDadosMsg() {
  dfe::TConsCad cons;
  cons.UF = UF;
  cons.IE = FIE;
  cons.CNPJ = FCNPJ;
  cons.CPF = FCPF;
  cons.Versao = FPVersaoServico;
  FPDadosMsg = cons.GerarXML();
  if (FPConfiguracoesCTe.Geral().VersaoDF() != TVersaoCTe::ve200 && pu::UpperCase(UF) != "MT")
    FPDadosMsg = "<nfeDadosMsg>" + FPDadosMsg + "</nfeDadosMsg>";
}

std::string TCTeConsultaCadastro::GerarUFSoap() { return "<cUF>" + std::to_string(dfe::UFtoCUF(UF)) + "</cUF>"; }

void TCTeConsultaCadastro::DefinirEnvelopeSoap() {
  // The request may already sit in its nfeDadosMsg: the envelope gives that
  // one element the service's namespace instead of wrapping it twice.
  std::string corpo = FPDadosMsg;
  const std::string abre = "<nfeDadosMsg>", fecha = "</nfeDadosMsg>";
  if (pu::StartsStr(abre, corpo) && pu::EndsStr(fecha, corpo))
    corpo = corpo.substr(abre.size(), corpo.size() - abre.size() - fecha.size());
  FPEnvelopeSoap = std::string(pu::kDeclaracaoUTF8) +
                   "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                   "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeDadosMsg xmlns=\"" +
                   FPServico + "\">" + corpo + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

bool TCTeConsultaCadastro::TratarResposta() {
  for (const char* elemento : {"consultaCadastro2Result", "nfeResultMsg", "consultaCadastro4Result"}) {
    FPRetWS = ConteudoResposta(elemento);
    if (!FPRetWS.empty()) break;
  }
  VerificarSemResposta();
  auto& ret = *FRetConsCad;
  ret.XmlRetorno = FPRetWS;
  ret.LerXML();
  versao = ret.versao;
  verAplic = ret.verAplic;
  cStat = ret.cStat;
  xMotivo = ret.xMotivo;
  DhCons = ret.dhCons;
  cUF = ret.cUF;
  FPMsg = xMotivo;
  return cStat == 111 || cStat == 112;
}

std::string TCTeConsultaCadastro::GerarMsgLog() {
  return "Versão Layout: " + versao + " " + kCRLF + "Versão Aplicativo: " + verAplic + " " + kCRLF +
         "Status Código: " + std::to_string(cStat) + " " + kCRLF + "Status Descrição: " + xMotivo + " " + kCRLF +
         "UF: " + dfe::CUFtoUF(cUF) + " " + kCRLF + "Consulta: " + DataHoraLogCTe(DhCons) + " " + kCRLF;
}

// ---- Distribution ---------------------------------------------------------------------------------

TDistribuicaoDFe::TDistribuicaoDFe(TVAZaCTe& AOwner) : TCTeWebService(AOwner) { Clear(); }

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
  AjustarOpcoes(dist.Gerador.Opcoes);
  dist.GerarXML();
  FPDadosMsg = dist.Gerador.ArquivoFormatoXML;
}

std::string TDistribuicaoDFe::GerarPathDistribuicao(const dfe::TdocZipCollectionItem& AItem) {
  auto& arq = FPConfiguracoesCTe.Arquivos();
  pu::TDateTime data = pu::Now();
  if (arq.EmissaoPathCTe) data = AItem.resDFe.dhEmi.IsZero() ? AItem.procEvento.dhEvento : AItem.resDFe.dhEmi;
  if (AItem.schema == TSchemaDFe::schprocEventoCTe)
    return arq.GetPathDownloadEvento(AItem.procEvento.tpEvento, AItem.resDFe.xNome, AItem.procEvento.CNPJ,
                                     AItem.resDFe.IE, data);
  return arq.GetPathDownload(AItem.resDFe.xNome, AItem.resDFe.CNPJCPF, AItem.resDFe.IE, data);
}

bool TDistribuicaoDFe::TratarResposta() {
  FPRetWS = ConteudoResposta("cteDistDFeInteresseResult");
  auto& ret = *FretDistDFeInt;
  ret.Leitor.Arquivo = FPRetWS;
  ret.LerXml();
  for (auto& item : ret.docZip) {
    if (item.XML.empty()) continue;
    // Keys and identifiers come from the answer: only safe characters make a file name.
    std::string nome;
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

void TCTeEnvioWebService::DefinirServicoEAction() {
  FPServico = SoapActionEnvio;
  FPSoapAction = SoapActionEnvio;
}

void TCTeEnvioWebService::DefinirDadosMsg() {
  dfe::TLeitor l;
  l.Grupo = XMLEnvio;
  FVersao = l.rAtributo("versao");
  FPDadosMsg = XMLEnvio;
}

std::string TCTeEnvioWebService::GerarVersaoDadosSoap() { return "<versaoDados>" + FVersao + "</versaoDados>"; }

bool TCTeEnvioWebService::TratarResposta() {
  FPRetWS = ConteudoResposta("Body");
  return true;
}

std::string TCTeEnvioWebService::GerarMsgErro(const std::exception& /*E*/) {
  return "WebService: " + FPServico + kCRLF + "- Inativo ou Inoperante tente novamente.";
}

}  // namespace cte
