// The CT-e INI text: export and import of the writer's documents give their
// XML back; the value forms and the lists whose names collide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "cte/conhecimento.h"
#include "cte/xml/protcte.h"
#include "cte/support/writer_fixture.h"
#include "dfe/exceptions.h"
#include "platform/util/exceptions.h"
#include "support/temp_dir.h"

namespace {

using namespace cte;
namespace pu = platform::util;

// The smallest component a Conhecimento can work with: one object is both the general document
// component and the CT-e interface, and it returns itself where the interface asks for the
// component. The services the INI tests don't need answer with null or an empty text.
class TComponenteIni : public dfe::ZEVIrAZa, public TVAZaCTeComponente {
public:
  TComponenteIni() {
    // Called in this constructor's body, where virtual calls already reach the overrides of this
    // class. The configuration must exist before the two setters below use it.
    Inicializar();
    ConfiguracoesCTe().Geral().SetVersaoDF(TVersaoCTe::ve400);
    ConfiguracoesCTe().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  }
  dfe::ZEVIrAZa& Componente() override { return *this; }
  // The cast holds only because CreateConfiguracoes below makes a TConfiguracoesCTe; change the
  // two together.
  TConfiguracoesCTe& ConfiguracoesCTe() override { return static_cast<TConfiguracoesCTe&>(Configuracoes()); }
  TVAZaCTeDACTEClass* DACTE() override { return nullptr; }
  std::string GetURLQRCode(int, dfe::TpcnTipoAmbiente, dfe::TpcnTipoEmissao, const std::string&, double) override {
    return {};
  }
  std::string GerarNomeArqSchema(TLayOutCTe, double) override { return {}; }
  std::string GerarNomeArqSchemaModal(const std::string&, double) override { return {}; }
  std::string GetNomeModeloDFe() override { return "CTe"; }
  std::string GetNameSpaceURI() override { return std::string(kNameSpaceCTe); }

protected:
  std::unique_ptr<dfe::TConfiguracoes> CreateConfiguracoes() override {
    return std::make_unique<TConfiguracoesCTe>(this);
  }
};

std::string Fixture(const std::string& nome) {
  // Without the variable the path is relative to the working directory, so the tests must then be
  // started from the source root.
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return cte_test::LerArquivo(std::string(s ? s : ".") + "/tests/fixtures/cte/" + nome);
}

void FusoPorUF() {
  pu::TTimeZoneConf tz;
  tz.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzPCN);
  // This changes the zone of the whole process, and it stays set for the tests that run later, so
  // each fixture calls it again for itself.
  pu::SetProcessTimeZone(tz);
}

// The groups the fixtures leave empty: collection and delivery places, the
// road extras, dangerous goods, a foreign sender and the delivery schedule.
void RodoCompleto(TCTe& c) {
  c.rem.enderReme.cPais = 1600;
  c.rem.enderReme.xPais = "CHINA";
  c.rem.locColeta.CNPJCPF = "11222333000181";
  c.rem.locColeta.xNome = "COLETA";
  c.rem.locColeta.xLgr = "RUA A";
  c.rem.locColeta.nro = "1";
  c.rem.locColeta.xBairro = "CENTRO";
  c.rem.locColeta.cMun = 3550308;
  c.rem.locColeta.xMun = "SAO PAULO";
  c.rem.locColeta.UF = "SP";
  c.dest.email = "dest@example.com.br";
  c.compl_.xCaracAd = "CARAC";
  c.compl_.fluxo.xOrig = "SAO";
  c.compl_.fluxo.pass.New().xPass = "CPQ";
  c.compl_.fluxo.xDest = "RIO";
  // The kind of date is kept twice, as the choice on Entrega and inside the chosen group, and both
  // are set alike. The same goes for the hour below.
  c.compl_.Entrega.TipoData = TpcteTipoDataPeriodo::tdNaData;
  c.compl_.Entrega.comData.tpPer = TpcteTipoDataPeriodo::tdNaData;
  c.compl_.Entrega.comData.dProg = pu::EncodeDate(2024, 3, 12);
  c.compl_.Entrega.TipoHora = TpcteTipoHorarioIntervalo::thNoIntervalo;
  c.compl_.Entrega.noInter.tpHor = TpcteTipoHorarioIntervalo::thNoIntervalo;
  c.compl_.Entrega.noInter.hIni = pu::EncodeTime(8, 0, 0);
  c.compl_.Entrega.noInter.hFim = pu::EncodeTime(17, 30, 0);
  auto& seg = c.infCTeNorm.seg.New();
  seg.respSeg = TpcteRspSeg::rsTomadorServico;
  seg.xSeg = "SEGURADORA";
  seg.nApol = "1";
  auto& p = c.infCTeNorm.peri.New();
  p.nONU = "1203";
  p.xNomeAE = "GASOLINA";
  p.xClaRisco = "3";
  p.grEmb = "II";
  p.qTotProd = "100 L";
  auto& r = c.infCTeNorm.rodo;
  // Items(0) in the next lines is this new item only as long as the list was empty before.
  r.occ.New().nOcc = 5;
  r.occ.Items(0).dEmi = pu::EncodeDate(2024, 3, 9);
  r.occ.Items(0).emiOcc.CNPJ = "11222333000181";
  r.occ.Items(0).emiOcc.IE = "222222222222";
  r.occ.Items(0).emiOcc.UF = "SP";
  // Needs a model that already has an NF-e at position 0, so cte_test::PreencherCTeRodo must run
  // before this function.
  auto& ut = c.infCTeNorm.infDoc.infNFe.Items(0).infUnidTransp.New();
  ut.tpUnidTransp = dfe::TpcnUnidTransp::utRodoTracao;
  ut.idUnidTransp = "ABC1234";
  ut.lacUnidTransp.New().nLacre = "L1";
  c.infCTeNorm.cobr.fat.nFat = "F1";
  c.infCTeNorm.cobr.fat.vOrig = cte_test::Valor(100);
  c.infCTeNorm.cobr.fat.vLiq = cte_test::Valor(100);
  // The single instalment equals the invoice's net value, 100.
  auto& d = c.infCTeNorm.cobr.dup.New();
  d.nDup = "001";
  d.dVenc = pu::EncodeDate(2024, 4, 10);
  d.vDup = cte_test::Valor(100);
  c.autXML.New().CNPJCPF = "22333444000181";
}

// One document to take through the INI text. ajustar turns the road CT-e that each case starts
// from into the wanted model; null leaves it as it is.
struct Modelo {
  const char* nome;
  const char* arquivo;
  TModeloCTe modelo;
  std::function<void(TCTe&)> ajustar;
};

void PrintTo(const Modelo& m, std::ostream* os) { *os << m.nome; }

class CTeIni : public ::testing::TestWithParam<Modelo> {
protected:
  // The model is configured before the test body creates its Conhecimento objects, and all of them
  // share this one component.
  void SetUp() override {
    comp.ConfiguracoesCTe().Geral().SetModeloDF(GetParam().modelo);
    // The zone is set both in the component's configuration and, by the call below, for the
    // process.
    comp.ConfiguracoesCTe().WebServices().TimeZoneConf.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzPCN);
    FusoPorUF();
  }
  // The Conhecimento objects are built on this component, so it has to outlive them; as a member
  // it lasts until the test body has ended.
  TComponenteIni comp;
  test_support::TempDir tmp;
};

TEST_P(CTeIni, ExportarEImportarDevolveOXml) {
  Conhecimento original(comp);
  cte_test::PreencherCTeRodo(original.CTe());
  if (GetParam().ajustar) GetParam().ajustar(original.CTe());
  // Writing comes before exporting for more than the comparison: the export refuses a document
  // without a valid key, and the key is in place once GerarXML has run.
  const std::string xml = original.GerarXML();
  // The golden file shows the model is the writer's own.
  std::string golden = Fixture(GetParam().arquivo);
  while (!golden.empty() && (golden.back() == '\n' || golden.back() == '\r')) golden.pop_back();
  // Only 200 characters from the infCte tag on are compared, enough to recognise the document. If
  // the golden file lacked the tag, substr would throw.
  ASSERT_NE(xml.find(golden.substr(golden.find("<infCte"), 200)), std::string::npos);

  const std::string ini = original.GerarCTeIni();
  // The sections follow each other without blank lines.
  EXPECT_EQ(ini.find("\r\n\r\n"), std::string::npos);
  const std::string arquivo = tmp.Write("cte.ini", ini);
  // LerArqIni takes either the INI text itself or the path of a file, and both ways must give the
  // same document.
  for (const std::string& entrada : {ini, arquivo}) {
    Conhecimento lido(comp);
    ASSERT_TRUE(lido.LerArqIni(entrada));
    // The supplement's QR text is not part of the INI text: the item adds it
    // when the document is signed.
    lido.CTe().infCTeSupl.qrCodCTe = original.CTe().infCTeSupl.qrCodCTe;
    // The comparison covers the whole text, so a field that is lost or changed on the way out or
    // back makes it fail.
    EXPECT_EQ(lido.GerarXML(), xml) << ini;
    EXPECT_EQ(lido.Alertas(), original.Alertas());
  }
}

// RodoCompleto can share the golden file of Rodo because only the start of the document is
// compared with it, and the added groups do not change that part.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, CTeIni,
    ::testing::Values(Modelo{"Rodo", "cte_rodo_v400.xml", TModeloCTe::moCTe, nullptr},
                      Modelo{"RodoProcessado", "cte_rodo_proc_v400.xml", TModeloCTe::moCTe, cte_test::Processado},
                      Modelo{"CTeOS", "cteos_rodo_v400.xml", TModeloCTe::moCTeOS, cte_test::OSPassageiros},
                      Modelo{"GTVe", "gtve_v400.xml", TModeloCTe::moGTVe, cte_test::GTVe},
                      Modelo{"RodoCompleto", "cte_rodo_v400.xml", TModeloCTe::moCTe, RodoCompleto}),
    [](const ::testing::TestParamInfo<Modelo>& i) { return std::string(i.param.nome); });

// A filled road CT-e that has not been written yet, so the tests that export call GerarXML first.
// comp is declared before item because members are built in that order and item needs it.
struct ItemIni : ::testing::Test {
  void SetUp() override {
    FusoPorUF();
    comp.ConfiguracoesCTe().WebServices().TimeZoneConf.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzPCN);
    cte_test::PreencherCTeRodo(item.CTe());
  }
  TComponenteIni comp;
  Conhecimento item{comp};
};

// SetUp fills the model but does not write it, so there is no valid key at this point and the
// export must stop with an exception.
TEST_F(ItemIni, SemChaveNaoExporta) {
  try {
    item.GerarCTeIni();
    FAIL();
  } catch (const EVAZaCTeException& e) {
    EXPECT_STREQ(e.what(), "CTe Inconsistente para gerar INI. Chave Inválida.");
  }
}

TEST_F(ItemIni, FormasDosValores) {
  TCTe& c = item.CTe();
  c.vPrest.vTPrest = cte_test::Valor(1500);
  c.vPrest.vRec = cte_test::Valor(1500.5);
  c.autXML.New().CNPJCPF = "22333444000181";
  c.autXML.New().CNPJCPF = "33444555000166";
  c.infCteComp10.New().chCTe = cte_test::kChaveRodo;
  cte_test::Processado(c);
  // Set after Processado, which would otherwise replace it. A date without a time is exported as
  // the date alone, whereas dhEmi keeps its hour.
  c.procCTe.dhRecbto = pu::EncodeDate(2024, 3, 10);
  item.GerarXML();
  const std::string ini = item.GerarCTeIni();
  // Values are written with a dot and no padding, so 1500 stays 1500 and 1500.5 has one decimal.
  // The infCteComp10 list goes out under InfCteComp01, and the autXML sections count with two
  // digits.
  for (const char* trecho : {"[vPrest]\r\nvTPrest=1500\r\nvRec=1500.5\r\n", "dhEmi=10/03/2024 10:00:00\r\n",
                             "dhRecbto=10/03/2024\r\n", "[autXML01]\r\nCNPJCPF=22333444000181\r\n[autXML02]",
                             "[InfCteComp01]\r\nchCTe="})
    EXPECT_NE(ini.find(trecho), std::string::npos) << trecho << "\n" << ini;
}

// The unit sections carry the document's position only: the export cannot
// write the first NF-e's unit next to the first NF's.
TEST_F(ItemIni, UnidadesDeDocumentosNaMesmaPosicao) {
  TCTe& c = item.CTe();
  // Two NFs with one cargo unit each; the unit's name tells which document it came from.
  for (const char* id : {"NF1", "NF2"}) {
    auto& nf = c.infCTeNorm.infDoc.infNF.New();
    nf.modelo = dfe::TpcteModeloNF::moNF011AAvulsa;
    nf.nDoc = id;
    auto& u = nf.infUnidCarga.New();
    u.idUnidCarga = std::string("U") + id;
  }
  item.GerarXML();
  const std::string ini = item.GerarCTeIni();
  // The section name joins the document's position and the unit's, so 002001 is the first unit of
  // the second document. tpUnidCarga is written as 1 although the test does not set it.
  EXPECT_NE(ini.find("[infUnidCarga001001]\r\ntpUnidCarga=1\r\nidUnidCarga=UNF1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[infUnidCarga002001]\r\ntpUnidCarga=1\r\nidUnidCarga=UNF2"), std::string::npos);
  // An identifier this test did not set: it must be missing, because its section would have the
  // same name as that of UNF1.
  EXPECT_EQ(ini.find("PALETE1"), std::string::npos);
}

// A text with line breaks cannot bring in a section of its own: the export
// writes them as blanks and the import keeps the document's issuer.
TEST_F(ItemIni, QuebraDeLinhaNaoAbreSecao) {
  TCTe& c = item.CTe();
  const std::string cnpj = c.emit.CNPJ;
  // Mixes both kinds of line break; the carriage return and line feed pair must turn into one
  // blank, just like the single line feed.
  c.compl_.xObs = "ver anexo\r\n[emit]\r\nCNPJ=99888777000166\nIE=1";
  item.GerarXML();
  const std::string ini = item.GerarCTeIni();
  EXPECT_NE(ini.find("xObs=ver anexo [emit] CNPJ=99888777000166 IE=1\r\n"), std::string::npos) << ini;
  Conhecimento lido(comp);
  lido.LerArqIni(ini);
  // Had the text opened a section, the issuer's number would now be 99888777000166.
  EXPECT_EQ(lido.CTe().emit.CNPJ, cnpj);
  EXPECT_EQ(lido.CTe().compl_.xObs, "ver anexo [emit] CNPJ=99888777000166 IE=1");
}

TEST_F(ItemIni, RemetenteEstrangeiroEIdentificacaoMinima) {
  TCTe& c = item.CTe();
  // A country other than Brazil must survive both directions.
  c.rem.enderReme.cPais = 1600;
  c.rem.enderReme.xPais = "CHINA";
  item.GerarXML();
  const std::string ini = item.GerarCTeIni();
  Conhecimento lido(comp);
  lido.LerArqIni(ini);
  EXPECT_EQ(lido.CTe().rem.enderReme.cPais, 1600);
  EXPECT_EQ(lido.CTe().rem.enderReme.xPais, "CHINA");

  Conhecimento vazio(comp);
  // Almost nothing is given here, so the checks below show what the import fills in by itself.
  vazio.LerArqIni("[ide]\r\nx=\r\n[emit]\r\nUF=SP\r\n");
  const TIde& i = vazio.CTe().ide;
  EXPECT_EQ(i.serie, 1);
  EXPECT_EQ(i.tpImp, dfe::TpcnTipoImpressao::tiRetrato);
  EXPECT_EQ(i.modal, dfe::TpcteModal::mdRodoviario);
  EXPECT_EQ(i.verProc, "VAZaCTe");
  // Worked out from the issuer's UF=SP, as no code is given in the text.
  EXPECT_EQ(i.cUF, 35);
  // This and the layout version are not in the text; they agree with the configuration set by the
  // constructor of TComponenteIni.
  EXPECT_EQ(i.tpAmb, dfe::TpcnTipoAmbiente::taHomologacao);
  EXPECT_DOUBLE_EQ(vazio.CTe().infCTe.versao, 4.0);
}

TEST_F(ItemIni, ErrosDeCarga) {
  test_support::TempDir tmp;
  const std::string faltando = tmp.path + "/nao_existe.ini";
  struct {
    // The entry is either bad text or a path that leads nowhere, and each has its own message, the
    // second one naming the path.
    std::string entrada, mensagem;
  } casos[] = {{"<nao e INI>", "String INI informada não é válida."},
               {faltando, "Arquivo: " + faltando + " não encontrado."}};
  for (const auto& c : casos) {
    Conhecimento lido(comp);
    try {
      lido.LerArqIni(c.entrada);
      ADD_FAILURE() << c.entrada;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
}

// Reading rules of the import, each on a small INI text.
struct Leitura {
  const char* nome;
  // Appended after an ide section, so it must begin with a section header of its own; keys placed
  // before one would land in ide.
  std::string ini;
  // An ASSERT that fails in here ends only this function, which is enough because the test does
  // nothing after calling it.
  std::function<void(const TCTe&)> conferir;
};

void PrintTo(const Leitura& l, std::ostream* os) { *os << l.nome; }

class LeituraIni : public ::testing::TestWithParam<Leitura> {};

TEST_P(LeituraIni, LeOModelo) {
  FusoPorUF();
  TComponenteIni comp;
  Conhecimento item(comp);
  // The fixed start gives every case the model 57, so the rows hold only the sections their rule
  // is about.
  ASSERT_TRUE(item.LerArqIni("[ide]\nmod=57\n" + GetParam().ini));
  GetParam().conferir(item.CTe());
}

// Each row isolates one rule. In PercursoVazioEncerra the blank second state ends the list: RJ in
// the third section is not read and the count is 1, so an empty entry is no mere gap.
INSTANTIATE_TEST_SUITE_P(
    Regras, LeituraIni,
    ::testing::Values(
        Leitura{"PercursoVazioEncerra", "[infPercurso001]\nUFPer=MG\n[infPercurso002]\nUFPer=\n[infPercurso003]\nUFPer=RJ\n",
                [](const TCTe& c) { EXPECT_EQ(c.ide.infPercurso.Count(), 1); }},
        Leitura{"ObsComNomesAlternativos", "[ObsCont001]\nxCampo=A\nxTexto=1\n[ObsCont002]\nCampo=B\nTexto=2\n",
                [](const TCTe& c) {
                  // The keys are accepted with and without the leading x, and both forms may be
                  // mixed within one list.
                  ASSERT_EQ(c.compl_.ObsCont.Count(), 2);
                  EXPECT_EQ(c.compl_.ObsCont.Items(0).xTexto, "1");
                  EXPECT_EQ(c.compl_.ObsCont.Items(1).xCampo, "B");
                }},
        Leitura{"UnidadeDeTransporteDeNFENFe",
                "[infNF001]\nmod=\n[infNFe001]\nchave=1\n[infUnidTransp001001]\nidUnidTransp=T1\n",
                [](const TCTe& c) {
                  // The unit's section names a position but no document kind, so 001001 is given
                  // to the first NF and to the first NF-e alike.
                  ASSERT_EQ(c.infCTeNorm.infDoc.infNF.Count(), 1);
                  EXPECT_EQ(c.infCTeNorm.infDoc.infNF.Items(0).infUnidTransp.Count(), 1);
                  EXPECT_EQ(c.infCTeNorm.infDoc.infNFe.Items(0).infUnidTransp.Count(), 1);
                }},
        Leitura{"SeguroDasDuasFormas", "[infSeg001]\nrespSeg=4\nxSeg=B\n[seg001]\nrespSeg=0\nxSeg=A\n",
                [](const TCTe& c) {
                  // Both section names feed one list, and seg001 comes first although infSeg001
                  // stands earlier in the text: the order follows the form, not the position.
                  ASSERT_EQ(c.infCTeNorm.seg.Count(), 2);
                  EXPECT_EQ(c.infCTeNorm.seg.Items(0).xSeg, "A");
                }},
        Leitura{"DocAntComoAlternativa",
                "[DocAnt001]\nxNome=EMISSOR\n[idDocAnt001001]\nnDoc=9\n[idDocAntEle001001]\nchCTe=K\n",
                [](const TCTe& c) {
                  ASSERT_EQ(c.infCTeNorm.docAnt.emiDocAnt.Count(), 1);
                  const auto& e = c.infCTeNorm.docAnt.emiDocAnt.Items(0);
                  // The paper and the electronic section share the position 001001 but become two
                  // entries of the same issuer, the paper one first.
                  ASSERT_EQ(e.idDocAnt.Count(), 2);
                  EXPECT_EQ(e.idDocAnt.Items(0).idDocAntPap.Items(0).nDoc, "9");
                  EXPECT_EQ(e.idDocAnt.Items(1).idDocAntEle.Items(0).chCTe, "K");
                }},
        Leitura{"RodoSemRNTRC", "[Rodo]\nRNTRC=\n[moto001]\nxNome=JOAO\n[veic001]\nRENAVAM=1\n",
                [](const TCTe& c) {
                  // With a blank RNTRC the Rodo group is not taken up, and the driver and vehicle
                  // sections that hang on it are skipped too.
                  EXPECT_EQ(c.infCTeNorm.rodo.moto.Count(), 0);
                  EXPECT_EQ(c.infCTeNorm.rodo.veic.Count(), 0);
                }},
        Leitura{"AutXMLDoisETresDigitos", "[autXML01]\nCNPJCPF=1\n[autXML002]\nCNPJCPF=2\n",
                [](const TCTe& c) {
                  // Position 1 is found with two digits and position 2 with three, so the width
                  // may change from one section to the next.
                  ASSERT_EQ(c.autXML.Count(), 2);
                  EXPECT_EQ(c.autXML.Items(1).CNPJCPF, "2");
                }},
        Leitura{"DocRefComBPe", "[infDocRef001]\nchBPe=B\nnDoc=5\n",
                [](const TCTe& c) {
                  ASSERT_EQ(c.infCTeNorm.infDocRef.Count(), 1);
                  EXPECT_EQ(c.infCTeNorm.infDocRef.Items(0).chBPe, "B");
                  // Once chBPe is given, the number 5 from the same section is left out.
                  EXPECT_TRUE(c.infCTeNorm.infDocRef.Items(0).nDoc.empty());
                }},
        Leitura{"Aereo", "[aereo]\nCL=M\nnMinu=123\nvTar=1.234,5\ncInfManu001=01\ncInfManu002=02\n",
                [](const TCTe& c) {
                  EXPECT_EQ(c.infCTeNorm.aereo.tarifa.CL, "M");
                  EXPECT_EQ(c.infCTeNorm.aereo.nMinu, 123);
                  // The dot separates thousands and the comma the decimals, so 1.234,5 is 1234.5.
                  // Currency keeps four decimals as an integer, which makes 12345000.
                  EXPECT_EQ(c.infCTeNorm.aereo.tarifa.vTar, Currency::FromRaw(12345000));
                  // This list comes from numbered keys inside the one section, not from numbered
                  // sections.
                  EXPECT_EQ(c.infCTeNorm.aereo.natCarga.cinfManu.Count(), 2);
                }}),
    [](const ::testing::TestParamInfo<Leitura>& i) { return std::string(i.param.nome); });

TEST(LeituraIniErros, DataIlegivelInterrompe) {
  TComponenteIni comp;
  Conhecimento item(comp);
  // An unreadable date is an error and not an empty date. The fields read before it stay in the
  // model, as nCT shows, so a caller that catches this holds a partly filled document.
  EXPECT_THROW(item.LerArqIni("[ide]\nnCT=5\ndhEmi=ontem\n"), pu::EConvertError);
  EXPECT_EQ(item.CTe().ide.nCT, 5);
}

}  // namespace
