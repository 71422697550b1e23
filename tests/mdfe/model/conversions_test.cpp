/*
 * Checks the conversions between the model's enumerations and the codes, names and version numbers
 * of the MDF-e layout, in both directions. Writing is tested value by value; reading runs through
 * one table whose rows share a single function signature, and each row checks the returned member
 * together with the ok flag. Event types are also read through the general dfe parser, once the
 * MDF-e one is registered with it.
 */
#include "mdfe/model/conversions.h"

#include <gtest/gtest.h>

#include <functional>

namespace mdfe {
namespace {

TEST(MDFeConversions, CodesOfTheLayout) {
  EXPECT_EQ(TpEmitenteToStr(TTpEmitenteMDFe::teTranspCTeGlobalizado), "3");
  EXPECT_EQ(ModalToStr(TModalMDFe::moFerroviario), "4");
  EXPECT_EQ(TTransportadorToStr(TTransportadorMDFe::ttNenhum), "0");
  EXPECT_EQ(RspSeguroMDFeToStr(TRspSegMDFe::rsTomadorServico), "2");
  EXPECT_EQ(RspSeguroMDFeToStrText(TRspSegMDFe::rsTomadorServico), "TOMADOR SERVICO");
  EXPECT_EQ(TCargaToStr(TCarga::tcNeogranel), "06");
  EXPECT_EQ(TCargaToStr(TCarga::tcPerigosaCargaGeral), "11");
  EXPECT_EQ(TCompToStr(TComp::tcOutros), "99");
  EXPECT_EQ(tpValePedToStr(TtpValePed::tvpNenhum), "");
  EXPECT_EQ(tpValePedToStr(TtpValePed::tvpCartao), "03");
  // The layout skips "03", "05" and "09".
  EXPECT_EQ(categCombVeicToStr(TcategCombVeic::tcVeicCom3Eixos), "04");
  // The distance between axle count and code is not constant: 3 axles give 04 and 7 give 10, so
  // codes cannot be computed from the count.
  EXPECT_EQ(categCombVeicToStr(TcategCombVeic::tcVeicCom7Eixos), "10");
  EXPECT_EQ(categCombVeicToStr(TcategCombVeic::tcVeicComAcima10Eixos), "14");
  EXPECT_EQ(tpAntecipToStr(TtpAntecip::taPermiteAnteciparComConfirmacao), "2");
  // No is written as nothing at all, and an empty code reads back as tiNao with ok true in the
  // table below.
  EXPECT_EQ(indAltoDesempToStr(dfe::TIndicador::tiNao), "");
  EXPECT_EQ(VersaoMDFeToStr(TVersaoMDFe::ve300), "3.00");
  EXPECT_EQ(LayOutToServico(TLayOutMDFe::LayMDFeConsulta), "MDFeConsultaProtocolo");
  EXPECT_EQ(LayOutToServico(TLayOutMDFe::LayMDFeEvento), "RecepcaoEvento");
  EXPECT_EQ(LayOutToServico(TLayOutMDFe::LayMDFeURLQRCode), "");
  EXPECT_EQ(LayOutToSchema(TLayOutMDFe::LayMDFeRecepcaoSinc), TSchemaMDFe::schMDFe);
  EXPECT_EQ(SchemaMDFeToStr(TSchemaMDFe::schmdfeModalRodoviario), "mdfeModalRodoviario");
  EXPECT_EQ(SchemaMDFeToStr(TSchemaMDFe::schErro), "Erro");
  EXPECT_EQ(SchemaMDFeToStr(TSchemaMDFe::schevAlteracaoPagtoServMDFe), "evAlteracaoPagtoServMDFe");
  EXPECT_EQ(GetVersaoModalMDFe(TVersaoMDFe::ve100, TModalMDFe::moAereo), "1.00");
  EXPECT_EQ(VersaoMDFeToDbl(TVersaoMDFe::ve300), 3.0);
}

struct Leitura {
  const char* caso;
  std::function<int(bool&, std::string_view)> ler;
  const char* codigo;
  int esperado;
  bool ok;
};

TEST(MDFeConversions, ReadingCodesTakesTheFirstMemberWhenUnknown) {
  // Casts each reader's enumeration to int, so that functions with different return types fit the
  // one ler signature of the table.
  auto conv = [](auto f) { return [f](bool& ok, std::string_view s) { return static_cast<int>(f(ok, s)); }; };
  // An unknown code gives a fallback member and ok false, so only ok tells it from a real reading:
  // 110113 and -99999 both give teNaoMapeado, the first with false and the second with true. The
  // zero padding counts too, as 6 is refused where 06 is read.
  const Leitura casos[] = {
      {"carga sem zero", conv(StrToTCarga), "6", static_cast<int>(TCarga::tcGranelSolido), false},
      {"carga", conv(StrToTCarga), "06", static_cast<int>(TCarga::tcNeogranel), true},
      {"evento desconhecido", conv(StrToTpEventoMDFe), "110113", static_cast<int>(dfe::TpcnTpEvento::teNaoMapeado), false},
      {"evento nao mapeado", conv(StrToTpEventoMDFe), "-99999", static_cast<int>(dfe::TpcnTpEvento::teNaoMapeado), true},
      {"encerramento", conv(StrToTpEventoMDFe), "110112", static_cast<int>(dfe::TpcnTpEvento::teEncerramento), true},
      {"alto desempenho vazio", conv(StrToindAltoDesemp), "", static_cast<int>(dfe::TIndicador::tiNao), true},
      {"alto desempenho", conv(StrToindAltoDesemp), "1", static_cast<int>(dfe::TIndicador::tiSim), true},
      {"vale vazio", conv(StrTotpValePed), "", static_cast<int>(TtpValePed::tvpNenhum), true},
      {"categoria", conv(StrTocategCombVeic), "13", static_cast<int>(TcategCombVeic::tcVeicCom10Eixos), true},
      {"categoria sem uso", conv(StrTocategCombVeic), "03", static_cast<int>(TcategCombVeic::tcNenhum), false},
      {"antecipacao", conv(StrTotpAntecip), "0", static_cast<int>(TtpAntecip::taNaoPermiteAntecipar), true},
      {"transportador", conv(StrToTTransportador), "3", static_cast<int>(TTransportadorMDFe::ttCTC), true},
      {"modal", conv(StrToModal), "9", static_cast<int>(TModalMDFe::moRodoviario), false},
      {"servico sem distincao de caixa", conv(ServicoToLayOut), "mdfestatusservico",
       static_cast<int>(TLayOutMDFe::LayMDFeStatusServico), true},
      {"componente", conv(StrToTComp), "99", static_cast<int>(TComp::tcOutros), true},
  };
  for (const auto& c : casos) {
    // Starts from the opposite of the expected value, so a reader that forgets to set ok fails the
    // check.
    bool ok = !c.ok;
    EXPECT_EQ(c.ler(ok, c.codigo), c.esperado) << c.caso;
    EXPECT_EQ(ok, c.ok) << c.caso;
  }
}

TEST(MDFeConversions, VersionFromNumber) {
  bool ok = true;
  EXPECT_EQ(DblToVersaoMDFe(ok, 2.0), TVersaoMDFe::ve100);
  // The false left here is also the start for the next call, which has to set ok back to true by
  // itself.
  EXPECT_FALSE(ok);
  EXPECT_EQ(DblToVersaoMDFe(ok, 3.0), TVersaoMDFe::ve300);
  EXPECT_TRUE(ok);
}

TEST(MDFeConversions, EventParserIsRegisteredOnceUnderMDFe) {
  // The second call checks that registering again does not disturb the lookup by the name mdfe.
  RegistrarEventosMDFe();
  RegistrarEventosMDFe();
  bool ok = false;
  EXPECT_EQ(dfe::StrToTpEventoDFe(ok, "110114", "mdfe"), dfe::TpcnTpEvento::teInclusaoCondutor);
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace mdfe
