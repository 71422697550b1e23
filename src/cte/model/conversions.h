#pragma once
// Code tables of the CT-e, CT-e OS and GTV-e layouts: each enumeration with
// the code its XML carries and, where the DACTE shows a word, its printed text.
// The shared tables (environment, emission form, ICMS situation, modal...) are
// in dfe/code_tables.h. Every function is pure: an unknown code sets ok false
// and gives the table's first member; a member without a code gives "".
#include <string>
#include <string_view>

#include "dfe/code_tables.h"

namespace cte {

// Document version and model.
enum class TVersaoCTe { ve200, ve300, ve400 };
enum class TModeloCTe { moCTe, moGTVe, moCTeOS };

// Identification (ide).
enum class TpcteFormaPagamento { fpPago, fpAPagar, fpOutros };
enum class TpcteTipoCTe { tcNormal, tcComplemento, tcAnulacao, tcSubstituto, tcGTVe };
enum class TpcteTipoServico {
  tsNormal, tsSubcontratacao, tsRedespacho, tsIntermediario, tsMultimodal,
  tsTranspPessoas, tsTranspValores, tsExcessoBagagem, tsGTV
};
enum class TpcteRetira { rtSim, rtNao };
enum class TpcteTomador { tmRemetente, tmExpedidor, tmRecebedor, tmDestinatario, tmOutros };

// Delivery forecast (compl.Entrega).
enum class TpcteTipoDataPeriodo { tdSemData, tdNaData, tdAteData, tdApartirData, tdNoPeriodo, tdNaoInformado };
enum class TpcteTipoHorarioIntervalo {
  thSemHorario, thNoHorario, thAteHorario, thApartirHorario, thNoIntervalo, thNaoInformado
};

// Issuer tax regime (emit.CRT).
enum class TCRT { crtNenhum, crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtSimplesNacionalMEI };

// Documents carried and previous documents.
enum class TpcteTipoDocumento { tdDeclaracao, tdDutoviario, tdCFeSAT, tdNFCe, tdOutros };
enum class TpcteTipoDocumentoAnterior {
  daCTRC, daCTAC, daACT, daNF7, daNF27, daCAN, daCTMC, daATRE, daDTA, daCAI, daCCPI, daCA, daTIF, daBL, daOutros
};

// Insurance.
enum class TpcteRspSeg { rsRemetente, rsExpedidor, rsRecebedor, rsDestinatario, rsEmitenteCTe, rsTomadorServico };

// Modal groups.
enum class TpcteLotacao { ltNao, ltSim };
enum class TpcteTipoPropriedade { tpProprio, tpTerceiro };
enum class TpcteTipoVeiculo { tvTracao, tvReboque };
// The third member really is tp..., not tf...: its name is kept as the layout code knows it.
enum class TtpFretamento { tfNenhum, tfEventual, tpContinuo };
enum class TpcteDirecao { drNorte, drLeste, drSul, drOeste };
enum class TpcteTipoTrafego { ttProprio, ttMutuo, ttRodoferroviario, ttRodoviario };
enum class TpcteTrafegoMutuo { tmOrigem, tmDestino };
enum class TpcnindNegociavel { inNaoNegociavel, inNegociavel };
enum class TpUniMed { umKG, umKGG, umLitros, umTI, umUnidades };

// Air cargo handling information; layout 2.00 has its own, shorter code set.
enum class TpInfManu {
  imCEEAV, imAPCDEA, imSAC, imAPDENR, imAPQI, imGSR, imNR, imAPCC, imAAGA,
  imPI965, imPI966, imPI967, imPI968, imPI969, imPI970, imOUTRO
};

// GTV-e values and the delivery-failure event.
enum class TEspecie { teNumerario, teCheque, teMoeda, teOutros };
enum class TtpNumerario { tnNacional, tnEstrangeiro };
enum class TtpComp { tcCustodia, tcEmbarque, tcTempodeespera, tcMalote, tcAdValorem, tcOutros };
enum class TtpMotivo { tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro };

// Stage the CT-e component reports while it works; no codes.
enum class TStatusVAZaCTe {
  stCTeIdle, stCTeStatusServico, stCTeRecepcao, stCTeRetRecepcao, stCTeConsulta, stCTeCancelamento,
  stCTeInutilizacao, stCTeRecibo, stCTeCadastro, stCTeEmail, stCTeCCe, stCTeEvento, stCTeDistDFeInt,
  stCTeEnvioWebService
};

// Services, keyed in the service address tables by their service name.
enum class TLayOutCTe {
  LayCTeRecepcao, LayCTeRetRecepcao, LayCTeCancelamento, LayCTeInutilizacao, LayCTeConsulta,
  LayCTeStatusServico, LayCTeCadastro, LayCTeEvento, LayCTeEventoAN, LayCTeDistDFeInt, LayCTeRecepcaoOS,
  LayCTeRecepcaoSinc, LayCTeRecepcaoGTVe, LayCTeURLQRCode, LayURLConsultaCTe
};

// Schemas of the messages; the text of each is its name without "sch".
enum class TSchemaCTe {
  schErro, schCTe, schCTeOS, schGTVe, schcancCTe, schInutCTe, schEventoCTe, schconsReciCTe, schconsSitCTe,
  schconsStatServCTe, schconsCad, schcteModalAereo, schcteModalAquaviario, schcteModalDutoviario,
  schcteModalFerroviario, schcteModalRodoviario, schcteMultiModal, schevEPECCTe, schevCancCTe,
  schevRegMultimodal, schevCCeCTe, schdistDFeInt, schcteModalRodoviarioOS, schevPrestDesacordo, schevGTV,
  schevCECTe, schevCancCECTe, schevCancPrestDesacordo, schevIECTe, schevCancIECTe
};

std::string VersaoCTeToStr(TVersaoCTe t);
TVersaoCTe StrToVersaoCTe(bool& ok, std::string_view s);
double VersaoCTeToDbl(TVersaoCTe t);
TVersaoCTe DblToVersaoCTe(bool& ok, double d);

std::string ModeloCTeToStr(TModeloCTe t);
TModeloCTe StrToModeloCTe(bool& ok, std::string_view s);
std::string ModeloCTeToPrefixo(TModeloCTe t);

std::string tpforPagToStr(TpcteFormaPagamento t);
TpcteFormaPagamento StrTotpforPag(bool& ok, std::string_view s);
std::string tpforPagToStrText(TpcteFormaPagamento t);

std::string tpCTePagToStr(TpcteTipoCTe t);
TpcteTipoCTe StrTotpCTe(bool& ok, std::string_view s);
std::string tpCTToStrText(TpcteTipoCTe t);

std::string TpServPagToStr(TpcteTipoServico t);
TpcteTipoServico StrToTpServ(bool& ok, std::string_view s);
std::string TpServToStrText(TpcteTipoServico t);

std::string TpRetiraPagToStr(TpcteRetira t);
TpcteRetira StrToTpRetira(bool& ok, std::string_view s);

std::string TpTomadorToStr(TpcteTomador t);
TpcteTomador StrToTpTomador(bool& ok, std::string_view s);
std::string TpTomadorToStrText(TpcteTomador t);

std::string TpLotacaoToStr(TpcteLotacao t);
TpcteLotacao StrToTpLotacao(bool& ok, std::string_view s);

std::string TpDirecaoToStr(TpcteDirecao t);
TpcteDirecao StrToTpDirecao(bool& ok, std::string_view s);

std::string TpTrafegoToStr(TpcteTipoTrafego t);
TpcteTipoTrafego StrToTpTrafego(bool& ok, std::string_view s);

std::string TpDataPeriodoToStr(TpcteTipoDataPeriodo t);
TpcteTipoDataPeriodo StrToTpDataPeriodo(bool& ok, std::string_view s);

std::string TpHorarioIntervaloToStr(TpcteTipoHorarioIntervalo t);
TpcteTipoHorarioIntervalo StrToTpHorarioIntervalo(bool& ok, std::string_view s);

std::string TpDocumentoToStr(TpcteTipoDocumento t);
TpcteTipoDocumento StrToTpDocumento(bool& ok, std::string_view s);

std::string TpDocumentoAnteriorToStr(TpcteTipoDocumentoAnterior t);
TpcteTipoDocumentoAnterior StrToTpDocumentoAnterior(bool& ok, std::string_view s);

std::string TpPropriedadeToStr(TpcteTipoPropriedade t);
TpcteTipoPropriedade StrToTpPropriedade(bool& ok, std::string_view s);

std::string TrafegoMutuoToStr(TpcteTrafegoMutuo t);
TpcteTrafegoMutuo StrToTrafegoMutuo(bool& ok, std::string_view s);

std::string indNegociavelToStr(TpcnindNegociavel t);
TpcnindNegociavel StrToindNegociavel(bool& ok, std::string_view s);

std::string TpVeiculoToStr(TpcteTipoVeiculo t);
TpcteTipoVeiculo StrToTpVeiculo(bool& ok, std::string_view s);

std::string TpRspSeguroToStr(TpcteRspSeg t);
TpcteRspSeg StrToTpRspSeguro(bool& ok, std::string_view s);
std::string TpRspSeguroToStrText(TpcteRspSeg t);

// Codes from layout 3.00 on.
std::string TpInfManuToStr(TpInfManu t);
TpInfManu StrToTpInfManu(bool& ok, std::string_view s);
// Codes of layout 2.00.
std::string TpInfManuToStrV2(TpInfManu t);
TpInfManu StrToTpInfManuV2(bool& ok, std::string_view s);

std::string UniMedToStr(TpUniMed t);
TpUniMed StrToUniMed(bool& ok, std::string_view s);

std::string TpFretamentoToStr(TtpFretamento t);
TtpFretamento StrToTpFretamento(bool& ok, std::string_view s);

std::string TEspecieToStr(TEspecie t);
TEspecie StrToTEspecie(bool& ok, std::string_view s);

std::string tpNumerarioToStr(TtpNumerario t);
TtpNumerario StrTotpNumerario(bool& ok, std::string_view s);

std::string tpCompToStr(TtpComp t);
TtpComp StrTotpComp(bool& ok, std::string_view s);

std::string CRTCTeToStr(TCRT t);
TCRT StrToCRTCTe(bool& ok, std::string_view s);

std::string tpMotivoToStr(TtpMotivo t);
TtpMotivo StrTotpMotivo(bool& ok, std::string_view s);

std::string LayOutToServico(TLayOutCTe t);
TLayOutCTe ServicoToLayOut(bool& ok, std::string_view s);
TSchemaCTe LayOutToSchema(TLayOutCTe t);

std::string SchemaCTeToStr(TSchemaCTe t);

// The event codes the CT-e library reads.
dfe::TpcnTpEvento StrToTpEventoCTe(bool& ok, std::string_view s);

// Version text of a modal group's layout for a document version.
std::string GetVersaoModalCTe(TVersaoCTe AVersaoDF, dfe::TpcteModal AModal);

// Makes StrToTpEventoDFe read CT-e event codes for the kind "CTe". Called once
// by whoever starts the library (the component, the tests); calling it again
// changes nothing, as the registry keeps the first parser of a kind.
void RegistrarEventosCTe();

}  // namespace cte
