/*
 * Translates the CT-e enumerations to and from the codes and texts that stand for them. Nearly all
 * conversions are one-line calls that pass a constant table to dfe::EnumeradoToStr for writing or
 * to dfe::StrToEnumerado for reading, which also receives the caller's ok flag. Version numbers,
 * file prefixes and the step from service layout to schema name go by switch, exact comparison or
 * array index instead. The tables are constant and the conversions keep no state;
 * RegistrarEventosCTe is the one call that reaches outside, handing the event reader to the shared
 * dfe code.
 */
#include "cte/model/conversions.h"

#include <array>
#include <string_view>

namespace cte {

namespace {
// One table per code set, codes and members side by side, serving both
// directions so the two can never drift apart.
constexpr dfe::TTabelaCodigos<TVersaoCTe, 3> kVersao = {
    {"2.00", "3.00", "4.00"},
    {TVersaoCTe::ve200, TVersaoCTe::ve300, TVersaoCTe::ve400}};
// Position ties the two rows together: the third code, "67", belongs to the third member, moCTeOS.
// A new code needs its member at the same position and a higher count in the template argument.
// GerarChaveContingencia tests the same 67 as a plain number in ide.modelo.
constexpr dfe::TTabelaCodigos<TModeloCTe, 3> kModelo = {
    {"57", "64", "67"},
    {TModeloCTe::moCTe, TModeloCTe::moGTVe, TModeloCTe::moCTeOS}};
constexpr dfe::TTabelaCodigos<TpcteFormaPagamento, 3> kForPag = {
    {"0", "1", "2"},
    {TpcteFormaPagamento::fpPago, TpcteFormaPagamento::fpAPagar, TpcteFormaPagamento::fpOutros}};
// Wording for people, in the same member order as kForPag. This table, like the other "Texto"
// ones, is used for writing only; no function here reads such a text back.
constexpr dfe::TTabelaCodigos<TpcteFormaPagamento, 3> kForPagTexto = {
    {"PAGO", "A PAGAR", "OUTROS"},
    {TpcteFormaPagamento::fpPago, TpcteFormaPagamento::fpAPagar, TpcteFormaPagamento::fpOutros}};
constexpr dfe::TTabelaCodigos<TpcteTipoCTe, 5> kTpCTe = {
    {"0", "1", "2", "3", "4"},
    {TpcteTipoCTe::tcNormal, TpcteTipoCTe::tcComplemento, TpcteTipoCTe::tcAnulacao, TpcteTipoCTe::tcSubstituto,
     TpcteTipoCTe::tcGTVe}};
constexpr dfe::TTabelaCodigos<TpcteTipoCTe, 5> kTpCTeTexto = {
    {"NORMAL", "COMPLEMENTO", "ANULAÇÃO", "SUBSTITUTO", "GTVe"},
    {TpcteTipoCTe::tcNormal, TpcteTipoCTe::tcComplemento, TpcteTipoCTe::tcAnulacao, TpcteTipoCTe::tcSubstituto,
     TpcteTipoCTe::tcGTVe}};
// No service carries the code "5".
constexpr dfe::TTabelaCodigos<TpcteTipoServico, 9> kTpServ = {
    {"0", "1", "2", "3", "4", "6", "7", "8", "9"},
    {TpcteTipoServico::tsNormal, TpcteTipoServico::tsSubcontratacao, TpcteTipoServico::tsRedespacho,
     TpcteTipoServico::tsIntermediario, TpcteTipoServico::tsMultimodal, TpcteTipoServico::tsTranspPessoas,
     TpcteTipoServico::tsTranspValores, TpcteTipoServico::tsExcessoBagagem, TpcteTipoServico::tsGTV}};
// Must list the same nine members as kTpServ. The gap at "5" does not show here, so the sixth
// text, "TRANSP. PESSOAS", goes with code "6", not "5".
constexpr dfe::TTabelaCodigos<TpcteTipoServico, 9> kTpServTexto = {
    {"NORMAL", "SUBCONTRATAÇÃO", "REDESPACHO", "REDESP. INTERMEDIÁRIO", "VINC. A MULTIMODAL",
     "TRANSP. PESSOAS", "TRANSP. VALORES", "EXCESSO BAGAGEM", "GTV"},
    {TpcteTipoServico::tsNormal, TpcteTipoServico::tsSubcontratacao, TpcteTipoServico::tsRedespacho,
     TpcteTipoServico::tsIntermediario, TpcteTipoServico::tsMultimodal, TpcteTipoServico::tsTranspPessoas,
     TpcteTipoServico::tsTranspValores, TpcteTipoServico::tsExcessoBagagem, TpcteTipoServico::tsGTV}};
// Here "0" is yes and "1" is no, the reverse of kLotacao below. Swapping the rows to look more
// natural would invert the meaning of the written code.
constexpr dfe::TTabelaCodigos<TpcteRetira, 2> kRetira = {
    {"0", "1"},
    {TpcteRetira::rtSim, TpcteRetira::rtNao}};
// For "4", tmOutros, GerarChaveContingencia has no case in its switch: such a taker is found
// through the document number in toma4, which is tested before toma03.
constexpr dfe::TTabelaCodigos<TpcteTomador, 5> kTomador = {
    {"0", "1", "2", "3", "4"},
    {TpcteTomador::tmRemetente, TpcteTomador::tmExpedidor, TpcteTomador::tmRecebedor,
     TpcteTomador::tmDestinatario, TpcteTomador::tmOutros}};
constexpr dfe::TTabelaCodigos<TpcteTomador, 5> kTomadorTexto = {
    {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "OUTROS"},
    {TpcteTomador::tmRemetente, TpcteTomador::tmExpedidor, TpcteTomador::tmRecebedor,
     TpcteTomador::tmDestinatario, TpcteTomador::tmOutros}};
constexpr dfe::TTabelaCodigos<TpcteLotacao, 2> kLotacao = {
    {"0", "1"},
    {TpcteLotacao::ltNao, TpcteLotacao::ltSim}};
// The letters are the Portuguese initials, so west is "O" and east is "L"; "W" and "E" are not in
// the table.
constexpr dfe::TTabelaCodigos<TpcteDirecao, 4> kDirecao = {
    {"N", "L", "S", "O"},
    {TpcteDirecao::drNorte, TpcteDirecao::drLeste, TpcteDirecao::drSul, TpcteDirecao::drOeste}};
constexpr dfe::TTabelaCodigos<TpcteTipoTrafego, 4> kTrafego = {
    {"0", "1", "2", "3"},
    {TpcteTipoTrafego::ttProprio, TpcteTipoTrafego::ttMutuo, TpcteTipoTrafego::ttRodoferroviario,
     TpcteTipoTrafego::ttRodoviario}};
// The codes mix digits with the letter "N", which marks a period that was not informed. That
// differs from "0", where the absence of a date is itself the stated answer, so the two must stay
// separate entries.
constexpr dfe::TTabelaCodigos<TpcteTipoDataPeriodo, 6> kDataPeriodo = {
    {"0", "1", "2", "3", "4", "N"},
    {TpcteTipoDataPeriodo::tdSemData, TpcteTipoDataPeriodo::tdNaData, TpcteTipoDataPeriodo::tdAteData,
     TpcteTipoDataPeriodo::tdApartirData, TpcteTipoDataPeriodo::tdNoPeriodo,
     TpcteTipoDataPeriodo::tdNaoInformado}};
// Follows the same pattern as kDataPeriodo, with "0" for no set time and "N" for not informed, but
// maps to its own enumeration, so the two tables cannot replace each other.
constexpr dfe::TTabelaCodigos<TpcteTipoHorarioIntervalo, 6> kHorario = {
    {"0", "1", "2", "3", "4", "N"},
    {TpcteTipoHorarioIntervalo::thSemHorario, TpcteTipoHorarioIntervalo::thNoHorario,
     TpcteTipoHorarioIntervalo::thAteHorario, TpcteTipoHorarioIntervalo::thApartirHorario,
     TpcteTipoHorarioIntervalo::thNoIntervalo, TpcteTipoHorarioIntervalo::thNaoInformado}};
// The codes jump from "10" to "59", "65" and "99", so a member's position says nothing about its
// code. Converting by a cast to a number would give wrong values; the lookup is required.
constexpr dfe::TTabelaCodigos<TpcteTipoDocumento, 5> kDocumento = {
    {"00", "10", "59", "65", "99"},
    {TpcteTipoDocumento::tdDeclaracao, TpcteTipoDocumento::tdDutoviario, TpcteTipoDocumento::tdCFeSAT,
     TpcteTipoDocumento::tdNFCe, TpcteTipoDocumento::tdOutros}};
// Codes are two characters wide with a leading zero, and the run from "00" to "13" is followed
// directly by "99". The text "1" is therefore not an entry, while "01" is daCTAC.
constexpr dfe::TTabelaCodigos<TpcteTipoDocumentoAnterior, 15> kDocAnterior = {
    {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "99"},
    {TpcteTipoDocumentoAnterior::daCTRC, TpcteTipoDocumentoAnterior::daCTAC, TpcteTipoDocumentoAnterior::daACT,
     TpcteTipoDocumentoAnterior::daNF7, TpcteTipoDocumentoAnterior::daNF27, TpcteTipoDocumentoAnterior::daCAN,
     TpcteTipoDocumentoAnterior::daCTMC, TpcteTipoDocumentoAnterior::daATRE, TpcteTipoDocumentoAnterior::daDTA,
     TpcteTipoDocumentoAnterior::daCAI, TpcteTipoDocumentoAnterior::daCCPI, TpcteTipoDocumentoAnterior::daCA,
     TpcteTipoDocumentoAnterior::daTIF, TpcteTipoDocumentoAnterior::daBL,
     TpcteTipoDocumentoAnterior::daOutros}};
constexpr dfe::TTabelaCodigos<TpcteTipoPropriedade, 2> kPropriedade = {
    {"P", "T"},
    {TpcteTipoPropriedade::tpProprio, TpcteTipoPropriedade::tpTerceiro}};
// Counting starts at "1" here, while many of the neighbouring tables start at "0". The first
// member, tmOrigem, is written as "1".
constexpr dfe::TTabelaCodigos<TpcteTrafegoMutuo, 2> kTrafegoMutuo = {
    {"1", "2"},
    {TpcteTrafegoMutuo::tmOrigem, TpcteTrafegoMutuo::tmDestino}};
constexpr dfe::TTabelaCodigos<TpcnindNegociavel, 2> kNegociavel = {
    {"0", "1"},
    {TpcnindNegociavel::inNaoNegociavel, TpcnindNegociavel::inNegociavel}};
constexpr dfe::TTabelaCodigos<TpcteTipoVeiculo, 2> kVeiculo = {
    {"0", "1"},
    {TpcteTipoVeiculo::tvTracao, TpcteTipoVeiculo::tvReboque}};
// The first four codes name the same parties as kTomador, but "4" is the issuer here and "others"
// there, and "5" exists only here. A code from one set must not be read with the other's function.
constexpr dfe::TTabelaCodigos<TpcteRspSeg, 6> kRspSeg = {
    {"0", "1", "2", "3", "4", "5"},
    {TpcteRspSeg::rsRemetente, TpcteRspSeg::rsExpedidor, TpcteRspSeg::rsRecebedor, TpcteRspSeg::rsDestinatario,
     TpcteRspSeg::rsEmitenteCTe, TpcteRspSeg::rsTomadorServico}};
constexpr dfe::TTabelaCodigos<TpcteRspSeg, 6> kRspSegTexto = {
    {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "EMITENTE", "TOMADOR SERVICO"},
    {TpcteRspSeg::rsRemetente, TpcteRspSeg::rsExpedidor, TpcteRspSeg::rsRecebedor, TpcteRspSeg::rsDestinatario,
     TpcteRspSeg::rsEmitenteCTe, TpcteRspSeg::rsTomadorServico}};
// The sixteen entries run from "01" to "15" and end with "99". Every code has two digits, which is
// what separates this set from the older one below.
constexpr dfe::TTabelaCodigos<TpInfManu, 16> kInfManu = {
    {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "99"},
    {TpInfManu::imCEEAV, TpInfManu::imAPCDEA, TpInfManu::imSAC, TpInfManu::imAPDENR, TpInfManu::imAPQI,
     TpInfManu::imGSR, TpInfManu::imNR, TpInfManu::imAPCC, TpInfManu::imAAGA, TpInfManu::imPI965,
     TpInfManu::imPI966, TpInfManu::imPI967, TpInfManu::imPI968, TpInfManu::imPI969, TpInfManu::imPI970,
     TpInfManu::imOUTRO}};
// Layout 2.00 knew neither the leading zero nor the PI 965 to 970 codes.
constexpr dfe::TTabelaCodigos<TpInfManu, 10> kInfManuV2 = {
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "99"},
    {TpInfManu::imCEEAV, TpInfManu::imAPCDEA, TpInfManu::imSAC, TpInfManu::imAPDENR, TpInfManu::imAPQI,
     TpInfManu::imGSR, TpInfManu::imNR, TpInfManu::imAPCC, TpInfManu::imAAGA, TpInfManu::imOUTRO}};
constexpr dfe::TTabelaCodigos<TpUniMed, 5> kUniMed = {
    {"1", "2", "3", "4", "5"},
    {TpUniMed::umKG, TpUniMed::umKGG, TpUniMed::umLitros, TpUniMed::umTI, TpUniMed::umUnidades}};
// The empty code is an ordinary entry: "no chartering" reads back from it.
constexpr dfe::TTabelaCodigos<TtpFretamento, 3> kFretamento = {
    {"", "1", "2"},
    {TtpFretamento::tfNenhum, TtpFretamento::tfEventual, TtpFretamento::tpContinuo}};
constexpr dfe::TTabelaCodigos<TEspecie, 4> kEspecie = {
    {"1", "2", "3", "4"},
    {TEspecie::teNumerario, TEspecie::teCheque, TEspecie::teMoeda, TEspecie::teOutros}};
constexpr dfe::TTabelaCodigos<TtpNumerario, 2> kNumerario = {
    {"1", "2"},
    {TtpNumerario::tnNacional, TtpNumerario::tnEstrangeiro}};
// The members begin with tc, as those of TpcteTipoCTe do, yet this is another enumeration with
// codes from "1" to "6". The scoped enum types keep the two tcs apart at compile time.
constexpr dfe::TTabelaCodigos<TtpComp, 6> kComp = {
    {"1", "2", "3", "4", "5", "6"},
    {TtpComp::tcCustodia, TtpComp::tcEmbarque, TtpComp::tcTempodeespera, TtpComp::tcMalote,
     TtpComp::tcAdValorem, TtpComp::tcOutros}};
// As for the chartering, the empty code stands for "none".
constexpr dfe::TTabelaCodigos<TCRT, 5> kCRT = {
    {"", "1", "2", "3", "4"},
    {TCRT::crtNenhum, TCRT::crtSimplesNacional, TCRT::crtSimplesExcessoReceita, TCRT::crtRegimeNormal,
     TCRT::crtSimplesNacionalMEI}};
constexpr dfe::TTabelaCodigos<TtpMotivo, 4> kMotivo = {
    {"1", "2", "3", "4"},
    {TtpMotivo::tmNaoEncontrado, TtpMotivo::tmRecusa, TtpMotivo::tmInexistente, TtpMotivo::tmOutro}};
// The two URL entries are no services: they have no name in the address tables.
constexpr dfe::TTabelaCodigos<TLayOutCTe, 15> kLayOut = {
    {"CTeRecepcao", "CTeRetRecepcao", "CTeCancelamento", "CTeInutilizacao", "CTeConsultaProtocolo",
     "CTeStatusServico", "CTeConsultaCadastro", "RecepcaoEvento", "RecepcaoEventoAN", "CTeDistribuicaoDFe",
     "CTeRecepcaoOS", "CTeRecepcaoSinc", "CTeRecepcaoGTVe", "", ""},
    {TLayOutCTe::LayCTeRecepcao, TLayOutCTe::LayCTeRetRecepcao, TLayOutCTe::LayCTeCancelamento,
     TLayOutCTe::LayCTeInutilizacao, TLayOutCTe::LayCTeConsulta, TLayOutCTe::LayCTeStatusServico,
     TLayOutCTe::LayCTeCadastro, TLayOutCTe::LayCTeEvento, TLayOutCTe::LayCTeEventoAN,
     TLayOutCTe::LayCTeDistDFeInt, TLayOutCTe::LayCTeRecepcaoOS, TLayOutCTe::LayCTeRecepcaoSinc,
     TLayOutCTe::LayCTeRecepcaoGTVe, TLayOutCTe::LayCTeURLQRCode, TLayOutCTe::LayURLConsultaCTe}};
// The event codes the CT-e library reads; the shared table writes them.
constexpr dfe::TTabelaCodigos<dfe::TpcnTpEvento, 14> kEvento = {
    {"-99999", "110110", "110111", "110113", "110160", "110170", "110180", "110181", "610110", "310610",
     "310611", "610111", "110190", "110191"},
    {dfe::TpcnTpEvento::teNaoMapeado, dfe::TpcnTpEvento::teCCe, dfe::TpcnTpEvento::teCancelamento,
     dfe::TpcnTpEvento::teEPEC, dfe::TpcnTpEvento::teMultiModal, dfe::TpcnTpEvento::teGTV,
     dfe::TpcnTpEvento::teComprEntrega, dfe::TpcnTpEvento::teCancComprEntrega,
     dfe::TpcnTpEvento::tePrestDesacordo, dfe::TpcnTpEvento::teMDFeAutorizado2,
     dfe::TpcnTpEvento::teMDFeCancelado2, dfe::TpcnTpEvento::teCancPrestDesacordo,
     dfe::TpcnTpEvento::teInsucessoEntregaCTe, dfe::TpcnTpEvento::teCancInsucessoEntregaCTe}};

// Member names in declared order: the schema file names are built from them.
constexpr std::array<std::string_view, 30> kNomesSchema = {
    "schErro", "schCTe", "schCTeOS", "schGTVe", "schcancCTe", "schInutCTe", "schEventoCTe",
    "schconsReciCTe", "schconsSitCTe", "schconsStatServCTe", "schconsCad", "schcteModalAereo",
    "schcteModalAquaviario", "schcteModalDutoviario", "schcteModalFerroviario", "schcteModalRodoviario",
    "schcteMultiModal", "schevEPECCTe", "schevCancCTe", "schevRegMultimodal", "schevCCeCTe",
    "schdistDFeInt", "schcteModalRodoviarioOS", "schevPrestDesacordo", "schevGTV", "schevCECTe",
    "schevCancCECTe", "schevCancPrestDesacordo", "schevIECTe", "schevCancIECTe"};
// Compares only the number of names with the position of schevCancIECTe. It stops the build when a
// name is missing or a member is inserted before that last one, but two swapped names would pass,
// and a member added after schevCancIECTe would not be noticed. Update this line when the last
// member changes.
static_assert(kNomesSchema.size() == static_cast<size_t>(TSchemaCTe::schevCancIECTe) + 1);
}  // namespace

// The functions that follow come mostly in pairs over one table, so a code that is written can be
// read with the matching StrTo function. Readers take ok first and by reference; check it before
// using the returned member.
std::string VersaoCTeToStr(TVersaoCTe t) { return dfe::EnumeradoToStr(t, kVersao); }
TVersaoCTe StrToVersaoCTe(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kVersao); }
std::string ModeloCTeToStr(TModeloCTe t) { return dfe::EnumeradoToStr(t, kModelo); }
TModeloCTe StrToModeloCTe(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kModelo); }
std::string tpforPagToStr(TpcteFormaPagamento t) { return dfe::EnumeradoToStr(t, kForPag); }
TpcteFormaPagamento StrTotpforPag(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kForPag); }
std::string tpCTePagToStr(TpcteTipoCTe t) { return dfe::EnumeradoToStr(t, kTpCTe); }
TpcteTipoCTe StrTotpCTe(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kTpCTe); }
std::string TpServPagToStr(TpcteTipoServico t) { return dfe::EnumeradoToStr(t, kTpServ); }
TpcteTipoServico StrToTpServ(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kTpServ); }
std::string TpRetiraPagToStr(TpcteRetira t) { return dfe::EnumeradoToStr(t, kRetira); }
TpcteRetira StrToTpRetira(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kRetira); }
std::string TpTomadorToStr(TpcteTomador t) { return dfe::EnumeradoToStr(t, kTomador); }
TpcteTomador StrToTpTomador(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kTomador); }
std::string TpLotacaoToStr(TpcteLotacao t) { return dfe::EnumeradoToStr(t, kLotacao); }
TpcteLotacao StrToTpLotacao(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kLotacao); }
std::string TpDirecaoToStr(TpcteDirecao t) { return dfe::EnumeradoToStr(t, kDirecao); }
TpcteDirecao StrToTpDirecao(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kDirecao); }
std::string TpTrafegoToStr(TpcteTipoTrafego t) { return dfe::EnumeradoToStr(t, kTrafego); }
TpcteTipoTrafego StrToTpTrafego(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kTrafego); }
std::string TpDataPeriodoToStr(TpcteTipoDataPeriodo t) { return dfe::EnumeradoToStr(t, kDataPeriodo); }
// The reader must name the same table as the writer above it. Since each table is typed by its
// enumeration, a table of another enumeration does not compile here.
TpcteTipoDataPeriodo StrToTpDataPeriodo(bool& ok, std::string_view s) {
  return dfe::StrToEnumerado(ok, s, kDataPeriodo);
}
std::string TpHorarioIntervaloToStr(TpcteTipoHorarioIntervalo t) { return dfe::EnumeradoToStr(t, kHorario); }
TpcteTipoHorarioIntervalo StrToTpHorarioIntervalo(bool& ok, std::string_view s) {
  return dfe::StrToEnumerado(ok, s, kHorario);
}
std::string TpDocumentoToStr(TpcteTipoDocumento t) { return dfe::EnumeradoToStr(t, kDocumento); }
TpcteTipoDocumento StrToTpDocumento(bool& ok, std::string_view s) {
  return dfe::StrToEnumerado(ok, s, kDocumento);
}
std::string TpDocumentoAnteriorToStr(TpcteTipoDocumentoAnterior t) {
  return dfe::EnumeradoToStr(t, kDocAnterior);
}
TpcteTipoDocumentoAnterior StrToTpDocumentoAnterior(bool& ok, std::string_view s) {
  return dfe::StrToEnumerado(ok, s, kDocAnterior);
}
std::string TpPropriedadeToStr(TpcteTipoPropriedade t) { return dfe::EnumeradoToStr(t, kPropriedade); }
TpcteTipoPropriedade StrToTpPropriedade(bool& ok, std::string_view s) {
  return dfe::StrToEnumerado(ok, s, kPropriedade);
}
std::string TrafegoMutuoToStr(TpcteTrafegoMutuo t) { return dfe::EnumeradoToStr(t, kTrafegoMutuo); }
TpcteTrafegoMutuo StrToTrafegoMutuo(bool& ok, std::string_view s) {
  return dfe::StrToEnumerado(ok, s, kTrafegoMutuo);
}
std::string indNegociavelToStr(TpcnindNegociavel t) { return dfe::EnumeradoToStr(t, kNegociavel); }
TpcnindNegociavel StrToindNegociavel(bool& ok, std::string_view s) {
  return dfe::StrToEnumerado(ok, s, kNegociavel);
}
std::string TpVeiculoToStr(TpcteTipoVeiculo t) { return dfe::EnumeradoToStr(t, kVeiculo); }
TpcteTipoVeiculo StrToTpVeiculo(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kVeiculo); }
std::string TpRspSeguroToStr(TpcteRspSeg t) { return dfe::EnumeradoToStr(t, kRspSeg); }
TpcteRspSeg StrToTpRspSeguro(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kRspSeg); }
std::string TpInfManuToStr(TpInfManu t) { return dfe::EnumeradoToStr(t, kInfManu); }
TpInfManu StrToTpInfManu(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kInfManu); }
// This pair is for layout 2.00 only. Writing imNR gives "7" here and "07" through TpInfManuToStr,
// so the caller must choose by document version and use the same variant in both directions.
std::string TpInfManuToStrV2(TpInfManu t) { return dfe::EnumeradoToStr(t, kInfManuV2); }
TpInfManu StrToTpInfManuV2(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kInfManuV2); }
std::string UniMedToStr(TpUniMed t) { return dfe::EnumeradoToStr(t, kUniMed); }
TpUniMed StrToUniMed(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kUniMed); }
std::string TpFretamentoToStr(TtpFretamento t) { return dfe::EnumeradoToStr(t, kFretamento); }
TtpFretamento StrToTpFretamento(bool& ok, std::string_view s) {
  return dfe::StrToEnumerado(ok, s, kFretamento);
}
std::string TEspecieToStr(TEspecie t) { return dfe::EnumeradoToStr(t, kEspecie); }
TEspecie StrToTEspecie(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kEspecie); }
std::string tpNumerarioToStr(TtpNumerario t) { return dfe::EnumeradoToStr(t, kNumerario); }
TtpNumerario StrTotpNumerario(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kNumerario); }
std::string tpCompToStr(TtpComp t) { return dfe::EnumeradoToStr(t, kComp); }
TtpComp StrTotpComp(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kComp); }
std::string CRTCTeToStr(TCRT t) { return dfe::EnumeradoToStr(t, kCRT); }
TCRT StrToCRTCTe(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kCRT); }
std::string tpMotivoToStr(TtpMotivo t) { return dfe::EnumeradoToStr(t, kMotivo); }
TtpMotivo StrTotpMotivo(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kMotivo); }
// Turns a layout into its service name; the schema for the same layout comes from LayOutToSchema
// below. A new layout therefore needs an entry in kLayOut and a case in that switch.
std::string LayOutToServico(TLayOutCTe t) { return dfe::EnumeradoToStr(t, kLayOut); }
TLayOutCTe ServicoToLayOut(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kLayOut); }
// From here on come the writers for the readable texts. They take the same members as the code
// writers, so fpAPagar gives "A PAGAR" here and "1" from tpforPagToStr.
std::string tpforPagToStrText(TpcteFormaPagamento t) { return dfe::EnumeradoToStr(t, kForPagTexto); }
std::string tpCTToStrText(TpcteTipoCTe t) { return dfe::EnumeradoToStr(t, kTpCTeTexto); }
std::string TpServToStrText(TpcteTipoServico t) { return dfe::EnumeradoToStr(t, kTpServTexto); }
std::string TpTomadorToStrText(TpcteTomador t) { return dfe::EnumeradoToStr(t, kTomadorTexto); }
// Shows rsEmitenteCTe as the shorter "EMITENTE"; the member behind it is the same one
// TpRspSeguroToStr writes as "4".
std::string TpRspSeguroToStrText(TpcteRspSeg t) { return dfe::EnumeradoToStr(t, kRspSegTexto); }

double VersaoCTeToDbl(TVersaoCTe t) {
  switch (t) {
    case TVersaoCTe::ve200: return 2.0;
    case TVersaoCTe::ve300: return 3.0;
    case TVersaoCTe::ve400: return 4.0;
  }
  // Reached only by a value outside the three members, such as one made by a cast. DblToVersaoCTe
  // does not accept 0.0, so the result cannot pass for a version on the way back.
  return 0.0;
}

TVersaoCTe DblToVersaoCTe(bool& ok, double d) {
  // Success is assumed and withdrawn at the end, so ok is set on every path and the caller's
  // earlier value never survives.
  ok = true;
  // Exact comparison works because 2.0, 3.0 and 4.0 have exact binary forms. There is no
  // tolerance: 3.1 or 2.9999 matches nothing and ends as a failure.
  if (d == 2.0) return TVersaoCTe::ve200;
  if (d == 3.0) return TVersaoCTe::ve300;
  if (d == 4.0) return TVersaoCTe::ve400;
  ok = false;
  // With ok false this is only a placeholder; a caller that ignores ok would take an unknown
  // number for layout 2.00.
  return TVersaoCTe::ve200;
}

std::string ModeloCTeToPrefixo(TModeloCTe t) {
  switch (t) {
    case TModeloCTe::moGTVe: return "GTVe";
    case TModeloCTe::moCTeOS: return "CTeOS";
    // Covers moCTe and also any value outside the enumeration, so the prefix is never empty. A new
    // model gets "CTe" until it has its own case.
    default: return "CTe";
  }
}

TSchemaCTe LayOutToSchema(TLayOutCTe t) {
  using enum TLayOutCTe;
  // There is no default label, so compilers that check enum switches can warn when a new layout
  // has no case. Several layouts may lead to one schema: both event services use schEventoCTe, and
  // normal and synchronous reception both use schCTe.
  switch (t) {
    case LayCTeRecepcao: return TSchemaCTe::schCTe;
    case LayCTeRetRecepcao: return TSchemaCTe::schconsReciCTe;
    case LayCTeCancelamento: return TSchemaCTe::schcancCTe;
    case LayCTeInutilizacao: return TSchemaCTe::schInutCTe;
    case LayCTeConsulta: return TSchemaCTe::schconsSitCTe;
    case LayCTeStatusServico: return TSchemaCTe::schconsStatServCTe;
    case LayCTeCadastro: return TSchemaCTe::schconsCad;
    case LayCTeEvento: return TSchemaCTe::schEventoCTe;
    case LayCTeEventoAN: return TSchemaCTe::schEventoCTe;
    case LayCTeDistDFeInt: return TSchemaCTe::schdistDFeInt;
    case LayCTeRecepcaoOS: return TSchemaCTe::schCTeOS;
    case LayCTeRecepcaoSinc: return TSchemaCTe::schCTe;
    case LayCTeRecepcaoGTVe: return TSchemaCTe::schGTVe;
    // The URL entries have no message to validate, so they get schErro, the same result as a value
    // outside the enumeration. Passed on to SchemaCTeToStr, it gives the text "Erro", not an empty
    // one, so test for schErro before building a file name.
    case LayCTeURLQRCode: return TSchemaCTe::schErro;
    case LayURLConsultaCTe: return TSchemaCTe::schErro;
  }
  return TSchemaCTe::schErro;
}

std::string SchemaCTeToStr(TSchemaCTe t) {
  auto i = static_cast<size_t>(t);
  // Guards the array access: a value past the last name gives an empty string. A negative value is
  // caught as well, because the cast to size_t makes it very large.
  if (i >= kNomesSchema.size()) return {};
  // Drops the three letters "sch", so schcteModalAereo becomes "cteModalAereo". Every entry in
  // kNomesSchema must keep that prefix, or the first letters of the real name would be cut off.
  return std::string(kNomesSchema[i].substr(3));
}

// Knows only the fourteen codes in kEvento. A new CT-e event has to be added there before this
// function can recognise it.
dfe::TpcnTpEvento StrToTpEventoCTe(bool& ok, std::string_view s) { return dfe::StrToEnumerado(ok, s, kEvento); }

// The modal argument is unnamed because it does not affect the result: ve300 gives "3.00" for any
// modal. If one modal ever needs its own version, this is the place to branch on it.
std::string GetVersaoModalCTe(TVersaoCTe AVersaoDF, dfe::TpcteModal /*AModal*/) {
  // Every modal group follows the document's own layout version.
  return VersaoCTeToStr(AVersaoDF);
}

// Passes the address of StrToTpEventoCTe, so its signature must stay the one the shared
// registration expects. Nothing here calls this function by itself; the program has to do so
// before it relies on the shared code to read events under the name "CTe".
void RegistrarEventosCTe() { dfe::RegisterStrToTpEventoDFe(&StrToTpEventoCTe, "CTe"); }

}  // namespace cte
