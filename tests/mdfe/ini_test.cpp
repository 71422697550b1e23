// The MDF-e INI text: export and import of each modal's manifest give its XML
// back; the reading rules and the loading messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mdfe/component.h"
#include "mdfe/manifestos.h"
#include "mdfe/support/test_support.h"
#include "platform/util/exceptions.h"

namespace {

using namespace mdfe_test;

struct Componente {
  TVAZaMDFe mdfe;
  TempDir dir;
  Componente() {
    // Comes first because TimeZoneConf below copies the process zone, which must be fixed by then.
    // The contingency emission set at the end is what the Padroes case expects in a manifest whose
    // INI has no tpEmis.
    FusoFixo();
    auto& cfg = mdfe.Configuracoes();
    cfg.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    cfg.WebServices().TimeZoneConf = pu::GetProcessTimeZone();
    cfg.Geral().SetFormaEmissao(dfe::TpcnTipoEmissao::teContingencia);
  }
  TManifestos& Lista() { return mdfe.Manifestos(); }
};

// Every group the format carries, beyond what the road fixture fills.
void RodoCompleto(TMDFe& m) {
  PreencherRodoviario(m);
  m.Ide.infPercurso.New().UFPer = "SC";
  m.Ide.indCanalVerde = dfe::TIndicador::tiSim;
  m.Ide.indCarregaPosterior = dfe::TIndicador::tiSim;
  auto& antt = m.rodo.infANTT;
  auto& ciot = antt.infCIOT.New();
  ciot.CIOT = "210987654321";
  ciot.CNPJCPF = kCPF;
  auto& c = antt.infContratante.New();
  c.xNome = "IMPORTADORA DO EXTERIOR";
  c.idEstrangeiro = "EX-12345";
  // A payment at sight, without instalments, and with CNPJIPEF as its bank reference; the
  // fixture's first payment uses PIX.
  auto& pg = antt.infPag.New();
  pg.xNome = "EXPORTER INC";
  pg.idEstrangeiro = "US-998";
  pg.Comp.New().vComp = 10.5;
  pg.vContrato = 10.5;
  pg.indPag = TIndPag::ipVista;
  pg.infBanc.CNPJIPEF = kCNPJOutro;
  auto& v = m.rodo.veicTracao;
  v.prop.CNPJCPF = kCNPJTerceiro;
  v.prop.RNTRC = "11223344";
  v.prop.xNome = "DONO DO CAVALO LTDA";
  v.prop.IE = "110042490114";
  v.prop.UF = "SP";
  v.prop.tpProp = dfe::TpcteProp::tpTACIndependente;
  auto& cond = v.condutor.New();
  cond.xNome = "MOTORISTA DOIS";
  cond.CPF = "52998224725";
  // Hanging the units on the second CT-e gives section names with document position 2, and relies
  // on the fixture having two CT-e in its first municipality.
  auto& cte = m.infDoc.infMunDescarga.Items(0).infCTe.Items(1);
  cte.SegCodBarra = "123456789012345678901234567890123456";
  auto& ut = cte.infUnidTransp.New();
  ut.tpUnidTransp = dfe::TpcnUnidTransp::utRodoTracao;
  ut.idUnidTransp = "ABC1D23";
  auto& uc = ut.infUnidCarga.New();
  uc.tpUnidCarga = dfe::TpcnUnidCarga::ucContainer;
  uc.idUnidCarga = "CONT1";
  uc.lacUnidCarga.New().nLacre = "UC-2";
  uc.lacUnidCarga.New().nLacre = "UC-3";
  m.prodPred.cEAN = "7891234567895";
  // With CEP at zero the unloading place is given by coordinates; both are negative, so the sign
  // is covered as well.
  m.prodPred.infLocalDescarrega.CEP = 0;
  m.prodPred.infLocalDescarrega.latitude = -25.428954;
  m.prodPred.infLocalDescarrega.longitude = -49.267137;
  m.lacres.New().nLacre = "LAC-0002";
  m.autXML.New().CNPJCPF = kCNPJTerceiro;
  m.infAdic.infAdFisco = "Regime especial 123";
}

// nome becomes the suffix of the test name, so it must be unique and made of letters, digits or
// underscores. autorizado asks for Autorizar() and a second write before the export.
struct Modal {
  const char* nome;
  std::function<void(TMDFe&)> preencher;
  bool autorizado;
};

// googletest finds this by argument-dependent lookup; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const Modal& m, std::ostream* os) { *os << m.nome; }

class IdaEVolta : public ::testing::TestWithParam<Modal> {};

TEST_P(IdaEVolta, ExportarEImportarDevolveOXml) {
  Componente c;
  auto& original = c.Lista().Add();
  GetParam().preencher(original.MDFe());
  original.GerarXML();
  // Autorizar() changes the manifest after its XML was written, so the XML is made again before it
  // is taken as the reference.
  if (GetParam().autorizado) {
    Autorizar(original.MDFe());
    original.GerarXML();
  }
  const std::string xml = original.XMLOriginal();
  ASSERT_TRUE(original.Alertas().empty()) << original.Alertas();

  const std::string ini = c.Lista().GerarIni();
  EXPECT_EQ(ini, original.GerarMDFeIni());
  // rfind with position 0 is a starts-with test. Together with the next two checks it fixes the
  // frame of the text: [ide] first, no blank line between sections and a line break at the end.
  EXPECT_EQ(ini.rfind("[ide]\r\n", 0), 0u);
  EXPECT_EQ(ini.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(ini.substr(ini.size() - 2), "\r\n");

  const std::string arquivo = c.dir.Write("manifesto.ini", ini);
  // LoadFromIni() takes either the text or a file's path. A new Componente per pass keeps the list
  // at one manifest and carries nothing over from the exporting one. The import writes the XML by
  // itself, which is why XMLOriginal() can be compared without a call to GerarXML().
  for (const std::string& entrada : {ini, arquivo}) {
    Componente outro;
    ASSERT_TRUE(outro.Lista().LoadFromIni(entrada));
    ASSERT_EQ(outro.Lista().Count(), 1);
    auto& lido = outro.Lista().Items(0);
    EXPECT_EQ(lido.XMLOriginal(), xml) << ini;
    EXPECT_EQ(lido.Alertas(), original.Alertas());
    EXPECT_EQ(lido.GerarMDFeIni(), ini);
  }
}

INSTANTIATE_TEST_SUITE_P(Modais, IdaEVolta,
                         ::testing::Values(Modal{"Rodoviario", PreencherRodoviario, false},
                                           Modal{"Aereo", PreencherAereo, false},
                                           Modal{"Aquaviario", PreencherAquaviario, false},
                                           Modal{"Ferroviario", PreencherFerroviario, false},
                                           Modal{"RodoviarioCompletoAutorizado", RodoCompleto, true}),
                         [](const ::testing::TestParamInfo<Modal>& i) { return std::string(i.param.nome); });

struct Exportacao : ::testing::Test {
  void SetUp() override { PreencherRodoviario(m.MDFe()); }
  // GerarXML() has to run first: it fills in the key, and GerarMDFeIni() throws without one. Each
  // call therefore exports the fields as they stand at that moment.
  std::string Ini() {
    m.GerarXML();
    return m.GerarMDFeIni();
  }
  Componente c;
  // Declared after c because the initialiser uses it, and members are initialised in order of
  // declaration. Tests keep using m after adding a second manifest to the list, so they count on
  // Add() leaving earlier ones where they are.
  TManifesto& m = c.Lista().Add();
};

TEST_F(Exportacao, SemChaveNaoExporta) {
  try {
    // No GerarXML() has run, so there is no key yet. An empty list, in contrast, throws nothing
    // and exports an empty text.
    m.GerarMDFeIni();
    FAIL();
  } catch (const EVAZaMDFeException& e) {
    EXPECT_STREQ(e.what(), "MDFe Inconsistente para gerar INI. Chave Inválida.");
  }
  Componente vazio;
  EXPECT_EQ(vazio.Lista().GerarIni(), "");
}

TEST_F(Exportacao, FormasDosValores) {
  m.MDFe().tot.vCarga = 0.1 + 0.2;  // 15 significant digits
  m.MDFe().Ide.dhEmi = pu::EncodeDateTime(2026, 12, 16, 14, 30, 0);
  m.MDFe().Ide.dhIniViagem = pu::EncodeDate(2026, 12, 17);
  const std::string ini = Ini();
  // Fragments that span several lines check order and neighbours, not just presence. Numbers in
  // section names run from the outermost parent inwards: infPrazo002002 is instalment 2 of payment
  // 2, aver001002 is aver 2 of seg 1.
  for (const char* trecho :
       {"[ide]\r\ncUF=35\r\ntpEmit=1\r\nmod=58\r\nserie=1\r\nnMDF=1234\r\ncMDF=31415926\r\nmodal=1\r\n"
        "dhEmi=16/12/2026 14:30:00\r\ntpEmis=1\r\n",
        "dhIniViagem=17/12/2026\r\n", "[CARR001]\r\ncMunCarrega=3550308\r\nxMunCarrega=SAO PAULO\r\n[emit]\r\nCNPJ=",
        "vCarga=0.3\r\nqCarga=12500.125\r\ncUnid=01\r\n", "[veicTracao]\r\ncInt=CAV01\r\nplaca=ABC1D23\r\nRENAVAM=123456789\r\n",
        "[reboque01]\r\n", "[infPag002]\r\n", "[infPrazo002002]\r\nnParcela=2\r\ndVenc=15/02/2027\r\nvParcela=1250\r\n",
        "[infBanc001]\r\nPIX=fiscal@dunel.com.br\r\n", "[infCTe001001]\r\n", "[infEntregaParcial001001]\r\nqtdTotal=0\r\n",
        "[lacUnidCarga001001001001001]\r\nnLacre=UC-1\r\n", "[aver001002]\r\nnAver=AV-0002\r\n", "[autXML01]\r\n",
        "[procMDFe]\r\ntpAmb=1\r\n"})
    EXPECT_NE(ini.find(trecho), std::string::npos) << trecho << "\n" << ini;
  for (const char* ausente : {"[aereo]", "[aquav]", "[ferrov]"}) EXPECT_EQ(ini.find(ausente), std::string::npos);
}

// Numbers wider than the section's width are written, and read, in full.
TEST_F(Exportacao, NumerosMaisLargosQueASecao) {
  // Emptied so that position and name agree: item 1000 is MUN1000.
  m.MDFe().Ide.infMunCarrega.Clear();
  for (int i = 1; i <= 1000; ++i) {
    auto& mc = m.MDFe().Ide.infMunCarrega.New();
    mc.cMunCarrega = 3550308;
    mc.xMunCarrega = "MUN" + std::to_string(i);
  }
  // The fixture already has two trailers, so counting from 3 adds 98 and reaches 100, the first
  // number too wide for the two digits of reboque.
  for (int i = 3; i <= 100; ++i) m.MDFe().rodo.veicReboque.New().placa = "R" + std::to_string(i);
  const std::string ini = Ini();
  EXPECT_NE(ini.find("[CARR1000]\r\ncMunCarrega=3550308\r\nxMunCarrega=MUN1000\r\n"), std::string::npos);
  EXPECT_NE(ini.find("[reboque100]\r\n"), std::string::npos);
  auto& lido = c.Lista().Add();
  lido.LerArqIni(ini);
  EXPECT_EQ(lido.MDFe().Ide.infMunCarrega.Count(), 1000);
  EXPECT_EQ(lido.MDFe().rodo.veicReboque.Count(), 100);

  Componente aquav;
  auto& a = aquav.Lista().Add();
  PreencherAquaviario(a.MDFe());
  for (int i = 2; i <= 10; ++i) a.MDFe().aquav.infTermCarreg.New().cTermCarreg = "T" + std::to_string(i);
  a.GerarXML();
  const std::string iniAquav = a.GerarMDFeIni();
  EXPECT_NE(iniAquav.find("[infTermCarreg10]\r\ncTermCarreg=T10\r\n"), std::string::npos);
  auto& b = aquav.Lista().Add();
  b.LerArqIni(iniAquav);
  EXPECT_EQ(b.MDFe().aquav.infTermCarreg.Count(), 10);
}

// A raw line break would start a line of its own, a section line even.
TEST_F(Exportacao, QuebraDeLinhaNaoAbreSecao) {
  // Both CRLF and a lone LF are used, and each becomes one space. Kept raw, this text would open a
  // second [ide] section with nMDF=9, which is why the number is checked against 1234 below.
  m.MDFe().infAdic.infCpl = "linha 1\r\n[ide]\r\nnMDF=9\nfim";
  const std::string ini = Ini();
  EXPECT_NE(ini.find("infCpl=linha 1 [ide] nMDF=9 fim\r\n"), std::string::npos) << ini;
  auto& lido = c.Lista().Add();
  lido.LerArqIni(ini);
  EXPECT_EQ(lido.MDFe().Ide.nMDF, 1234);
  EXPECT_EQ(lido.MDFe().infAdic.infCpl, "linha 1 [ide] nMDF=9 fim");
}

// The children of documents of different kinds at one position share their
// section names; the export refuses what it could not bring back apart.
TEST_F(Exportacao, DocumentosDeTiposDiferentesNaMesmaPosicao) {
  m.MDFe().Ide.modal = TModalMDFe::moAquaviario;
  auto& mun = m.MDFe().infDoc.infMunDescarga.Items(0);  // its first CT-e has units and dangerous goods
  auto& t = mun.infMDFeTransp.New();
  t.chMDFe = ChaveCTe(8);
  EXPECT_NO_THROW(Ini());  // no children of its own: nothing to mix up
  // A unit under the MDF-e at position 1 would share its section numbers with the units of the
  // CT-e at position 1, so this time the export throws.
  t.infUnidTransp.New().idUnidTransp = "BALSA";
  EXPECT_THROW(Ini(), EVAZaMDFeException);
}

// The reader departs from the bare rules where they would drop what the
// export wrote: toll devices and payments without RNTRC, CIOT or contracting
// party, and an insurance that names only the party in charge.
TEST_F(Exportacao, NadaDoQueFoiExportadoSePerde) {
  auto& antt = m.MDFe().rodo.infANTT;
  // With RNTRC, CIOT and contracting parties gone, just the toll device and the payments are left
  // to make the reader take this group in.
  antt.RNTRC.clear();
  antt.infCIOT.Clear();
  antt.infContratante.Clear();
  auto& soResponsavel = m.MDFe().seg.New();
  soResponsavel.respSeg = TRspSegMDFe::rsEmitente;
  soResponsavel.CNPJCPF = kCNPJEmitente;
  const std::string ini = Ini();
  for (const char* trecho : {"[infANTT]\r\nRNTRC=\r\n", "[disp001]\r\n", "[infPag001]\r\n", "[seg002]\r\n"})
    ASSERT_NE(ini.find(trecho), std::string::npos) << trecho << "\n" << ini;
  EXPECT_EQ(ini.find("[infCIOT001]"), std::string::npos);
  EXPECT_EQ(ini.find("[infContratante001]"), std::string::npos);

  auto& lido = c.Lista().Add();
  lido.LerArqIni(ini);
  EXPECT_EQ(lido.MDFe().rodo.infANTT.valePed.disp.Count(), 1);
  EXPECT_EQ(lido.MDFe().rodo.infANTT.infPag.Count(), 2);
  ASSERT_EQ(lido.MDFe().seg.Count(), 2);
  EXPECT_EQ(lido.MDFe().seg.Items(1).CNPJCPF, kCNPJEmitente);
  EXPECT_EQ(lido.XMLOriginal(), m.XMLOriginal());
}

TEST(Importacao, ErrosDeCarga) {
  Componente c;
  const std::string faltando = c.dir.path + "/nao_existe.ini";
  // The message depends on how the input is taken: empty input and text that is no INI are refused
  // as a string, while something that looks like a file name is reported as a missing file.
  struct {
    std::string entrada, mensagem;
  } casos[] = {{"<nao e INI>", "String INI informada não é válida."},
               {"", "String INI informada não é válida."},
               {faltando, "Arquivo: " + faltando + " não encontrado."}};
  for (const auto& caso : casos) {
    try {
      c.Lista().LoadFromIni(caso.entrada);
      ADD_FAILURE() << caso.entrada;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), caso.mensagem);
    }
  }
}

TEST(Importacao, DataIlegivelInterrompeEDeixaOManifesto) {
  Componente c;
  // Unlike a wrong number, which falls back to a default, an unreadable date throws out of
  // LoadFromIni(). The manifest added by then stays in the list with what was read before the
  // date, here nMDF = 5.
  EXPECT_THROW(c.Lista().LoadFromIni("[ide]\nnMDF=5\ndhEmi=ontem\n"), pu::EConvertError);
  ASSERT_EQ(c.Lista().Count(), 1);
  EXPECT_EQ(c.Lista().Items(0).MDFe().Ide.nMDF, 5);
}

// Reading rules, each on a small INI text.
struct Leitura {
  const char* nome;
  std::string ini;
  std::function<void(const TMDFe&)> conferir;
};

void PrintTo(const Leitura& l, std::ostream* os) { *os << l.nome; }

class RegrasDeLeitura : public ::testing::TestWithParam<Leitura> {};

TEST_P(RegrasDeLeitura, LeOManifesto) {
  Componente c;
  auto& m = c.Lista().Add();
  // The common start supplies UF=PR, from which the Padroes case gets cUF 41 without naming it. A
  // case that brings its own [emit] repeats the section, and the keys in the repeated part must
  // still be found.
  ASSERT_TRUE(m.LerArqIni("[emit]\nUF=PR\n" + GetParam().ini));
  GetParam().conferir(m.MDFe());
}

INSTANTIATE_TEST_SUITE_P(
    Regras, RegrasDeLeitura,
    ::testing::Values(
        Leitura{"Padroes", "[ide]\nserie=x\n",
                [](const TMDFe& m) {
                  EXPECT_EQ(m.Ide.cUF, 41);
                  // x is not a number, so the default of 1 is used.
                  EXPECT_EQ(m.Ide.serie, 1);
                  EXPECT_EQ(m.Ide.modelo, "58");
                  EXPECT_EQ(m.Ide.verProc, "VAZaMDFe");
                  EXPECT_EQ(m.Ide.modal, TModalMDFe::moRodoviario);
                  EXPECT_EQ(m.Ide.tpTransp, TTransportadorMDFe::ttETC);
                  EXPECT_EQ(m.Ide.tpEmis, dfe::TpcnTipoEmissao::teContingencia);
                  EXPECT_EQ(m.Ide.tpAmb, dfe::TpcnTipoAmbiente::taHomologacao);
                  EXPECT_DOUBLE_EQ(m.infMDFe.versao, 3.0);
                }},
        Leitura{"CNPJCPFAntesDeCNPJ", "[emit]\nCNPJ=1\nCNPJCPF=2\n",
                [](const TMDFe& m) { EXPECT_EQ(m.emit.CNPJCPF, "2"); }},
        Leitura{"Numeros", "[tot]\nvCarga=1.234,5\nqCarga=abc\nqCTe=x\n",
                [](const TMDFe& m) {
                  // A point before a comma is a thousands separator, so 1.234,5 is 1234.5. A point
                  // alone is the decimal sign, as in the exported 12500.125.
                  EXPECT_DOUBLE_EQ(m.tot.vCarga, 1234.5);
                  EXPECT_DOUBLE_EQ(m.tot.qCarga, 0);
                  EXPECT_EQ(m.tot.qCTe, 0);
                }},
        Leitura{"FimEncerraLista", "[lacres001]\nnLacre=A\n[lacres002]\nnLacre=FIM\n[lacres003]\nnLacre=B\n",
                [](const TMDFe& m) { EXPECT_EQ(m.lacres.Count(), 1); }},
        Leitura{"VazioDaItemNasOutrasListas", "[lacres001]\nnLacre=\n[lacres002]\nnLacre=B\n",
                [](const TMDFe& m) { EXPECT_EQ(m.lacres.Count(), 2); }},
        Leitura{"VazioEncerraMunicipiosPercursoEAutorizados",
                "[CARR001]\nxMunCarrega=A\n[CARR002]\nxMunCarrega=\n[CARR003]\nxMunCarrega=C\n"
                "[PERC001]\nUFPer=\n[PERC002]\nUFPer=SC\n[DESC001]\nxMunDescarga=\n[DESC002]\nxMunDescarga=B\n"
                "[autXML01]\nCNPJCPF=1\n[autXML02]\nCNPJCPF=\n[autXML03]\nCNPJCPF=3\n",
                [](const TMDFe& m) {
                  // CARR002 has no name and ends its list, so CARR003 is not read. With the first
                  // entry empty, as in PERC and DESC, the list stays empty. Seals differ: there an
                  // empty value still makes an item.
                  EXPECT_EQ(m.Ide.infMunCarrega.Count(), 1);
                  EXPECT_EQ(m.Ide.infPercurso.Count(), 0);
                  EXPECT_EQ(m.infDoc.infMunDescarga.Count(), 0);
                  EXPECT_EQ(m.autXML.Count(), 1);
                }},
        Leitura{"AutXMLComTresDigitos", "[autXML001]\nCNPJCPF=1\n[autXML02]\nCNPJCPF=2\n",
                [](const TMDFe& m) {
                  // The width may change within a list: 001 is followed by 02.
                  ASSERT_EQ(m.autXML.Count(), 2);
                  EXPECT_EQ(m.autXML.Items(0).CNPJCPF, "1");
                }},
        Leitura{"ValePedNumeradoComoDisp", "[infANTT]\nRNTRC=12345678\n[valePed001]\nCNPJForn=X\nvValePed=2,5\n",
                [](const TMDFe& m) {
                  ASSERT_EQ(m.rodo.infANTT.valePed.disp.Count(), 1);
                  EXPECT_DOUBLE_EQ(m.rodo.infANTT.valePed.disp.Items(0).vValePed, 2.5);
                }},
        Leitura{"ANTTSemNenhumaParte", "[infANTT]\nRNTRC=\n[valePed]\ncategCombVeic=02\n",
                [](const TMDFe& m) { EXPECT_EQ(m.rodo.infANTT.valePed.categCombVeic, TcategCombVeic::tcNenhum); }},
        Leitura{"ANTTSoComDispositivos", "[infANTT]\nRNTRC=\n[valePed]\ncategCombVeic=02\n[disp001]\nCNPJForn=X\n",
                [](const TMDFe& m) {
                  // One toll device is enough for [valePed] to be read even with an empty RNTRC;
                  // in the case before, without one, its categCombVeic is ignored.
                  EXPECT_EQ(m.rodo.infANTT.valePed.disp.Count(), 1);
                  EXPECT_EQ(m.rodo.infANTT.valePed.categCombVeic, TcategCombVeic::tcVeicCom2Eixos);
                }},
        Leitura{"PagamentoEstrangeiro",
                "[infPag001]\nxNome=A\nidEstrangeiro=X1\nindPag=0\n[infPrazo001001]\nvParcela=5\n"
                "[infBanc001]\nPIX=\nCNPJIPEF=C\ncodBanco=001\n[infPag002]\nCNPJCPF=2\n",
                [](const TMDFe& m) {
                  const auto& l = m.rodo.infANTT.infPag;
                  ASSERT_EQ(l.Count(), 2);
                  EXPECT_EQ(l.Items(0).idEstrangeiro, "X1");
                  EXPECT_TRUE(l.Items(0).CNPJCPF.empty());
                  EXPECT_EQ(l.Items(0).infPrazo.Count(), 0);  // instalments only for term payments
                  // An empty PIX counts as absent, so CNPJIPEF is next in line, and once it is
                  // found codBanco is not read.
                  EXPECT_EQ(l.Items(0).infBanc.CNPJIPEF, "C");
                  EXPECT_TRUE(l.Items(0).infBanc.codBanco.empty());
                  EXPECT_EQ(l.Items(1).CNPJCPF, "2");
                }},
        Leitura{"AereoSemNac", "[aereo]\nmatr=GUZ\n", [](const TMDFe& m) { EXPECT_TRUE(m.aereo.matr.empty()); }},
        Leitura{"FilhosDaPosicaoSaoDoPrimeiroDocumento",
                "[DESC001]\nxMunDescarga=A\n[infCTe001001]\nchCTe=1\n[infNFe001001]\nchNFe=2\n"
                "[infNFe001002]\nchNFe=3\n[peri001001001]\nnONU=1203\n[peri001002001]\nnONU=1005\n",
                [](const TMDFe& m) {
                  // The child sections name a position, not a kind of document. Position 1 holds a
                  // CT-e and an NF-e, and peri001001001 goes to the CT-e. Position 2 holds just an
                  // NF-e, so peri001002001 goes there.
                  const auto& mun = m.infDoc.infMunDescarga.Items(0);
                  EXPECT_EQ(mun.infCTe.Items(0).peri.Count(), 1);
                  EXPECT_EQ(mun.infNFe.Items(0).peri.Count(), 0);
                  EXPECT_EQ(mun.infNFe.Items(1).peri.Count(), 1);
                }},
        Leitura{"SeguroPorSecaoOuAverbacao", "[seg001]\nrespSeg=2\n[aver002001]\nnAver=9\n",
                [](const TMDFe& m) {
                  // There is no [seg002]; aver002001 alone brings the second insurance into being.
                  ASSERT_EQ(m.seg.Count(), 2);
                  EXPECT_EQ(m.seg.Items(0).respSeg, TRspSegMDFe::rsTomadorServico);
                  EXPECT_EQ(m.seg.Items(1).aver.Items(0).nAver, "9");
                }}),
    [](const ::testing::TestParamInfo<Leitura>& i) { return std::string(i.param.nome); });

}  // namespace
