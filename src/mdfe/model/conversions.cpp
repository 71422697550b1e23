/*
 * Turns enumerators into the codes the XML carries, and back, by searching constant tables. A
 * TTabelaCodigos pairs a list of codes with a list of members by position, and the one-line
 * functions only choose which table EnumeradoToStr or StrToEnumerado searches. Schema names work
 * differently: they are indexed by the enumerator's own value. Service layouts lead on to schemas
 * through LayOutToSchema, and version numbers are converted by comparing values rather than text.
 */
#include "mdfe/model/conversions.h"

#include <array>

namespace mdfe {

using dfe::EnumeradoToStr;
using dfe::StrToEnumerado;
using dfe::TTabelaCodigos;

namespace {

using E = TTpEmitenteMDFe;
// A code and its member share a position, so both lists must change together. The first member is
// also the fallback: "9" gives teTransportadora with ok false, and only ok tells that from a real
// "1".
constexpr TTabelaCodigos<E, 3> kTpEmitente = {{"1", "2", "3"},
    {E::teTransportadora, E::teTranspCargaPropria, E::teTranspCTeGlobalizado}};

using M = TModalMDFe;
constexpr TTabelaCodigos<M, 4> kModal = {{"1", "2", "3", "4"},
    {M::moRodoviario, M::moAereo, M::moAquaviario, M::moFerroviario}};

using T = TTransportadorMDFe;
// ttNenhum has a code of its own, "0", unlike the "none" members of kValePed, kCategComb and
// kAntecip, which map to empty text.
constexpr TTabelaCodigos<T, 4> kTransportador = {{"0", "1", "2", "3"}, {T::ttNenhum, T::ttETC, T::ttTAC, T::ttCTC}};

using R = TRspSegMDFe;
constexpr TTabelaCodigos<R, 2> kRspSeg = {{"1", "2"}, {R::rsEmitente, R::rsTomadorServico}};
constexpr TTabelaCodigos<R, 2> kRspSegTexto = {{"EMITENTE", "TOMADOR SERVICO"}, {R::rsEmitente, R::rsTomadorServico}};

using C = TCarga;
// Codes are matched as text, leading zero included: "01" is tcGranelSolido, while "1" is not in
// the table.
constexpr TTabelaCodigos<C, 11> kCarga = {{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11"},
    {C::tcGranelSolido, C::tcGranelLiquido, C::tcFrigorificada, C::tcConteinerizada, C::tcCargaGeral,
     C::tcNeogranel, C::tcPerigosaGranelSolido, C::tcPerigosaGranelLiquido, C::tcPerigosaCargaFrigorificada,
     C::tcPerigosaConteinerizada, C::tcPerigosaCargaGeral}};

constexpr TTabelaCodigos<TIndPag, 2> kIndPag = {{"0", "1"}, {TIndPag::ipVista, TIndPag::ipPrazo}};

// tcOutros is the fourth member but has the code "99", so a code cannot be worked out from the
// enumerator's value.
constexpr TTabelaCodigos<TComp, 4> kComp = {{"01", "02", "03", "99"},
    {TComp::tcValePedagio, TComp::tcImpostos, TComp::tcDespesas, TComp::tcOutros}};

// Empty text, as from an absent element, reads as tiNao, and tiNao gives empty text in turn.
constexpr TTabelaCodigos<dfe::TIndicador, 2> kAltoDesemp = {{"1", ""},
    {dfe::TIndicador::tiSim, dfe::TIndicador::tiNao}};

using V = TtpValePed;
constexpr TTabelaCodigos<V, 4> kValePed = {{"", "01", "02", "03"}, {V::tvpNenhum, V::tvpTAG, V::tvpCupom, V::tvpCartao}};

using K = TcategCombVeic;
// "03", "05" and "09" are not used by the layout.
constexpr TTabelaCodigos<K, 11> kCategComb = {{"", "02", "04", "06", "07", "08", "10", "11", "12", "13", "14"},
    {K::tcNenhum, K::tcVeicCom2Eixos, K::tcVeicCom3Eixos, K::tcVeicCom4Eixos, K::tcVeicCom5Eixos,
     K::tcVeicCom6Eixos, K::tcVeicCom7Eixos, K::tcVeicCom8Eixos, K::tcVeicCom9Eixos, K::tcVeicCom10Eixos,
     K::tcVeicComAcima10Eixos}};

using A = TtpAntecip;
// Empty text means that nothing was stated, while "0" states that anticipation is not allowed; the
// two must stay apart.
constexpr TTabelaCodigos<A, 4> kAntecip = {{"", "0", "1", "2"},
    {A::taNenhum, A::taNaoPermiteAntecipar, A::taPermiteAntecipar, A::taPermiteAnteciparComConfirmacao}};

constexpr TTabelaCodigos<TVersaoMDFe, 2> kVersao = {{"1.00", "3.00"}, {TVersaoMDFe::ve100, TVersaoMDFe::ve300}};

using L = TLayOutMDFe;
// The two URL layouts have no service name. Both hold empty text, so reading empty text back
// cannot tell them apart.
constexpr TTabelaCodigos<L, 10> kServico = {
    {"MDFeRecepcao", "MDFeRetRecepcao", "MDFeConsultaProtocolo", "MDFeStatusServico", "RecepcaoEvento",
     "MDFeConsNaoEnc", "MDFeDistDFeInt", "MDFeRecepcaoSinc", "", ""},
    {L::LayMDFeRecepcao, L::LayMDFeRetRecepcao, L::LayMDFeConsulta, L::LayMDFeStatusServico, L::LayMDFeEvento,
     L::LayMDFeConsNaoEnc, L::LayMDFeDistDFeInt, L::LayMDFeRecepcaoSinc, L::LayMDFeURLQRCode,
     L::LayURLConsultaMDFe}};

using S = TSchemaMDFe;
// Indexed by the TSchemaMDFe value, so the order must follow the enumeration exactly:
// schdistDFeInt has the value 13, and entry 13 is distDFeInt. A member inserted in only one of the
// two would shift the later names, which also become schema file names.
constexpr std::array<std::string_view, 19> kSchemaNomes = {
    "Erro", "MDFe", "EventoMDFe", "consReciMDFe", "consSitMDFe", "consStatServMDFe", "mdfeModalAereo",
    "mdfeModalAquaviario", "mdfeModalFerroviario", "mdfeModalRodoviario", "evCancMDFe", "evEncMDFe",
    "evIncCondutorMDFe", "distDFeInt", "consMDFeNaoEnc", "evInclusaoDFeMDFe", "evPagtoOperMDFe",
    "evConfirmaServMDFe", "evAlteracaoPagtoServMDFe"};

using Ev = dfe::TpcnTpEvento;
// teNaoMapeado must stay first because an unknown code falls back to the first member: "999999"
// then gives teNaoMapeado instead of a real event.
constexpr TTabelaCodigos<Ev, 10> kEvento = {
    {"-99999", "110111", "110112", "110114", "110115", "110116", "310112", "510620", "110117", "110118"},
    {Ev::teNaoMapeado, Ev::teCancelamento, Ev::teEncerramento, Ev::teInclusaoCondutor, Ev::teInclusaoDFe,
     Ev::tePagamentoOperacao, Ev::teEncerramentoFisco, Ev::teRegistroPassagemBRId, Ev::teConfirmaServMDFe,
     Ev::teAlteracaoPagtoServMDFe}};

}  // namespace

std::string TpEmitenteToStr(TTpEmitenteMDFe t) { return EnumeradoToStr(t, kTpEmitente); }
TTpEmitenteMDFe StrToTpEmitente(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kTpEmitente); }
std::string ModalToStr(TModalMDFe t) { return EnumeradoToStr(t, kModal); }
TModalMDFe StrToModal(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kModal); }
std::string TTransportadorToStr(TTransportadorMDFe t) { return EnumeradoToStr(t, kTransportador); }
TTransportadorMDFe StrToTTransportador(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kTransportador); }
std::string RspSeguroMDFeToStr(TRspSegMDFe t) { return EnumeradoToStr(t, kRspSeg); }
TRspSegMDFe StrToRspSeguroMDFe(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kRspSeg); }
std::string RspSeguroMDFeToStrText(TRspSegMDFe t) { return EnumeradoToStr(t, kRspSegTexto); }
std::string TCargaToStr(TCarga t) { return EnumeradoToStr(t, kCarga); }
TCarga StrToTCarga(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kCarga); }
std::string TIndPagToStr(TIndPag t) { return EnumeradoToStr(t, kIndPag); }
TIndPag StrToTIndPag(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kIndPag); }
std::string TCompToStr(TComp t) { return EnumeradoToStr(t, kComp); }
TComp StrToTComp(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kComp); }
std::string indAltoDesempToStr(dfe::TIndicador t) { return EnumeradoToStr(t, kAltoDesemp); }
dfe::TIndicador StrToindAltoDesemp(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kAltoDesemp); }
std::string tpValePedToStr(TtpValePed t) { return EnumeradoToStr(t, kValePed); }
TtpValePed StrTotpValePed(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kValePed); }
std::string categCombVeicToStr(TcategCombVeic t) { return EnumeradoToStr(t, kCategComb); }
TcategCombVeic StrTocategCombVeic(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kCategComb); }
std::string tpAntecipToStr(TtpAntecip t) { return EnumeradoToStr(t, kAntecip); }
TtpAntecip StrTotpAntecip(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kAntecip); }
std::string VersaoMDFeToStr(TVersaoMDFe t) { return EnumeradoToStr(t, kVersao); }

std::string LayOutToServico(TLayOutMDFe t) { return EnumeradoToStr(t, kServico); }
TLayOutMDFe ServicoToLayOut(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kServico); }

// Both ways of sending a manifest, LayMDFeRecepcao and LayMDFeRecepcaoSinc, share the document
// schema. The URL layouts only name addresses, so they give schErro.
TSchemaMDFe LayOutToSchema(TLayOutMDFe t) {
  switch (t) {
    case L::LayMDFeRecepcao: return S::schMDFe;
    case L::LayMDFeRetRecepcao: return S::schconsReciMDFe;
    case L::LayMDFeConsulta: return S::schconsSitMDFe;
    case L::LayMDFeStatusServico: return S::schconsStatServMDFe;
    case L::LayMDFeEvento: return S::schEventoMDFe;
    case L::LayMDFeConsNaoEnc: return S::schconsMDFeNaoEnc;
    case L::LayMDFeDistDFeInt: return S::schdistDFeInt;
    case L::LayMDFeRecepcaoSinc: return S::schMDFe;
    case L::LayMDFeURLQRCode:
    case L::LayURLConsultaMDFe: return S::schErro;
  }
  // Reached only by a value outside the enumeration. With no default in the switch, a compiler can
  // warn when a new layout has no case.
  return S::schErro;
}

std::string SchemaMDFeToStr(TSchemaMDFe t) {
  auto i = static_cast<size_t>(t);
  // The bound check turns a value outside the enumeration into empty text instead of a read past
  // the array.
  return i < kSchemaNomes.size() ? std::string(kSchemaNomes[i]) : std::string();
}

dfe::TpcnTpEvento StrToTpEventoMDFe(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kEvento); }

void RegistrarEventosMDFe() {
  // The registry ignores a second registration under the same name.
  dfe::RegisterStrToTpEventoDFe(&StrToTpEventoMDFe, "MDFe");
}

std::string GetVersaoModalMDFe(TVersaoMDFe AVersao, TModalMDFe /*AModal*/) {
  // Every modal follows the document's own layout version.
  switch (AVersao) {
    case TVersaoMDFe::ve100: return "1.00";
    case TVersaoMDFe::ve300: return "3.00";
  }
  return {};
}

double VersaoMDFeToDbl(TVersaoMDFe t) {
  switch (t) {
    case TVersaoMDFe::ve100: return 1.0;
    case TVersaoMDFe::ve300: return 3.0;
  }
  return 0.0;
}

TVersaoMDFe DblToVersaoMDFe(bool& ok, double d) {
  ok = true;
  // Exact comparison works because 1.0 and 3.0 have exact binary forms. A value such as 3.1
  // returns ve100 with ok false, so the result counts only when ok is true.
  if (d == 1.0) return TVersaoMDFe::ve100;
  if (d == 3.0) return TVersaoMDFe::ve300;
  ok = false;
  return TVersaoMDFe::ve100;
}

}  // namespace mdfe
