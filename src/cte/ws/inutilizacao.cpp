/*
 * Asks the authority to invalidate a range of CT-e numbers and keeps request and answer together
 * as ProcInutCTe. DefinirURL finds the address from the model and sets the version;
 * DefinirDadosMsg writes and signs the request and keeps its ID. TratarResposta copies the answer
 * into the fields the log reads and, for two of the statuses, builds the joined document. Its file
 * is named by the ID, so the request has to be built first.
 */
#include "cte/ws/inutilizacao.h"

#include "cte/model/inut.h"
#include "cte/xml/protcte.h"
#include "dfe/util.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;

namespace {
constexpr const char* kCRLF = "\r\n";
}  // namespace

TCTeInutilizacao::TCTeInutilizacao(TVAZaCTe& AOwner) : TCTeWebService(AOwner) { Clear(); }

// The limit counts characters after trimming, not bytes: "Erro numeração" takes 16 bytes in UTF-8
// but has 14 characters, so it is refused. A refused text never replaces the justification stored
// before.
void TCTeInutilizacao::SetJustificativa(const std::string& AValue) {
  const std::string j = pu::Trim(AValue);
  if (j.empty())
    GerarException("Informar uma Justificativa para Inutilização de numeração do Conhecimento Eletronico");
  else if (pu::Utf8Length(j) < 15)
    GerarException(
        "A Justificativa para Inutilização de numeração do Conhecimento Eletronico deve ter no minimo 15 caracteres");
  else
    FJustificativa = j;
}

// Clears the answer but not the request: the number range, the CNPJ and the justification stay as
// set.
void TCTeInutilizacao::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeInutilizacao;
  FPLayout = TLayOutCTe::LayCTeInutilizacao;
  FPArqEnv = "ped-inu";
  FPArqResp = "inu";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  dhRecbto = {};
  Protocolo.clear();
  XML_procInutCTe.clear();
  // TratarResposta overwrites environment and state with those of the answer, so they are taken
  // from the configuration again here.
  TpAmb = FPConfiguracoesCTe.WebServices().Ambiente();
  cUF = FPConfiguracoesCTe.WebServices().UFCodigo();
}

std::string TCTeInutilizacao::GerarPathPorCNPJ() {
  auto& arq = FPConfiguracoesCTe.Arquivos();
  // The CNPJ is passed on only when folders are separated by it; otherwise an empty one is given.
  return arq.GetPathInu({}, arq.SepararPorCNPJ ? CNPJ : std::string());
}

void TCTeInutilizacao::DefinirURL() {
  AplicarRegraCabecalho();
  FPVersaoServico.clear();
  FPURL.clear();
  bool ok = false;
  const TModeloCTe modelo = StrToModeloCTe(ok, std::to_string(Modelo));
  // An unknown model stops here, before it could be turned into the prefix used for the address
  // lookup.
  if (!ok) throw EVAZaCTeException("Modelo Inválido: " + std::to_string(Modelo));
  auto& ws = FPConfiguracoesCTe.WebServices();
  double versao = VersaoCTeToDbl(FPConfiguracoesCTe.Geral().VersaoDF());
  Componente().dfe::ZEVIrAZa::LerServicoDeParams(ModeloCTeToPrefixo(modelo), ws.UF(), ws.Ambiente(),
                                                 LayOutToServico(FPLayout), versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

void TCTeInutilizacao::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "CteInutilizacao";
  FPSoapAction = FPServico + "/cteInutilizacaoCT";
}

void TCTeInutilizacao::DefinirDadosMsg() {
  // Refused before anything is written or signed, because layout 4.00 no longer has this service.
  if (Layout400())
    throw EVAZaCTeException("A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado.");

  TinutCTe inut;
  auto& ws = FPConfiguracoesCTe.WebServices();
  inut.tpAmb = ws.Ambiente();
  inut.cUF = ws.UFCodigo();
  inut.ano = Ano;
  inut.CNPJ = CNPJ;
  inut.modelo = Modelo;
  inut.serie = Serie;
  inut.nCTIni = NumeroInicial;
  inut.nCTFin = NumeroFinal;
  inut.xJust = FJustificativa;
  inut.Versao = FPVersaoServico;
  AjustarOpcoes(inut.Gerador.Opcoes);
  // Alerts do not stop the request: the authority gives its own verdict.
  inut.GerarXML();
  AssinarXML(inut.Gerador.ArquivoFormatoXML, "inutCTe", "infInut",
             "Falha ao assinar Inutilização de numeração.");
  // The request object ends with this method, so its ID is copied out for GerarPrefixoArquivo.
  ID = inut.ID;
}

bool TCTeInutilizacao::TratarResposta() {
  FPRetWS = ConteudoResposta("cteInutilizacaoCTResult");
  TRetInutCTe ret;
  ret.Leitor.Arquivo = FPRetWS;
  ret.LerXml();
  versao = ret.versao;
  TpAmb = ret.tpAmb;
  verAplic = ret.verAplic;
  cStat = ret.cStat;
  xMotivo = ret.xMotivo;
  cUF = ret.cUF;
  dhRecbto = ret.dhRecbto;
  Protocolo = ret.nProt;
  FPMsg = xMotivo;

  // Both statuses produce the joined document, but only 102 counts as success: with 682 the
  // document is built, and saved if configured, and the result is still false.
  if (cStat == 102 || cStat == 682) {
    // Request and answer lose their own XML declarations, since a document may have only one and
    // it must come first.
    XML_procInutCTe = std::string(pu::kDeclaracaoUTF8) + "<ProcInutCTe versao=\"" + FPVersaoServico +
                      "\" xmlns=\"" + std::string(kNameSpaceCTe) + "\">" + pu::RemoverDeclaracaoXML(FPDadosMsg) +
                      pu::RemoverDeclaracaoXML(FPRetWS) + "</ProcInutCTe>";
    const std::string nome = GerarPrefixoArquivo() + "-procInutCTe.xml";
    const std::string pasta = pu::PathWithDelim(GerarPathPorCNPJ());
    // Set even when saving is off, so a filled NomeArquivo does not prove that the file exists.
    NomeArquivo = pasta + nome;
    if (FPConfiguracoesCTe.Arquivos().Salvar) Componente().Gravar(nome, XML_procInutCTe, pasta, true);
  }
  return cStat == 102;
}

// Keeps only the digits, so an ID such as "ID35" would give "35".
std::string TCTeInutilizacao::GerarPrefixoArquivo() { return pu::Trim(pu::OnlyNumber(ID)); }

std::string TCTeInutilizacao::GerarMsgLog() {
  return "Versão Layout: " + versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(TpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + verAplic + " " + kCRLF + "Status Código: " + std::to_string(cStat) + " " + kCRLF +
         "Status Descrição: " + xMotivo + " " + kCRLF + "UF: " + dfe::CUFtoUF(cUF) + " " + kCRLF +
         "Recebimento: " + DataHoraLogCTe(dhRecbto) + " " + kCRLF;
}

}  // namespace cte
