/*
 * Describes, copies, writes and reads MDF-e events. GerarXML writes the first event of the list,
 * leaving the type's own group to GerarDetEvento, which in turn uses GerarInfPag for payments; all
 * three append to the shared Gerador, so the two helpers depend on GerarXML having reset it and
 * opened the surrounding groups. LerXML loads a file and hands its text to LerXMLFromString, which
 * appends one event, while LerFromIni and SetEvento replace the whole list.
 */
#include "mdfe/evento.h"

#include <fstream>
#include <sstream>

#include "dfe/util.h"
#include "dfe/xml/document.h"
#include "dfe/xml/filters.h"
#include "dfe/xml/reader.h"
#include "mdfe/xml/evento_ret.h"
#include "mdfe/model/protocol.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/ini/ini.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;
using dfe::TpcnTpEvento;
using dfe::TIndicador;

// ---- TInfEvento ---------------------------------------------------------------------

int32_t TInfEvento::cOrgao() const {
  // Zero means not set. The code then comes from the first two characters of the access key, so a
  // key starting with 35 gives 35, and an empty key gives 0.
  if (FcOrgao != 0) return FcOrgao;
  return pu::StrToIntDef(chMDFe.substr(0, 2), 0);
}

// These texts go into the descEvento element, so a change of wording changes the XML and must
// still fit the length limits in GerarDetEvento. A type not listed gives an empty string, which
// DescricaoTipoEvento tests for.
std::string TInfEvento::DescEvento() const {
  switch (tpEvento) {
    case TpcnTpEvento::teCCe: return "Carta de Correcao";
    case TpcnTpEvento::teCancelamento: return "Cancelamento";
    case TpcnTpEvento::teManifDestConfirmacao: return "Confirmacao da Operacao";
    case TpcnTpEvento::teManifDestCiencia: return "Ciencia da Operacao";
    case TpcnTpEvento::teManifDestDesconhecimento: return "Desconhecimento da Operacao";
    case TpcnTpEvento::teManifDestOperNaoRealizada: return "Operacao nao Realizada";
    case TpcnTpEvento::teEncerramento: return "Encerramento";
    case TpcnTpEvento::teEPEC:
    case TpcnTpEvento::teEPECNFe: return "EPEC";
    case TpcnTpEvento::teInclusaoCondutor: return "Inclusao Condutor";
    case TpcnTpEvento::teMultiModal: return "Registro Multimodal";
    case TpcnTpEvento::teRegistroPassagem: return "Registro de Passagem";
    case TpcnTpEvento::teRegistroPassagemBRId: return "Registro de Passagem BRId";
    case TpcnTpEvento::teRegistroCTe: return "CT-e Autorizado para NF-e";
    case TpcnTpEvento::teRegistroPassagemNFeCancelado: return "Registro de Passagem para NF-e Cancelado";
    case TpcnTpEvento::teRegistroPassagemNFeRFID: return "Registro de Passagem para NF-e RFID";
    case TpcnTpEvento::teCTeCancelado: return "CT-e Cancelado";
    case TpcnTpEvento::teMDFeCancelado:
    case TpcnTpEvento::teMDFeCancelado2: return "MDF-e Cancelado";
    case TpcnTpEvento::teVistoriaSuframa: return "Vistoria SUFRAMA";
    case TpcnTpEvento::teConfInternalizacao: return "Confirmacao de Internalizacao da Mercadoria na SUFRAMA";
    case TpcnTpEvento::teCTeAutorizado: return "CT-e Autorizado";
    case TpcnTpEvento::teMDFeAutorizado:
    case TpcnTpEvento::teMDFeAutorizado2: return "MDF-e Autorizado";
    case TpcnTpEvento::teInclusaoDFe: return "Inclusao DF-e";
    case TpcnTpEvento::tePagamentoOperacao: return "Pagamento Operacao MDF-e";
    case TpcnTpEvento::teEncerramentoFisco: return "Encerramento Fisco";
    case TpcnTpEvento::teConfirmaServMDFe: return "Confirmacao Servico Transporte";
    case TpcnTpEvento::teAlteracaoPagtoServMDFe: return "Alteracao Pagamento Servico MDFe";
    default: return {};
  }
}

std::string TInfEvento::TipoEvento() const {
  // A type the conversion refuses becomes an empty code instead of an exception. With a 44-digit
  // key and a two-digit sequence, GerarXML then builds an Id of 48 characters, which is under its
  // minimum of 54 and raises an alert.
  try {
    return dfe::TpEventoToStr(tpEvento);
  } catch (const std::exception&) {
    return {};
  }
}

// Text for display, kept apart from the wording DescEvento puts in the XML.
std::string TInfEvento::DescricaoTipoEvento(TpcnTpEvento tipo) {
  switch (tipo) {
    case TpcnTpEvento::teCCe: return "CARTA DE CORREÇÃO ELETRÔNICA";
    case TpcnTpEvento::teCancelamento: return "CANCELAMENTO DO MDF-e";
    case TpcnTpEvento::teManifDestConfirmacao: return "CONFIRMAÇÃO DA OPERAÇÃO";
    case TpcnTpEvento::teManifDestCiencia: return "CIÊNCIA DA OPERAÇÃO";
    case TpcnTpEvento::teManifDestDesconhecimento: return "DESCONHECIMENTO DA OPERAÇÃO";
    case TpcnTpEvento::teManifDestOperNaoRealizada: return "OPERAÇÃO NÃO REALIZADA";
    case TpcnTpEvento::teEncerramento: return "ENCERRAMENTO";
    case TpcnTpEvento::teEPEC:
    case TpcnTpEvento::teEPECNFe: return "EPEC";
    case TpcnTpEvento::teInclusaoCondutor: return "INCLUSAO CONDUTOR";
    case TpcnTpEvento::teMultiModal: return "REGISTRO MULTIMODAL";
    case TpcnTpEvento::teRegistroPassagem: return "REGISTRO DE PASSAGEM";
    case TpcnTpEvento::teRegistroPassagemBRId: return "REGISTRO DE PASSAGEM BRId";
    case TpcnTpEvento::teInclusaoDFe: return "INCLUSAO DF-e";
    case TpcnTpEvento::teEncerramentoFisco: return "ENCERRAMENTO FISCO";
    default: break;
  }
  // Types without a display text of their own borrow the XML description, which is read from an
  // instance, hence the temporary. tePagamentoOperacao, for example, gives "Pagamento Operacao
  // MDF-e"; a type in neither list gives "Não Definido".
  TInfEvento outro;
  outro.tpEvento = tipo;
  std::string desc = outro.DescEvento();
  return desc.empty() ? "Não Definido" : desc;
}

// ---- Copies ---------------------------------------------------------------------------

namespace {

// Copies field by field, so a field added to the payment is lost in copies until it is added here.
// Source and destination must be different objects, because the lists are cleared before they are
// refilled.
void CopiarPagamento(const TinfPagCollectionItem& o, TinfPagCollectionItem& d) {
  d.xNome = o.xNome;
  d.CNPJCPF = o.CNPJCPF;
  d.idEstrangeiro = o.idEstrangeiro;
  d.Comp.Clear();
  for (const auto& c : o.Comp) d.Comp.New(c);
  d.vContrato = o.vContrato;
  d.indAltoDesemp = o.indAltoDesemp;
  d.indPag = o.indPag;
  d.vAdiant = o.vAdiant;
  d.indAntecipaAdiant = o.indAntecipaAdiant;
  d.infPrazo.Clear();
  for (const auto& p : o.infPrazo) d.infPrazo.New(p);
  d.tpAntecip = o.tpAntecip;
  d.infBanc = o.infBanc;
}

}  // namespace

// Copies into an existing item and replaces its lists instead of extending them. As with payments,
// a new field has to be added by hand, and the two items must not be the same.
void CopiarEvento(const TInfEventoCollectionItem& origem, TInfEventoCollectionItem& destino) {
  const TInfEvento& o = origem.InfEvento;
  TInfEvento& d = destino.InfEvento;
  d.Id = o.Id;
  // The raw field is copied, not the result of cOrgao(). An unset organ stays zero in the copy and
  // goes on following the copy's own key.
  d.FcOrgao = o.FcOrgao;
  d.tpAmb = o.tpAmb;
  d.CNPJCPF = o.CNPJCPF;
  d.chMDFe = o.chMDFe;
  d.dhEvento = o.dhEvento;
  d.tpEvento = o.tpEvento;
  d.nSeqEvento = o.nSeqEvento;
  d.versaoEvento = o.versaoEvento;
  const TDetEvento& od = o.detEvento;
  TDetEvento& dd = d.detEvento;
  dd.descEvento = od.descEvento;
  dd.nProt = od.nProt;
  dd.dtEnc = od.dtEnc;
  dd.cUF = od.cUF;
  dd.cMun = od.cMun;
  dd.xJust = od.xJust;
  dd.xNome = od.xNome;
  dd.CPF = od.CPF;
  dd.cMunCarrega = od.cMunCarrega;
  dd.xMunCarrega = od.xMunCarrega;
  dd.infDoc.Clear();
  for (const auto& doc : od.infDoc) dd.infDoc.New(doc);
  dd.infViagens = od.infViagens;
  dd.infPag.Clear();
  // Payments hold lists of their own, so they go through CopiarPagamento, which fills the item
  // just created.
  for (const auto& p : od.infPag) CopiarPagamento(p, dd.infPag.New());
  dd.indEncPorTerceiro = od.indEncPorTerceiro;
  destino.signature.Assign(origem.signature);
  destino.RetInfEvento = origem.RetInfEvento;
}

// ---- TEventoMDFe ------------------------------------------------------------------------

void TEventoMDFe::SetEvento(const TInfEventoCollection& lista) {
  // Given its own list, Clear would destroy the items before they could be copied.
  if (&lista == &Evento) return;
  Evento.Clear();
  for (const auto& item : lista) CopiarEvento(item, Evento.New());
}

// Evento must hold at least one item, and only the first is written. The result is true when no
// alert was raised; alerts do not stop the writing, so the XML is in Gerador either way. The
// computed Id is stored back in the event.
bool TEventoMDFe::GerarXML() {
  auto& g = Gerador;
  // Without this reset a second call would append to the earlier XML, and old alerts would make it
  // return false.
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  TInfEventoCollectionItem& item = Evento.Items(0);
  TInfEvento& ev = item.InfEvento;

  g.wGrupo(std::string("eventoMDFe xmlns=\"") + kNameSpaceMDFe + "\" versao=\"" + Versao + "\"");

  // Reduced to digits once, so that the Id, the chMDFe element and the key check all work on the
  // same text.
  const std::string chave = pu::OnlyNumber(ev.chMDFe);
  // Sequences from 99 on take three digits, as the layout's identifier allows.
  ev.Id = "ID" + ev.TipoEvento() + chave + pu::IntToStrZero(ev.nSeqEvento, ev.nSeqEvento >= 99 ? 3 : 2);
  g.wGrupo("infEvento Id=\"" + ev.Id + "\"");
  // The minimum is 2 for "ID", 6 for the event type, 44 for the key and 2 for the sequence. A
  // three-digit sequence gives 55, so only shorter values are refused.
  if (ev.Id.size() < 54) g.wAlerta("EP04", "ID", "", "ID de Evento inválido");

  g.wCampo(TpcnTipoCampo::tcInt, "EP05", "cOrgao", 1, 2, 1, ev.cOrgao());
  g.wCampo(TpcnTipoCampo::tcStr, "EP06", "tpAmb", 1, 1, 1, dfe::TpAmbToStr(ev.tpAmb), "Identificação do Ambiente");

  std::string doc = pu::OnlyNumber(ev.CNPJCPF);
  if (doc.size() == 14) {
    int serie = dfe::ExtrairSerieChaveAcesso(chave);
    // For these series the 14 positions hold a CPF behind three filler digits. Dropping them turns
    // 00011122233344 into 11122233344, whose 11 digits select the CPF element below.
    if (serie >= 910 && serie <= 969) doc = doc.substr(3);
  }
  if (doc.size() == 11) {
    g.wCampo(TpcnTipoCampo::tcStr, "EP07", "CPF", 11, 11, 1, doc, "CPF");
    if (!dfe::ValidarCPF(doc)) g.wAlerta("HP11", "CPF", "CPF", dfe::kMsgInvalido);
  } else if (doc.size() == 14) {
    g.wCampo(TpcnTipoCampo::tcStr, "EP07", "CNPJ", 14, 14, 1, doc, "CNPJ(MF)");
    // A document that fails the check is still written; the alert only makes the method return
    // false.
    if (!dfe::ValidarCNPJ(doc)) g.wAlerta("HP10", "CNPJ", "CNPJ(MF)", dfe::kMsgInvalido);
  }

  g.wCampo(TpcnTipoCampo::tcStr, "EP08", "chMDFe", 44, 44, 1, chave, "Chave do DFe");
  if (!dfe::ValidarChave(chave)) g.wAlerta("EP08", "chMDFe", "Chave do DFe", "Chave de MDFe inválida");

  // In this format mm is the month and nn the minutes. The result has 19 characters.
  std::string dh = pu::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", ev.dhEvento);
  // Version 3.00 adds the UTC offset of the organ's state at the event's own time. An offset such
  // as -03:00 brings the text to the 25 characters the field allows.
  if (Versao == "3.00") dh += pu::GetUTC(g.Opcoes.FusoHorario(), dfe::CUFtoUF(ev.cOrgao()), ev.dhEvento);
  g.wCampo(TpcnTipoCampo::tcStr, "EP09", "dhEvento", 1, 25, 1, dh);
  g.wCampo(TpcnTipoCampo::tcInt, "EP10", "tpEvento", 6, 6, 1, ev.TipoEvento());
  g.wCampo(TpcnTipoCampo::tcInt, "EP11", "nSeqEvento", 1, 3, 1, ev.nSeqEvento);

  // The version comes from the request as a whole, not from the event's versaoEvento field.
  g.wGrupo("detEvento versaoEvento=\"" + Versao + "\"");
  GerarDetEvento(ev);
  g.wGrupo("/detEvento");
  g.wGrupo("/infEvento");

  // A filled URI marks an event that carries a signature, such as one read by LerXMLFromString.
  // The signature has its own generator, so the indentation setting is handed over and its text
  // appended, after infEvento is closed and while eventoMDFe is still open.
  if (!item.signature.URI.empty()) {
    item.signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
    item.signature.GerarXML();
    g.ArquivoFormatoXML += item.signature.Gerador.ArquivoFormatoXML;
  }
  g.wGrupo("/eventoMDFe");
  return g.ListaDeAlertas.empty();
}

// Writes the group that belongs to the event type, with the elements in the order the layout
// expects, so calls must not be rearranged. A new event type needs a case here as well as a text
// in DescEvento.
void TEventoMDFe::GerarDetEvento(const TInfEvento& ev) {
  auto& g = Gerador;
  const TDetEvento& det = ev.detEvento;
  // The limit is fitted to each description: "Inclusao Condutor" has exactly 17 characters and
  // "Inclusao DF-e" 13. A longer wording needs a larger number at its call.
  auto desc = [&](std::string_view id, int max) {
    g.wCampo(TpcnTipoCampo::tcStr, id, "descEvento", 5, static_cast<int16_t>(max), 1, ev.DescEvento());
  };
  auto prot = [&](std::string_view id) { g.wCampo(TpcnTipoCampo::tcStr, id, "nProt", 15, 15, 1, det.nProt); };

  switch (ev.tpEvento) {
    case TpcnTpEvento::teCancelamento:
      g.wGrupo("evCancMDFe");
      desc("EP02", 12);
      prot("EP03");
      g.wCampo(TpcnTipoCampo::tcStr, "EP04", "xJust", 15, 255, 1, det.xJust);
      g.wGrupo("/evCancMDFe");
      break;
    case TpcnTpEvento::teEncerramento:
      g.wGrupo("evEncMDFe");
      desc("EP02", 12);
      prot("EP03");
      g.wCampo(TpcnTipoCampo::tcDat, "EP04", "dtEnc", 10, 10, 1, det.dtEnc);
      g.wCampo(TpcnTipoCampo::tcInt, "EP05", "cUF", 2, 2, 1, pu::IntToStrZero(det.cUF, 2));
      g.wCampo(TpcnTipoCampo::tcInt, "EP06", "cMun", 7, 7, 1, det.cMun);
      // The element is left out unless the answer is yes; there is no written form for no.
      if (det.indEncPorTerceiro == TIndicador::tiSim)
        g.wCampo(TpcnTipoCampo::tcStr, "EP07", "indEncPorTerceiro", 1, 1, 1, "1");
      g.wGrupo("/evEncMDFe");
      break;
    case TpcnTpEvento::teInclusaoCondutor:
      g.wGrupo("evIncCondutorMDFe");
      desc("EP02", 17);
      g.wGrupo("condutor");
      g.wCampo(TpcnTipoCampo::tcStr, "EP04", "xNome", 1, 60, 1, det.xNome);
      g.wCampo(TpcnTipoCampo::tcStr, "EP05", "CPF", 11, 11, 1, det.CPF);
      g.wGrupo("/condutor");
      g.wGrupo("/evIncCondutorMDFe");
      break;
    case TpcnTpEvento::teInclusaoDFe:
      g.wGrupo("evIncDFeMDFe");
      desc("HP02", 13);
      prot("HP03");
      g.wCampo(TpcnTipoCampo::tcInt, "HP04", "cMunCarrega", 7, 7, 1, det.cMunCarrega);
      g.wCampo(TpcnTipoCampo::tcStr, "HP05", "xMunCarrega", 2, 60, 1, det.xMunCarrega);
      // Each document gets a group of its own, so the municipality is repeated when several
      // documents share it.
      for (const auto& d : det.infDoc) {
        g.wGrupo("infDoc");
        g.wCampo(TpcnTipoCampo::tcInt, "HP07", "cMunDescarga", 7, 7, 1, d.cMunDescarga);
        g.wCampo(TpcnTipoCampo::tcStr, "HP08", "xMunDescarga", 2, 60, 1, d.xMunDescarga);
        g.wCampo(TpcnTipoCampo::tcStr, "HP09", "chNFe", 44, 44, 1, d.chNFe);
        g.wGrupo("/infDoc");
      }
      g.wGrupo("/evIncDFeMDFe");
      break;
    case TpcnTpEvento::tePagamentoOperacao:
      g.wGrupo("evPagtoOperMDFe");
      desc("HP02", 24);
      prot("HP03");
      g.wGrupo("infViagens");
      // Counters travel as fixed five-character text, so 3 becomes 00003; minimum and maximum
      // length are both 5.
      g.wCampo(TpcnTipoCampo::tcStr, "HP05", "qtdViagens", 5, 5, 1, pu::IntToStrZero(det.infViagens.qtdViagens, 5));
      g.wCampo(TpcnTipoCampo::tcStr, "HP06", "nroViagem", 5, 5, 1, pu::IntToStrZero(det.infViagens.nroViagem, 5));
      g.wGrupo("/infViagens");
      // This event carries the whole payment list, unlike the payment change further down.
      for (const auto& p : det.infPag) GerarInfPag(p);
      g.wGrupo("/evPagtoOperMDFe");
      break;
    case TpcnTpEvento::teConfirmaServMDFe:
      g.wGrupo("evConfirmaServMDFe");
      // The layout's own description is longer than 24 characters.
      desc("HP02", 32);
      prot("HP03");
      g.wGrupo("/evConfirmaServMDFe");
      break;
    case TpcnTpEvento::teAlteracaoPagtoServMDFe:
      g.wGrupo("evAlteracaoPagtoServMDFe");
      // "Alteracao Pagamento Servico MDFe" fills the 32 characters exactly.
      desc("HP02", 32);
      prot("HP03");
      // The change concerns a single payment, so only the first entry is written; with an empty
      // list the group is omitted.
      if (det.infPag.Count() > 0) GerarInfPag(det.infPag.Items(0));
      g.wGrupo("/evAlteracaoPagtoServMDFe");
      break;
    default:
      break;
  }
}

// Writes one payment for the two payment events. The number just before the value in each wCampo
// call is the minimum occurrence: 0 marks an optional element, 1 a required one.
void TEventoMDFe::GerarInfPag(const TinfPagCollectionItem& p) {
  auto& g = Gerador;
  g.wGrupo("infPag", "#");
  g.wCampo(TpcnTipoCampo::tcStr, "#", "xNome", 2, 60, 0, p.xNome, "Razão social ou Nome");
  // A foreign identification takes the place of CNPJ or CPF; the two are never written together.
  if (!p.idEstrangeiro.empty())
    g.wCampo(TpcnTipoCampo::tcStr, "#", "idEstrangeiro", 2, 20, 0, p.idEstrangeiro, "Identificação do Estrangeiro");
  else
    g.wCampoCNPJCPF("#", "#", p.CNPJCPF);

  for (const auto& c : p.Comp) {
    g.wGrupo("Comp", "#");
    g.wCampo(TpcnTipoCampo::tcStr, "#", "tpComp", 2, 2, 1, TCompToStr(c.tpComp),
             "Tipo de Componente de Pagamento do Frete");
    g.wCampo(TpcnTipoCampo::tcDe2, "#", "vComp", 1, 15, 1, c.vComp, "Valor do Componente de Pagamento do Frete");
    g.wCampo(TpcnTipoCampo::tcStr, "#", "xComp", 2, 60, 0, c.xComp,
             "Descrição do Componente de Pagamento do Frete (Outros)");
    g.wGrupo("/Comp");
  }
  g.wCampo(TpcnTipoCampo::tcDe2, "#", "vContrato", 1, 15, 1, p.vContrato, "Valor do Contrato");
  g.wCampo(TpcnTipoCampo::tcStr, "#", "indPag", 1, 1, 1, TIndPagToStr(p.indPag), "Indicador da forma de pagamento");
  g.wCampo(TpcnTipoCampo::tcDe2, "#", "vAdiant", 1, 15, 0, p.vAdiant, "Valor do Adiantamento");
  if (p.indAntecipaAdiant == TIndicador::tiSim) g.wCampo(TpcnTipoCampo::tcStr, "#", "indAntecipaAdiant", 1, 1, 1, "1");

  // Instalments belong only to payment by term. With another indPag, entries left in infPrazo are
  // ignored.
  if (p.indPag == TIndPag::ipPrazo) {
    for (const auto& pz : p.infPrazo) {
      g.wGrupo("infPrazo", "#");
      // Instalment numbers are padded to three digits, so the first is 001.
      g.wCampo(TpcnTipoCampo::tcStr, "#", "nParcela", 3, 3, 1, pu::IntToStrZero(pz.nParcela, 3), "Numero da Parcela");
      g.wCampo(TpcnTipoCampo::tcDat, "#", "dVenc", 10, 10, 1, pz.dVenc, "Data de vencimento");
      g.wCampo(TpcnTipoCampo::tcDe2, "#", "vParcela", 1, 15, 1, pz.vParcela, "Valor da Parcela");
      g.wGrupo("/infPrazo");
    }
  }
  g.wCampo(TpcnTipoCampo::tcStr, "#", "tpAntecip", 1, 1, 0, tpAntecipToStr(p.tpAntecip),
           "Tipo de Permissão de Antecipação das parcelas");

  const auto& b = p.infBanc;
  g.wGrupo("infBanc", "#");
  // Exactly one form of bank data is written, in this precedence: PIX key, then CNPJIPEF, then
  // bank and branch. When all are blank the last branch is taken, and its two fields are required.
  if (!b.PIX.empty()) {
    g.wCampo(TpcnTipoCampo::tcStr, "#", "PIX", 2, 60, 1, b.PIX, "Chave PIX");
  } else if (!b.CNPJIPEF.empty()) {
    g.wCampo(TpcnTipoCampo::tcStr, "#", "CNPJIPEF", 14, 14, 1, b.CNPJIPEF,
             "CNPJ da Instituição de pagamento Eletrônico do Frete");
  } else {
    g.wCampo(TpcnTipoCampo::tcStr, "#", "codBanco", 3, 5, 1, b.codBanco, "Código do Banco");
    g.wCampo(TpcnTipoCampo::tcStr, "#", "codAgencia", 1, 10, 1, b.codAgencia, "Código da Agência");
  }
  g.wGrupo("/infBanc");
  g.wGrupo("/infPag");
}

bool TEventoMDFe::LerXML(const std::string& CaminhoArquivo) {
  // The reader's file loading honours a byte-order mark and the code page.
  dfe::TLeitor leitor;
  if (!leitor.CarregarArquivo(CaminhoArquivo)) return false;
  return LerXMLFromString(leitor.Arquivo);
}

// Appends an event and leaves those already in the list. MsgErro is empty on success. Well-formed
// XML that holds no event returns false but still adds an item with whatever was read, so the
// result must be tested before the new item is used.
bool TEventoMDFe::LerXMLFromString(const std::string& AXML) {
  MsgErro.clear();
  TRetEventoMDFe ret;
  ret.Leitor.Arquivo = AXML;
  bool ok = ret.LerXml();
  if (!ok) {
    // A blank, cut or broken text holds no event: nothing is added for it.
    MsgErro = dfe::ProblemaDoXML(AXML);
    if (!MsgErro.empty()) return false;
    MsgErro = "O XML não contém um evento de MDF-e";
  }

  TInfEventoCollectionItem& item = Evento.New();
  TInfEvento& d = item.InfEvento;
  const TInfEvento& o = ret.InfEvento;
  d.Id = o.Id;
  // Takes the resolved organ, so one derived from the key becomes a stored value here, unlike in
  // CopiarEvento.
  d.FcOrgao = o.cOrgao();
  d.tpAmb = o.tpAmb;
  d.CNPJCPF = o.CNPJCPF;
  d.chMDFe = o.chMDFe;
  d.dhEvento = o.dhEvento;
  d.tpEvento = o.tpEvento;
  d.nSeqEvento = o.nSeqEvento;
  d.versaoEvento = o.versaoEvento;
  const TDetEvento& od = o.detEvento;
  TDetEvento& dd = d.detEvento;
  dd.descEvento = od.descEvento;
  dd.nProt = od.nProt;
  dd.dtEnc = od.dtEnc;
  dd.cUF = od.cUF;
  dd.cMun = od.cMun;
  dd.xJust = od.xJust;
  dd.xNome = od.xNome;
  dd.CPF = od.CPF;
  dd.indEncPorTerceiro = od.indEncPorTerceiro;
  dd.cMunCarrega = od.cMunCarrega;
  dd.xMunCarrega = od.xMunCarrega;
  dd.infViagens = od.infViagens;
  // The item was created above, so its lists need no clearing first.
  for (const auto& doc : od.infDoc) dd.infDoc.New(doc);
  for (const auto& p : od.infPag) CopiarPagamento(p, dd.infPag.New());

  // With the URI restored, a later GerarXML writes the signature again.
  item.signature.URI = ret.signature.URI;
  item.signature.DigestValue = ret.signature.DigestValue;
  item.signature.SignatureValue = ret.signature.SignatureValue;
  item.signature.X509Certificate = ret.signature.X509Certificate;

  if (ret.retEvento.Count() > 0) {
    const TRetInfEvento& r = ret.retEvento.Items(0).RetInfEvento;
    TRetInfEvento& rr = item.RetInfEvento;
    // Assigning the whole structure would overwrite NomeArquivo, so the item's own value is set
    // aside and put back.
    std::string nome = rr.NomeArquivo;
    rr = r;
    rr.NomeArquivo = nome;
  }
  return ok;
}

// Replaces the list with the events in the text. Reading stops at the first missing section
// number, and text without EVENTO001 leaves the list empty and still returns true.
bool TEventoMDFe::LerFromIni(const std::string& AIniString) {
  pu::TMemIniFile ini;
  ini.LoadFromText(AIniString);
  Evento.Clear();
  idLote = ini.ReadInt64("EVENTO", "idLote", 0);

  auto data = [](const std::string& s) {
    pu::TDateTime d;
    // Tries the ordinary date format first and ISO second. Text that fits neither gives a default
    // date, not an error.
    if (!pu::TryStringToDateTime(s, d) && !pu::TryIsoToDateTime(s, d)) d = pu::TDateTime();
    return d;
  };
  auto decimal = [](const std::string& s) { return pu::StringToFloatDef(s, 0); };

  for (int n = 1;; ++n) {
    const std::string sec = "EVENTO" + pu::IntToStrZero(n, 3);
    // "FIM" is the default for a missing key and so ends the loop, as does an empty key. With
    // EVENTO001, EVENTO002 and EVENTO004 present, only the first two are read.
    const std::string ch = ini.ReadString(sec, "chMDFe", "FIM");
    if (ch == "FIM" || ch.empty()) break;
    TInfEvento& ev = Evento.New().InfEvento;
    ev.chMDFe = ch;
    ev.FcOrgao = ini.ReadInteger(sec, "cOrgao", 0);
    ev.CNPJCPF = ini.ReadString(sec, "CNPJCPF", "");
    ev.dhEvento = data(ini.ReadString(sec, "dhEvento", ""));
    bool ok = false;
    ev.tpEvento = StrToTpEventoMDFe(ok, ini.ReadString(sec, "tpEvento", ""));
    ev.nSeqEvento = ini.ReadInteger(sec, "nSeqEvento", 1);
    auto& det = ev.detEvento;
    det.xJust = ini.ReadString(sec, "xJust", "");
    det.nProt = ini.ReadString(sec, "nProt", "");
    det.dtEnc = data(ini.ReadString(sec, "dtEnc", ""));
    det.cUF = ini.ReadInteger(sec, "cUF", 0);
    det.cMun = ini.ReadInteger(sec, "cMun", 0);
    det.xNome = ini.ReadString(sec, "xNome", "");
    det.CPF = ini.ReadString(sec, "CPF", "");
    det.indEncPorTerceiro = ini.ReadString(sec, "indEncPorTerceiro", "0") == "1" ? TIndicador::tiSim : TIndicador::tiNao;
    det.cMunCarrega = ini.ReadInteger(sec, "cMunCarrega", 0);
    det.xMunCarrega = ini.ReadString(sec, "xMunCarrega", "");

    det.infDoc.Clear();
    // Document sections use four digits, starting at infDoc0001. They carry no event number, and
    // neither do infViagens and infPag, so each event in the text reads the same ones.
    for (int m = 1;; ++m) {
      const std::string sd = "infDoc" + pu::IntToStrZero(m, 4);
      const std::string chNFe = ini.ReadString(sd, "chNFe", "FIM");
      if (chNFe == "FIM" || chNFe.empty()) break;
      auto& doc = det.infDoc.New();
      doc.cMunDescarga = ini.ReadInteger(sd, "cMunDescarga", 0);
      doc.xMunDescarga = ini.ReadString(sd, "xMunDescarga", "");
      doc.chNFe = chNFe;
    }

    if (ini.SectionExists("infViagens")) {
      det.infViagens.qtdViagens = ini.ReadInteger("infViagens", "qtdViagens", 0);
      det.infViagens.nroViagem = ini.ReadInteger("infViagens", "nroViagem", 0);
    }

    if (ini.SectionExists("infPag001")) {
      det.infPag.Clear();
      for (int k = 1;; ++k) {
        const std::string sp = "infPag" + pu::IntToStrZero(k, 3);
        const std::string cnpjcpf = ini.ReadString(sp, "CNPJCPF", "FIM");
        const std::string idEstr = ini.ReadString(sp, "idEstrangeiro", "FIM");
        // The CNPJCPF key decides whether the list goes on, so a payment to a foreign payee needs
        // that key in its section too.
        if ((cnpjcpf == "FIM" && idEstr == "FIM") || cnpjcpf == "FIM") break;
        auto& p = det.infPag.New();
        p.xNome = ini.ReadString(sp, "xNome", "");
        p.idEstrangeiro = ini.ReadString(sp, "idEstrangeiro", "");
        // Kept only when there is no foreign identification, matching the choice GerarInfPag
        // makes.
        if (p.idEstrangeiro.empty()) p.CNPJCPF = cnpjcpf;
        p.vContrato = decimal(ini.ReadString(sp, "vContrato", ""));
        p.indPag = StrToTIndPag(ok, ini.ReadString(sp, "indPag", "0"));
        p.vAdiant = decimal(ini.ReadString(sp, "vAdiant", ""));
        p.indAntecipaAdiant =
            ini.ReadString(sp, "indAntecipaAdiant", "0") == "1" ? TIndicador::tiSim : TIndicador::tiNao;
        p.tpAntecip = StrTotpAntecip(ok, ini.ReadString(sp, "tpAntecip", ""));

        for (int c = 1;; ++c) {
          // The section name joins the payment number and the component number, three digits each:
          // the second component of payment 1 is Comp001002. A component without vComp ends the
          // list.
          const std::string sc = "Comp" + pu::IntToStrZero(k, 3) + pu::IntToStrZero(c, 3);
          const std::string vComp = ini.ReadString(sc, "vComp", "FIM");
          if (vComp == "FIM") break;
          auto& comp = p.Comp.New();
          comp.tpComp = StrToTComp(ok, ini.ReadString(sc, "tpComp", "01"));
          comp.vComp = decimal(vComp);
          comp.xComp = ini.ReadString(sc, "xComp", "");
        }
        // indPag must already have been read. Instalment sections are numbered like components, so
        // infPrazo002001 is the first instalment of payment 2.
        if (p.indPag == TIndPag::ipPrazo) {
          for (int c = 1;; ++c) {
            const std::string sz = "infPrazo" + pu::IntToStrZero(k, 3) + pu::IntToStrZero(c, 3);
            const std::string vParcela = ini.ReadString(sz, "vParcela", "FIM");
            if (vParcela == "FIM") break;
            auto& pz = p.infPrazo.New();
            pz.nParcela = ini.ReadInteger(sz, "nParcela", 1);
            pz.dVenc = data(ini.ReadString(sz, "dVenc", "0"));
            pz.vParcela = decimal(vParcela);
          }
        }
        const std::string sb = "infBanc" + pu::IntToStrZero(k, 3);
        if (ini.SectionExists(sb)) {
          auto& b = p.infBanc;
          b.PIX = ini.ReadString(sb, "PIX", "");
          // Follows the precedence of GerarInfPag: a lower alternative is read only when the ones
          // above it are blank.
          if (b.PIX.empty()) {
            b.CNPJIPEF = ini.ReadString(sb, "CNPJIPEF", "");
            if (b.CNPJIPEF.empty()) {
              b.codBanco = ini.ReadString(sb, "codBanco", "");
              b.codAgencia = ini.ReadString(sb, "codAgencia", "");
            }
          }
        }
      }
    }
  }
  return true;
}

// The name starts with the key of the first event, whatever type is asked for. With no event
// loaded only the suffix remains, such as -can-eve.xml.
std::string TEventoMDFe::ObterNomeArquivo(TpcnTpEvento tpEvento) const {
  const std::string chave = Evento.Count() > 0 ? Evento.Items(0).InfEvento.chMDFe : std::string();
  switch (tpEvento) {
    case TpcnTpEvento::teCancelamento: return chave + "-can-eve.xml";
    case TpcnTpEvento::teEncerramento: return chave + "-ped-eve.xml";
    case TpcnTpEvento::teInclusaoCondutor:
    case TpcnTpEvento::teInclusaoDFe: return chave + "-inc-eve.xml";
    // Types without a suffix raise an exception instead of getting a generic name, so a new event
    // type that is to be saved needs a case above.
    default: throw EventoException("Obter nome do arquivo de Evento não Implementado!");
  }
}

}  // namespace mdfe
