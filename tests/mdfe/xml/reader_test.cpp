// Reading rules the round trip alone does not show: version gates, the
// first-occurrence rules of the text reader and the failures.
#include <fstream>
#include <iterator>
#include <regex>

#include "dfe/exceptions.h"
#include "mdfe/xml/reader.h"
#include "mdfe/support/test_support.h"

namespace mdfe_test {
namespace {

// GoogleTest builds a new fixture for each test, but within a test every call of Ler reads into
// the same model. Tests with several readings thus also check that nothing is left over from the
// one before.
class MDFeReader : public ::testing::Test {
protected:
  void SetUp() override { FusoFixo(); }
  // Exceptions from the reader pass through to the test, and the model keeps whatever was read
  // before the failure.
  void Ler(const std::string& xml) {
    TMDFeR r(lido);
    r.Leitor.Arquivo = xml;
    r.LerXml();
  }
  // A road document with the given body in place of the writer's rodo group.
  std::string ComRodo(const std::string& rodo) {
    // The rest of the document is the writer's own, so only the road group differs from a normal
    // one. The 7 is the length of the closing tag, which is replaced too.
    TMDFe m;
    PreencherRodoviario(m);
    std::string xml = Gerar(m);
    auto ini = xml.find("<rodo>");
    auto fim = xml.find("</rodo>") + 7;
    return xml.substr(0, ini) + rodo + xml.substr(fim);
  }
  TMDFe lido;
};

TEST_F(MDFeReader, RoadSealsAreReadBack) {
  TMDFe m;
  PreencherRodoviario(m);
  Ler(Gerar(m));
  ASSERT_EQ(lido.rodo.lacRodo.Count(), 2);
  EXPECT_EQ(lido.rodo.lacRodo.Items(1).nLacre, "RODO-2");
}

TEST_F(MDFeReader, ReadingTwiceDoesNotDuplicateItems) {
  TMDFe m;
  PreencherRodoviario(m);
  std::string xml = Gerar(m);
  Ler(xml);
  // The same text again into the filled model: a list that was not emptied first would double, the
  // seals going from 2 to 4.
  Ler(xml);
  EXPECT_EQ(lido.rodo.lacRodo.Count(), 2);
  EXPECT_EQ(lido.infDoc.infMunDescarga.Count(), 2);
  EXPECT_EQ(lido.seg.Items(0).aver.Count(), 2);
  EXPECT_EQ(lido.seg.Count(), 1);
  EXPECT_EQ(lido.rodo.infANTT.infPag.Count(), 2);
}

TEST_F(MDFeReader, IdWithoutDigitsStopsReading) {
  TMDFe m;
  PreencherRodoviario(m);
  std::string xml = Gerar(m);
  // The 8 skips the characters from Id= through MDFe, and the 44 digits after them are removed.
  // The attribute stays, with the value MDFe and no key.
  xml.replace(xml.find("Id=\"MDFe") + 8, 44, "");
  try {
    Ler(xml);
    FAIL();
  } catch (const dfe::EVAZaDFeException&) {
    FAIL() << "not of the document family";
  } catch (const platform::util::EVAZaException& e) {
    EXPECT_STREQ(e.what(), "Não encontrei o atributo: Id");
  }
  // The failure leaves a partly filled model: the Id is already stored, while the emitter, which
  // comes later, was not reached.
  EXPECT_EQ(lido.infMDFe.Id, "MDFe");
  EXPECT_TRUE(lido.emit.xNome.empty());
}

TEST_F(MDFeReader, MissingVersionStopsReading) {
  TMDFe m;
  PreencherRodoviario(m);
  std::string xml = Gerar(m);
  // Only the attribute goes; the Id that follows it stays in the tag.
  xml = platform::util::ReplaceFirst(xml, "<infMDFe versao=\"3.00\"", "<infMDFe");
  EXPECT_THROW(Ler(xml), platform::util::EVAZaException);
  // The Id is taken before the version is checked, so it is there although the reading failed.
  EXPECT_FALSE(lido.infMDFe.Id.empty());
}

TEST_F(MDFeReader, VersionOfInfMDFeWinsOverTheEnvelope) {
  TMDFe m;
  PreencherRodoviario(m);
  // Set before writing, so that the writer itself produces the 1.00 layout, with the toll voucher
  // directly in the road group and not under infANTT.
  m.infMDFe.versao = 1.0;
  m.rodo.valePed.disp.New().CNPJForn = kCNPJOutro;
  AssinarFicticio(m);
  Autorizar(m);
  std::string xml = Gerar(m);
  // An envelope of 3.00 around a document of 1.00.
  xml = platform::util::ReplaceFirst(xml, "<mdfeProc versao=\"1.00\"", "<mdfeProc versao=\"3.00\"");
  Ler(xml);
  EXPECT_EQ(lido.infMDFe.versao, 1.0);
  // Finding the voucher shows that the groups were chosen by version 1.00 of infMDFe, although the
  // envelope says 3.00.
  ASSERT_EQ(lido.rodo.valePed.disp.Count(), 1);
  EXPECT_EQ(lido.rodo.valePed.disp.Items(0).CNPJForn, kCNPJOutro);
  EXPECT_EQ(lido.procMDFe.cStat, 100);
}

TEST_F(MDFeReader, Layout300GroupsAreNotReadFromALayout100Document) {
  TMDFe m;
  PreencherRodoviario(m);
  // Set to a value other than the default, so that tiNao after reading proves the element was
  // passed over.
  m.Ide.indCanalVerde = dfe::TIndicador::tiSim;
  std::string xml = Gerar(m);
  // Only the version number changes; the body still holds the 3.00 groups, so it is the reader's
  // version check that leaves them out.
  xml = platform::util::ReplaceFirst(xml, "<infMDFe versao=\"3.00\"", "<infMDFe versao=\"1.00\"");
  Ler(xml);
  EXPECT_EQ(lido.Ide.tpTransp, TTransportadorMDFe::ttNenhum);
  EXPECT_EQ(lido.Ide.indCanalVerde, dfe::TIndicador::tiNao);
  EXPECT_EQ(lido.rodo.infANTT.infPag.Count(), 0);
  EXPECT_EQ(lido.seg.Count(), 0);
  EXPECT_TRUE(lido.prodPred.xProd.empty());
  EXPECT_EQ(lido.infDoc.infMunDescarga.Items(0).infCTe.Items(0).peri.Count(), 0);
  // The road group's first RNTRC and CIOT are those of infANTT.
  EXPECT_EQ(lido.rodo.RNTRC, "12345678");
  EXPECT_EQ(lido.rodo.CIOT, "123456789012");
}

TEST_F(MDFeReader, VehicleUFFollowsTheBodyTypeWhenThereIsAnOwner) {
  // The vehicle is left open here; each use adds its own UF and closes it. The owner's UF, RS,
  // comes first in the text, so taking the first UF found would give the vehicle the owner's
  // state.
  const std::string veic =
      "<veicTracao><placa>ABC1D23</placa><tara>1</tara><prop><CPF>11144477735</CPF><RNTRC>1</RNTRC>"
      "<xNome>DONO</xNome><IE>ISENTO</IE><UF>RS</UF><tpProp>0</tpProp></prop><tpRod>01</tpRod><tpCar>02</tpCar>";
  Ler(ComRodo("<rodo>" + veic + "<UF>MG</UF></veicTracao></rodo>"));
  EXPECT_EQ(lido.rodo.veicTracao.UF, "MG");
  EXPECT_EQ(lido.rodo.veicTracao.prop.UF, "RS");
  // Overwritten so that MG below must come from the second reading and not from the first.
  lido.rodo.veicTracao.UF = "GO";
  Ler(ComRodo("<rodo>" + veic + " \r\n\t<UF>MG</UF></veicTracao></rodo>"));  // white space changes nothing
  EXPECT_EQ(lido.rodo.veicTracao.UF, "MG");
  EXPECT_EQ(lido.rodo.veicTracao.prop.UF, "RS");
  // With no owner and no body type there is only one UF, and it is the vehicle's.
  Ler(ComRodo("<rodo><veicTracao><placa>X</placa><UF>BA</UF></veicTracao></rodo>"));
  EXPECT_EQ(lido.rodo.veicTracao.UF, "BA");
}

// An indented document of our own, as other issuers' systems write them:
// white space between the elements never changes what is read.
TEST_F(MDFeReader, IndentedDocumentReadsAsACompactOne) {
  const char* src = std::getenv("DUNEL_SOURCE_DIR");
  std::ifstream in(std::string(src ? src : ".") + "/tests/fixtures/mdfe/mdfe_rodo_indentado_v300.xml",
                   std::ios::binary);
  // The parentheses around the first argument keep the compiler from taking this line for a
  // function declaration.
  const std::string indentado((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(indentado.empty());
  Ler(indentado);
  const auto& v = lido.rodo.veicTracao;
  EXPECT_EQ(v.UF, "SP");
  EXPECT_EQ(v.prop.UF, "RS");
  EXPECT_EQ(v.tpCar, dfe::TpcteTipoCarroceria::tcNaoAplicavel);
  ASSERT_EQ(v.condutor.Count(), 1);
  EXPECT_EQ(v.condutor.Items(0).xNome, "MOTORISTA UM");
  ASSERT_EQ(lido.rodo.veicReboque.Count(), 1);
  EXPECT_EQ(lido.rodo.veicReboque.Items(0).UF, "PR");
  EXPECT_EQ(lido.rodo.veicReboque.Items(0).prop.UF, "SC");

  // The same document without any white space between its elements reads the same.
  const std::string compacto = std::regex_replace(indentado, std::regex(">\\s+<"), "><");
  // Trimmed first because a line break after the last tag has no tag behind it, so the expression
  // above leaves it in place.
  ASSERT_EQ(pu::Trim(compacto).find('\n'), std::string::npos);
  // A second model, so that the indented reading in lido is still there to compare with.
  TMDFe outro;
  TMDFeR r(outro);
  r.Leitor.Arquivo = compacto;
  r.LerXml();
  EXPECT_EQ(Gerar(outro), Gerar(lido));
}

TEST_F(MDFeReader, OwnersRNTRCIsNoRoadRNTRC) {
  // The only RNTRC is the owner's, so a reader that took the first one anywhere in the road group
  // would wrongly give it to the carrier.
  Ler(ComRodo("<rodo><veicTracao><placa>X</placa><prop><RNTRC>99999999</RNTRC></prop></veicTracao></rodo>"));
  EXPECT_TRUE(lido.rodo.RNTRC.empty());
  EXPECT_EQ(lido.rodo.veicTracao.prop.RNTRC, "99999999");
}

TEST_F(MDFeReader, PrincipalVehicleIsTheTractionVehicle) {
  // Another element name for the same vehicle: the plate and the driver land in veicTracao.
  Ler(ComRodo("<rodo><veicPrincipal><placa>OLD1234</placa><condutor><xNome>A</xNome><CPF>1</CPF></condutor>"
              "</veicPrincipal></rodo>"));
  EXPECT_EQ(lido.rodo.veicTracao.placa, "OLD1234");
  EXPECT_EQ(lido.rodo.veicTracao.condutor.Count(), 1);
}

TEST_F(MDFeReader, PaymentRules) {
  // Gives both sides of several choices at once: a foreign id with a CNPJ, cash payment with
  // instalments, and a PIX key with bank data. The checks below show which side the reader keeps.
  const std::string pag =
      "<rodo><infANTT><infPag><xNome>P</xNome><idEstrangeiro>EX1</idEstrangeiro><CNPJ>" + std::string(kCNPJOutro) +
      "</CNPJ><vContrato>10.00</vContrato><indPag>0</indPag><infPrazo><nParcela>001</nParcela>"
      "<dVenc>2027-01-01</dVenc><vParcela>10.00</vParcela></infPrazo><infBanc><PIX>chave</PIX>"
      "<CNPJIPEF>" + std::string(kCNPJOutro) + "</CNPJIPEF><codBanco>001</codBanco></infBanc></infPag>"
      "<valePed><disp><CNPJForn>1</CNPJForn><CPFPg>" + std::string(kCPF) + "</CPFPg></disp></valePed>"
      "</infANTT></rodo>";
  Ler(ComRodo(pag));
  const auto& p = lido.rodo.infANTT.infPag.Items(0);
  EXPECT_TRUE(p.CNPJCPF.empty());
  EXPECT_EQ(p.idEstrangeiro, "EX1");
  // The instalment is in the text, but indPag is 0, so it is not read. The same text with indPag 1
  // gives one instalment further down.
  EXPECT_EQ(p.infPrazo.Count(), 0);
  EXPECT_EQ(p.infBanc.PIX, "chave");
  EXPECT_TRUE(p.infBanc.CNPJIPEF.empty());
  EXPECT_TRUE(p.infBanc.codBanco.empty());
  EXPECT_EQ(p.indAntecipaAdiant, dfe::TIndicador::tiNao);
  // The payer's CPF goes into the same field as a CNPJ would.
  EXPECT_EQ(lido.rodo.infANTT.valePed.disp.Items(0).CNPJPg, kCPF);

  // The list is filled again here, so the item is fetched anew below instead of going through p,
  // which refers to the first reading.
  Ler(ComRodo(platform::util::ReplaceFirst(pag, "<indPag>0</indPag>", "<indPag>1</indPag>")));
  EXPECT_EQ(lido.rodo.infANTT.infPag.Items(0).infPrazo.Count(), 1);
}

TEST_F(MDFeReader, TransportUnitQuantityIsTheOneAfterItsCargoUnits) {
  TMDFe m;
  PreencherRodoviario(m);
  std::string xml = Gerar(m);
  // Each cargo unit has a qtdRat of its own, 1.5 and 2.5, ahead of the transport unit's, so the
  // first one found inside the group is not the transport unit's.
  auto unidade = [](const std::string& fimUnidade) {
    return "<infUnidTransp><tpUnidTransp>1</tpUnidTransp><idUnidTransp>A1</idUnidTransp>"
           "<infUnidCarga><tpUnidCarga>1</tpUnidCarga><idUnidCarga>C1</idUnidCarga><qtdRat>1.5</qtdRat></infUnidCarga>"
           "<infUnidCarga><tpUnidCarga>1</tpUnidCarga><idUnidCarga>C2</idUnidCarga><qtdRat>2.5</qtdRat></infUnidCarga>" +
           fimUnidade + "</infUnidTransp>";
  };
  auto ini = xml.find("<infUnidTransp>");
  auto fim = xml.find("</infUnidTransp>") + 16;
  Ler(xml.substr(0, ini) + unidade("<qtdRat>4.12346</qtdRat>") + xml.substr(fim));
  const auto& u = lido.infDoc.infMunDescarga.Items(0).infCTe.Items(0).infUnidTransp.Items(0);
  // The value is rounded to four decimals: 4.12346 becomes 4.1235.
  EXPECT_DOUBLE_EQ(u.qtdRat, 4.1235);
  EXPECT_DOUBLE_EQ(u.infUnidCarga.Items(0).qtdRat, 1.5);
  EXPECT_DOUBLE_EQ(u.infUnidCarga.Items(1).qtdRat, 2.5);
  // With nothing after the cargo units the quantity is 0, not the 1.5 or 2.5 of a unit.
  Ler(xml.substr(0, ini) + unidade("") + xml.substr(fim));
  EXPECT_EQ(lido.infDoc.infMunDescarga.Items(0).infCTe.Items(0).infUnidTransp.Items(0).qtdRat, 0.0);
}

TEST_F(MDFeReader, QRCodeLosesItsCDATAMarkers) {
  TMDFe m;
  PreencherRodoviario(m);
  AssinarFicticio(m);
  Ler(Gerar(m));
  // The model's text has no markers, so equality shows that the reader removed those around the
  // written one.
  EXPECT_EQ(lido.infMDFeSupl.qrCodMDFe, m.infMDFeSupl.qrCodMDFe);
  EXPECT_EQ(lido.signature.URI, "#" + m.infMDFe.Id);
}

TEST_F(MDFeReader, Layout100DocumentReadsBackTheSame) {
  TMDFe m;
  PreencherRodoviario(m);
  // The fields below belong to the 1.00 layout, so the version has to be set before the text is
  // written.
  m.infMDFe.versao = 1.0;
  m.rodo.RNTRC = "87654321";
  m.rodo.CIOT = "210987654321";
  auto& d = m.rodo.valePed.disp.New();
  d.CNPJForn = kCNPJOutro;
  d.CNPJPg = kCNPJTerceiro;
  d.nCompra = "55";
  auto& ct = m.infDoc.infMunDescarga.Items(0).infCT.New();
  ct.nCT = "778";
  ct.serie = 1;
  ct.subser = 2;
  ct.dEmi = pu::EncodeDate(2026, 12, 1);
  ct.vCarga = 900.5;
  std::string xml = Gerar(m);
  Ler(xml);
  EXPECT_EQ(lido.rodo.RNTRC, "87654321");
  // Comparing the whole text also covers the values without a check of their own, such as subser,
  // dEmi and vCarga.
  EXPECT_EQ(Gerar(lido), xml);
}

TEST_F(MDFeReader, BadNumericCodeRaisesConversionError) {
  TMDFe m;
  PreencherRodoviario(m);
  std::string xml = Gerar(m);
  // If the writer's text lacked exactly this element, nothing would be replaced and the missing
  // exception would fail the test.
  xml = platform::util::ReplaceFirst(xml, "<cMDF>31415926</cMDF>", "<cMDF>ABC</cMDF>");
  EXPECT_THROW(Ler(xml), platform::util::EConvertError);
}

}  // namespace
}  // namespace mdfe_test
