/*
 * Checks the conversions between enumeration members and the texts or numbers that stand for them,
 * in both directions where a reader and a writer exist. The plain code tables hand their rows to
 * ConfereTabela, which checks the writer itself and passes the same rows on to ConfereLeitura for
 * the reader. Readers share one contract: they return a member and report through ok whether the
 * text was known, so an unknown text still yields a valid-looking member. Cases that a row list
 * can't express, such as lower-case input, skipped codes, printed texts and many-to-one mappings,
 * follow as separate expectations in the test concerned.
 */
#include "cte/model/conversions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace cte {
namespace {

// One table row. Rows are used in order: the first gives the member expected for unknown codes,
// and with ordemDeclarada the position is compared with the ordinal.
template <class E>
struct Caso {
  E membro;
  // A plain char pointer, so EXPECT_EQ compares it by content only while the converter returns a
  // string object; two char pointers would be compared as addresses.
  const char* codigo;
};

// Every listed member reads back from its code; a code outside the table
// gives the first member with ok false. With `ordemDeclarada` the cases list
// the whole enumeration, so their positions must be the ordinals.
template <class E, class StrTo>
void ConfereLeitura(const std::vector<Caso<E>>& casos, StrTo strTo, bool ordemDeclarada,
                    bool vazioEhCodigo = false) {
  // casos.front() below is undefined on an empty vector. ASSERT leaves only this function, so a
  // calling test carries on after the failure.
  ASSERT_FALSE(casos.empty());
  // Starts from the caller's flag, for tables where "" is readable but has no row of its own, and
  // turns true as soon as a row with an empty code is met.
  bool temCodigoVazio = vazioEhCodigo;
  for (size_t i = 0; i < casos.size(); ++i) {
    const auto& c = casos[i];
    SCOPED_TRACE(std::string("code \"") + c.codigo + "\"");
    if (ordemDeclarada) {
      // Catches a member left out or swapped in the middle of the rows. For example, {moGTVe,
      // "64"} stands at index 1 and must have ordinal 1.
      EXPECT_EQ(static_cast<size_t>(c.membro), i);
    }
    // Preset to the opposite of the expected result, so a reader that never writes ok fails the
    // check. The loop over unknown codes does the same with true.
    bool ok = false;
    EXPECT_EQ(strTo(ok, c.codigo), c.membro);
    EXPECT_TRUE(ok);
    temCodigoVazio = temCodigoVazio || std::string(c.codigo).empty();
  }
  // The fallback is taken from the first row, not from ordinal 0, so a table listed out of
  // declared order must still begin with the member its reader falls back to.
  const E primeiro = casos.front().membro;
  // A new table that uses "98" as a real code would fail here; "99" is left out because several
  // tables assign it.
  std::vector<std::string> desconhecidos = {"zz", "98", " 1"};  // codes are not trimmed
  // Where "" is a valid code, expecting ok false for it would contradict the table. ModeloCTe is
  // therefore tried with four unknown texts, CRT with three.
  if (!temCodigoVazio) desconhecidos.push_back("");
  for (const auto& s : desconhecidos) {
    SCOPED_TRACE("unknown \"" + s + "\"");
    bool ok = true;
    EXPECT_EQ(strTo(ok, s), primeiro);
    EXPECT_FALSE(ok);
  }
}

// Both directions: each member also writes its code.
template <class E, class ToStr, class StrTo>
void ConfereTabela(const std::vector<Caso<E>>& casos, ToStr toStr, StrTo strTo, bool ordemDeclarada = true,
                   bool vazioEhCodigo = false) {
  // The writer runs before the reader and over the same rows, so one wrong row shows up in both
  // directions.
  for (const auto& c : casos) EXPECT_EQ(toStr(c.membro), c.codigo);
  ConfereLeitura(casos, strTo, ordemDeclarada, vazioEhCodigo);
}

// Here and in the tests below, using enum stays inside the test body, so short member names such
// as tmOutros, tmOrigem and tmOutro from different enumerations never meet in one scope.
TEST(CTeCodeTables, VersaoCTe) {
  using enum TVersaoCTe;
  // The enumeration has to be named explicitly because a template argument can't be deduced from a
  // nested braced list.
  ConfereTabela<TVersaoCTe>({{ve200, "2.00"}, {ve300, "3.00"}, {ve400, "4.00"}}, VersaoCTeToStr, StrToVersaoCTe);
}

TEST(CTeCodeTables, VersaoCTeAsNumber) {
  using enum TVersaoCTe;
  // Exact comparison of doubles is sound here, since 2.0, 3.0 and 4.0 have exact binary
  // representations.
  const std::array<std::pair<TVersaoCTe, double>, 3> casos{{{ve200, 2.0}, {ve300, 3.0}, {ve400, 4.0}}};
  for (auto [v, d] : casos) {
    EXPECT_EQ(VersaoCTeToDbl(v), d);
    bool ok = false;
    EXPECT_EQ(DblToVersaoCTe(ok, d), v);
    EXPECT_TRUE(ok);
  }
  // The number must match exactly, with no rounding to a neighbour: 3.5 lies between two versions
  // and 4.0001 just past one. The result ve200 is also a real version, so a caller has to look at
  // ok before using it.
  for (double d : {3.5, 0.0, 4.0001}) {
    bool ok = true;
    EXPECT_EQ(DblToVersaoCTe(ok, d), ve200) << d;
    EXPECT_FALSE(ok) << d;
  }
}

TEST(CTeCodeTables, ModeloCTe) {
  using enum TModeloCTe;
  ConfereTabela<TModeloCTe>({{moCTe, "57"}, {moGTVe, "64"}, {moCTeOS, "67"}}, ModeloCTeToStr, StrToModeloCTe);
  // The prefix is a second text for the same member, apart from its numeric code: moGTVe writes
  // "64" as code and "GTVe" as prefix.
  EXPECT_EQ(ModeloCTeToPrefixo(moCTe), "CTe");
  EXPECT_EQ(ModeloCTeToPrefixo(moGTVe), "GTVe");
  EXPECT_EQ(ModeloCTeToPrefixo(moCTeOS), "CTeOS");
}

TEST(CTeCodeTables, FormaPagamento) {
  using enum TpcteFormaPagamento;
  ConfereTabela<TpcteFormaPagamento>({{fpPago, "0"}, {fpAPagar, "1"}, {fpOutros, "2"}}, tpforPagToStr,
                                     StrTotpforPag);
}

TEST(CTeCodeTables, TipoCTe) {
  using enum TpcteTipoCTe;
  ConfereTabela<TpcteTipoCTe>(
      {{tcNormal, "0"}, {tcComplemento, "1"}, {tcAnulacao, "2"}, {tcSubstituto, "3"}, {tcGTVe, "4"}},
      tpCTePagToStr, StrTotpCTe);
}

// The codes jump from "4" to "6", so ordinal and code part ways from the sixth member on:
// tsTranspPessoas has ordinal 5 and code "6", tsGTV ordinal 8 and code "9".
TEST(CTeCodeTables, TipoServico) {
  using enum TpcteTipoServico;
  ConfereTabela<TpcteTipoServico>({{tsNormal, "0"},
                                   {tsSubcontratacao, "1"},
                                   {tsRedespacho, "2"},
                                   {tsIntermediario, "3"},
                                   {tsMultimodal, "4"},
                                   {tsTranspPessoas, "6"},
                                   {tsTranspValores, "7"},
                                   {tsExcessoBagagem, "8"},
                                   {tsGTV, "9"}},
                                  TpServPagToStr, StrToTpServ);
  // A reader that merely cast the digit to the enumeration would return tsTranspPessoas, whose
  // ordinal is 5, with ok true.
  bool ok = true;
  EXPECT_EQ(StrToTpServ(ok, "5"), tsNormal);  // the skipped code
  EXPECT_FALSE(ok);
}

// Yes is "0" and no is "1" here, the reverse of the Lotacao table, where ltNao is "0" and ltSim is
// "1". The two can't share a yes/no conversion.
TEST(CTeCodeTables, Retira) {
  using enum TpcteRetira;
  ConfereTabela<TpcteRetira>({{rtSim, "0"}, {rtNao, "1"}}, TpRetiraPagToStr, StrToTpRetira);
}

TEST(CTeCodeTables, Tomador) {
  using enum TpcteTomador;
  ConfereTabela<TpcteTomador>(
      {{tmRemetente, "0"}, {tmExpedidor, "1"}, {tmRecebedor, "2"}, {tmDestinatario, "3"}, {tmOutros, "4"}},
      TpTomadorToStr, StrToTpTomador);
}

// The last member breaks the run of digits: tdNaoInformado has ordinal 5 but the code "N", so
// neither direction can go through a number alone.
TEST(CTeCodeTables, TipoDataPeriodo) {
  using enum TpcteTipoDataPeriodo;
  ConfereTabela<TpcteTipoDataPeriodo>({{tdSemData, "0"},
                                       {tdNaData, "1"},
                                       {tdAteData, "2"},
                                       {tdApartirData, "3"},
                                       {tdNoPeriodo, "4"},
                                       {tdNaoInformado, "N"}},
                                      TpDataPeriodoToStr, StrToTpDataPeriodo);
}

TEST(CTeCodeTables, TipoHorarioIntervalo) {
  using enum TpcteTipoHorarioIntervalo;
  ConfereTabela<TpcteTipoHorarioIntervalo>({{thSemHorario, "0"},
                                            {thNoHorario, "1"},
                                            {thAteHorario, "2"},
                                            {thApartirHorario, "3"},
                                            {thNoIntervalo, "4"},
                                            {thNaoInformado, "N"}},
                                           TpHorarioIntervaloToStr, StrToTpHorarioIntervalo);
}

// The row with "" also switches off the check of the empty text as an unknown code. Unknown text
// such as "zz" gives crtNenhum too, but with ok false, so only ok tells the two apart.
TEST(CTeCodeTables, CRT) {
  using enum TCRT;
  // The empty code is an ordinary entry: it reads back as crtNenhum with ok true.
  ConfereTabela<TCRT>({{crtNenhum, ""},
                       {crtSimplesNacional, "1"},
                       {crtSimplesExcessoReceita, "2"},
                       {crtRegimeNormal, "3"},
                       {crtSimplesNacionalMEI, "4"}},
                      CRTCTeToStr, StrToCRTCTe);
}

// The codes are sparse and always two characters wide: tdCFeSAT has ordinal 2 and code "59", and
// the first member is "00", not "0".
TEST(CTeCodeTables, TipoDocumento) {
  using enum TpcteTipoDocumento;
  ConfereTabela<TpcteTipoDocumento>(
      {{tdDeclaracao, "00"}, {tdDutoviario, "10"}, {tdCFeSAT, "59"}, {tdNFCe, "65"}, {tdOutros, "99"}},
      TpDocumentoToStr, StrToTpDocumento);
}

// The code is the zero-padded ordinal up to daBL, ordinal 13 and code "13"; daOutros then has
// ordinal 14 but code "99". Computing the code from the ordinal would break on that last member.
TEST(CTeCodeTables, TipoDocumentoAnterior) {
  using enum TpcteTipoDocumentoAnterior;
  ConfereTabela<TpcteTipoDocumentoAnterior>(
      {{daCTRC, "00"}, {daCTAC, "01"}, {daACT, "02"}, {daNF7, "03"}, {daNF27, "04"}, {daCAN, "05"},
       {daCTMC, "06"}, {daATRE, "07"}, {daDTA, "08"}, {daCAI, "09"}, {daCCPI, "10"}, {daCA, "11"},
       {daTIF, "12"}, {daBL, "13"}, {daOutros, "99"}},
      TpDocumentoAnteriorToStr, StrToTpDocumentoAnterior);
}

TEST(CTeCodeTables, RspSeg) {
  using enum TpcteRspSeg;
  ConfereTabela<TpcteRspSeg>({{rsRemetente, "0"},
                              {rsExpedidor, "1"},
                              {rsRecebedor, "2"},
                              {rsDestinatario, "3"},
                              {rsEmitenteCTe, "4"},
                              {rsTomadorServico, "5"}},
                             TpRspSeguroToStr, StrToTpRspSeguro);
}

TEST(CTeCodeTables, Lotacao) {
  using enum TpcteLotacao;
  ConfereTabela<TpcteLotacao>({{ltNao, "0"}, {ltSim, "1"}}, TpLotacaoToStr, StrToTpLotacao);
}

TEST(CTeCodeTables, TipoPropriedade) {
  using enum TpcteTipoPropriedade;
  ConfereTabela<TpcteTipoPropriedade>({{tpProprio, "P"}, {tpTerceiro, "T"}}, TpPropriedadeToStr,
                                      StrToTpPropriedade);
  // Reading ignores case while writing gives the upper-case letter, so "p" is read as tpProprio
  // and written back as "P".
  bool ok = false;
  EXPECT_EQ(StrToTpPropriedade(ok, "p"), tpProprio);
  EXPECT_TRUE(ok);
}

TEST(CTeCodeTables, TipoVeiculo) {
  using enum TpcteTipoVeiculo;
  ConfereTabela<TpcteTipoVeiculo>({{tvTracao, "0"}, {tvReboque, "1"}}, TpVeiculoToStr, StrToTpVeiculo);
}

// As in the CRT table, the first member has an empty code: "" reads as tfNenhum with ok true. The
// other codes equal their ordinals.
TEST(CTeCodeTables, Fretamento) {
  using enum TtpFretamento;
  ConfereTabela<TtpFretamento>({{tfNenhum, ""}, {tfEventual, "1"}, {tpContinuo, "2"}}, TpFretamentoToStr,
                               StrToTpFretamento);
}

TEST(CTeCodeTables, Direcao) {
  using enum TpcteDirecao;
  ConfereTabela<TpcteDirecao>({{drNorte, "N"}, {drLeste, "L"}, {drSul, "S"}, {drOeste, "O"}}, TpDirecaoToStr,
                              StrToTpDirecao);
  bool ok = false;
  EXPECT_EQ(StrToTpDirecao(ok, "n"), drNorte);
  EXPECT_TRUE(ok);
  // Reset because the call before left ok true; without this the next check would pass even if the
  // reader never touched the flag.
  ok = false;
  EXPECT_EQ(StrToTpDirecao(ok, "o"), drOeste);
  EXPECT_TRUE(ok);
}

TEST(CTeCodeTables, TipoTrafego) {
  using enum TpcteTipoTrafego;
  ConfereTabela<TpcteTipoTrafego>(
      {{ttProprio, "0"}, {ttMutuo, "1"}, {ttRodoferroviario, "2"}, {ttRodoviario, "3"}}, TpTrafegoToStr,
      StrToTpTrafego);
}

// These codes start at "1", so each is the ordinal plus one: tmOrigem has ordinal 0 and tmDestino
// ordinal 1. UniMed, Especie, Numerario, Comp and Motivo count the same way.
TEST(CTeCodeTables, TrafegoMutuo) {
  using enum TpcteTrafegoMutuo;
  ConfereTabela<TpcteTrafegoMutuo>({{tmOrigem, "1"}, {tmDestino, "2"}}, TrafegoMutuoToStr, StrToTrafegoMutuo);
}

TEST(CTeCodeTables, Negociavel) {
  using enum TpcnindNegociavel;
  ConfereTabela<TpcnindNegociavel>({{inNaoNegociavel, "0"}, {inNegociavel, "1"}}, indNegociavelToStr,
                                   StrToindNegociavel);
}

TEST(CTeCodeTables, UniMed) {
  using enum TpUniMed;
  ConfereTabela<TpUniMed>({{umKG, "1"}, {umKGG, "2"}, {umLitros, "3"}, {umTI, "4"}, {umUnidades, "5"}},
                          UniMedToStr, StrToUniMed);
}

// The code is the ordinal plus one with two digits, up to imPI970 with ordinal 14 and code "15".
// imOUTRO follows with ordinal 15 and code "99".
TEST(CTeCodeTables, InfManu) {
  using enum TpInfManu;
  ConfereTabela<TpInfManu>({{imCEEAV, "01"}, {imAPCDEA, "02"}, {imSAC, "03"}, {imAPDENR, "04"},
                            {imAPQI, "05"}, {imGSR, "06"}, {imNR, "07"}, {imAPCC, "08"},
                            {imAAGA, "09"}, {imPI965, "10"}, {imPI966, "11"}, {imPI967, "12"},
                            {imPI968, "13"}, {imPI969, "14"}, {imPI970, "15"}, {imOUTRO, "99"}},
                           TpInfManuToStr, StrToTpInfManu);
}

TEST(CTeCodeTables, InfManuLayout200) {
  using enum TpInfManu;
  // The same enumeration with one-digit codes and six members fewer. imOUTRO stands in the tenth
  // row although its ordinal is 15, which is why the order check is off. imCEEAV must stay first,
  // as it is the expected fallback.
  ConfereTabela<TpInfManu>({{imCEEAV, "1"}, {imAPCDEA, "2"}, {imSAC, "3"}, {imAPDENR, "4"}, {imAPQI, "5"},
                            {imGSR, "6"}, {imNR, "7"}, {imAPCC, "8"}, {imAAGA, "9"}, {imOUTRO, "99"}},
                           TpInfManuToStrV2, StrToTpInfManuV2, /*ordemDeclarada=*/false);
  // Members without a code in this layout are written as "", and no flag reports it. They don't
  // survive a round trip: imPI965 becomes "", which reads back as imCEEAV with ok false.
  for (TpInfManu m : {imPI965, imPI966, imPI967, imPI968, imPI969, imPI970}) {
    EXPECT_EQ(TpInfManuToStrV2(m), "") << static_cast<int>(m);
  }
  // In the two-digit table "10" means imPI965. The two readers must not be mixed up, since each
  // refuses codes that the other accepts.
  bool ok = true;
  EXPECT_EQ(StrToTpInfManuV2(ok, "10"), imCEEAV);
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(StrToTpInfManuV2(ok, "01"), imCEEAV);  // the 3.00 form is not a 2.00 code
  EXPECT_FALSE(ok);
}

TEST(CTeCodeTables, Especie) {
  using enum TEspecie;
  ConfereTabela<TEspecie>({{teNumerario, "1"}, {teCheque, "2"}, {teMoeda, "3"}, {teOutros, "4"}},
                          TEspecieToStr, StrToTEspecie);
}

TEST(CTeCodeTables, Numerario) {
  using enum TtpNumerario;
  ConfereTabela<TtpNumerario>({{tnNacional, "1"}, {tnEstrangeiro, "2"}}, tpNumerarioToStr, StrTotpNumerario);
}

// The catch-all member tcOutros simply takes the next number, "6", unlike the tables that reserve
// "99" for it.
TEST(CTeCodeTables, Comp) {
  using enum TtpComp;
  ConfereTabela<TtpComp>({{tcCustodia, "1"},
                          {tcEmbarque, "2"},
                          {tcTempodeespera, "3"},
                          {tcMalote, "4"},
                          {tcAdValorem, "5"},
                          {tcOutros, "6"}},
                         tpCompToStr, StrTotpComp);
}

TEST(CTeCodeTables, Motivo) {
  using enum TtpMotivo;
  ConfereTabela<TtpMotivo>({{tmNaoEncontrado, "1"}, {tmRecusa, "2"}, {tmInexistente, "3"}, {tmOutro, "4"}},
                           tpMotivoToStr, StrTotpMotivo);
}

TEST(CTeCodeTables, LayOutServices) {
  using enum TLayOutCTe;
  // Names have to match as a whole, since "RecepcaoEvento" is the beginning of "RecepcaoEventoAN".
  // The thirteen rows cover ordinals 0 to 12, so the order check holds without the last two
  // members. The final flag is needed because no row is empty although "" is readable; otherwise
  // LayCTeRecepcao with ok false would be expected for it.
  ConfereTabela<TLayOutCTe>({{LayCTeRecepcao, "CTeRecepcao"},
                             {LayCTeRetRecepcao, "CTeRetRecepcao"},
                             {LayCTeCancelamento, "CTeCancelamento"},
                             {LayCTeInutilizacao, "CTeInutilizacao"},
                             {LayCTeConsulta, "CTeConsultaProtocolo"},
                             {LayCTeStatusServico, "CTeStatusServico"},
                             {LayCTeCadastro, "CTeConsultaCadastro"},
                             {LayCTeEvento, "RecepcaoEvento"},
                             {LayCTeEventoAN, "RecepcaoEventoAN"},
                             {LayCTeDistDFeInt, "CTeDistribuicaoDFe"},
                             {LayCTeRecepcaoOS, "CTeRecepcaoOS"},
                             {LayCTeRecepcaoSinc, "CTeRecepcaoSinc"},
                             {LayCTeRecepcaoGTVe, "CTeRecepcaoGTVe"}},
                            LayOutToServico, ServicoToLayOut, /*ordemDeclarada=*/true, /*vazioEhCodigo=*/true);
  // The two URL entries, last in the enumeration, have no service name; so
  // the empty name reads as the later of them.
  EXPECT_EQ(static_cast<int>(LayCTeURLQRCode), 13);
  EXPECT_EQ(static_cast<int>(LayURLConsultaCTe), 14);
  // Both members write the same empty name, so the round trip loses one of them: LayCTeURLQRCode
  // becomes "" and comes back as LayURLConsultaCTe, with ok true.
  EXPECT_EQ(LayOutToServico(LayCTeURLQRCode), "");
  EXPECT_EQ(LayOutToServico(LayURLConsultaCTe), "");
  bool ok = false;
  EXPECT_EQ(ServicoToLayOut(ok, ""), LayURLConsultaCTe);
  EXPECT_TRUE(ok);
  // Service names are also matched without regard to case.
  ok = false;
  EXPECT_EQ(ServicoToLayOut(ok, "ctestatusservico"), LayCTeStatusServico);
  EXPECT_TRUE(ok);
}

TEST(CTeCodeTables, LayOutToSchema) {
  using enum TLayOutCTe;
  using S = TSchemaCTe;
  // Several layouts share a schema, so this mapping has no inverse: LayCTeRecepcao and
  // LayCTeRecepcaoSinc both give schCTe, and both event layouts give schEventoCTe. The two URL
  // entries have no schema and give schErro. The fifteen pairs cover ordinals 0 to 14.
  const std::vector<std::pair<TLayOutCTe, TSchemaCTe>> casos = {
      {LayCTeRecepcao, S::schCTe},
      {LayCTeRetRecepcao, S::schconsReciCTe},
      {LayCTeCancelamento, S::schcancCTe},
      {LayCTeInutilizacao, S::schInutCTe},
      {LayCTeConsulta, S::schconsSitCTe},
      {LayCTeStatusServico, S::schconsStatServCTe},
      {LayCTeCadastro, S::schconsCad},
      {LayCTeEvento, S::schEventoCTe},
      {LayCTeEventoAN, S::schEventoCTe},
      {LayCTeDistDFeInt, S::schdistDFeInt},
      {LayCTeRecepcaoOS, S::schCTeOS},
      {LayCTeRecepcaoSinc, S::schCTe},
      {LayCTeRecepcaoGTVe, S::schGTVe},
      {LayCTeURLQRCode, S::schErro},
      {LayURLConsultaCTe, S::schErro},
  };
  for (auto [l, s] : casos) EXPECT_EQ(LayOutToSchema(l), s) << LayOutToServico(l);
}

TEST(CTeCodeTables, SchemaTexts) {
  // In declared order: the position is the member's ordinal.
  const std::vector<std::string> textos = {
      "Erro", "CTe", "CTeOS", "GTVe", "cancCTe", "InutCTe", "EventoCTe", "consReciCTe", "consSitCTe",
      "consStatServCTe", "consCad", "cteModalAereo", "cteModalAquaviario", "cteModalDutoviario",
      "cteModalFerroviario", "cteModalRodoviario", "cteMultiModal", "evEPECCTe", "evCancCTe",
      "evRegMultimodal", "evCCeCTe", "distDFeInt", "cteModalRodoviarioOS", "evPrestDesacordo", "evGTV",
      "evCECTe", "evCancCECTe", "evCancPrestDesacordo", "evIECTe", "evCancIECTe"};
  // Guards the casts below: thirty texts require schevCancIECTe to have ordinal 29. A member
  // inserted before it changes that ordinal and stops the test here, instead of producing a run of
  // shifted mismatches.
  ASSERT_EQ(textos.size(), static_cast<size_t>(TSchemaCTe::schevCancIECTe) + 1);
  for (size_t i = 0; i < textos.size(); ++i) EXPECT_EQ(SchemaCTeToStr(static_cast<TSchemaCTe>(i)), textos[i]);
}

TEST(CTeCodeTables, PrintedTexts) {
  using FP = TpcteFormaPagamento;
  // Display texts are independent of the codes and are checked in the writing direction only:
  // fpPago has the code "0" and prints "PAGO".
  EXPECT_EQ(tpforPagToStrText(FP::fpPago), "PAGO");
  EXPECT_EQ(tpforPagToStrText(FP::fpAPagar), "A PAGAR");
  EXPECT_EQ(tpforPagToStrText(FP::fpOutros), "OUTROS");

  using TC = TpcteTipoCTe;
  // Strings are compared byte by byte, so the accented literals match only while this source and
  // the converter use the same encoding.
  const std::vector<std::pair<TC, std::string>> tipos = {{TC::tcNormal, "NORMAL"},
                                                         {TC::tcComplemento, "COMPLEMENTO"},
                                                         {TC::tcAnulacao, "ANULAÇÃO"},
                                                         {TC::tcSubstituto, "SUBSTITUTO"},
                                                         {TC::tcGTVe, "GTVe"}};
  for (const auto& [m, t] : tipos) EXPECT_EQ(tpCTToStrText(m), t);

  using TS = TpcteTipoServico;
  const std::vector<std::pair<TS, std::string>> servicos = {{TS::tsNormal, "NORMAL"},
                                                            {TS::tsSubcontratacao, "SUBCONTRATAÇÃO"},
                                                            {TS::tsRedespacho, "REDESPACHO"},
                                                            {TS::tsIntermediario, "REDESP. INTERMEDIÁRIO"},
                                                            {TS::tsMultimodal, "VINC. A MULTIMODAL"},
                                                            {TS::tsTranspPessoas, "TRANSP. PESSOAS"},
                                                            {TS::tsTranspValores, "TRANSP. VALORES"},
                                                            {TS::tsExcessoBagagem, "EXCESSO BAGAGEM"},
                                                            {TS::tsGTV, "GTV"}};
  for (const auto& [m, t] : servicos) EXPECT_EQ(TpServToStrText(m), t);

  using TM = TpcteTomador;
  // Accents count in the comparison: "DESTINATARIO" is expected without one, in this list and in
  // the next.
  const std::vector<std::pair<TM, std::string>> tomadores = {{TM::tmRemetente, "REMETENTE"},
                                                             {TM::tmExpedidor, "EXPEDIDOR"},
                                                             {TM::tmRecebedor, "RECEBEDOR"},
                                                             {TM::tmDestinatario, "DESTINATARIO"},
                                                             {TM::tmOutros, "OUTROS"}};
  for (const auto& [m, t] : tomadores) EXPECT_EQ(TpTomadorToStrText(m), t);

  using RS = TpcteRspSeg;
  const std::vector<std::pair<RS, std::string>> seguros = {{RS::rsRemetente, "REMETENTE"},
                                                           {RS::rsExpedidor, "EXPEDIDOR"},
                                                           {RS::rsRecebedor, "RECEBEDOR"},
                                                           {RS::rsDestinatario, "DESTINATARIO"},
                                                           {RS::rsEmitenteCTe, "EMITENTE"},
                                                           {RS::rsTomadorServico, "TOMADOR SERVICO"}};
  for (const auto& [m, t] : seguros) EXPECT_EQ(TpRspSeguroToStrText(m), t);
}

TEST(CTeCodeTables, EventCodes) {
  using enum dfe::TpcnTpEvento;
  // Only reading is checked, with no order check on the rows. teNaoMapeado comes first because it
  // is the expected fallback. Its own code "-99999" gives it with ok true, an unknown code gives
  // it with ok false.
  ConfereLeitura<dfe::TpcnTpEvento>({{teNaoMapeado, "-99999"},
                                     {teCCe, "110110"},
                                     {teCancelamento, "110111"},
                                     {teEPEC, "110113"},
                                     {teMultiModal, "110160"},
                                     {teGTV, "110170"},
                                     {teComprEntrega, "110180"},
                                     {teCancComprEntrega, "110181"},
                                     {tePrestDesacordo, "610110"},
                                     {teMDFeAutorizado2, "310610"},
                                     {teMDFeCancelado2, "310611"},
                                     {teCancPrestDesacordo, "610111"},
                                     {teInsucessoEntregaCTe, "110190"},
                                     {teCancInsucessoEntregaCTe, "110191"}},
                                    StrToTpEventoCTe, /*ordemDeclarada=*/false);
  // "110112" lies between two accepted codes, 110111 and 110113, so a check by numeric range would
  // wrongly let it through.
  bool ok = true;
  EXPECT_EQ(StrToTpEventoCTe(ok, "110112"), teNaoMapeado);  // the MDF-e closing is not a CT-e event
  EXPECT_FALSE(ok);
}

TEST(CTeCodeTables, EventParserRegisteredAsCTe) {
  // Must run before the lookups below, which reach the CT-e reader through the general dfe
  // function by its kind name.
  RegistrarEventosCTe();
  RegistrarEventosCTe();  // a second start changes nothing
  using enum dfe::TpcnTpEvento;
  // The kind name is matched without regard to case. Besides a known code, the loop tries
  // "110112", whose refusal matches what StrToTpEventoCTe gives when called directly.
  for (const char* kind : {"CTe", "cte", "CTE"}) {
    bool ok = false;
    EXPECT_EQ(dfe::StrToTpEventoDFe(ok, "110110", kind), teCCe) << kind;
    EXPECT_TRUE(ok) << kind;
    ok = true;
    EXPECT_EQ(dfe::StrToTpEventoDFe(ok, "110112", kind), teNaoMapeado) << kind;
    EXPECT_FALSE(ok) << kind;
  }
}

TEST(CTeCodeTables, ModalVersionFollowsDocument) {
  using M = dfe::TpcteModal;
  // Six modals times three versions: the result depends on the document version alone and is the
  // same text that VersaoCTeToStr writes.
  for (M m : {M::mdRodoviario, M::mdAereo, M::mdAquaviario, M::mdFerroviario, M::mdDutoviario, M::mdMultimodal}) {
    EXPECT_EQ(GetVersaoModalCTe(TVersaoCTe::ve200, m), "2.00");
    EXPECT_EQ(GetVersaoModalCTe(TVersaoCTe::ve300, m), "3.00");
    EXPECT_EQ(GetVersaoModalCTe(TVersaoCTe::ve400, m), "4.00");
  }
}

}  // namespace
}  // namespace cte
