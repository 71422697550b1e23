/*
 * Sends the first event of the queue, signed, and joins it with the authority's result into one
 * procEventoCTe text. DefinirURL takes environment, key and kind from that event, and
 * DefinirDadosMsg builds, signs and validates the message from a working copy of the queue.
 * DefinirEnvelopeSoap wraps the message, and TratarResposta matches the answer to the event by key
 * and stores the result in the queue. The steps share FPDadosMsg, FPLayout, FPVersaoServico and
 * TpAmb, so they depend on this order.
 */
#include "cte/ws/evento.h"

#include "cte/xml/protcte.h"
#include "dfe/util.h"
#include "dfe/ssl/facade.h"
#include "dfe/xml/filters.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;
using dfe::TpcnTpEvento;

namespace {

constexpr const char* kCRLF = "\r\n";

// What each kind of event needs: its detail group and the schema of that group.
struct TTipoEventoCTe {
  TpcnTpEvento tipo;
  // Schema for the detail group alone, checked apart from the schema of the whole message.
  TSchemaCTe schema;
  // Bare element name; DefinirDadosMsg adds the angle brackets to find the group.
  const char* grupo;
};

// A kind with no row here gets the LayCTeEventoAN layout in DefinirURL and schErro as its detail
// schema in DefinirDadosMsg, so a new kind needs a row before it can be sent.
constexpr TTipoEventoCTe kTipos[] = {
    {TpcnTpEvento::teCCe, TSchemaCTe::schevCCeCTe, "evCCeCTe"},
    {TpcnTpEvento::teCancelamento, TSchemaCTe::schevCancCTe, "evCancCTe"},
    {TpcnTpEvento::teEPEC, TSchemaCTe::schevEPECCTe, "evEPECCTe"},
    {TpcnTpEvento::teMultiModal, TSchemaCTe::schevRegMultimodal, "evRegMultimodal"},
    {TpcnTpEvento::tePrestDesacordo, TSchemaCTe::schevPrestDesacordo, "evPrestDesacordo"},
    {TpcnTpEvento::teGTV, TSchemaCTe::schevGTV, "evGTV"},
    {TpcnTpEvento::teComprEntrega, TSchemaCTe::schevCECTe, "evCECTe"},
    {TpcnTpEvento::teCancComprEntrega, TSchemaCTe::schevCancCECTe, "evCancCECTe"},
    {TpcnTpEvento::teCancPrestDesacordo, TSchemaCTe::schevCancPrestDesacordo, "evCancPrestDesacordo"},
    {TpcnTpEvento::teInsucessoEntregaCTe, TSchemaCTe::schevIECTe, "evIECTe"},
    {TpcnTpEvento::teCancInsucessoEntregaCTe, TSchemaCTe::schevCancIECTe, "evCancIECTe"},
};

const TTipoEventoCTe* TipoEvento(TpcnTpEvento t) {
  for (const auto& k : kTipos)
    if (k.tipo == t) return &k;
  return nullptr;
}

// The n-th (1-based) element `tag`, tags included; empty when absent.
std::string Grupo(const std::string& texto, const std::string& tag, int n = 1) {
  size_t pos = 0;
  for (int i = 1;; ++i) {
    // The tag may be written bare or with attributes, so both forms are sought and the earlier one
    // wins. A form that is not found gives npos, the largest size_t, and so loses the comparison.
    // Including the ">" or the space keeps "infEvento" from matching a longer name that starts the
    // same way.
    size_t ini = texto.find("<" + tag + ">", pos);
    const size_t ini2 = texto.find("<" + tag + " ", pos);
    if (ini2 < ini) ini = ini2;
    if (ini == std::string::npos) return {};
    const std::string fecha = "</" + tag + ">";
    const size_t fim = texto.find(fecha, ini);
    if (fim == std::string::npos) return {};
    if (i == n) return texto.substr(ini, fim + fecha.size() - ini);
    // The next search starts after this closing tag, so elements are counted one after another.
    // With n = 2 the first pass only moves pos beyond the first element and the second pass
    // returns.
    pos = fim + fecha.size();
  }
}

// The statuses on which TratarResposta goes on to look for the event's own result; it also tests
// them on the answer as a whole, not on each result.
bool Registrado(int cStat) { return cStat == 134 || cStat == 135 || cStat == 136; }

}  // namespace

// The queue is held by reference and updated by the answer, so it must outlive this object.
TCTeEnvEvento::TCTeEnvEvento(TVAZaCTe& AOwner, evento::TEventoCTe& AEvento) : TCTeWebService(AOwner), FEvento(AEvento) {
  Clear();
}

void TCTeEnvEvento::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeEvento;
  FPLayout = TLayOutCTe::LayCTeEvento;
  FPArqEnv = "ped-eve";
  FPArqResp = "eve";
  cStat = 0;
  xMotivo.clear();
  FCNPJ.clear();
  FIE.clear();
  // Only a starting value: DefinirURL replaces it with the environment of the first queued event,
  // and TratarResposta with the one in the answer.
  TpAmb = FPConfiguracoesCTe.WebServices().Ambiente();
  FEventoRetorno = std::make_unique<evento::TRetEventoCTe>();
}

// With an empty queue the kind is teNaoMapeado.
std::string TCTeEnvEvento::GerarPathEvento(const std::string& CNPJ, const std::string& IE) {
  const TpcnTpEvento tipo =
      FEvento.Evento.Count() > 0 ? FEvento.Evento.Items(0).InfEvento.tpEvento : TpcnTpEvento::teNaoMapeado;
  return FPConfiguracoesCTe.Arquivos().GetPathEvento(tipo, CNPJ, IE);
}

// The state and the model come from the event's key, not from the configuration, so the event goes
// to the service that fits the document. TpAmb and FPVersaoServico set here are used again by
// DefinirDadosMsg.
void TCTeEnvEvento::DefinirURL() {
  AplicarRegraCabecalho();
  std::string chave;
  TpcnTpEvento tipo = TpcnTpEvento::teNaoMapeado;
  if (FEvento.Evento.Count() > 0) {
    const auto& ev = FEvento.Evento.Items(0).InfEvento;
    FCNPJ = ev.CNPJ;
    FIE = ev.detEvento.IE;
    TpAmb = ev.tpAmb;
    chave = pu::OnlyNumber(ev.chCTe);
    tipo = ev.tpEvento;
  }
  bool ok = false;
  const TModeloCTe modelo = StrToModeloCTe(ok, dfe::ExtrairModeloChaveAcesso(chave));
  const auto* t = TipoEvento(tipo);
  // EPEC has a row in the table for its detail schema, yet it takes the AN layout, as do kinds
  // without a row. The layout chosen here selects both the address and the schema that checks the
  // whole message.
  FPLayout = t && tipo != TpcnTpEvento::teEPEC ? TLayOutCTe::LayCTeEvento : TLayOutCTe::LayCTeEventoAN;

  FPURL.clear();
  double versao = VersaoCTeToDbl(FPConfiguracoesCTe.Geral().VersaoDF());
  Componente().dfe::ZEVIrAZa::LerServicoDeParams(ModeloCTeToPrefixo(modelo),
                                                 UFServicoCTe(FPConfiguracoesCTe, dfe::ExtrairUFChaveAcesso(chave)),
                                                 TpAmb, LayOutToServico(FPLayout), versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

void TCTeEnvEvento::DefinirServicoEAction() {
  // The two names differ in the case of "CTe" as well as in the suffix. FPServico also becomes the
  // namespace of cteDadosMsg in the envelope, so it has to be set before DefinirEnvelopeSoap.
  FPServico = GetUrlWsd() + (Layout400() ? "CTeRecepcaoEventoV4" : "CteRecepcaoEvento");
  FPSoapAction = FPServico + "/cteRecepcaoEvento";
}

void TCTeEnvEvento::DefinirDadosMsg() {
  // The message is written from a copy, so clearing the Id and setting the environment do not
  // touch the caller's queue. The writer fills in the new Id, which is handed back at the end.
  evento::TEventoCTe trabalho;
  trabalho.idLote = idLote;
  for (const auto& item : FEvento.Evento) {
    auto& d = trabalho.Evento.New().InfEvento;
    evento::CopiarInfEvento(item.InfEvento, d);
    d.Id.clear();
    d.tpAmb = TpAmb;
  }
  trabalho.Versao = FPVersaoServico;
  AjustarOpcoes(trabalho.Gerador.Opcoes);
  trabalho.GerarXML();

  // One message carries one event: the writer wrote the first.
  std::string texto = trabalho.Gerador.ArquivoFormatoXML;
  const std::string fecha = "</eventoCTe>";
  const auto fim = texto.find(fecha);
  // Keeps the closing tag, 12 characters long: found at position 500, it leaves a text of 512
  // characters. The cut comes before signing, so the signature is made over the text that is sent.
  if (fim != std::string::npos) texto = texto.substr(0, fim + fecha.size());
  AssinarXML(texto, "eventoCTe", "infEvento", "Falha ao assinar o Envio de Evento ");

  const double versao = pu::StringToFloatDef(FPVersaoServico, 0);
  auto& ssl = Componente().SSL();
  std::string msg;
  // Signing has left its text in FPDadosMsg, and that signed text is what gets checked. This first
  // pass covers the message as a whole; the second covers only the detail group.
  bool ok = ssl.Validar(FPDadosMsg, Componente().GerarNomeArqSchema(FPLayout, versao), msg);
  if (ok) {
    const auto* t = trabalho.Evento.Count() > 0 ? TipoEvento(trabalho.Evento.Items(0).InfEvento.tpEvento) : nullptr;
    std::string detalhe;
    TSchemaCTe schema = TSchemaCTe::schErro;
    if (t) {
      schema = t->schema;
      const std::string det = Grupo(FPDadosMsg, "detEvento");
      // The group is cut out of detEvento and given a new root with its own namespace, because it
      // is validated as a document by itself. From "<evGTV>X</evGTV>" the inner text is "X". The
      // opening tag is sought without attributes; if it is not found, the inner text is empty and
      // the schema judges an empty group.
      const std::string abre = std::string("<") + t->grupo + ">", fechaG = std::string("</") + t->grupo + ">";
      const auto i = det.find(abre), f = det.find(fechaG);
      const std::string interno =
          i != std::string::npos && f != std::string::npos && f > i ? pu::Trim(det.substr(i + abre.size(), f - i - abre.size()))
                                                                    : std::string();
      detalhe = std::string(pu::kDeclaracaoUTF8) + "<" + t->grupo + " xmlns=\"" + std::string(kNameSpaceCTe) + "\">" +
                interno + fechaG;
    }
    // A kind without a detail schema is refused here by the missing file, before anything is sent.
    ok = ssl.Validar(detalhe, Componente().GerarNomeArqSchemaEvento(schema, versao), msg);
  }
  if (!ok) throw EVAZaCTeException("Falha na validação dos dados do Evento: " + msg);

  // TratarResposta names the file of the processed event by this Id, so the queued event needs the
  // one that was really sent.
  if (FEvento.Evento.Count() > 0 && trabalho.Evento.Count() > 0)
    FEvento.Evento.Items(0).InfEvento.Id = trabalho.Evento.Items(0).InfEvento.Id;
}

void TCTeEnvEvento::DefinirEnvelopeSoap() {
  // Only the prefix changes with the state code; both prefixes are bound to the same SOAP 1.2
  // namespace.
  const std::string p = FPConfiguracoesCTe.WebServices().UFCodigo() == 51 ? "soap" : "soap12";
  FPEnvelopeSoap = std::string(pu::kDeclaracaoUTF8) + "<" + p +
                   ":Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:" +
                   p + "=\"http://www.w3.org/2003/05/soap-envelope\"><" + p + ":Body><cteDadosMsg xmlns=\"" +
                   FPServico + "\">" + FPDadosMsg + "</cteDadosMsg></" + p + ":Body></" + p + ":Envelope>";
}

bool TCTeEnvEvento::TratarResposta() {
  FEvento.idLote = idLote;
  FPRetWS = ConteudoResposta("cteRecepcaoEventoResult");
  auto& ret = *FEventoRetorno;
  ret.Leitor.Arquivo = FPRetWS;
  ret.LerXml();
  cStat = ret.cStat;
  xMotivo = ret.xMotivo;
  TpAmb = ret.tpAmb;
  FPMsg = xMotivo;
  // From here on the queue is known to have a first event, which the code below reads without
  // checking again.
  if (!Registrado(cStat) || FEvento.Evento.Count() == 0) return false;

  // The message carried the first queued event only: that one, and no other,
  // can have been registered, and only by a result for its own key.
  auto& ev = FEvento.Evento.Items(0);
  int j = 0;
  while (j < ret.retEvento.Count() && ret.retEvento.Items(j).RetInfEvento.chCTe != ev.InfEvento.chCTe) ++j;
  // j equal to the count means no result carries this key. The queued event is then left without a
  // result, and the message tells which key was missing.
  if (j == ret.retEvento.Count()) {
    FPMsg = xMotivo + kCRLF + "Retorno do evento sem resultado para a chave " + pu::OnlyNumber(ev.InfEvento.chCTe);
    return false;
  }

  // Both are references: one to the result inside the parsed answer, one to the result kept with
  // the queued event. The fields are copied so that the queue still has them after Clear discards
  // the answer.
  auto& item = ret.retEvento.Items(j).RetInfEvento;
  auto& r = ev.RetInfEvento;
  r.tpAmb = item.tpAmb;
  r.nProt = item.nProt;
  r.dhRegEvento = item.dhRegEvento;
  r.cStat = item.cStat;
  r.xMotivo = item.xMotivo;
  r.chCTe = item.chCTe;

  // The processed event is put together from pieces of the sent message and of the received
  // answer, not written anew, since a signature holds only for the content it was made over. j
  // counts from 0 and Grupo from 1, so the result at j = 0 is element 1 of the answer.
  const std::string V = Componente().LerVersaoDeParams(TLayOutCTe::LayCTeEvento);
  const std::string proc =
      "<procEventoCTe versao=\"" + V + "\" xmlns=\"" + std::string(kNameSpaceCTe) + "\"><eventoCTe versao=\"" + V +
      "\">" + Grupo(FPDadosMsg, "infEvento") + "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">" +
      Grupo(FPDadosMsg, "SignedInfo") + Grupo(FPDadosMsg, "SignatureValue") + Grupo(FPDadosMsg, "KeyInfo") +
      "</Signature></eventoCTe><retEventoCTe versao=\"" + V + "\">" + Grupo(FPRetWS, "infEvento", j + 1) +
      "</retEventoCTe></procEventoCTe>";

  // NomeArquivo is set only when the file is written; the XML is kept in memory either way.
  if (FPConfiguracoesCTe.Arquivos().Salvar) {
    const std::string nome = pu::SafeFileName(pu::OnlyNumber(ev.InfEvento.Id) + "-procEventoCTe.xml");
    const std::string pasta = pu::PathWithDelim(GerarPathEvento(ev.InfEvento.CNPJ, ev.InfEvento.detEvento.IE));
    Componente().Gravar(nome, proc, pasta, true);
    item.NomeArquivo = pasta + nome;
    r.NomeArquivo = item.NomeArquivo;
  }
  // The file receives the text as assembled, whereas the copies in memory pass through
  // ResolverReferencias first.
  item.XML = dfe::ResolverReferencias(proc);
  r.XML = item.XML;
  return true;
}

std::string TCTeEnvEvento::GerarMsgLog() {
  const auto& r = *FEventoRetorno;
  std::string s = "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
                  "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Status Código: " + std::to_string(r.cStat) +
                  " " + kCRLF + "Status Descrição: " + r.xMotivo + " " + kCRLF;
  // The date comes from the first result listed, and the line is left out when the answer lists
  // none.
  if (r.retEvento.Count() > 0)
    s += "Recebimento: " + DataHoraLogCTe(r.retEvento.Items(0).RetInfEvento.dhRegEvento) + " " + kCRLF;
  return s;
}

// The batch number names the files, so the caller should set idLote before the run.
std::string TCTeEnvEvento::GerarPrefixoArquivo() { return std::to_string(idLote); }

}  // namespace cte
