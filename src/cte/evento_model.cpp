/*
 * Supplies the fixed texts of the events and copies event data between structures. One table,
 * searched by kind, serves both the description written to the XML and the title shown in print,
 * and kinds it doesn't describe get a fallback. The authority code is worked out from the document
 * key when none is stored. CopiarInfEvento resolves that code and then leaves the detail to
 * CopiarDetEvento, which assigns the plain fields but appends to the lists, so the destination
 * should start with its lists empty.
 */
#include "cte/evento_model.h"

#include <array>
#include <utility>

#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte::evento {

namespace pu = platform::util;
using dfe::TpcnTpEvento;

// The pieces are joined with nothing between them, so the space that ends a piece belongs to the
// text. Without the first one the result would read "utilizacao decarta".
const std::string_view kXCondUsoCCe =
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de "
    "carta de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais relativos a prestacao "
    "de servico de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor "
    "do imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II - a "
    "correcao de dados cadastrais que implique mudanca do emitente, tomador, remetente ou do destinatario;III - a "
    "data de emissao ou de saida.";

namespace {

// The views point at string literals, which live as long as the program, so a row can be handed
// out by pointer. The array's size is written out and has to be raised along with any new row.
struct TDescricao {
  TpcnTpEvento tipo;
  std::string_view desc;    // what descEvento carries
  std::string_view titulo;  // what the event print shows
};

// Kinds without a row have no description and print as "Não Definido".
constexpr std::array<TDescricao, 42> kDescricoes = {{
    {TpcnTpEvento::teCCe, "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
    {TpcnTpEvento::teCancelamento, "Cancelamento", "CANCELAMENTO DO CT-e"},
    {TpcnTpEvento::teManifDestConfirmacao, "Confirmacao da Operacao", "CONFIRMAÇÃO DA OPERAÇÃO"},
    {TpcnTpEvento::teManifDestCiencia, "Ciencia da Operacao", "CIÊNCIA DA OPERAÇÃO"},
    {TpcnTpEvento::teManifDestDesconhecimento, "Desconhecimento da Operacao", "DESCONHECIMENTO DA OPERAÇÃO"},
    {TpcnTpEvento::teManifDestOperNaoRealizada, "Operacao nao Realizada", "OPERAÇÃO NÃO REALIZADA"},
    {TpcnTpEvento::teEncerramento, "Encerramento", "ENCERRAMENTO"},
    {TpcnTpEvento::teEPEC, "EPEC", "EPEC"},
    {TpcnTpEvento::teEPECNFe, "EPEC", "EPEC"},
    {TpcnTpEvento::teInclusaoCondutor, "Inclusao Condutor", "INCLUSAO CONDUTOR"},
    {TpcnTpEvento::teMultiModal, "Registro Multimodal", "REGISTRO MULTIMODAL"},
    {TpcnTpEvento::teRegistroPassagem, "Registro de Passagem", "REGISTRO DE PASSAGEM"},
    {TpcnTpEvento::teRegistroPassagemBRId, "Registro de Passagem BRId", "REGISTRO DE PASSAGEM BRId"},
    {TpcnTpEvento::teRegistroCTe, "CT-e Autorizado para NF-e", "CT-e Autorizado para NF-e"},
    {TpcnTpEvento::teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado",
     "Registro de Passagem para NF-e Cancelado"},
    {TpcnTpEvento::teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID",
     "Registro de Passagem para NF-e RFID"},
    {TpcnTpEvento::teCTeCancelado, "CT-e Cancelado", "CT-e Cancelado"},
    {TpcnTpEvento::teMDFeCancelado, "MDF-e Cancelado", "MDF-e Cancelado"},
    {TpcnTpEvento::teMDFeCancelado2, "MDF-e Cancelado", "MDF-e Cancelado"},
    {TpcnTpEvento::teVistoriaSuframa, "Vistoria SUFRAMA", "Vistoria SUFRAMA"},
    {TpcnTpEvento::teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA",
     "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
    {TpcnTpEvento::teCTeAutorizado, "CT-e Autorizado", "CT-e Autorizado"},
    {TpcnTpEvento::teMDFeAutorizado, "MDF-e Autorizado", "MDF-e Autorizado"},
    {TpcnTpEvento::teMDFeAutorizado2, "MDF-e Autorizado", "MDF-e Autorizado"},
    {TpcnTpEvento::tePrestDesacordo, "Prestacao do Servico em Desacordo", "Prestação do Serviço em Desacordo"},
    {TpcnTpEvento::teGTV, "Informacoes da GTV", "Informações da GTV"},
    {TpcnTpEvento::teAutCteComplementar, "Autorizado CTe Complemetnar", "Autorizado CTe Complementar"},
    {TpcnTpEvento::teCancCteComplementar, "Cancelado CTe Complementar", "Cancelado CTe Complementar"},
    {TpcnTpEvento::teCTeSubstituicao, "CTe de Substituicao", "CTe de Substituicao"},
    {TpcnTpEvento::teCTeAnulacao, "CTe de Anulacao", "CTe de Anulacao"},
    {TpcnTpEvento::teLiberacaoEPEC, "Liberacao de EPEC", "Liberacao de EPEC"},
    {TpcnTpEvento::teLiberacaoPrazoCanc, "Liberacao Prazo Cancelamento", "Liberacao Prazo Cancelamento"},
    {TpcnTpEvento::teAutorizadoRedespacho, "Autorizado Redespacho", "Autorizado Redespacho"},
    {TpcnTpEvento::teautorizadoRedespIntermed, "Autorizado Redespacho Intermediario",
     "Autorizado Redespacho Intermediario"},
    {TpcnTpEvento::teAutorizadoSubcontratacao, "Autorizado Subcontratacao", "Autorizado Subcontratacao"},
    {TpcnTpEvento::teautorizadoServMultimodal, "Autorizado Servico Vinculado Multimodal",
     "Autorizado Servico Vinculado Multimodal"},
    {TpcnTpEvento::teComprEntrega, "Comprovante de Entrega do CT-e", "Comprovante de Entrega do CT-e"},
    {TpcnTpEvento::teCancComprEntrega, "Cancelamento do Comprovante de Entrega do CT-e",
     "Cancelamento do Comprovante de Entrega do CT-e"},
    {TpcnTpEvento::teCancPrestDesacordo, "Cancelamento Prestacao do Servico em Desacordo",
     "Cancelamento Prestacao do Servico em Desacordo"},
    {TpcnTpEvento::teInsucessoEntregaCTe, "Insucesso na Entrega do CT-e", "Insucesso na Entrega do CT-e"},
    {TpcnTpEvento::teCancInsucessoEntregaCTe, "Cancelamento do Insucesso de Entrega do CT-e",
     "Cancelamento do Insucesso de Entrega do CT-e"},
    {TpcnTpEvento::teNaoMapeado, "", "Não Definido"},
}};

const TDescricao* Descricao(TpcnTpEvento t) {
  // A plain scan in which the first match wins. The unmapped kind is refused although it has a
  // row, so callers take the same fallback for it as for a kind without one.
  for (const auto& d : kDescricoes)
    if (d.tipo == t && t != TpcnTpEvento::teNaoMapeado) return &d;
  return nullptr;
}

}  // namespace

// Makes its own copy of the text, so callers may pass an empty argument just to have the field
// filled, as the INI reader does.
void TDetEvento::SetxCondUso(std::string_view /*ignorado*/) { FxCondUso = std::string(kXCondUsoCCe); }

void TDetEvento::SetinfCorrecao(TInfCorrecaoCollection&& lista) {
  // Handing the list to itself must change nothing; without this test the Clear below would empty
  // the very list being kept.
  if (&lista == &infCorrecao) return;
  infCorrecao = std::move(lista);
  // A list that was moved from is not bound to be empty, so the promise made to the caller is kept
  // explicitly.
  lista.Clear();
}

int32_t TInfEvento::getcOrgao() const {
  if (cOrgao != 0) return cOrgao;
  // A key starting with "35" gives 35. An empty key gives an empty text here, not an error, and so
  // 0.
  return pu::StrToIntDef(chCTe.substr(0, 2), 0);
}

std::string TInfEvento::getTipoEvento() const {
  try {
    // The conversion throws for a kind that has no code. Catching it here lets callers ask for the
    // code of any event and test for an empty text.
    return dfe::TpEventoToStr(tpEvento);
  } catch (const std::exception&) {
    return {};
  }
}

std::string TInfEvento::getDescEvento() const {
  const TDescricao* d = Descricao(tpEvento);
  return d ? std::string(d->desc) : std::string();
}

std::string TInfEvento::DescricaoTipoEvento(TpcnTpEvento TipoEvento) {
  const TDescricao* d = Descricao(TipoEvento);
  // The same words as the unmapped row of the table, which Descricao never returns; a change to
  // one of them should be made to both.
  return d ? std::string(d->titulo) : std::string("Não Definido");
}

// Fields are listed by hand, so a field added to TDetEvento is lost in copies until it is added
// here. Origin and destination must be different objects, since the loops below would otherwise
// append to the list they are walking.
void CopiarDetEvento(const TDetEvento& o, TDetEvento& d) {
  d.descEvento = o.descEvento;
  d.nProt = o.nProt;
  d.xJust = o.xJust;
  d.xOBS = o.xOBS;
  d.vICMS = o.vICMS;
  d.vICMSST = o.vICMSST;
  d.vTPrest = o.vTPrest;
  d.vCarga = o.vCarga;
  d.toma = o.toma;
  d.UF = o.UF;
  d.CNPJCPF = o.CNPJCPF;
  d.IE = o.IE;
  d.modal = o.modal;
  d.UFIni = o.UFIni;
  d.UFFim = o.UFFim;
  d.tpCTe = o.tpCTe;
  d.dhEmi = o.dhEmi;
  d.xRegistro = o.xRegistro;
  d.nDoc = o.nDoc;
  d.dhEntrega = o.dhEntrega;
  d.xNome = o.xNome;
  d.latitude = o.latitude;
  d.longitude = o.longitude;
  d.hashEntrega = o.hashEntrega;
  d.dhHashEntrega = o.dhHashEntrega;
  d.nProtCE = o.nProtCE;
  d.dhTentativaEntrega = o.dhTentativaEntrega;
  d.nTentativa = o.nTentativa;
  d.tpMotivo = o.tpMotivo;
  d.xJustMotivo = o.xJustMotivo;
  d.hashTentativaEntrega = o.hashTentativaEntrega;
  d.dhHashTentativaEntrega = o.dhHashTentativaEntrega;
  d.nProtIE = o.nProtIE;
  // An origin without the text leaves whatever the destination already has.
  if (!o.xCondUso().empty()) d.SetxCondUso(o.xCondUso());

  // The lists are appended to, not replaced: a destination with two corrections that receives
  // three ends with five.
  for (const auto& c : o.infCorrecao) d.infCorrecao.New(c);
  for (const auto& g : o.infGTV) {
    auto& n = d.infGTV.New();
    n.nDoc = g.nDoc;
    n.id = g.id;
    n.serie = g.serie;
    n.subserie = g.subserie;
    n.dEmi = g.dEmi;
    n.nDV = g.nDV;
    n.qCarga = g.qCarga;
    // The nested kinds are added one by one to the new item's own list, so the two events share no
    // items.
    for (const auto& e : g.infEspecie) n.infEspecie.New(e);
    n.rem = g.rem;
    n.dest = g.dest;
    n.placa = g.placa;
    n.UF = g.UF;
    n.RNTRC = g.RNTRC;
  }
  for (const auto& e : o.infEntrega) d.infEntrega.New(e);
}

void CopiarInfEvento(const TInfEvento& o, TInfEvento& d) {
  d.Id = o.Id;
  // Stores the resolved code, not the raw field. With cOrgao 0 and a key starting with "35" the
  // copy holds 35, and changing the copy's key later no longer alters it.
  d.cOrgao = o.getcOrgao();
  d.tpAmb = o.tpAmb;
  d.CNPJ = o.CNPJ;
  d.chCTe = o.chCTe;
  d.dhEvento = o.dhEvento;
  // The offset must travel with dhEvento; without it the copy would be written with the state's
  // offset and not with the one that was read.
  d.dhEventoFuso = o.dhEventoFuso;
  d.tpEvento = o.tpEvento;
  d.nSeqEvento = o.nSeqEvento;
  d.versaoEvento = o.versaoEvento;
  CopiarDetEvento(o.detEvento, d.detEvento);
}

}  // namespace cte::evento
