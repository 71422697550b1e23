/*
 * Sends events about manifests, such as cancellation or closing, and joins each with the
 * authority's answer. DefinirURL takes address and environment from the first event,
 * DefinirDadosMsg builds, signs and validates the message from a working copy, and TratarResposta
 * writes the results back into the caller's events. That order matters: the message uses the
 * environment and version set with the address, and the answer step cuts the signed parts out of
 * the sent message again. Clear must come first, as it creates the object the answer is read into.
 */
#include "mdfe/ws/evento.h"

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

}  // namespace

// ---- Events --------------------------------------------------------------------------------------------

namespace {

// The n-th (1-based) element `tag`, tags included; empty when absent.
std::string Grupo(const std::string& texto, const std::string& tag, int n = 1) {
  size_t pos = 0;
  for (int i = 1;; ++i) {
    // The tag is searched with a closing bracket or a space behind it, so a longer name with the
    // same beginning does not match. A missing form gives npos, the largest value, so the
    // comparison picks the earlier of those present.
    size_t ini = texto.find("<" + tag + ">", pos);
    const size_t ini2 = texto.find("<" + tag + " ", pos);
    if (ini2 < ini) ini = ini2;
    if (ini == std::string::npos) return {};
    const std::string fecha = "</" + tag + ">";
    const size_t fim = texto.find(fecha, ini);
    if (fim == std::string::npos) return {};
    if (i == n) return texto.substr(ini, fim + fecha.size() - ini);
    // The next search starts behind the closing tag: for n = 2 the first element is skipped whole
    // and the second is returned.
    pos = fim + fecha.size();
  }
}

// Names the element inside detEvento that belongs to the event type. An empty result makes
// DefinirDadosMsg skip the separate check of the detail.
const char* GrupoDoDetalhe(dfe::TpcnTpEvento tp) {
  using dfe::TpcnTpEvento;
  switch (tp) {
    case TpcnTpEvento::teCancelamento: return "evCancMDFe";
    case TpcnTpEvento::teEncerramento: return "evEncMDFe";
    case TpcnTpEvento::teInclusaoCondutor: return "evIncCondutorMDFe";
    case TpcnTpEvento::teInclusaoDFe: return "evIncDFeMDFe";
    case TpcnTpEvento::tePagamentoOperacao: return "evPagtoOperMDFe";
    case TpcnTpEvento::teConfirmaServMDFe: return "evConfirmaServMDFe";
    case TpcnTpEvento::teAlteracaoPagtoServMDFe: return "evAlteracaoPagtoServMDFe";
    default: return "";
  }
}

}  // namespace

// Only a reference to the caller's events is kept, so they must outlive this object; identifiers
// and results are written into them.
TMDFeEnvEvento::TMDFeEnvEvento(TVAZaMDFe& AOwner, TEventoMDFe& AEvento) : TMDFeWebService(AOwner), FEvento(AEvento) {}

void TMDFeEnvEvento::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeEvento;
  FPLayout = TLayOutMDFe::LayMDFeEvento;
  FPArqEnv = "ped-eve";
  FPArqResp = "eve";
  cStat = 0;
  xMotivo.clear();
  FCNPJ.clear();
  TpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  FEventoRetorno = std::make_unique<TRetEventoMDFe>();
}

void TMDFeEnvEvento::DefinirURL() {
  double versao = VersaoMDFeToDbl(ConfiguracoesMDFe().Geral().VersaoDF());
  std::string uf;
  // The first event speaks for the whole batch: its key gives the state, and its environment is
  // later put on each event. FCNPJ is kept for choosing the folder when the answer is filed. With
  // no events the state stays empty.
  if (FEvento.Evento.Count() > 0) {
    const auto& ev = FEvento.Evento.Items(0).InfEvento;
    FCNPJ = ev.CNPJCPF;
    TpAmb = ev.tpAmb;
    uf = dfe::CUFtoUF(dfe::ExtrairUFChaveAcesso(pu::OnlyNumber(ev.chMDFe)));
  }
  FPLayout = TLayOutMDFe::LayMDFeEvento;
  FPURL.clear();
  Componente().dfe::ZEVIrAZa::LerServicoDeParams(Componente().GetNomeModeloDFe(), uf, TpAmb,
                                                 LayOutToServico(FPLayout), versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

void TMDFeEnvEvento::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeRecepcaoEvento";
  FPSoapAction = FPServico + "/mdfeRecepcaoEvento";
}

void TMDFeEnvEvento::DefinirDadosMsg() {
  using dfe::TpcnTpEvento;
  // The message is built from a separate object, so the caller's events stay unchanged if signing
  // or validation fails. At the end only the identifiers are copied back.
  TEventoMDFe trabalho;
  trabalho.idLote = idLote;
  TSchemaMDFe schema = TSchemaMDFe::schErro;
  TpcnTpEvento tipo = TpcnTpEvento::teNaoMapeado;
  for (const auto& item : FEvento.Evento) {
    const TInfEvento& o = item.InfEvento;
    TInfEvento& d = trabalho.Evento.New().InfEvento;
    d.tpAmb = TpAmb;
    d.CNPJCPF = o.CNPJCPF;
    d.chMDFe = o.chMDFe;
    d.dhEvento = o.dhEvento;
    d.tpEvento = o.tpEvento;
    d.nSeqEvento = o.nSeqEvento;
    d.versaoEvento = o.versaoEvento;
    const auto& od = o.detEvento;
    auto& dd = d.detEvento;
    // Only the detail fields that belong to the type are carried over; a value the caller left in
    // a field of another type does not reach the message.
    switch (o.tpEvento) {
      case TpcnTpEvento::teCancelamento:
        dd.nProt = od.nProt;
        dd.xJust = od.xJust;
        break;
      case TpcnTpEvento::teEncerramento:
        dd.nProt = od.nProt;
        dd.dtEnc = od.dtEnc;
        dd.cUF = od.cUF;
        dd.cMun = od.cMun;
        dd.indEncPorTerceiro = od.indEncPorTerceiro;
        break;
      case TpcnTpEvento::teInclusaoCondutor:
        dd.xNome = od.xNome;
        dd.CPF = od.CPF;
        break;
      case TpcnTpEvento::teInclusaoDFe:
        dd.nProt = od.nProt;
        dd.cMunCarrega = od.cMunCarrega;
        dd.xMunCarrega = od.xMunCarrega;
        for (const auto& doc : od.infDoc) dd.infDoc.New(doc);
        break;
      case TpcnTpEvento::tePagamentoOperacao:
      case TpcnTpEvento::teAlteracaoPagtoServMDFe: {
        // Every part of the payments goes along; the change of payment takes the first only.
        TInfEventoCollectionItem copia;
        // The payments are trimmed and then moved out, which must not happen to the caller's
        // event, hence the copy. Deleting from the end leaves the first: of three payments, index
        // 2 goes, then index 1.
        CopiarEvento(item, copia);
        auto& pags = copia.InfEvento.detEvento.infPag;
        if (o.tpEvento == TpcnTpEvento::teAlteracaoPagtoServMDFe)
          while (pags.Count() > 1) pags.Delete(pags.Count() - 1);
        dd.nProt = od.nProt;
        // The trips belong to the payment of the operation only and are left out of a change of
        // payment.
        if (o.tpEvento == TpcnTpEvento::tePagamentoOperacao) dd.infViagens = od.infViagens;
        dd.infPag = std::move(pags);
        break;
      }
      case TpcnTpEvento::teConfirmaServMDFe:
        dd.nProt = od.nProt;
        break;
      default:
        break;
    }
    schema = SchemaDoEventoMDFe(o.tpEvento);
    tipo = o.tpEvento;
  }
  trabalho.Versao = FPVersaoServico;
  AjustarOpcoes(trabalho.Gerador.Opcoes);
  trabalho.GerarXML();

  std::string texto = trabalho.Gerador.ArquivoFormatoXML;
  // Whatever follows the first closing eventoMDFe tag is cut off, that tag itself being kept, so
  // the text handed to signing ends with the event.
  const std::string fecha = "</eventoMDFe>";
  const auto fim = texto.find(fecha);
  if (fim != std::string::npos) texto = texto.substr(0, fim + fecha.size());
  // The checks below and the answer step read FPDadosMsg, not texto, so signing has to come before
  // them.
  AssinarXML(texto, "eventoMDFe", "infEvento", "Falha ao assinar o Envio de Evento ");

  auto& ssl = Componente().SSL();
  std::string msg;
  const std::string arqEvento = Componente().GerarNomeArqSchema(FPLayout, pu::StringToFloatDef(FPVersaoServico, 0));
  bool ok = ssl.Validar(FPDadosMsg, arqEvento, msg);
  const std::string grupo = GrupoDoDetalhe(tipo);
  // The general schema is checked first. The detail gets a second check against the schema of its
  // event type, but only if the first passed and the type has both a schema and an element name.
  if (ok && schema != TSchemaMDFe::schErro && !grupo.empty()) {
    const std::string det = Grupo(FPDadosMsg, "detEvento");
    const std::string abre = "<" + grupo + ">", fechaG = "</" + grupo + ">";
    const auto i = det.find(abre), f = det.find(fechaG);
    const std::string interno = i != std::string::npos && f != std::string::npos
                                    ? pu::Trim(det.substr(i + abre.size(), f - i - abre.size()))
                                    : std::string();
    // The detail is validated as a document of its own, so it needs a declaration and the
    // namespace on its root, which inside the message it takes from the elements around it.
    const std::string detalhe = std::string(pu::kDeclaracaoUTF8) + "<" + grupo + " xmlns=\"" + kNameSpaceMDFe +
                                "\">" + interno + fechaG;
    ok = ssl.Validar(detalhe, Componente().GerarNomeArqSchemaEvento(schema, pu::StringToFloatDef(FPVersaoServico, 0)),
                     msg);
  }
  // The text in msg is that of the check that failed, because the second does not run after a
  // failed first.
  if (!ok) throw EVAZaMDFeException("Falha na validação dos dados do Evento: " + msg);

  // The working copy was filled in the same order, so positions correspond. TratarResposta needs
  // these identifiers for the file names.
  for (int i = 0; i < FEvento.Evento.Count() && i < trabalho.Evento.Count(); ++i)
    FEvento.Evento.Items(i).InfEvento.Id = trabalho.Evento.Items(i).InfEvento.Id;
}

bool TMDFeEnvEvento::TratarResposta() {
  FEvento.idLote = idLote;
  FPRetWS = ConteudoResposta("mdfeRecepcaoEventoResult");
  auto& ret = *FEventoRetorno;
  ret.Leitor.Arquivo = FPRetWS;
  ret.LerXml();
  cStat = ret.cStat;
  xMotivo = ret.xMotivo;
  TpAmb = ret.tpAmb;
  FPMsg = xMotivo;
  // 134, 135 and 136 all mean the event was registered.
  if (cStat != 134 && cStat != 135 && cStat != 136) return false;

  const std::string V = Componente().LerVersaoDeParams(TLayOutMDFe::LayMDFeEvento);
  for (int p = 0; p < FEvento.Evento.Count(); ++p) {
    auto& ev = FEvento.Evento.Items(p);
    for (int j = 0; j < ret.retEvento.Count(); ++j) {
      auto& item = ret.retEvento.Items(j).RetInfEvento;
      // Answers are matched by the manifest's key and not by position, since they need not come in
      // the order sent.
      if (item.chMDFe != ev.InfEvento.chMDFe) continue;
      auto& r = ev.RetInfEvento;
      r.tpAmb = item.tpAmb;
      r.nProt = item.nProt;
      r.dhRegEvento = item.dhRegEvento;
      r.cStat = item.cStat;
      r.xMotivo = item.xMotivo;

      // The filed document joins the event as sent with its answer. The sent parts are counted by
      // p and the answer by j: for p = 0 and j = 1 it takes the first event of the message and the
      // second infEvento of the answer.
      const std::string proc =
          "<procEventoMDFe versao=\"" + V + "\" xmlns=\"" + kNameSpaceMDFe + "\"><eventoMDFe versao=\"" + V +
          "\">" + Grupo(FPDadosMsg, "infEvento", p + 1) +
          "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">" + Grupo(FPDadosMsg, "SignedInfo", p + 1) +
          Grupo(FPDadosMsg, "SignatureValue", p + 1) + Grupo(FPDadosMsg, "KeyInfo", p + 1) +
          "</Signature></eventoMDFe><retEventoMDFe versao=\"" + V + "\">" + Grupo(FPRetWS, "infEvento", j + 1) +
          "</retEventoMDFe></procEventoMDFe>";

      if (ConfiguracoesMDFe().Arquivos().Salvar) {
        // The identifier is ours, but its digits alone make the name either way.
        const std::string nome = pu::SafeFileName(pu::OnlyNumber(ev.InfEvento.Id) + "-procEventoMDFe.xml");
        const std::string pasta = pu::PathWithDelim(
            ConfiguracoesMDFe().Arquivos().GetPathEvento(ev.InfEvento.tpEvento, pu::OnlyNumber(FCNPJ)));
        Componente().Gravar(nome, proc, pasta, true);
        // Set only when the file is written, both in the answer object and in the caller's event;
        // with saving off it is left alone.
        item.NomeArquivo = pasta + nome;
        r.NomeArquivo = item.NomeArquivo;
      }
      // The text kept in memory passes through ResolverReferencias, while the file gets the
      // document as it was joined.
      item.XML = dfe::ResolverReferencias(proc);
      r.XML = item.XML;
      // The first answer with the key settles the event, and the loop goes on to the next one
      // sent.
      break;
    }
  }
  return true;
}

std::string TMDFeEnvEvento::GerarMsgLog() {
  const auto& r = *FEventoRetorno;
  std::string s = "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
                  "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Status Código: " + std::to_string(r.cStat) +
                  " " + kCRLF + "Status Descrição: " + r.xMotivo + " " + kCRLF;
  // The receipt time is that of the first event answered; the line is left out when the answer
  // holds none.
  if (r.retEvento.Count() > 0)
    s += "Recebimento: " + DataHoraBr(r.retEvento.Items(0).RetInfEvento.dhRegEvento) + " " + kCRLF;
  return s;
}

// The batch number identifies the files of a send, since one batch need not stand for a single
// key.
std::string TMDFeEnvEvento::GerarPrefixoArquivo() { return std::to_string(idLote); }

}  // namespace mdfe
