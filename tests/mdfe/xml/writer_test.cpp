// What the writer says about bad input, and the rules a valid document
// alone does not show.
#include <functional>

#include "mdfe/support/test_support.h"

namespace mdfe_test {
namespace {

// One row of the table-driven test: estragar spoils a document that was valid when filled, and the
// other fields say what must come of it. Rows that leave out the last initialiser get a null
// ausente, which turns the absence check off.
struct CasoAlerta {
  const char* caso;
  std::function<void(TMDFe&)> estragar;
  std::vector<std::string> esperados;  // each must appear in some alert line
  const char* ausente = nullptr;       // a text that must then be missing from the XML
};

// Must stay above kCasos: both are built at start-up in order of definition, and the rows append
// to this text. The number appended is the limit, not the count found, so 51 municipalities still
// give "Máximo 50".
const std::string kOcorrencias = "Número de ocorrências maior que o máximo permitido - Máximo ";

const CasoAlerta kCasos[] = {
    {"loading municipalities over 50",
     [](TMDFe& m) {
       // Adding 50 passes the limit of 50 only because the filled document already holds a
       // municipality. Changing PreencherRodoviario can therefore break this row.
       for (int i = 0; i < 50; ++i) {
         auto& c = m.Ide.infMunCarrega.New();
         c.cMunCarrega = 3550308;
         c.xMunCarrega = "SAO PAULO";
       }
     },
     {"|#020|infMunCarrega||" + kOcorrencias + "50"}},
    {"four trailers",
     [](TMDFe& m) {
       // Two are added to the two trailers already filled in, giving four against a limit of
       // three.
       for (int i = 0; i < 2; ++i) {
         auto& r = m.rodo.veicReboque.New();
         r.placa = "XYZ1A23";
         r.tara = 1000;
         r.capKG = 1000;
         r.tpCar = dfe::TpcteTipoCarroceria::tcAberta;
       }
     },
     {"|#15|veicReboque||" + kOcorrencias + "3"}},
    {"eleven drivers",
     [](TMDFe& m) {
       // The tenth addition makes eleven, since the filled vehicle already has one driver.
       for (int i = 0; i < 10; ++i) {
         auto& c = m.rodo.veicTracao.condutor.New();
         c.xNome = "MOTORISTA";
         c.CPF = kCPF;
       }
     },
     {"|#18|condutor||" + kOcorrencias + "10"}},
    {"eleven parties allowed the XML",
     [](TMDFe& m) {
       for (int i = 0; i < 10; ++i) m.autXML.New().CNPJCPF = kCNPJOutro;
     },
     {"|#140|autXML||" + kOcorrencias + "10"}},
    {"CT-e key with a wrong check digit",
     [](TMDFe& m) {
       // The last digit always changes, while the length and the other digits stay: a key ending
       // in 7 now ends in 0, and one ending in 0 ends in 1. Only the check digit can then be the
       // cause of the alert.
       auto& k = m.infDoc.infMunDescarga.Items(0).infCTe.Items(0).chCTe;
       k.back() = k.back() == '0' ? '1' : '0';
     },
     {"|#049|chCTe|Chave de acesso do CT-e referenciado|Conteúdo inválido"}},
    {"empty CT-e key",
     [](TMDFe& m) { m.infDoc.infMunDescarga.Items(0).infCTe.Items(0).chCTe.clear(); },
     {"|#049|chCTe|Chave de acesso do CT-e referenciado|Conteúdo inválido",
      "|#049|chCTe|Chave de acesso do CT-e referenciado|Nenhum valor informado"}},
    {"NF-e keys under a carrier",
     [](TMDFe& m) { m.infDoc.infMunDescarga.Items(1).infNFe.New().chNFe = ChaveNFe(1); },
     {"|#057|infNFe|Chave de acesso das NF-e referenciadas|Documento não permitido para o Tipo do Emitente"},
     "<infNFe>"},
    {"CT-e keys under an own-cargo issuer",
     [](TMDFe& m) { m.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria; },
     {"|#048|infCTe|Chave de acesso do CT-e referenciado|Documento não permitido para o Tipo do Emitente"},
     "<infCTe>"},
    {"payment party with a bad CPF",
     [](TMDFe& m) { m.rodo.infANTT.infPag.Items(1).CNPJCPF = "11144477700"; },
     {"<infPag>|#|CPF|CPF|Conteúdo inválido"}},
    {"payment without bank, PIX or payment institution",
     [](TMDFe& m) { m.rodo.infANTT.infPag.Items(1).infBanc = TinfBanc{}; },
     {"|codBanco|Código do Banco|Nenhum valor informado", "|codAgencia|Código da Agência|Nenhum valor informado"}},
    {"contractor with a bad CNPJ",
     [](TMDFe& m) { m.rodo.infANTT.infContratante.Items(0).CNPJCPF = "60701190000100"; },
     {"<infContratante>|#16|CNPJ|CNPJ|Conteúdo inválido"}},
    {"state code of no state",
     [](TMDFe& m) { m.Ide.cUF = 99; },
     {"|#005|cUF|Código IBGE da UF|Conteúdo inválido"}},
    {"unknown start state",
     [](TMDFe& m) { m.Ide.UFIni = "XX"; },
     {"|#018|UFIni|Sigla da UF do Carregamento|Conteúdo inválido"}},
    {"unknown end state",
     [](TMDFe& m) { m.Ide.UFFim = "XX"; },
     {"|#019|UFFim|Sigla da UF do Descarregamento|Conteúdo inválido"}},
    {"invalid unloading municipality",
     [](TMDFe& m) { m.infDoc.infMunDescarga.Items(0).cMunDescarga = 4106901; },
     {"|#045|cMunDescarga|Código IBGE do município|Conteúdo inválido"}},
    {"carrier insurance without insurer",
     [](TMDFe& m) {
       // Name and CNPJ are both emptied while the issuer type stays as filled. For an own-cargo
       // issuer a missing CNPJ drops the insurer group without an alert, as a later test shows.
       m.seg.Items(0).xSeg.clear();
       m.seg.Items(0).CNPJ.clear();
     },
     {"|#124|xSeg|Nome da Seguradora|Nenhum valor informado"}},
    // A text one character over its field: the issuer's name holds 60.
    {"issuer name of 61 characters",
     [](TMDFe& m) { m.emit.xNome = std::string(61, 'N'); },
     {"|#028|xNome|Razão social ou Nome|Tamanho maior que o máximo permitido [" + std::string(61, 'N') + "]"}},
    {"owner of a trailer in no state",
     [](TMDFe& m) { m.rodo.veicReboque.Items(0).prop.UF = "ZZ"; },
     {"|#36|UF|Sigla da UF|Conteúdo inválido"}},
};

class MDFeAlertas : public ::testing::TestWithParam<CasoAlerta> {};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoAlerta. A failing row is then shown by its caso text.
void PrintTo(const CasoAlerta& c, std::ostream* os) { *os << c.caso; }

// Runs once per row: fill, spoil, generate, then look for the alerts. The order matters, because
// filling after estragar could overwrite the damage. A failed search prints the wanted text and
// all the alerts received.
TEST_P(MDFeAlertas, BadInputGivesTheAlertAndTheXMLStillComes) {
  FusoFixo();
  TMDFe m;
  PreencherRodoviario(m);
  GetParam().estragar(m);
  std::vector<std::string> alertas;
  std::string xml = Gerar(m, &alertas);
  for (const auto& e : GetParam().esperados) EXPECT_TRUE(TemAlerta(alertas, e)) << e << "\n" << Alertas(alertas);
  // Searching a std::string for a null pointer is undefined, so rows without an ausente must skip
  // this.
  if (GetParam().ausente) {
    EXPECT_EQ(xml.find(GetParam().ausente), std::string::npos);
  }
  // The closing root tag shows that the writer reported the problem and still went on to the end.
  EXPECT_NE(xml.find("</MDFe>"), std::string::npos);
}

// Each array row becomes its own test, numbered by its position, so a new row needs no other
// change but one put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Casos, MDFeAlertas, ::testing::ValuesIn(kCasos));

// GoogleTest builds a new fixture for each test, so a test may change m freely without affecting
// the next.
class MDFeWriter : public ::testing::Test {
protected:
  void SetUp() override {
    FusoFixo();
    PreencherRodoviario(m);
  }
  TMDFe m;
};

TEST_F(MDFeWriter, KeyIdAndDrawnCodeGoBackIntoTheTree) {
  // Zero stands for "no code given": the writer must draw one and store it in the tree, which the
  // checks below read back.
  m.Ide.cMDF = 0;
  std::string xml = Gerar(m);
  // Dropping the four characters of "MDFe" leaves the 44-digit key. It can only be read after
  // Gerar, which fills the Id.
  const std::string chave = m.infMDFe.Id.substr(4);
  ASSERT_EQ(m.infMDFe.Id.rfind("MDFe", 0), 0u);
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_TRUE(dfe::ValidarChave(chave));
  EXPECT_EQ(m.Ide.cDV, chave.back() - '0');
  EXPECT_NE(m.Ide.cMDF, 0);
  // The eight digits at positions 35 to 42 are the code, and position 43 is the check digit.
  // Taking them from the key also keeps any leading zeros that the integer cMDF would lose.
  EXPECT_NE(xml.find("<cMDF>" + chave.substr(35, 8) + "</cMDF>"), std::string::npos);
  // A second generation keeps the code drawn by the first.
  const int codigo = m.Ide.cMDF;
  // Equality of the whole text means that the key and check digit are stable too, not just the
  // code.
  EXPECT_EQ(Gerar(m), xml);
  EXPECT_EQ(m.Ide.cMDF, codigo);
}

TEST_F(MDFeWriter, QRCodeLimitsCountTheCDATAWrapper) {
  // The wrapper adds 12 characters, 9 for the opening and 3 for the closing. So 37 gives 49 and is
  // too short, while 38 gives 50 and passes.
  m.infMDFeSupl.qrCodMDFe = std::string(37, 'q');
  std::vector<std::string> alertas;
  std::string xml = Gerar(m, &alertas);
  EXPECT_TRUE(TemAlerta(alertas, "|#196|qrCodMDFe|Texto com o QR-Code impresso no DAMDFE|Tamanho menor que o mínimo permitido"));
  EXPECT_NE(xml.find("<qrCodMDFe><![CDATA[" + std::string(37, 'q') + "]]></qrCodMDFe>"), std::string::npos);
  m.infMDFeSupl.qrCodMDFe = std::string(38, 'q');
  Gerar(m, &alertas);
  // The same vector was filled by the first run, so this holds only if Gerar replaces the old
  // alerts instead of adding to them.
  EXPECT_FALSE(TemAlerta(alertas, "qrCodMDFe"));
}

TEST_F(MDFeWriter, SignatureOnlyWhenSignedByDefault) {
  EXPECT_EQ(Gerar(m).find("<Signature"), std::string::npos);
  AssinarFicticio(m);
  std::string xml = Gerar(m);
  // The reference is "#" followed by the Id of the document, which ties the signature to that
  // element.
  EXPECT_NE(xml.find("<Reference URI=\"#" + m.infMDFe.Id + "\">"), std::string::npos);
}

TEST_F(MDFeWriter, OptionalIdentificationFlags) {
  // ttNenhum and a zero date both mean "not given", and the elements must be missing rather than
  // written empty.
  m.Ide.tpTransp = TTransportadorMDFe::ttNenhum;
  m.Ide.dhIniViagem = 0;
  std::string xml = Gerar(m);
  EXPECT_EQ(xml.find("<tpTransp>"), std::string::npos);
  EXPECT_EQ(xml.find("<dhIniViagem>"), std::string::npos);
  EXPECT_EQ(xml.find("<indCanalVerde>"), std::string::npos);
  EXPECT_NE(xml.find("<dhEmi>2026-12-16T10:30:15-03:00</dhEmi>"), std::string::npos);
  m.Ide.indCanalVerde = dfe::TIndicador::tiSim;
  m.Ide.indCarregaPosterior = dfe::TIndicador::tiSim;
  xml = Gerar(m);
  // Ending the text with the closing ide tag also checks the order of the two flags and that
  // nothing follows them in the group.
  EXPECT_NE(xml.find("<indCanalVerde>1</indCanalVerde><indCarregaPosterior>1</indCarregaPosterior></ide>"),
            std::string::npos);
}

TEST_F(MDFeWriter, CSRTIsWrittenAsItsDigestOnly) {
  // The writer is driven directly here because IdCSRT has to be set on it before GerarXml runs.
  TMDFeW w(m);
  PrepararEscritor(w);
  w.IdCSRT = 5;
  w.GerarXml();
  const auto& xml = w.Gerador.ArquivoFormatoXML;
  // The id is padded to three digits, so 5 becomes 005. The digest is taken over the key without
  // its "MDFe" prefix, which is known only once GerarXml has filled the Id.
  EXPECT_NE(xml.find("<idCSRT>005</idCSRT><hashCSRT>" + dfe::CalcularHashCSRT(w.CSRT, m.infMDFe.Id.substr(4)) +
                     "</hashCSRT>"),
            std::string::npos);
  EXPECT_EQ(xml.find(w.CSRT), std::string::npos);
}

TEST_F(MDFeWriter, ProtocolTextsAreEscaped) {
  AssinarFicticio(m);
  Autorizar(m);
  m.procMDFe.xMotivo = "Rejeicao: <campo> & outro";
  m.procMDFe.verAplic = "A&B";
  std::string xml = Gerar(m);
  // Each special character is escaped exactly once; escaping "&" after "<" would give "&amp;lt;"
  // and fail here.
  EXPECT_NE(xml.find("<xMotivo>Rejeicao: &lt;campo&gt; &amp; outro</xMotivo>"), std::string::npos);
  EXPECT_NE(xml.find("<verAplic>A&amp;B</verAplic>"), std::string::npos);
  EXPECT_EQ(xml.find("<infFisco>"), std::string::npos);
}

TEST_F(MDFeWriter, TollVoucherPayerElementFollowsItsLength) {
  // A reference into the tree, so each change to d shows in the next Gerar call.
  auto& d = m.rodo.infANTT.valePed.disp.Items(0);
  d.CNPJPg = kCNPJOutro;
  EXPECT_NE(Gerar(m).find(std::string("<CNPJPg>") + kCNPJOutro + "</CNPJPg>"), std::string::npos);
  d.CNPJPg.clear();
  std::string xml = Gerar(m);
  EXPECT_EQ(xml.find("<CNPJPg>"), std::string::npos);
  EXPECT_EQ(xml.find("<CPFPg>"), std::string::npos);
}

TEST_F(MDFeWriter, CashPaymentWritesNoInstalments) {
  auto& p = m.rodo.infANTT.infPag.Items(1);
  p.indPag = TIndPag::ipVista;
  // The search covers the whole document, so it also requires that no other payment writes
  // instalments.
  EXPECT_EQ(Gerar(m).find("<infPrazo>"), std::string::npos);
}

TEST_F(MDFeWriter, Layout100WritesTheOldRoadGroupAndNoInsurance) {
  // The version alone switches the layout: RNTRC and CIOT then sit directly under rodo, and the
  // groups listed below vanish though the tree still holds their data.
  m.infMDFe.versao = 1.0;
  m.rodo.RNTRC = "87654321";
  m.rodo.CIOT = "210987654321";
  std::string xml = Gerar(m);
  EXPECT_NE(xml.find("<infModal versaoModal=\"1.00\"><rodo><RNTRC>87654321</RNTRC><CIOT>210987654321</CIOT>"),
            std::string::npos);
  for (const char* t : {"<infANTT>", "<lacRodo>", "<seg>", "<prodPred>", "<infRespTec>", "<tpTransp>", "<peri>"})
    EXPECT_EQ(xml.find(t), std::string::npos) << t;
  // The same moment is written with "-03:00" in the newer layout; here the offset is left out.
  EXPECT_NE(xml.find("<dhEmi>2026-12-16T10:30:15</dhEmi>"), std::string::npos);
}

TEST_F(MDFeWriter, OwnCargoInsuranceNeedsBothInsurerNameAndCNPJ) {
  m.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
  // The insurer's name stays filled, so this shows that one of the two values is not enough: the
  // group is dropped, and silently.
  m.seg.Items(0).CNPJ.clear();
  std::vector<std::string> alertas;
  std::string xml = Gerar(m, &alertas);
  EXPECT_EQ(xml.find("<infSeg>"), std::string::npos);
  EXPECT_FALSE(TemAlerta(alertas, "xSeg"));
}

TEST_F(MDFeWriter, ProductWithoutDescriptionIsLeftOut) {
  m.prodPred.xProd.clear();
  EXPECT_EQ(Gerar(m).find("<prodPred>"), std::string::npos);
  m.prodPred.xProd = "GRAOS";
  // With no postal code the coordinates are written instead, with six decimals and a point: -23.5
  // becomes -23.500000. The expected text starts right at the opening tag, so no CEP may come
  // before them.
  m.prodPred.infLocalCarrega.CEP = 0;
  m.prodPred.infLocalCarrega.latitude = -23.5;
  m.prodPred.infLocalCarrega.longitude = -46.625;
  EXPECT_NE(Gerar(m).find("<infLocalCarrega><latitude>-23.500000</latitude><longitude>-46.625000</longitude>"),
            std::string::npos);
}

TEST_F(MDFeWriter, NonNumericModelRaises) {
  m.Ide.modelo = "MD";
  TMDFeW w(m);
  // Unlike the bad values in the table, which give alerts, a model that cannot be converted to a
  // number stops the generation with an exception.
  EXPECT_THROW(w.GerarXml(), platform::util::EConvertError);
}

}  // namespace
}  // namespace mdfe_test
