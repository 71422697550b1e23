#pragma once
// What every block writer of the EFD ICMS/IPI file shares: the exceptions, the
// coded-field enumerations with their converters, the opening-register base,
// the line hooks and the block base TVAZaSPED.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/util/dates/datetime.h"
#include "sped/efd/txt_writer.h"

namespace sped {

class EVAZaSPEDException : public platform::util::EVAZaException {
public:
  using EVAZaException::EVAZaException;
};
class EVAZaSPEDFiscalException : public EVAZaSPEDException {
public:
  using EVAZaSPEDException::EVAZaSPEDException;
};

// "O registro X deve ser filho do registro P, e não existe nenhum P pai!"
[[noreturn]] void RaiseSemPai(std::string_view registro, std::string_view pai);

// The last register of a list, for adding a child to it; an empty list raises
// the missing-parent message naming the register asked for and that level.
template <class L>
auto& UltimoDe(L& lista, std::string_view registro, std::string_view pai) {
  if (lista.Empty()) RaiseSemPai(registro, pai);
  return lista.Last();
}

// A hook that reads and may replace the text of one line.
using TWriteRegistroEvent = std::function<void(std::string& ALinha)>;
// A hook that inspects a register and may set AAbortar to skip it.
using TCheckRegistroEvent = std::function<void(const void* ARegistro, bool& AAbortar)>;

// ---- coded fields ------------------------------------------------------------

enum class TVAZaIndMov { imComDados, imSemDados };
enum class TVAZaIndPerfil { pfPerfilA, pfPerfilB, pfPerfilC, pfPerfilD, pfNenhum };
enum class TVAZaIndAtiv { atIndustrial, atOutros };
enum class TVAZaVersaoLeiauteSPEDFiscal {
  vlVersao100, vlVersao101, vlVersao102, vlVersao103, vlVersao104, vlVersao105,
  vlVersao106, vlVersao107, vlVersao108, vlVersao109, vlVersao110, vlVersao111,
  vlVersao112, vlVersao113, vlVersao114, vlVersao115, vlVersao116, vlVersao117,
  vlVersao118, vlVersao119
};
enum class TVAZaCodFin { raOriginal, raSubstituto };
enum class TVAZaTipoItem {
  tiMercadoriaRevenda, tiMateriaPrima, tiEmbalagem, tiProdutoProcesso, tiProdutoAcabado, tiSubproduto,
  tiProdutoIntermediario, tiMaterialConsumo, tiAtivoImobilizado, tiServicos, tiOutrosInsumos, tiOutras
};
enum class TVAZaIndOper { tpEntradaAquisicao, tpSaidaPrestacao };
enum class TVAZaIndEmit { edEmissaoPropria, edTerceiros };
enum class TVAZaIndPgto { tpVista, tpPrazo, tpOutros, tpSemPagamento, tpNenhum };
enum class TVAZaIndFrt {
  tfPorContaEmitente, tfPorContaDestinatario, tfPorContaTerceiros, tfProprioPorContaRemetente,
  tfProprioPorContaDestinatario, tfSemCobrancaFrete, tfNenhum
};
enum class TVAZaTipoFreteRedespacho { frSemRedespacho, frPorContaEmitente, frPorContaDestinatario, frOutros, frNenhum };
enum class TVAZaOrigemProcesso { opSefaz, opJusticaFederal, opJusticaEstadual, opSecexRFB, opOutros, opNenhum };
enum class TVAZaIndTipoOperacaoST { toCombustiveisLubrificantes, toLeasingVeiculos, toRecusadeRecebimento };
enum class TVAZaDoctoArrecada { daEstadualArrecadacao, daGNRE };
enum class TVAZaTipoTransporte { ttRodoviario, ttFerroviario, ttRodoFerroviario, ttAquaviario, ttDutoviario, ttAereo, ttOutros };
enum class TVAZaDoctoImporta { diImportacao, diSimplificadaImport };
enum class TVAZaTipoTitulo { tcDuplicata, tcCheque, tcPromissoria, tcRecibo, tcOutros };
enum class TVAZaIndMovFisica { mfSim, mfNao };
enum class TVAZaApuracaoIPI { iaMensal, iaDecendial, iaNenhum };
enum class TVAZaTipoBaseMedicamento { bmCalcTabeladoSugerido, bmCalMargemAgregado, bmCalListNegativa, bmCalListaPositiva, bmCalListNeutra };
enum class TVAZaTipoProduto { tpSimilar, tpGenerico, tpMarca };
enum class TVAZaTipoArmaFogo { tafPermitido, tafRestrito };
enum class TVAZaIndVeicOper { tovVendaPConcess, tovFaturaDireta, tovVendaDireta, tovVendaDConcess, tovVendaOutros };
enum class TVAZaIndRec { trPropria, trTerceiro };
enum class TVAZaTipoVeiculo { tvEmbarcacao, tvEmpuradorRebocador };
enum class TVAZaTipoNavegacao { tnInterior, tnCabotagem };
enum class TVAZaCodSit {
  sdRegular, sdExtempRegular, sdCancelado, sdCanceladoExtemp, sdDoctoDenegado, sdDoctoNumInutilizada,
  sdFiscalCompl, sdExtempCompl, sdRegimeEspecNEsp
};
enum class TVAZaTipoTarifa { tipExp, tipEnc, tipCI, tipOutra };
enum class TVAZaNaturezaFrete { nfNegociavel, nfNaoNegociavel };
enum class TVAZaIndReceita {
  recServicoPrestado, recCobrancaDebitos, recVendaMerc, recServicoPrePago, recOutrasProprias,
  recTerceiroCoFaturamento, recTerceiroOutras
};
enum class TVAZaServicoPrestado { spTelefonia, spComunicacaoDados, spTVAssinatura, spAcessoInternet, spMultimidia, spOutros };
enum class TVAZaMovimentoST { mstSemOperacaoST, mstComOperacaoST };
enum class TVAZaTipoAjuste { ajDebito, ajCredito };
enum class TVAZaOrigemDocto { odPorcessoJudicial, odProcessoAdminist, odPerDcomp, odDocumentoFiscal, odOutros };
enum class TVAZaIndProp { piInformante, piInformanteNoTerceiro, piTerceiroNoInformante };
enum class TVAZaTipoDocto { docDeclaracaoExportacao, docDeclaracaoSimplesExportacao, docDeclaracaoUnicaExportacao };
enum class TVAZaExportacao { exDireta, exIndireta };
enum class TVAZaIndTipoLeiaute { itlSimplificado, itlCompleto, itlRestritoSaldoEstoque };
enum class TVAZaIndEstoque { estPropInformantePoder, estPropInformanteTerceiros, estPropTerceirosInformante };
enum class TVAZaConhecEmbarque {
  ceAWB, ceMAWB, ceHAWB, ceCOMAT, ceRExpressas, ceEtiqREspressas, ceHrExpressas, ceAV7, ceBL, ceMBL, ceHBL,
  ceCTR, ceDSIC, ceComatBL, ceRWB, ceHRWB, ceTifDta, ceCP2, ceNaoIATA, ceMNaoIATA, ceHNaoIATA, ceCOutros
};
enum class TVAZaMedicao { medAnalogico, medDigital };
enum class TVAZaMovimentoBens { mbcSI, mbcIM, mbcIA, mbcCI, mbcMC, mbcBA, mbcAT, mbcPE, mbcOT };
enum class TVAZaGrupoTensao {
  gtNenhum, gtA1, gtA2, gtA3, gtA3a, gtA4, gtAS, gtB107, gtB108, gtB209, gtB2Rural, gtB2Irrigacao, gtB3, gtB4a, gtB4b
};
enum class TVAZaClasseConsumo {
  ccComercial, ccConsumoProprio, ccIluminacaoPublica, ccIndustrial, ccPoderPublico, ccResidencial, ccRural, ccServicoPublico
};
enum class TVAZaTpLigacao { tlNenhum, tlMonofasico, tlBifasico, tlTrifasico };
enum class TVAZaDispositivo { cdaFormSeguranca, cdaFSDA, cdaNFe, cdaFormContinuo, cdaBlocos, cdaJogosSoltos };
enum class TVAZaTpAssinante {
  assNenhum, assComercialIndustrial, assPodrPublico, assResidencial, assPublico, assSemiPublico, assOutros
};
enum class TVAZaMotInv {
  miFinalPeriodo, miMudancaTributacao, miBaixaCadastral, miRegimePagamento, miDeterminacaoFiscos, miControleMercadoriaSujeitaST
};
enum class TVAZaMovimentoDIFAL { mDifalSemOperacaoICMS, mDifalComOperacaoICMS };
enum class TVAZaIndicadorDeducao { tidCompensacaoISS, tidBeneficioFiscal, tidDecisaoAdministrativa, tidOutros };
enum class TVAZaIndicadorProcesso { tipSefin, tipJusticaFederal, tipJusticaEstadual, tipOutros };
enum class TVAZaIndicadorObrigacao { tioISSProprio, tioISSSubstituto, tioISSUniprofissionais };
enum class TVAZaFinalidadeEmissaoDocumentoEletronico { fedcNaoDefinida, fedcNormal, fedcSubstituicao, fedcNormalComAjuste };
enum class TVAZaIndicadorDestinatarioAcessante {
  iedaContribuinteICMS, iedaContribuinteIsentoInscricaoCadastroICMS, iedaNaoContribuinte
};
enum class TVAZaFinEmissaoFaturaEletronica { ffcNaoDefinida, ffcNormal, ffcSubstituicao, ffcAjuste };
enum class TVAZaTipoFaturamentoDocumentoEletronico { tfdeFaturamentoNormal, tfdeFaturamentoCentralizado, tfdeCofaturamento };
enum class TVAZaIndicadorFormaPagto { fpgPrePago, fpgPosPago };
// The stored value of each member is its code.
enum class TVAZaMotivoRessarcimento {
  tmrVendaOutraUF = 1, tmrSaidaInsetaNaoIncidencia = 2, tmrPerdaDeterioracao = 3, tmrFurtoRoubo = 4,
  tmrExportacao = 5, tmrVendaSimpleNacional = 6, tmrOutros = 9, tmrNenhum = 0
};

// The ordinal of an enumeration member.
template <class E>
constexpr int Ord(E e) { return static_cast<int>(e); }

std::string CodVerToStr(TVAZaVersaoLeiauteSPEDFiscal v);
// The layout version the authority publishes for a period starting on `DT_INI`
// (002 for 2009 up to 020 for 2026; 2012 changes on 1 July); none outside that table.
std::optional<TVAZaVersaoLeiauteSPEDFiscal> VersaoLeiauteDoPeriodo(TDateTime DT_INI);
std::string IndOperToStr(TVAZaIndOper v);
std::string IndEmitToStr(TVAZaIndEmit v);
std::string CodSitToStr(TVAZaCodSit v);
std::string GrupoTensaoToStr(TVAZaGrupoTensao v);
std::string IndPerfilToStr(TVAZaIndPerfil v);
std::string MovimentoBensToStr(TVAZaMovimentoBens v);
std::string MotivoRessarcimentoToStr(TVAZaMotivoRessarcimento v);
std::string IndicadorDeducaoToStr(TVAZaIndicadorDeducao v);
std::string IndicadorProcessoToStr(TVAZaIndicadorProcesso v);
std::string IndicadorObrigacaoToStr(TVAZaIndicadorObrigacao v);
int TipoLigacaoToInt(TVAZaTpLigacao v);
std::string FinalidadeEmissaoDocEletToStr(TVAZaFinalidadeEmissaoDocumentoEletronico v);
int IndicadorDestinatarioAcessanteToInt(TVAZaIndicadorDestinatarioAcessante v);
std::string IndFormaPagtoToStr(TVAZaIndicadorFormaPagto v);
std::string FinEmissaoFatEletToStr(TVAZaFinEmissaoFaturaEletronica v);
std::string TipoFaturamentoDOCeToStr(TVAZaTipoFaturamentoDocumentoEletronico v);
std::string IndTipoOperacaoStToStr(TVAZaIndTipoOperacaoST v);

// ---- registers and blocks ----------------------------------------------------

// Base of every opening register X001.
class TOpenBlocos {
public:
  explicit TOpenBlocos(TVAZaIndMov ind = TVAZaIndMov::imSemDados) : IND_MOV(ind) {}
  virtual ~TOpenBlocos() = default;
  TOpenBlocos(const TOpenBlocos&) = delete;
  TOpenBlocos& operator=(const TOpenBlocos&) = delete;
  TVAZaIndMov IND_MOV;
};

// Base of every block writer: the period, the written flag and the register tree.
class TVAZaSPED : public TVAZaTXTClass {
public:
  TDateTime DT_INI;
  TDateTime DT_FIN;
  bool Gravado = false;

  // Frees the register tree, empties the buffer and builds a fresh tree.
  virtual void LimpaRegistros() {
    LiberaRegistros();
    Conteudo().clear();
    CriaRegistros();
  }

protected:
  virtual void CriaRegistros() {}
  virtual void LiberaRegistros() {}

  // True when the block's period starts on or after the date.
  bool IniciaEmOuApos(int y, int m, int d) const { return DT_INI >= platform::util::EncodeDate(y, m, d); }
  bool TerminaEmOuApos(int y, int m, int d) const { return DT_FIN >= platform::util::EncodeDate(y, m, d); }

  // Hands the text a before- or after-hook leaves to the buffer (not counted).
  void LinhaDeGancho(const TWriteRegistroEvent& hook);
  // Adds a register line, first through its on-write hook when one is set.
  // True when the line reached the buffer: only those lines are counted, so the
  // closing counts always equal the lines in the file.
  bool AddRegistro(std::string linha, const TWriteRegistroEvent* hook = nullptr);
};

}  // namespace sped
