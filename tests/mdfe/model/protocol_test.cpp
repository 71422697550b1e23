// The mdfeProc builder in its text form and in its file form.
#include "mdfe/model/protocol.h"
#include "mdfe/support/test_support.h"

namespace mdfe_test {
namespace {

// The 44 digits that the data of PreencherBase() lead to: state 35, year and month 2612, the
// issuer's CNPJ, model 58, series 001, number 000001234, emission type 1, code 31415926 and the
// check digit 2.
const std::string kChave = "35261211222333000181580010000012341314159262";
// Keeps a declaration and a line break in front of the element, which the builder has to drop when
// it wraps it.
const std::string kAssinado = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MDFe xmlns=\"" +
                              std::string(kNameSpaceMDFe) + "\"><infMDFe versao=\"3.00\" Id=\"MDFe" + kChave +
                              "\"></infMDFe></MDFe>";

// Each test starts from complete protocol fields and then chooses the input: XML_MDFe and XML_Prot
// for the text form, the Path members for the file form.
class ProcMDFe : public ::testing::Test {
protected:
  void SetUp() override {
    // dhRecbto is written with the process zone's offset, so the -03:00 expected below depends on
    // this call.
    FusoFixo();
    p.Versao = "3.00";
    p.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
    p.verAplic = "SVRS";
    p.chMDFe = kChave;
    p.dhRecbto = pu::EncodeDateTime(2026, 12, 16, 10, 31, 2);
    p.nProt = "935260000012345";
    p.digVal = "3q2+7w==";
    p.cStat = 100;
    p.xMotivo = "Autorizado o uso do MDF-e";
  }
  TProcMDFe p;
};

TEST_F(ProcMDFe, WrapsTheSignedElementUnderOneDeclaration) {
  p.XML_MDFe = kAssinado;
  p.XML_Prot = "<protMDFe versao=\"3.00\"><infProt/></protMDFe>";
  ASSERT_TRUE(p.GerarXML());
  EXPECT_EQ(p.Gerador.ArquivoFormatoXML,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mdfeProc versao=\"3.00\" xmlns=\"" +
                std::string(kNameSpaceMDFe) + "\">" + kAssinado.substr(kAssinado.find("<MDFe")) +
                "<protMDFe versao=\"3.00\"><infProt/></protMDFe></mdfeProc>");
}

TEST_F(ProcMDFe, NothingToWrapIsNoFault) {
  p.XML_MDFe = kAssinado;
  // True means no fault, not that there is output: without a protocol text the result stays empty,
  // so a caller has to look at ArquivoFormatoXML too.
  EXPECT_TRUE(p.GerarXML());
  EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.empty());
}

TEST_F(ProcMDFe, FieldsProtocolHasTheAuthorityMessageOnlyWhenGiven) {
  std::string prot = p.ProtocoloDosCampos("3.00");
  EXPECT_EQ(prot,
            "<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SVRS</verAplic><chMDFe>" + kChave +
                "</chMDFe><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto><nProt>935260000012345</nProt>"
                "<digVal>3q2+7w==</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo>"
                "</infProt></protMDFe>");
  // Setting xMsg alone brings out the infFisco group, after infProt; cMsg, which is not set here,
  // is written as 0.
  p.xMsg = "Aviso";
  EXPECT_NE(p.ProtocoloDosCampos("3.00").find("<infFisco><cMsg>0</cMsg><xMsg>Aviso</xMsg></infFisco></protMDFe>"),
            std::string::npos);
}

TEST_F(ProcMDFe, FileFormTakesTheProtocolOfTheKeyFromTheReceipt) {
  TempDir dir;
  p.PathMDFe = dir.Write("mdfe.xml", kAssinado);
  p.PathRetConsReciMDFe = dir.Write(
      "reci.xml", "<retConsReciMDFe><protMDFe versao=\"3.00\"><infProt><chMDFe>1</chMDFe><nProt>1</nProt></infProt>"
                  "</protMDFe><protMDFe versao=\"3.00\"><infProt><chMDFe>" + kChave +
                      "</chMDFe><nProt>935260000099999</nProt></infProt></protMDFe></retConsReciMDFe>");
  // Emptied so that the number found afterwards can only come from the receipt. The first protocol
  // there carries another key and must be passed over.
  p.nProt.clear();
  ASSERT_TRUE(p.GerarXML()) << Alertas(p.Gerador.ListaDeAlertas);
  EXPECT_EQ(p.nProt, "935260000099999");
  EXPECT_NE(p.Gerador.ArquivoFormatoXML.find("<nProt>935260000099999</nProt></infProt></protMDFe></mdfeProc>"),
            std::string::npos);
}

TEST_F(ProcMDFe, FileFormOfACancelledManifestTakesTheCancellationProtocol) {
  TempDir dir;
  p.PathMDFe = dir.Write("mdfe.xml", kAssinado);
  p.PathRetConsSitMDFe = dir.Write(
      "sit.xml", "<retConsSitMDFe><tpAmb>2</tpAmb><cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo>"
                 "<protMDFe><infProt><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto><nProt>111</nProt></infProt>"
                 "</protMDFe><infCanc><dhRecbto>2026-12-17T08:00:00-03:00</dhRecbto><nProt>222</nProt></infCanc>"
                 "</retConsSitMDFe>");
  // With cStat 101 the date and number come from infCanc: 222 replaces both the 111 of the
  // authorization and the number SetUp() gave.
  ASSERT_TRUE(p.GerarXML());
  const auto& xml = p.Gerador.ArquivoFormatoXML;
  EXPECT_NE(xml.find("<dhRecbto>2026-12-17T08:00:00-03:00</dhRecbto><nProt>222</nProt>"), std::string::npos);
  EXPECT_NE(xml.find("<cStat>101</cStat>"), std::string::npos);
}

TEST_F(ProcMDFe, FileFormKeepsTheProtocolNumberTheCallerGave) {
  TempDir dir;
  p.PathMDFe = dir.Write("mdfe.xml", kAssinado);
  // No receipt or status file is named, so the protocol is built from the fields SetUp() filled.
  ASSERT_TRUE(p.GerarXML());
  EXPECT_NE(p.Gerador.ArquivoFormatoXML.find("<nProt>935260000012345</nProt>"), std::string::npos);
}

TEST_F(ProcMDFe, FileFormReportsMissingFiles) {
  TempDir dir;
  p.PathMDFe = dir.path + "/nada.xml";
  p.PathRetConsSitMDFe = dir.path + "/nada2.xml";
  // Each problem gets its own alert instead of the first one ending the work. The key alert
  // appears although SetUp() filled chMDFe, since the key sought is that of the manifest file,
  // which does not exist.
  EXPECT_FALSE(p.GerarXML());
  const auto& a = p.Gerador.ListaDeAlertas;
  EXPECT_TRUE(TemAlerta(a, "XR04/MDFe(MDFe) - Arquivo não encontrado")) << Alertas(a);
  EXPECT_TRUE(TemAlerta(a, "XR01/ID/MDFe(Numero da chave do MDFe) - Nenhum valor informado")) << Alertas(a);
  EXPECT_TRUE(TemAlerta(a, "XR06/SITUAÇÃO(SITUAÇÃO) - Arquivo não encontrado")) << Alertas(a);
  EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.empty());
}

}  // namespace
}  // namespace mdfe_test
