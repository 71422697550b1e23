#pragma once
// Code tables of the national layouts: each coded field is an enumeration,
// turned into its layout code at the XML boundary and back.
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/util/text/text.h"

namespace dfe {

// ---- Coded enumerations (members in layout order) ---------------------------

enum class TpcnTipoAmbiente { taProducao, taHomologacao };
enum class TpcnTipoEmissao { teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine };
enum class TpcnTipoImpressao { tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica };
enum class TpcnProcessoEmissao {
  peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco };
enum class TpcteTipoRodado { trNaoAplicavel, trTruck, trToco, trCavaloMecanico, trVAN, trUtilitario, trOutros };
enum class TpcteTipoCarroceria { tcNaoAplicavel, tcAberta, tcFechada, tcGraneleira, tcPortaContainer, tcSider };
enum class TpcteModeloNF { moNF011AAvulsa, moNFProdutor };
enum class TpcnUnidTransp { utRodoTracao, utRodoReboque, utNavio, utBalsa, utAeronave, utVagao, utOutros };
enum class TpcnUnidCarga { ucContainer, ucULD, ucPallet, ucOutros };
enum class TpcnindIEDest { inContribuinte, inIsento, inNaoContribuinte };
enum class TpcteProp { tpTACAgregado, tpTACIndependente, tpOutros };
enum class TUnidMed { uM3, uKG, uTON, uUNIDADE, uLITROS, uMMBTU };
enum class TpcteModal { mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal };
enum class TTipoNavegacao { tnInterior, tnCabotagem };
enum class TIndicador { tiSim, tiNao };
enum class TSituacaoDFe { snAutorizado, snDenegado, snCancelado, snEncerrado };
enum class TpcnTipoNFe { tnEntrada, tnSaida };

enum class TpcnCSTIcms {
  cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80, cst81, cst90,
  cstPart10, cstPart90, cstRep41, cstVazio, cstICMSOutraUF, cstICMSSN, cstRep60, cst02, cst15, cst53, cst61,
  cst01, cst12, cst13, cst14, cst21, cst72, cst73, cst74 };

// ---- Enumerations without codes ---------------------------------------------

enum class TpcnTipoCampo {
  tcStr, tcInt, tcDat, tcDatHor, tcEsp, tcDe2, tcDe3, tcDe4, tcDe5, tcDe6, tcDe7, tcDe8, tcDe10, tcHor,
  tcDatCFe, tcHorCFe, tcDatVcto, tcDatHorCFe, tcBoolStr, tcStrOrig, tcNumStr, tcInt64, tcDe1, tcDatBol };
// Decimal places of the decimal field types (tcDe1 to tcDe10); -1 for the others.
int CasasDecimais(TpcnTipoCampo t);

enum class TpcnFormatoGravacao { fgXML, fgTXT };
enum class TpcnTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
enum class TpcnTamanhoPapel { tpA4, tpA4_2vias, tpA5 };
enum class TPosRecibo { prCabecalho, prRodape, prEsquerda };
enum class TPosReciboLayout { prlPadrao, prlBarra };
enum class TDetFormato { tdetInteger, tdetMascara };
enum class TSchemaDFe {
  schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS, schprocEventoCTe,
  schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe, schprocEventoBPe, schprocGTVe };

// ---- Event types ----------------------------------------------------------------

enum class TpcnTpEvento {
  teNaoMapeado, teCCe, teCancelamento, teManifDestConfirmacao, teManifDestCiencia, teManifDestDesconhecimento,
  teManifDestOperNaoRealizada, teEncerramento, teEPEC, teInclusaoCondutor, teMultiModal, teRegistroPassagem,
  teRegistroPassagemBRId, teEPECNFe, teRegistroCTe, teRegistroPassagemNFeCancelado, teRegistroPassagemNFeRFID,
  teCTeCancelado, teMDFeCancelado, teVistoriaSuframa, tePedProrrog1, tePedProrrog2, teCanPedProrrog1,
  teCanPedProrrog2, teEventoFiscoPP1, teEventoFiscoPP2, teEventoFiscoCPP1, teEventoFiscoCPP2, teRegistroPassagemNFe,
  teConfInternalizacao, teCTeAutorizado, teMDFeAutorizado, tePrestDesacordo, teGTV, teMDFeAutorizado2,
  teNaoEmbarque, teMDFeCancelado2, teMDFeAutorizadoComCTe, teRegPasNfeProMDFe, teRegPasNfeProMDFeCte,
  teRegPasAutMDFeComCte, teCancelamentoMDFeAutComCTe, teAverbacaoExportacao, teAutCteComplementar,
  teCancCteComplementar, teCTeSubstituicao, teCTeAnulacao, teLiberacaoEPEC, teLiberacaoPrazoCanc,
  teAutorizadoRedespacho, teautorizadoRedespIntermed, teAutorizadoSubcontratacao, teautorizadoServMultimodal,
  teCancSubst, teAlteracaoPoltrona, teComprEntrega, teCancComprEntrega, teInclusaoDFe, teAutorizadoSubstituicao,
  teAutorizadoAjuste, teLiberacaoPrazoCancelado, tePagamentoOperacao, teExcessoBagagem, teEncerramentoFisco,
  teComprEntregaNFe, teCancComprEntregaNFe, teAtorInteressadoNFe, teComprEntregaCTe, teCancComprEntregaCTe,
  teConfirmaServMDFe, teAlteracaoPagtoServMDFe, teCancPrestDesacordo, teInsucessoEntregaCTe,
  teCancInsucessoEntregaCTe, teInsucessoEntregaNFe, teCancInsucessoEntregaNFe, teConcFinanceira,
  teCancConcFinanceira };

inline constexpr size_t kTpEventoCount = 78;
// Codes indexed by the member's ordinal; several members share a code.
extern const std::array<std::string_view, kTpEventoCount> TpcnTpEventoString;

// ---- Generic lookups ------------------------------------------------------------
// Two parallel lists of the same length: codes and members.

// The member whose code equals `s` without regard to case (the last match
// wins); no match: ok = false and the first member.
template <class E>
E StrToEnumerado(bool& ok, std::string_view s, std::initializer_list<std::string_view> codes,
                 std::initializer_list<E> values) {
  ok = false;
  E result = *values.begin();
  auto v = values.begin();
  for (auto c = codes.begin(); c != codes.end() && v != values.end(); ++c, ++v) {
    if (platform::util::SameText(*c, s)) {
      result = *v;
      ok = true;
    }
  }
  return result;
}

// The code of member `t` (the last match wins); empty when it has none.
template <class E>
std::string EnumeradoToStr(E t, std::initializer_list<std::string_view> codes, std::initializer_list<E> values) {
  std::string result;
  auto v = values.begin();
  for (auto c = codes.begin(); c != codes.end() && v != values.end(); ++c, ++v)
    if (*v == t) result = std::string(*c);
  return result;
}

// The same lookups over fixed tables, so one table serves both directions.
template <class E, size_t N>
struct TTabelaCodigos {
  std::array<std::string_view, N> codes;
  std::array<E, N> values;
};

template <class E, size_t N>
E StrToEnumerado(bool& ok, std::string_view s, const TTabelaCodigos<E, N>& t) {
  ok = false;
  E result = t.values[0];
  for (size_t i = 0; i < N; ++i) {
    if (platform::util::SameText(t.codes[i], s)) {
      result = t.values[i];
      ok = true;
    }
  }
  return result;
}

template <class E, size_t N>
std::string EnumeradoToStr(E v, const TTabelaCodigos<E, N>& t) {
  std::string result;
  for (size_t i = 0; i < N; ++i)
    if (t.values[i] == v) result = std::string(t.codes[i]);
  return result;
}

// The code at the member's ordinal; the caller's table covers every ordinal.
template <class E, size_t N>
std::string EnumeradoToStr2(E t, const std::array<std::string_view, N>& codes) {
  return std::string(codes.at(static_cast<size_t>(t)));
}

// ---- Conversions ------------------------------------------------------------------

std::string TpImpToStr(TpcnTipoImpressao t);
TpcnTipoImpressao StrToTpImp(bool& ok, std::string_view s);
std::string TpEmisToStr(TpcnTipoEmissao t);
TpcnTipoEmissao StrToTpEmis(bool& ok, std::string_view s);
std::string TpAmbToStr(TpcnTipoAmbiente t);
TpcnTipoAmbiente StrToTpAmb(bool& ok, std::string_view s);
std::string procEmiToStr(TpcnProcessoEmissao t);
TpcnProcessoEmissao StrToprocEmi(bool& ok, std::string_view s);
std::string CSTICMSToStr(TpcnCSTIcms t);
TpcnCSTIcms StrToCSTICMS(bool& ok, std::string_view s);
std::string CSTICMSToStrTagPosText(TpcnCSTIcms t);
std::string TpRodadoToStr(TpcteTipoRodado t);
TpcteTipoRodado StrToTpRodado(bool& ok, std::string_view s);
std::string TpCarroceriaToStr(TpcteTipoCarroceria t);
TpcteTipoCarroceria StrToTpCarroceria(bool& ok, std::string_view s);
std::string ModeloNFToStr(TpcteModeloNF t);
TpcteModeloNF StrToModeloNF(bool& ok, std::string_view s);
std::string TpEventoToStr(TpcnTpEvento t);
std::string TpEventoToDescStr(TpcnTpEvento t);
std::string UnidTranspToStr(TpcnUnidTransp t);
TpcnUnidTransp StrToUnidTransp(bool& ok, std::string_view s);
std::string UnidCargaToStr(TpcnUnidCarga t);
TpcnUnidCarga StrToUnidCarga(bool& ok, std::string_view s);
std::string indIEDestToStr(TpcnindIEDest t);
TpcnindIEDest StrToindIEDest(bool& ok, std::string_view s);
std::string TpPropToStr(TpcteProp t);
TpcteProp StrToTpProp(bool& ok, std::string_view s);
std::string UnidMedToStr(TUnidMed t);
TUnidMed StrToUnidMed(bool& ok, std::string_view s);
std::string UnidMedToDescricaoStr(TUnidMed t);
TSituacaoDFe StrToSituacaoDFe(bool& ok, std::string_view s);
std::string TpModalToStr(TpcteModal t);
TpcteModal StrToTpModal(bool& ok, std::string_view s);
std::string TpModalToStrText(TpcteModal t);
std::string TpNavegacaoToStr(TTipoNavegacao t);
TTipoNavegacao StrToTpNavegacao(bool& ok, std::string_view s);
std::string TIndicadorToStr(TIndicador t);
TIndicador StrToTIndicador(bool& ok, std::string_view s);
TpcnTipoNFe StrToTpNF(bool& ok, std::string_view s);
// Raises EVAZaException "\"<name>\" não é um valor TSchemaDFe válido." for an unknown schema.
TSchemaDFe StrToSchemaDFe(std::string_view s);
// The member's name as written in code ("schprocCTe").
std::string SchemaDFeToStr(TSchemaDFe t);

// ---- States -----------------------------------------------------------------------

extern const std::array<std::string_view, 27> DFeUF;
extern const std::array<int, 27> DFeUFCodigo;
// IBGE code of exact (upper-case) state letters; -1 when unknown.
int UFtoCUF(std::string_view UF);
// Letters of an IBGE state code; empty when unknown.
std::string CUFtoUF(int CUF);

// ---- Event-kind registry ------------------------------------------------------------
// Each document library registers the parser of its own event codes under its
// kind's name ("CTe", "MDFe"), once, during program start.

using TStrToTpEventoMethod = std::function<TpcnTpEvento(bool& ok, std::string_view s)>;

void RegisterStrToTpEventoDFe(TStrToTpEventoMethod AConvertProcedure, std::string_view ADFe);
// Reads event code `s` for kind `aDFe` (any letter case); teNaoMapeado, with
// `ok` untouched, when no parser is registered for that kind.
TpcnTpEvento StrToTpEventoDFe(bool& ok, std::string_view s, std::string_view aDFe);

}  // namespace dfe
