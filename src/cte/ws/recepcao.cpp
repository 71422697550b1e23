/*
 * Sends signed documents to the authority and puts the protocols it answers with on the matching
 * documents of the component's list. A submission goes either as a batch, which yields a receipt
 * to be polled for the result, or as a single document whose answer can already carry the
 * protocol. The three services fill in the steps of a common base, and the steps depend on each
 * other: the documents' version is read first, the address and service version are looked up by
 * it, and the message is then written in that service version. Protocol and document are matched
 * by access key, reduced to digits.
 */
#include "cte/ws/recepcao.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "cte/conhecimentos.h"
#include "cte/xml/protcte.h"
#include "dfe/code_tables.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;

namespace {

constexpr const char* kCRLF = "\r\n";
// 500 times 1024 bytes, compared with the message as it will be sent, after any compression and
// Base64.
constexpr size_t kTamanhoMaximoDados = 512000;
const char* const kMsgAmbiente =
    "Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)";

// The first document's version stands for the whole list, and the configured one is used when the
// list is empty. The service address is looked up by this version, so documents of different
// versions do not belong in one list.
TVersaoCTe VersaoDosDocumentos(TConhecimentos& docs, const TConfiguracoesCTe& conf) {
  if (docs.Count() == 0) return conf.Geral().VersaoDF();
  bool ok = false;
  return DblToVersaoCTe(ok, docs.Items(0).CTe().infCTe.versao);
}

// Model prefix and state code of the first document, refusing one of another
// environment; the configuration's with an empty list.
void ModeloEUFDosDocumentos(TConhecimentos& docs, TVAZaCTe& comp, std::string& prefixo, int& cUF) {
  auto& ws = comp.Configuracoes().WebServices();
  if (docs.Count() == 0) {
    prefixo = comp.GetNomeModeloDFe();
    cUF = ws.UFCodigo();
    return;
  }
  const auto& ide = docs.Items(0).CTe().ide;
  bool ok = false;
  prefixo = ModeloCTeToPrefixo(StrToModeloCTe(ok, std::to_string(ide.modelo)));
  cUF = ide.cUF;
  // The address is chosen by the configured environment, so without this stop a test document
  // could go to the production service, or the reverse.
  if (ide.tpAmb != ws.Ambiente()) throw EVAZaCTeException(kMsgAmbiente);
}

// The address and version of the service of `layout` for the documents' model
// and state, in the documents' version.
void LerServicoDosDocumentos(TConhecimentos& docs, TVAZaCTe& comp, TLayOutCTe layout, TVersaoCTe versaoDF, int& cUF,
                             dfe::TpcnTipoAmbiente& TpAmb, std::string& URL, std::string& versaoServico) {
  std::string prefixo;
  // Comes first because it throws when the first document belongs to another environment; past it,
  // the configured environment holds for the document too.
  ModeloEUFDosDocumentos(docs, comp, prefixo, cUF);
  auto& conf = comp.Configuracoes();
  TpAmb = conf.WebServices().Ambiente();
  versaoServico.clear();
  URL.clear();
  // The version is handed to the lookup as a number and read from the same variable afterwards to
  // form the service version, with two decimals: 4 becomes "4.00".
  double versao = VersaoCTeToDbl(versaoDF);
  // The qualified name selects the base class's function, past any member of that name in the
  // component's own class. cUF stays the document's state; the state used for the lookup is what
  // UFServicoCTe derives from it and the configuration.
  comp.dfe::ZEVIrAZa::LerServicoDeParams(prefixo, UFServicoCTe(conf, cUF), TpAmb, LayOutToServico(layout), versao,
                                         URL);
  versaoServico = pu::FormatDecimal(versao, 2);
}

// The root element of a signed document: from the first "<TAG" to the
// following "</TAG>", whatever stands around it.
std::string ElementoRaiz(const std::string& xml, const std::string& tag) {
  // Left without its closing bracket because attributes may follow the tag name. The search is
  // case-sensitive, so a "cteProc" wrapper is not taken for a "CTe" root.
  const std::string abre = "<" + tag;
  const std::string fecha = "</" + tag + ">";
  const size_t ini = xml.find(abre);
  // With either tag missing the result is empty, not a partial element.
  if (ini == std::string::npos) return {};
  const size_t fim = xml.find(fecha, ini + abre.size());
  if (fim == std::string::npos) return {};
  // The length includes the closing tag: with the element at 10, its closing tag at 50 and "CTe"
  // as the name, 50 + 6 - 10 gives 46 characters.
  return xml.substr(ini, fim + fecha.size() - ini);
}

// The signed text of the document, signing it first when it has none.
std::string XMLAssinadoDe(Conhecimento& c) {
  if (c.XMLAssinado().empty()) c.Assinar();
  return c.XMLAssinado();
}

// The default wait between receipt queries; it blocks the calling thread for the whole time.
void EsperaBloqueante(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// ---- Submission ----------------------------------------------------------------------------------------

TCTeRecepcao::TCTeRecepcao(TVAZaCTe& AOwner, TConhecimentos& AConhecimentos)
    : TCTeWebService(AOwner),
      FConhecimentos(AConhecimentos),
      FRetornoSincrono(std::make_unique<TRetConsSitCTe>()),
      FRetornoLote(std::make_unique<TretEnvCTe>()) {}

std::string TCTeRecepcao::Lote() const { return pu::Trim(FLote); }
std::string TCTeRecepcao::Recibo() const { return pu::Trim(FRecibo); }

// Resets what an earlier submission left in the answer fields. The batch number and Sincrono are
// not touched here.
void TCTeRecepcao::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeRecepcao;
  FPLayout = TLayOutCTe::LayCTeRecepcao;
  FPArqEnv = "env-lot";
  // Restores the default answer name, which GerarPrefixoArquivo may have changed during the last
  // submission.
  FPArqResp = "rec";
  versao.clear();
  TMed = 0;
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  FRecibo.clear();
  dhRecbto = {};
  Protocolo.clear();
  // Starting values only: DefinirURL sets both again, cUF from the first document if there is one,
  // and the answer then overwrites them.
  TpAmb = FPConfiguracoesCTe.WebServices().Ambiente();
  cUF = FPConfiguracoesCTe.WebServices().UFCodigo();
  // New objects, so no field of the previous answer can show through where the next one is silent.
  // A reference taken earlier from CTeRetornoSincrono is no longer valid after this.
  FRetornoSincrono = std::make_unique<TRetConsSitCTe>();
  FRetornoLote = std::make_unique<TretEnvCTe>();
}

// The form of submission follows the configured model, not the documents' own. Sincrono counts
// only for the plain CT-e; a model other than CT-e and CT-e OS is sent as a GTV-e.
TCTeRecepcao::TVariante TCTeRecepcao::Variante() const {
  switch (FPConfiguracoesCTe.Geral().ModeloDF()) {
    case TModeloCTe::moCTe: return Sincrono ? TVariante::Sincrono : TVariante::Lote;
    case TModeloCTe::moCTeOS: return TVariante::OS;
    default: return TVariante::GTVe;
  }
}

// Changes the public Sincrono field itself, so TWebServices::Envia sees the form really used when
// it decides whether there is a receipt to poll.
void TCTeRecepcao::InicializarServico() {
  // Layout 4.00 has no batch reception: every CT-e goes synchronously.
  if (Layout400()) Sincrono = true;
  // Has to be set before DefinirURL, which looks the address up by this version.
  FVersaoDF = VersaoDosDocumentos(FConhecimentos, FPConfiguracoesCTe);
  TCTeWebService::InicializarServico();
}

// Sets the layout before the lookup, since the layout names the service whose address is wanted.
// The batch and CT-e OS forms take the SOAP header from the common rule; the other two go without
// one.
void TCTeRecepcao::DefinirURL() {
  switch (Variante()) {
    case TVariante::Lote:
      FPLayout = TLayOutCTe::LayCTeRecepcao;
      AplicarRegraCabecalho();
      break;
    case TVariante::Sincrono:
      FPLayout = TLayOutCTe::LayCTeRecepcaoSinc;
      FPHeaderElement.clear();
      break;
    case TVariante::OS:
      FPLayout = TLayOutCTe::LayCTeRecepcaoOS;
      AplicarRegraCabecalho();
      break;
    case TVariante::GTVe:
      FPLayout = TLayOutCTe::LayCTeRecepcaoGTVe;
      FPHeaderElement.clear();
      break;
  }
  // Besides the address, this fills FPVersaoServico, which DefinirDadosMsg writes into the batch,
  // so it must run before the message is built.
  LerServicoDosDocumentos(FConhecimentos, FPCTe, FPLayout, FVersaoDF, cUF, TpAmb, FPURL, FPVersaoServico);
}

// Service and action names change with the layout, including the case of "Cte" and "CTe", and must
// match the authority's spelling exactly. For a CT-e OS below 4.00 the service is "CteRecepcaoOS"
// with action "/cteOSRecepcao"; at 4.00 it is "CTeRecepcaoOSV4" with "/cteRecepcaoOS".
void TCTeRecepcao::DefinirServicoEAction() {
  const bool v4 = Layout400();
  std::string servico, acao;
  switch (Variante()) {
    case TVariante::Lote:
      servico = "CteRecepcao";
      acao = "/cteRecepcaoLote";
      break;
    case TVariante::Sincrono:
      servico = v4 ? "CTeRecepcaoSincV4" : "CteRecepcaoSinc";
      acao = v4 ? "/cteRecepcao" : "/cteRecepcaoSinc";
      break;
    case TVariante::OS:
      servico = v4 ? "CTeRecepcaoOSV4" : "CteRecepcaoOS";
      acao = v4 ? "/cteRecepcaoOS" : "/cteOSRecepcao";
      break;
    case TVariante::GTVe:
      servico = v4 ? "CTeRecepcaoGTVeV4" : "CTeRecepcaoGTVe";
      acao = "/cteRecepcaoGTVe";
      break;
  }
  FPServico = GetUrlWsd() + servico;
  FPSoapAction = FPServico + acao;
}

// A batch joins every document of the list under one envelope as plain XML. The other forms carry
// one document, which is compressed and Base64-encoded, except for a CT-e OS below 4.00, which
// stays plain.
void TCTeRecepcao::DefinirDadosMsg() {
  const TVariante variante = Variante();
  if (variante == TVariante::Lote) {
    std::string lote = "<enviCTe xmlns=\"" + std::string(kNameSpaceCTe) + "\" versao=\"" + FPVersaoServico +
                       "\"><idLote>" + FLote + "</idLote>";
    // Only the root element is joined, because an XML declaration is not allowed in the middle of
    // a document. Documents without a signature are signed on the way.
    for (int i = 0; i < FConhecimentos.Count(); ++i)
      lote += ElementoRaiz(XMLAssinadoDe(FConhecimentos.Items(i)), "CTe");
    FPDadosMsg = lote + "</enviCTe>";
  } else {
    const char* tag = variante == TVariante::OS ? "CTeOS" : variante == TVariante::GTVe ? "GTVe" : "CTe";
    // Checked before the document is fetched, so a list that is too long does not cause any
    // signing.
    if (FConhecimentos.Count() > 1) {
      const std::string q = std::to_string(FConhecimentos.Count());
      if (variante == TVariante::OS)
        GerarException("ERRO: Conjunto de CT-e OS transmitidos (máximo de 1 CT-e OS) excedido. Quantidade atual: " + q);
      else if (variante == TVariante::GTVe)
        GerarException("ERRO: Conjunto de GTV-e transmitidos (máximo de 1 GTV-e) excedido. Quantidade atual: " + q);
      else
        GerarException("ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: " + q);
    }
    FPDadosMsg = FConhecimentos.Count() > 0 ? ElementoRaiz(XMLAssinadoDe(FConhecimentos.Items(0)), tag) : "";
    if (variante != TVariante::OS || Layout400()) {
      // Keeps the readable text, since FPDadosMsg holds only the encoded form from here on.
      MsgUnZip = FPDadosMsg;
      // The signed bytes go out as they were signed (UTF-8): re-encoding
      // them here would change text under the signature.
      FPDadosMsg = pu::EncodeBase64(pu::GZipCompress(MsgUnZip));
    }
  }
  // Exactly 512000 bytes still pass. The size reported is cut to whole Kbytes: 600000 bytes give
  // 585.
  if (FPDadosMsg.size() > kTamanhoMaximoDados)
    GerarException("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: " +
                   std::to_string(FPDadosMsg.size() / 1024) + " Kbytes");
  // Drops the receipt of an earlier submission, so that it cannot be polled as if it belonged to
  // this one.
  FRecibo.clear();
}

// Finds the result element, then reads it by form: a batch answer gives a receipt, the others a
// protocol that goes straight onto the document.
bool TCTeRecepcao::TratarResposta() {
  FPRetWS.clear();
  // The result element has a different name from service to service; the first name that yields
  // text is taken, and FPRetWS ends empty if none does.
  for (const char* elemento : {"cteRecepcaoLoteResult", "cteRecepcaoOSResult", "cteOSRecepcaoResult",
                               "cteRecepcaoOSCTResult", "cteRecepcaoSincResult", "CTeRecepcaoGTVeResult",
                               "cteRecepcaoResult"}) {
    FPRetWS = ConteudoResposta(elemento);
    if (!FPRetWS.empty()) break;
  }

  const TVariante variante = Variante();
  if (variante == TVariante::Lote) {
    FRetornoLote->Leitor.Arquivo = FPRetWS;
    FRetornoLote->LerXml();
    const auto& r = *FRetornoLote;
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    dhRecbto = r.infRec.dhRecbto;
    TMed = r.infRec.tMed;
    FPMsg = xMotivo;
    FRecibo = r.infRec.nRec;
    // 103 means the batch was received, not that its documents were authorized; that comes only
    // from querying the receipt.
    return cStat == 103;
  }

  // The other answers have the shape of a situation answer under their own root.
  std::string texto = FPRetWS;
  // The name found here is replaced by "retConsSitCTe", so one parser can read all these answers.
  // Work is done on a copy, and FPRetWS keeps the answer as it came.
  std::string raiz;
  if (variante == TVariante::OS) {
    // The order decides when several names occur in the text: the first one of this list that is
    // found wins.
    for (const char* r : {"retCTeOS", "retEnviOS", "retConsReciCTe"})
      if (texto.find(r) != std::string::npos) {
        raiz = r;
        break;
      }
  } else {
    raiz = variante == TVariante::GTVe ? "retGTVe" : "retCTe";
    if (texto.find(raiz) == std::string::npos) raiz.clear();
  }
  // Every occurrence is replaced, so the opening and closing tags stay a pair. An unknown root
  // leaves the text as it is.
  if (!raiz.empty()) texto = pu::ReplaceAll(texto, raiz, "retConsSitCTe", true);
  FRetornoSincrono->Leitor.Arquivo = texto;
  FRetornoSincrono->LerXml();

  const auto& r = *FRetornoSincrono;
  const auto& prot = r.protCTe;
  versao = r.versao;
  TpAmb = r.tpAmb;
  verAplic = r.verAplic;
  cUF = r.cUF;
  // The protocol speaks for the document and the outer code for the request, so the protocol's
  // wins: outer 104 with protocol 100 gives 100, while outer 225 without a protocol gives 225.
  cStat = prot.cStat > 0 ? prot.cStat : r.cStat;
  xMotivo = !prot.xMotivo.empty() ? prot.xMotivo : r.xMotivo;
  FPMsg = xMotivo;

  // Tests the protocol's own code, not the merged cStat, so an answer without a processed protocol
  // never reaches the documents.
  if (!cStatProcessado(prot.cStat)) return false;

  Protocolo = prot.nProt;
  const std::string chave = pu::OnlyNumber(prot.chCTe);
  for (int i = 0; i < FConhecimentos.Count(); ++i) {
    auto& c = FConhecimentos.Items(i);
    if (c.NumID() != chave) continue;
    // A digest that differs means the authority's protocol is for another text than the one held
    // here. Throwing now keeps the protocol off the document; an answer without a digest is let
    // through.
    if (FPConfiguracoesCTe.Geral().ValidarDigest && !prot.digVal.empty() &&
        prot.digVal != c.CTe().signature.DigestValue)
      throw EVAZaCTeException("DigestValue do documento " + c.NumID() + " não confere.");
    TProcCTe dados;
    dados.tpAmb = r.tpAmb;
    dados.verAplic = r.verAplic;
    dados.chCTe = prot.chCTe;
    dados.dhRecbto = prot.dhRecbto;
    dados.nProt = prot.nProt;
    dados.digVal = prot.digVal;
    dados.cStat = prot.cStat;
    dados.xMotivo = prot.xMotivo;
    AnexarProtocoloEGravar(FPCTe, c, dados, r.XMLprotCTe, FPVersaoServico);
    break;
  }
  // True tells that the authority processed the document, and is returned even if no document in
  // the list has the answered key.
  return true;
}

// Reads the parsed answer of the form in use, since each form fills only one of the two answer
// objects.
std::string TCTeRecepcao::GerarMsgLog() {
  const TVariante variante = Variante();
  if (variante == TVariante::Lote) {
    const auto& r = *FRetornoLote;
    return "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
           "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Status Código: " + std::to_string(r.cStat) + " " +
           kCRLF + "Status Descrição: " + r.xMotivo + " " + kCRLF + "UF: " + dfe::CUFtoUF(r.cUF) + " " + kCRLF +
           "Recibo: " + r.infRec.nRec + " " + kCRLF + "Recebimento: " + DataHoraLogCTe(r.infRec.dhRecbto) + " " +
           kCRLF + "Tempo Médio: " + std::to_string(r.infRec.tMed) + " " + kCRLF;
  }
  const auto& r = *FRetornoSincrono;
  const auto& prot = r.protCTe;
  std::string status, motivo, recebimento;
  if (variante == TVariante::Sincrono) {
    // A protocol code of 0 means there is none to show, so the outer code is logged.
    status = std::to_string(prot.cStat != 0 ? prot.cStat : r.cStat);
    motivo = prot.xMotivo;
    recebimento = pu::FormatDateTime("dd/mm/yyyy hh:nn:ss", prot.dhRecbto);
  } else {
    status = std::to_string(r.cStat);
    motivo = r.xMotivo;
    recebimento = DataHoraLogCTe(prot.dhRecbto);
  }
  return "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Status Código: " + status + " " + kCRLF +
         "Status Descrição: " + motivo + " " + kCRLF + "UF: " + dfe::CUFtoUF(r.cUF) + " " + kCRLF +
         "dhRecbto: " + recebimento + " " + kCRLF + "chCTe: " + r.chCTe + " " + kCRLF;
}

// Besides returning the name, this may change FPArqResp, the answer's name; Clear puts "rec" back.
std::string TCTeRecepcao::GerarPrefixoArquivo() {
  // Batch number and receipt end up in file names; the receipt comes from
  // the authority, so only safe characters reach the name.
  // Every model but the CT-e OS, sent without Sincrono, keeps its answer
  // under the batch with the answer name "rec" (a GTV-e below 4.00 too).
  if (FPConfiguracoesCTe.Geral().ModeloDF() != TModeloCTe::moCTeOS && !Sincrono) return pu::SafeFileName(Lote());
  if (!Recibo().empty()) {
    FPArqResp = "pro-rec";
    return pu::SafeFileName(Recibo());
  }
  FPArqResp = "pro-lot";
  return pu::SafeFileName(Lote());
}

// ---- Receipt polling -----------------------------------------------------------------------------------

TCTeRetRecepcao::TCTeRetRecepcao(TVAZaCTe& AOwner, TConhecimentos& AConhecimentos)
    : TCTeWebService(AOwner),
      Aguardar(EsperaBloqueante),
      FConhecimentos(AConhecimentos),
      FCTeRetorno(std::make_unique<dfe::TRetConsReciDFe>("CTe")) {}

std::string TCTeRetRecepcao::Recibo() const { return pu::Trim(FRecibo); }

// Also takes the previous answer's protocols off the documents. The receipt number is kept, so one
// given through SetRecibo outlives a Clear.
void TCTeRetRecepcao::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeRetRecepcao;
  FPLayout = TLayOutCTe::LayCTeRetRecepcao;
  FPArqEnv = "ped-rec";
  FPArqResp = "pro-rec";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  cMsg = 0;
  xMsg.clear();
  TpAmb = FPConfiguracoesCTe.WebServices().Ambiente();
  cUF = FPConfiguracoesCTe.WebServices().UFCodigo();

  // The protocols of the previous answer no longer stand for their documents.
  if (FCTeRetorno) {
    // Must run before FCTeRetorno is replaced below, because the old answer is what tells which
    // keys to look for.
    for (int p = 0; p < FCTeRetorno->ProtDFe.Count(); ++p) {
      const std::string chave = pu::OnlyNumber(FCTeRetorno->ProtDFe.Items(p).chDFe);
      for (int i = 0; i < FConhecimentos.Count(); ++i) {
        auto& c = FConhecimentos.Items(i);
        // There is no break after a match, so if the list holds the same key twice, both entries
        // lose their protocol.
        if (c.NumID() != chave) continue;
        auto& proc = c.CTe().procCTe;
        proc.verAplic.clear();
        proc.chCTe.clear();
        proc.dhRecbto = {};
        proc.nProt.clear();
        proc.digVal.clear();
        proc.cStat = 0;
        proc.xMotivo.clear();
      }
    }
  }
  FCTeRetorno = std::make_unique<dfe::TRetConsReciDFe>("CTe");
}

// Reads the documents' version before the address is looked up by it in DefinirURL.
void TCTeRetRecepcao::InicializarServico() {
  FVersaoDF = VersaoDosDocumentos(FConhecimentos, FPConfiguracoesCTe);
  TCTeWebService::InicializarServico();
}

void TCTeRetRecepcao::DefinirURL() {
  AplicarRegraCabecalho();
  FPLayout = TLayOutCTe::LayCTeRetRecepcao;
  LerServicoDosDocumentos(FConhecimentos, FPCTe, FPLayout, FVersaoDF, cUF, TpAmb, FPURL, FPVersaoServico);
}

void TCTeRetRecepcao::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "CteRetRecepcao";
  FPSoapAction = FPServico + "/cteRetRecepcao";
}

// The query carries only the environment and the receipt number; the documents of the batch are
// not sent again.
void TCTeRetRecepcao::DefinirDadosMsg() {
  dfe::TConsReciDFe cons(FPVersaoServico, "xmlns=\"" + std::string(kNameSpaceCTe) + "\"", "CTe");
  AjustarOpcoes(cons.Gerador.Opcoes);
  cons.tpAmb = FPConfiguracoesCTe.WebServices().Ambiente();
  cons.nRec = Recibo();
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

// Here true means "still processing", not success: Executar repeats the query as long as it gets
// true.
bool TCTeRetRecepcao::TratarResposta() {
  FPRetWS = ConteudoResposta("cteRetRecepcaoResult");
  FCTeRetorno->Leitor.Arquivo = FPRetWS;
  FCTeRetorno->LerXML();
  const auto& r = *FCTeRetorno;
  // Comes before the lines below, which read xMotivo and cStat from this object's own fields.
  CopiarCabecalho(r);
  FPMsg = xMotivo;
  // 105: the batch is still being processed; ask again.
  return cStat == 105;
}

// Queries once, repeats while the batch is in processing, and hands a processed batch to
// TratarRespostaFinal.
bool TCTeRetRecepcao::Executar() {
  FPCTe.SetStatus(TStatusVAZaCTe::stCTeRetRecepcao);
  // Its destructor returns the component to idle on every way out, including an exception thrown
  // by a query.
  struct Ocioso {
    TVAZaCTe& c;
    ~Ocioso() { c.SetStatus(TStatusVAZaCTe::stCTeIdle); }
  } ocioso{FPCTe};

  auto& ws = FPConfiguracoesCTe.WebServices();
  auto aguardar = [this](uint32_t ms) {
    if (Aguardar) Aguardar(ms);
    else EsperaBloqueante(ms);
  };
  // An extra wait before the first query, giving the authority time to work on the batch; zero
  // skips it.
  if (ws.AguardarConsultaRet > 0) aguardar(ws.AguardarConsultaRet);
  // The pause is at least one second: a setting of 300 waits 1000 ms, one of 5000 waits 5000.
  const uint32_t intervalo = std::max<uint32_t>(ws.IntervaloTentativas(), 1000);

  int tentativa = 0;
  bool emProcessamento = TCTeWebService::Executar();
  // The first query is not counted as a retry, so a limit of 5 allows up to 6 queries.
  while (emProcessamento && ws.Tentativas() > tentativa) {
    ++tentativa;
    aguardar(intervalo);
    emProcessamento = TCTeWebService::Executar();
  }
  // 104 means the batch was processed. Anything else ends here with FPMsg holding the reason, be
  // it a refusal or a batch still at 105 after the last retry.
  if (cStat != 104) return false;
  return TratarRespostaFinal();
}

// Spreads the batch's protocols over the documents by key, lists those left unconfirmed, and turns
// this object's fields from the batch's result into the first protocol's.
bool TCTeRetRecepcao::TratarRespostaFinal() {
  auto& protocolos = FCTeRetorno->ProtDFe;
  // The header only says that the batch was processed; the first protocol's reason is more use to
  // the caller. The list of unconfirmed documents below may replace it in FPMsg.
  if (protocolos.Count() > 0) {
    xMotivo = protocolos.Items(0).xMotivo;
    FPMsg = xMotivo;
  }

  for (int p = 0; p < protocolos.Count(); ++p) {
    const auto& prot = protocolos.Items(p);
    const std::string chave = pu::OnlyNumber(prot.chDFe);
    for (int i = 0; i < FConhecimentos.Count(); ++i) {
      auto& c = FConhecimentos.Items(i);
      if (c.NumID() != chave) continue;
      if (FPConfiguracoesCTe.Geral().ValidarDigest && !prot.digVal.empty() &&
          prot.digVal != c.CTe().signature.DigestValue)
        throw EVAZaCTeException("DigestValue do documento " + c.NumID() + " não confere.");
      TProcCTe dados;
      dados.tpAmb = prot.tpAmb;
      dados.verAplic = prot.verAplic;
      dados.chCTe = prot.chDFe;
      dados.dhRecbto = prot.dhRecbto;
      dados.nProt = prot.nProt;
      dados.digVal = prot.digVal;
      dados.cStat = prot.cStat;
      dados.xMotivo = prot.xMotivo;
      const int s = prot.cStat;
      // Only these codes hand the protocol's XML on with the document; with another, such as a
      // rejection, just the fields gathered in dados are copied.
      if (s == 100 || s == 110 || s == 150 || s == 301)
        AnexarProtocoloEGravar(FPCTe, c, dados, prot.XMLprotDFe, FPVersaoServico);
      else
        CopiarProtocolo(c, dados);
      break;
    }
  }

  // Goes through the whole list, so a document for which the answer held no protocol is also
  // reported if it is not confirmed.
  bool algumConfirmado = false;
  std::string naoConfirmados;
  for (int i = 0; i < FConhecimentos.Count(); ++i) {
    auto& c = FConhecimentos.Items(i);
    if (c.Confirmado()) {
      algumConfirmado = true;
      continue;
    }
    // Document 12 with code 204 and message "Duplicidade" gives the line "12->204-Duplicidade".
    naoConfirmados += std::to_string(c.CTe().ide.nCT) + "->" + std::to_string(c.cStat()) + "-" + c.Msg() + kCRLF;
  }
  if (!naoConfirmados.empty()) FPMsg = std::string("Conhecimento(s) não confirmados:") + kCRLF + naoConfirmados;

  // Done last, after Executar has tested cStat for 104: from here on it holds the first document's
  // code, for instance 100.
  if (protocolos.Count() > 0) {
    ChaveCTe = protocolos.Items(0).chDFe;
    Protocolo = protocolos.Items(0).nProt;
    cStat = protocolos.Items(0).cStat;
  }
  // One confirmed document is enough for true, so FPMsg may list unconfirmed ones even then.
  return algumConfirmado;
}

// Uses the parsed answer and not this object's fields, so the batch's own code and reason are
// logged even after TratarRespostaFinal has overwritten them.
std::string TCTeRetRecepcao::GerarMsgLog() {
  const auto& r = *FCTeRetorno;
  return "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Recibo: " + r.nRec + " " + kCRLF +
         "Status Código: " + std::to_string(r.cStat) + " " + kCRLF + "Status Descrição: " + r.xMotivo + " " +
         kCRLF + "UF: " + dfe::CUFtoUF(r.cUF) + " " + kCRLF + "cMsg: " + std::to_string(r.cMsg) + " " + kCRLF +
         "xMsg: " + r.xMsg + " " + kCRLF;
}

std::string TCTeRetRecepcao::GerarPrefixoArquivo() {
  // The receipt number comes from the authority's answer.
  return pu::SafeFileName(Recibo());
}

// ---- Single receipt query ------------------------------------------------------------------------------

TCTeRecibo::TCTeRecibo(TVAZaCTe& AOwner, TConhecimentos& AConhecimentos)
    : TCTeWebService(AOwner),
      FConhecimentos(AConhecimentos),
      FCTeRetorno(std::make_unique<dfe::TRetConsReciDFe>("CTe")) {}

// Unlike the polling service, this leaves the documents' protocols alone. The Recibo field is kept
// for the next query.
void TCTeRecibo::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeRecibo;
  FPLayout = TLayOutCTe::LayCTeRetRecepcao;
  FPArqEnv = "ped-rec";
  FPArqResp = "pro-rec";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  xMsg.clear();
  cMsg = 0;
  TpAmb = FPConfiguracoesCTe.WebServices().Ambiente();
  cUF = FPConfiguracoesCTe.WebServices().UFCodigo();
  FCTeRetorno = std::make_unique<dfe::TRetConsReciDFe>("CTe");
}

// The list serves only to find version, model and state for the address; no document in it is
// changed by this service.
void TCTeRecibo::InicializarServico() {
  FVersaoDF = VersaoDosDocumentos(FConhecimentos, FPConfiguracoesCTe);
  TCTeWebService::InicializarServico();
}

void TCTeRecibo::DefinirURL() {
  AplicarRegraCabecalho();
  FPLayout = TLayOutCTe::LayCTeRetRecepcao;
  LerServicoDosDocumentos(FConhecimentos, FPCTe, FPLayout, FVersaoDF, cUF, TpAmb, FPURL, FPVersaoServico);
}

void TCTeRecibo::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "CteRetRecepcao";
  FPSoapAction = FPServico + "/cteRetRecepcao";
}

// Same message as in the polling service. TpAmb has been set by DefinirURL from the configuration.
void TCTeRecibo::DefinirDadosMsg() {
  dfe::TConsReciDFe cons(FPVersaoServico, "xmlns=\"" + std::string(kNameSpaceCTe) + "\"", "CTe");
  AjustarOpcoes(cons.Gerador.Opcoes);
  cons.tpAmb = TpAmb;
  cons.nRec = Recibo;
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

// Asks once and stores the answer, to be read through CTeRetorno. A batch still in processing
// counts as false here, and there is no repeat.
bool TCTeRecibo::TratarResposta() {
  FPRetWS = ConteudoResposta("cteRetRecepcaoResult");
  FCTeRetorno->Leitor.Arquivo = FPRetWS;
  FCTeRetorno->LerXML();
  const auto& r = *FCTeRetorno;
  CopiarCabecalho(r);
  FPMsg = xMotivo;
  return cStat == 104;
}

std::string TCTeRecibo::GerarMsgLog() {
  const auto& r = *FCTeRetorno;
  return "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Recibo: " + r.nRec + " " + kCRLF +
         "Status Código: " + std::to_string(r.cStat) + " " + kCRLF + "Status Descrição: " + r.xMotivo + " " +
         kCRLF + "UF: " + dfe::CUFtoUF(r.cUF) + " " + kCRLF;
}

}  // namespace cte
