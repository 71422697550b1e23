/*
 * Translates between the enumerations used in fiscal documents and the text codes that stand for
 * them. Most conversions are one-line calls that hand a constant table, pairing codes and members
 * by position, to a shared lookup. Event types, schema names and state codes use plain arrays
 * instead, where the position itself carries the meaning, so their order must not change on its
 * own. The one piece of mutable state is the list of event converters per document type:
 * RegisterStrToTpEventoDFe fills it at start-up, and StrToTpEventoDFe consults it afterwards.
 */
#include "dfe/code_tables.h"

#include <vector>

#include "platform/util/exceptions.h"

namespace dfe {

using C = TpcnCSTIcms;
using M = TpcnTpEvento;

namespace {
// In this and the following tables the first list holds the codes and the second the members,
// matched by position: "4" belongs to tiNFCe because both are fifth. A new entry needs its code
// and its member at the same place, and the size in the type raised.
constexpr TTabelaCodigos<TpcnTipoImpressao, 6> kImp = {{"0", "1", "2", "3", "4", "5"},
    {TpcnTipoImpressao::tiSemGeracao, TpcnTipoImpressao::tiRetrato, TpcnTipoImpressao::tiPaisagem, TpcnTipoImpressao::tiSimplificado, TpcnTipoImpressao::tiNFCe, TpcnTipoImpressao::tiMsgEletronica}};
// These codes start at "1", not "0", so a code cannot be obtained from a member's place in the
// list; teNormal is "1" and teOffLine is "9".
constexpr TTabelaCodigos<TpcnTipoEmissao, 9> kEmis = {{"1", "2", "3", "4", "5", "6", "7", "8", "9"},
    {TpcnTipoEmissao::teNormal, TpcnTipoEmissao::teContingencia, TpcnTipoEmissao::teSCAN, TpcnTipoEmissao::teDPEC, TpcnTipoEmissao::teFSDA, TpcnTipoEmissao::teSVCAN, TpcnTipoEmissao::teSVCRS, TpcnTipoEmissao::teSVCSP, TpcnTipoEmissao::teOffLine}};
constexpr TTabelaCodigos<TpcnTipoAmbiente, 2> kAmb = {{"1", "2"},
    {TpcnTipoAmbiente::taProducao, TpcnTipoAmbiente::taHomologacao}};
constexpr TTabelaCodigos<TpcnProcessoEmissao, 4> kProcEmi = {{"0", "1", "2", "3"},
    {TpcnProcessoEmissao::peAplicativoContribuinte, TpcnProcessoEmissao::peAvulsaFisco, TpcnProcessoEmissao::peAvulsaContribuinte, TpcnProcessoEmissao::peContribuinteAplicativoFisco}};
// Two-digit codes keep their leading zero because they are text, not numbers: trTruck is "01", not
// "1".
constexpr TTabelaCodigos<TpcteTipoRodado, 7> kRodado = {{"00", "01", "02", "03", "04", "05", "06"},
    {TpcteTipoRodado::trNaoAplicavel, TpcteTipoRodado::trTruck, TpcteTipoRodado::trToco, TpcteTipoRodado::trCavaloMecanico, TpcteTipoRodado::trVAN, TpcteTipoRodado::trUtilitario, TpcteTipoRodado::trOutros}};
constexpr TTabelaCodigos<TpcteTipoCarroceria, 6> kCarroceria = {{"00", "01", "02", "03", "04", "05"},
    {TpcteTipoCarroceria::tcNaoAplicavel, TpcteTipoCarroceria::tcAberta, TpcteTipoCarroceria::tcFechada, TpcteTipoCarroceria::tcGraneleira, TpcteTipoCarroceria::tcPortaContainer, TpcteTipoCarroceria::tcSider}};
constexpr TTabelaCodigos<TpcteModeloNF, 2> kModeloNF = {{"01", "04"},
    {TpcteModeloNF::moNF011AAvulsa, TpcteModeloNF::moNFProdutor}};
constexpr TTabelaCodigos<TpcnUnidTransp, 7> kUnidTransp = {{"1", "2", "3", "4", "5", "6", "7"},
    {TpcnUnidTransp::utRodoTracao, TpcnUnidTransp::utRodoReboque, TpcnUnidTransp::utNavio, TpcnUnidTransp::utBalsa, TpcnUnidTransp::utAeronave, TpcnUnidTransp::utVagao, TpcnUnidTransp::utOutros}};
constexpr TTabelaCodigos<TpcnUnidCarga, 4> kUnidCarga = {{"1", "2", "3", "4"},
    {TpcnUnidCarga::ucContainer, TpcnUnidCarga::ucULD, TpcnUnidCarga::ucPallet, TpcnUnidCarga::ucOutros}};
// The codes jump from "2" to "9", so they have to be listed and cannot be computed.
constexpr TTabelaCodigos<TpcnindIEDest, 3> kIEDest = {{"1", "2", "9"},
    {TpcnindIEDest::inContribuinte, TpcnindIEDest::inIsento, TpcnindIEDest::inNaoContribuinte}};
constexpr TTabelaCodigos<TpcteProp, 3> kProp = {{"0", "1", "2"},
    {TpcteProp::tpTACAgregado, TpcteProp::tpTACIndependente, TpcteProp::tpOutros}};
constexpr TTabelaCodigos<TUnidMed, 6> kUnidMed = {{"00", "01", "02", "03", "04", "05"},
    {TUnidMed::uM3, TUnidMed::uKG, TUnidMed::uTON, TUnidMed::uUNIDADE, TUnidMed::uLITROS, TUnidMed::uMMBTU}};
constexpr TTabelaCodigos<TSituacaoDFe, 4> kSituacao = {{"1", "2", "3", "4"},
    {TSituacaoDFe::snAutorizado, TSituacaoDFe::snDenegado, TSituacaoDFe::snCancelado, TSituacaoDFe::snEncerrado}};
constexpr TTabelaCodigos<TpcteModal, 6> kModal = {{"01", "02", "03", "04", "05", "06"},
    {TpcteModal::mdRodoviario, TpcteModal::mdAereo, TpcteModal::mdAquaviario, TpcteModal::mdFerroviario, TpcteModal::mdDutoviario, TpcteModal::mdMultimodal}};
constexpr TTabelaCodigos<TTipoNavegacao, 2> kNavegacao = {{"0", "1"},
    {TTipoNavegacao::tnInterior, TTipoNavegacao::tnCabotagem}};
// Listed with "1" first: tiSim is "1" and tiNao is "0". Swapping only one of the two lists would
// invert every indicator written and read.
constexpr TTabelaCodigos<TIndicador, 2> kIndicador = {{"1", "0"},
    {TIndicador::tiSim, TIndicador::tiNao}};
constexpr TTabelaCodigos<TpcnTipoNFe, 2> kTipoNFe = {{"0", "1"},
    {TpcnTipoNFe::tnEntrada, TpcnTipoNFe::tnSaida}};
// Written and read codes differ for the shared-tax and pass-on members, so
// writing and reading again does not always give the same member.
constexpr std::array<C, 25> kCSTMembros = {C::cstVazio, C::cst00, C::cst10, C::cst20, C::cst30, C::cst40, C::cst41, C::cst45, C::cst50, C::cst51,
       C::cst60, C::cst70, C::cst80, C::cst81, C::cst90, C::cstICMSOutraUF, C::cstICMSSN, C::cstPart10,
       C::cstPart90, C::cstRep41, C::cstRep60, C::cst02, C::cst15, C::cst53, C::cst61};
// Codes for writing, where several members share one: "90" stands for cst90, cstICMSOutraUF and
// cstPart90, and "10" for cst10 and cstPart10. The CST tables all use kCSTMembros, so a new member
// has to be inserted at the same position in each of them.
constexpr TTabelaCodigos<C, 25> kCSTEscrito = {{"", "00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80", "81", "90", "90", "SN", "10", "90",
       "41", "60", "02", "15", "53", "61"}, kCSTMembros};
// Codes for reading, where each one is distinct, so a text selects a single member. cstICMSOutraUF
// is read from "91" and cstPart10 from "10part". A cstPart10 written as "10" therefore comes back
// as cst10, and a cstRep60 written as "60" comes back as cst60.
constexpr TTabelaCodigos<C, 25> kCSTLido = {{"", "00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80", "81", "90", "91", "SN", "10part",
       "90part", "41rep", "60rep", "02", "15", "53", "61"}, kCSTMembros};
// Descriptions for people, not codes to be read back. The leading number is not always the
// member's own code: cstICMSSN is written as "SN" but described as "90 - SIMPLES NACIONAL", and
// several entries begin with the same number.
constexpr TTabelaCodigos<C, 25> kCSTTexto = {{"VAZIO", "00 - TRIBUTAÇÃO NORMAL DO ICMS", "10 - TRIBUTAÇÃO COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA",
       "20 - TRIBUTAÇÃO COM REDUÇÃO DE BC DO ICMS",
       "30 - TRIBUTAÇÃO ISENTA E COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA", "40 - ICMS ISENÇÃO",
       "41 - ICMS NÃO TRIBUTADO", "45 - ICMS ISENTO, NÃO TRIBUTADO OU DIFERIDO", "50 - ICMS SUSPENSÃO",
       "51 - ICMS DIFERIDO", "60 - ICMS COBRADO POR SUBSTITUIÇÃO TRIBUTÁRIA",
       "70 - TRIBUTAÇÃO COM REDUÇÃO DE BC E COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA",
       "80 - RESPONSABILIDADE DO RECOLHIMENTO DO ICMS ATRIBUÍDO AO TOMADOR OU 3° POR ST",
       "81 - ICMS DEVIDO À OUTRA UF", "90 - ICMS OUTROS",
       "90 - ICMS DEVIDO A UF DE ORIGEM DA PRESTACAO, QUANDO DIFERENTE DA UF DO EMITENTE",
       "90 - SIMPLES NACIONAL",
       "10 - TRIBUTADA E COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA - PARTILHA",
       "90 - OUTROS - PARTILHA", "41 - NÃO TRIBUTADO - REPASSE",
       "60 - COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA - REPASSE",
       "02 - Tributação monofásica própria sobre combustíveis",
       "15 - Tributação monofásica própria e com responsabilidade pela retenção sobre combustíveis",
       "53 - Tributação monofásica sobre combustíveis com recolhimento diferido",
       "61 - Tributação monofásica sobre combustíveis cobrada anteriormente"}, kCSTMembros};
}  // namespace

// Gives the number of decimal places a field type stands for, such as 4 for tcDe4. The cases go
// from eight straight to ten; there is none for nine.
int CasasDecimais(TpcnTipoCampo t) {
  switch (t) {
    case TpcnTipoCampo::tcDe1: return 1;
    case TpcnTipoCampo::tcDe2: return 2;
    case TpcnTipoCampo::tcDe3: return 3;
    case TpcnTipoCampo::tcDe4: return 4;
    case TpcnTipoCampo::tcDe5: return 5;
    case TpcnTipoCampo::tcDe6: return 6;
    case TpcnTipoCampo::tcDe7: return 7;
    case TpcnTipoCampo::tcDe8: return 8;
    case TpcnTipoCampo::tcDe10: return 10;
    // Types without a fixed number of places give -1, so a caller must test for a negative result
    // before using it as a precision.
    default: return -1;
  }
}

// Both directions of a pair use the same table, so a code changed there changes for writing and
// reading together. The reading functions pass the caller's ok on to the lookup, and it should be
// checked before the returned member is used.
std::string TpImpToStr(TpcnTipoImpressao t) { return EnumeradoToStr(t, kImp); }
TpcnTipoImpressao StrToTpImp(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kImp); }
std::string TpEmisToStr(TpcnTipoEmissao t) { return EnumeradoToStr(t, kEmis); }
TpcnTipoEmissao StrToTpEmis(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kEmis); }
std::string TpAmbToStr(TpcnTipoAmbiente t) { return EnumeradoToStr(t, kAmb); }
TpcnTipoAmbiente StrToTpAmb(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kAmb); }
std::string procEmiToStr(TpcnProcessoEmissao t) { return EnumeradoToStr(t, kProcEmi); }
TpcnProcessoEmissao StrToprocEmi(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kProcEmi); }
std::string TpRodadoToStr(TpcteTipoRodado t) { return EnumeradoToStr(t, kRodado); }
TpcteTipoRodado StrToTpRodado(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kRodado); }
std::string TpCarroceriaToStr(TpcteTipoCarroceria t) { return EnumeradoToStr(t, kCarroceria); }
TpcteTipoCarroceria StrToTpCarroceria(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kCarroceria); }
std::string ModeloNFToStr(TpcteModeloNF t) { return EnumeradoToStr(t, kModeloNF); }
TpcteModeloNF StrToModeloNF(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kModeloNF); }
std::string UnidTranspToStr(TpcnUnidTransp t) { return EnumeradoToStr(t, kUnidTransp); }
TpcnUnidTransp StrToUnidTransp(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kUnidTransp); }
std::string UnidCargaToStr(TpcnUnidCarga t) { return EnumeradoToStr(t, kUnidCarga); }
TpcnUnidCarga StrToUnidCarga(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kUnidCarga); }
std::string indIEDestToStr(TpcnindIEDest t) { return EnumeradoToStr(t, kIEDest); }
TpcnindIEDest StrToindIEDest(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kIEDest); }
std::string TpPropToStr(TpcteProp t) { return EnumeradoToStr(t, kProp); }
TpcteProp StrToTpProp(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kProp); }
std::string UnidMedToStr(TUnidMed t) { return EnumeradoToStr(t, kUnidMed); }
TUnidMed StrToUnidMed(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kUnidMed); }
TSituacaoDFe StrToSituacaoDFe(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kSituacao); }
std::string TpModalToStr(TpcteModal t) { return EnumeradoToStr(t, kModal); }
TpcteModal StrToTpModal(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kModal); }
std::string TpNavegacaoToStr(TTipoNavegacao t) { return EnumeradoToStr(t, kNavegacao); }
TTipoNavegacao StrToTpNavegacao(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kNavegacao); }
std::string TIndicadorToStr(TIndicador t) { return EnumeradoToStr(t, kIndicador); }
TIndicador StrToTIndicador(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kIndicador); }
TpcnTipoNFe StrToTpNF(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kTipoNFe); }

// Unlike the pairs above, writing and reading CST use different tables, so the member's identity
// can be lost on the way. Code that must keep the difference between cst90 and cstPart90 has to
// hold on to the member, not the written code.
std::string CSTICMSToStr(TpcnCSTIcms t) { return EnumeradoToStr(t, kCSTEscrito); }
TpcnCSTIcms StrToCSTICMS(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kCSTLido); }
std::string CSTICMSToStrTagPosText(TpcnCSTIcms t) { return EnumeradoToStr(t, kCSTTexto); }

std::string UnidMedToDescricaoStr(TUnidMed t) {
  switch (t) {
    case TUnidMed::uM3: return "M3";
    case TUnidMed::uKG: return "KG";
    case TUnidMed::uTON: return "TON";
    case TUnidMed::uUNIDADE: return "UND";
    case TUnidMed::uLITROS: return "LT";
    case TUnidMed::uMMBTU: return "MMBTU";
  }
  // Reached only by a value that matches none of the cases, for example one cast from a number;
  // the caller gets a visible text instead of an empty one.
  return "NÃO DEFINIDO";
}

std::string TpModalToStrText(TpcteModal t) {
  switch (t) {
    case TpcteModal::mdRodoviario: return "RODOVIÁRIO";
    case TpcteModal::mdAereo: return "AÉREO";
    case TpcteModal::mdAquaviario: return "AQUAVIÁRIO";
    case TpcteModal::mdFerroviario: return "FERROVIÁRIO";
    case TpcteModal::mdDutoviario: return "DUTOVIÁRIO";
    case TpcteModal::mdMultimodal: return "MULTIMODAL";
  }
  // Here a value outside the cases gives an empty text, unlike UnidMedToDescricaoStr, which
  // returns a phrase.
  return {};
}

// The position is the numeric value of the event member, the same order as the descriptions in
// TpEventoToDescStr. Codes repeat: "110112" is at positions 7 (Encerramento) and 53
// (CancelamentoPorSubstituicao). A code alone therefore does not identify an event, which is why
// StrToTpEventoDFe also asks for the document type.
const std::array<std::string_view, kTpEventoCount> TpcnTpEventoString = {
    "-99999", "110110", "110111", "210200", "210210", "210220", "210240", "110112", "110113", "110114",
    "110160", "310620", "510620", "110140", "610600", "610501", "610550", "610601", "610611", "990900",
    "111500", "111501", "111502", "111503", "411500", "411501", "411502", "411503", "610500", "990910",
    "000000", "610610", "610110", "110170", "310610", "110115", "310611", "610614", "610510", "610514",
    "610554", "610615", "790700", "240130", "240131", "240140", "240150", "240160", "240170", "440130",
    "440140", "440150", "440160", "110112", "110116", "110180", "110181", "110115", "240140", "240150",
    "240170", "110116", "110117", "310112", "110130", "110131", "110150", "610130", "610131", "110117",
    "110118", "610111", "110190", "110191", "110192", "110193", "110750", "110751"};

std::string TpEventoToStr(TpcnTpEvento t) { return EnumeradoToStr2(t, TpcnTpEventoString); }

std::string TpEventoToDescStr(TpcnTpEvento t) {
  // The member name less its "te"; the empty ones are the second members of shared codes.
  static const std::array<std::string_view, kTpEventoCount> kDesc = {
      "NaoMapeado", "CCe", "Cancelamento", "ManifDestConfirmacao", "ManifDestCiencia", "ManifDestDesconhecimento",
      "ManifDestOperNaoRealizada", "Encerramento", "EPEC", "InclusaoCondutor", "MultiModal", "RegistroPassagem",
      "RegistroPassagemBRId", "EPECNFe", "RegistroCTe", "RegistroPassagemNFeCancelado", "RegistroPassagemNFeRFID",
      "CTeCancelado", "MDFeCancelado", "VistoriaSuframa", "PedProrrog1", "PedProrrog2", "CanPedProrrog1",
      "CanPedProrrog2", "EventoFiscoPP1", "EventoFiscoPP2", "EventoFiscoCPP1", "EventoFiscoCPP2",
      "RegistroPassagemNFe", "ConfInternalizacao", "CTeAutorizado", "MDFeAutorizado", "PrestDesacordo", "GTV",
      "MDFeAutorizado2", "NaoEmbarque", "MDFeCancelado2", "MDFeAutorizadoComCTe", "RegPasNfeProMDFe",
      "RegPasNfeProMDFeCte", "RegPasAutMDFeComCte", "CancelamentoMDFeAutComCTe", "AverbacaoExportacao",
      "AutCteComplementar", "CancCteComplementar", "CTeSubstituicao", "CTeAnulacao", "LiberacaoEPEC",
      "LiberacaoPrazoCanc", "AutorizadoRedespacho", "AutorizadoRedespIntermed", "AutorizadoSubcontratacao",
      "AutorizadoServMultimodal", "CancelamentoPorSubstituicao", "AlteracaoPoltrona", "", "", "", "", "", "", "",
      "ExcessoBagagem", "EncerramentoFisco", "ComprEntregaNFe", "CancComprEntregaNFe", "AtorInteressadoNFe",
      "ComprEntregaCTe", "CancComprEntregaCTe", "", "", "CancPrestDesacordo", "InsucessoEntregaCTe",
      "CancInsucessoEntregaCTe", "", "", "ConcFinanceira", "CancConcFinanceira"};
  // The member's numeric value is the index; at() throws std::out_of_range for a value beyond the
  // table instead of reading past its end. The result can be empty, so a caller showing it needs
  // to allow for that.
  return std::string(kDesc.at(static_cast<size_t>(t)));
}

namespace {
// Each name sits at the numeric value of its TSchemaDFe member. Both functions below depend on
// that order, so a member inserted in the middle of the enumeration needs its name inserted at the
// same place.
constexpr std::array<std::string_view, 15> kSchemaNames = {
    "schresNFe", "schresEvento", "schprocNFe", "schprocEventoNFe", "schresCTe",
    "schprocCTe", "schprocCTeOS", "schprocEventoCTe", "schresMDFe", "schprocMDFe",
    "schprocEventoMDFe", "schresBPe", "schprocBPe", "schprocEventoBPe", "schprocGTVe"};
}

TSchemaDFe StrToSchemaDFe(std::string_view s) {
  // Keeps only what comes before the first underscore, or the whole text when there is none.
  // "procNFe_abc" becomes "procNFe", gains the prefix on the next line, and is found as
  // "schprocNFe" at position 2.
  std::string name(s.substr(0, s.find('_')));
  // Names are accepted with or without the "sch" prefix. The comparison is case-sensitive, so
  // "SchresNFe" would get a second prefix and not be found.
  if (name.compare(0, 3, "sch") != 0) name = "sch" + name;
  for (size_t i = 0; i < kSchemaNames.size(); ++i)
    if (kSchemaNames[i] == name) return static_cast<TSchemaDFe>(i);
  // There is no ok flag here: an unknown name raises, and an empty one does too, since it becomes
  // just "sch". The message shows the name after cutting and prefixing, not the text received.
  throw platform::util::EVAZaException("\"" + name + "\" não é um valor TSchemaDFe válido.");
}

// Gives the full name with its "sch" prefix, which StrToSchemaDFe accepts back unchanged.
std::string SchemaDFeToStr(TSchemaDFe t) { return std::string(kSchemaNames.at(static_cast<size_t>(t))); }

const std::array<std::string_view, 27> DFeUF = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                                "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                                "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
// Runs parallel to DFeUF: SP and 35 are both at position 24. Reordering or extending one array
// without the other would give states the wrong codes.
const std::array<int, 27> DFeUFCodigo = {12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15,
                                         25, 41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17};

int UFtoCUF(std::string_view UF) {
  for (size_t i = 0; i < DFeUF.size(); ++i)
    if (DFeUF[i] == UF) return DFeUFCodigo[i];
  // An unknown abbreviation gives -1, which is not a state code. The match is exact, so "sp" in
  // lower case also ends here while "SP" gives 35.
  return -1;
}

std::string CUFtoUF(int CUF) {
  for (size_t i = 0; i < DFeUFCodigo.size(); ++i)
    if (DFeUFCodigo[i] == CUF) return std::string(DFeUF[i]);
  // A number that is no state's code gives an empty text, so check for that before placing the
  // result in a document.
  return {};
}

namespace {
struct TStrToTpEventoDFe {
  TStrToTpEventoMethod StrToTpEventoMethod;
  std::string NomeDFe;
};
// Filled while the program starts, before any document work; read-only afterwards.
std::vector<TStrToTpEventoDFe>& StrToTpEventoDFeList() {
  // Created on the first call, so a registration that runs during static initialization of another
  // source file finds a constructed list, whatever the order in which the files are initialized.
  static std::vector<TStrToTpEventoDFe> list;
  return list;
}
}  // namespace

void RegisterStrToTpEventoDFe(TStrToTpEventoMethod AConvertProcedure, std::string_view ADFe) {
  // Names are stored in upper case and StrToTpEventoDFe converts its argument the same way, so
  // "NFe" and "NFE" mean the same document.
  std::string name = platform::util::UpperCase(ADFe);
  auto& list = StrToTpEventoDFeList();
  // The first registration of a name wins; a later one for the same document is ignored without
  // notice. This also keeps names unique, which the search in StrToTpEventoDFe relies on.
  for (const auto& r : list)
    if (r.NomeDFe == name) return;
  list.push_back({std::move(AConvertProcedure), name});
}

TpcnTpEvento StrToTpEventoDFe(bool& ok, std::string_view s, std::string_view aDFe) {
  std::string name = platform::util::UpperCase(aDFe);
  // Returned when no converter is registered for the document. In that case ok is not touched and
  // keeps the value the caller gave it, so set it before calling and look at the returned member
  // as well.
  TpcnTpEvento result = M::teNaoMapeado;
  // The loop does not stop at a match, but as names are unique at most one converter runs. That
  // converter interprets the code for its own document type and sets the result, which settles
  // codes shared by several events.
  for (const auto& r : StrToTpEventoDFeList())
    if (r.NomeDFe == name) result = r.StrToTpEventoMethod(ok, s);
  return result;
}

}  // namespace dfe
