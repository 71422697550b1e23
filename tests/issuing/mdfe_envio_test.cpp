// The MDF-e data module: the table of rows → filled manifest, then "Enviar"
// end to end against the fake authority, judged by xmllint with the shipped
// schemas, xmlsec1 and pdftotext; numbering, answers and their states.
#include <gtest/gtest.h>

#include "issuing/cte/erros_validacao.h"
#include "mdfe_fixture.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace {

namespace pu = platform::util;
namespace fs = std::filesystem;
using issuing_test::MDFeBanco;

// The reference points into the component's own list, so it shows whatever the last PreencheMDFe
// left there. Use it only after a fill that returned true.
mdfe::TMDFe& Manifesto(data::TDM& dm) { return dm.MDFe().Manifestos().Items(0).MDFe(); }

// One variation of the base row: `sql` runs in the order given, on top of the rows the loop has
// just reset, and `confere` then judges the filled manifest. A case states only what differs from
// the base.
struct CasoPreenche {
  const char* nome;
  std::vector<std::string> sql;
  std::function<void(data::TDM&, const mdfe::TMDFe&)> confere;
};

// All the cases share one database and run one after the other, so each turn of the loop first
// puts row 1 and its child tables back, then applies the case's statements, fills the manifest and
// checks it.
TEST_F(MDFeBanco, PreencheOManifestoDaLinha) {
  using mdfe::TTransportadorMDFe;
  const std::string cte11 = ChaveCTe(11);
  const std::vector<CasoPreenche> casos = {
      {"base: uma CT-e, veículo próprio",
       {},
       [&](data::TDM&, const mdfe::TMDFe& m) {
         EXPECT_EQ(m.Ide.cUF, 35);
         EXPECT_EQ(m.Ide.tpAmb, dfe::TpcnTipoAmbiente::taHomologacao);
         EXPECT_EQ(m.Ide.tpEmit, mdfe::TTpEmitenteMDFe::teTransportadora);
         EXPECT_EQ(m.Ide.tpTransp, TTransportadorMDFe::ttNenhum);
         EXPECT_EQ(m.Ide.verProc, "DN2.0");
         ASSERT_EQ(m.Ide.infPercurso.Count(), 1);
         EXPECT_EQ(m.Ide.infPercurso.Items(0).UFPer, "MG");
         ASSERT_EQ(m.Ide.infMunCarrega.Count(), 1);
         // The linked CT-e starts in 3550308 while the row's own CARREGAMENTO_CMUN says 3509502:
         // when a CT-e fits, its municipality is the one used.
         EXPECT_EQ(m.Ide.infMunCarrega.Items(0).cMunCarrega, 3550308);
         EXPECT_EQ(m.emit.CNPJCPF, "12345678000195");
         EXPECT_EQ(m.emit.IE, "111111111111");
         // The company row stores '01310-100'. The field is a number, so the hyphen goes and the
         // leading zero with it.
         EXPECT_EQ(m.emit.enderEmit.CEP, 1310100);
         EXPECT_EQ(m.emit.enderEmit.fone, "1133334444");
         // Stored with seven digits, 1234567, and filled with a zero on the left up to eight.
         EXPECT_EQ(m.rodo.infANTT.RNTRC, "01234567");
         ASSERT_EQ(m.rodo.infANTT.infCIOT.Count(), 1);
         EXPECT_EQ(m.rodo.infANTT.infCIOT.Items(0).CIOT, "123456789012");
         EXPECT_EQ(m.rodo.infANTT.infContratante.Items(0).CNPJCPF, "12345678000195");
         const auto& v = m.rodo.veicTracao;
         EXPECT_EQ(v.placa, "ABC1D23");
         // The weights and volumes are stored with decimals and rounded to whole numbers: 8500.4
         // gives 8500 and, just below, 89.6 gives 90, which cutting off the decimals would turn
         // into 89.
         EXPECT_EQ(v.tara, 8500);
         EXPECT_EQ(v.capM3, 90);
         EXPECT_EQ(v.tpRod, dfe::TpcteTipoRodado::trCavaloMecanico);  // TIPO_CARROCERIA 2
         EXPECT_EQ(v.tpCar, dfe::TpcteTipoCarroceria::tcFechada);     // TIPO_RODADO 2
         // The driver's CPF is stored with dots and a hyphen; only its digits reach the manifest.
         EXPECT_EQ(v.condutor.Items(0).CPF, "11144477735");
         ASSERT_EQ(m.infDoc.infMunDescarga.Count(), 1);
         EXPECT_EQ(m.infDoc.infMunDescarga.Items(0).cMunDescarga, 3304557);
         EXPECT_EQ(m.tot.qCTe, 1);
         // The row stores CARGA_UNID 1 for kilograms and, for the next check, PRODPRED_TPCARGA 5
         // for general cargo.
         EXPECT_EQ(m.tot.cUnid, dfe::TUnidMed::uKG);
         EXPECT_EQ(m.prodPred.tpCarga, mdfe::TCarga::tcCargaGeral);
         EXPECT_EQ(m.prodPred.infLocalCarrega.CEP, 1310100);  // one key: the CEPs go
         EXPECT_EQ(m.prodPred.infLocalDescarrega.CEP, 20000000);
         // The SeguroMDFe_1 section is already written when this case runs, yet its APOLICE-9 must
         // not appear: with a CT-e linked, the insurance is the issuer's own.
         ASSERT_EQ(m.seg.Count(), 1);
         EXPECT_EQ(m.seg.Items(0).respSeg, mdfe::TRspSegMDFe::rsEmitente);
         EXPECT_EQ(m.seg.Items(0).xSeg, "TRANSPORTES ");
         EXPECT_EQ(m.seg.Items(0).nApol, "000000SEM");
         // Eight random digits, never the series and number.
         EXPECT_GT(m.Ide.cMDF, 0);
         EXPECT_LT(m.Ide.cMDF, 100000000);
         // 142 is series 1 and number 42 written one after the other.
         EXPECT_NE(m.Ide.cMDF, 142);
       }},
      {"dono de fora só com CNPJ",
       {"update MDFE_NEW set COD_VEIC = 2 where CODIGO = 1"},
       [](data::TDM&, const mdfe::TMDFe& m) {
         // Vehicle 2 belongs to a third party ('T') with only a CNPJ on file, which makes the
         // carrier type ETC. The next case adds a CPF to the same owner and gets TAC.
         EXPECT_EQ(m.Ide.tpTransp, TTransportadorMDFe::ttETC);
         EXPECT_EQ(m.rodo.veicTracao.prop.CNPJCPF, "60701190000104");
         EXPECT_EQ(m.rodo.veicTracao.prop.RNTRC, "07654321");
         EXPECT_EQ(m.rodo.veicTracao.prop.tpProp, dfe::TpcteProp::tpOutros);
         // Vehicle 1 stores 2 in both type columns, so it cannot show a swap between them. Vehicle
         // 2 can: TIPO_CARROCERIA is 0 and TIPO_RODADO is 1, and by the crossing noted in the base
         // case it is the 0 that gives trTruck.
         EXPECT_EQ(m.rodo.veicTracao.tpRod, dfe::TpcteTipoRodado::trTruck);
       }},
      {"dono de fora com CPF e CNPJ",
       {"update MDFE_NEW set COD_VEIC = 2 where CODIGO = 1", "update VEICULOS set P_CPF = '11144477735' where COD = 2"},
       [](data::TDM&, const mdfe::TMDFe& m) {
         EXPECT_EQ(m.Ide.tpTransp, TTransportadorMDFe::ttTAC);
         // The CPF changes only the carrier type: the owner is still identified by the CNPJ.
         EXPECT_EQ(m.rodo.veicTracao.prop.CNPJCPF, "60701190000104");
       }},
      {"duas chaves: sem CEPs; nfe minúsculo conta, XYZ não",
       {"insert into MDFE_NEW_MANUAL_DOCS (COD_CTE, ORDEM, TIPO, CHAVE, MUNICIPIO) values (1, 1, 'nfe', '" +
            mdfe_test::ChaveNFe(1) + "', 3304557)",
        "insert into MDFE_NEW_MANUAL_DOCS (COD_CTE, ORDEM, TIPO, CHAVE, MUNICIPIO) values (1, 2, 'XYZ', '123', "
        "4106902)",
        "insert into MDFE_NEW_MANUAL_DOCS (COD_CTE, ORDEM, TIPO, CHAVE, MUNICIPIO) values (1, 3, 'CTE', '" +
            ChaveCTe(12) + "', 3304557)"},
       [](data::TDM&, const mdfe::TMDFe& m) {
         // A transport provider's manifest lists CT-e only: the NF-e is left
         // out of the document and of its count.
         EXPECT_EQ(m.tot.qNFe, 0);
         // The two are CT-e 10, linked by the base row, and CT-e 12, typed in by hand. The XYZ row
         // adds nothing to either count.
         EXPECT_EQ(m.tot.qCTe, 2);
         // The two CEPs are kept only when the manifest lists a single key; with more than one
         // they stay at 0.
         EXPECT_EQ(m.prodPred.infLocalCarrega.CEP, 0);
         EXPECT_EQ(m.prodPred.infLocalDescarrega.CEP, 0);
         ASSERT_EQ(m.infDoc.infMunDescarga.Count(), 2);  // Curitiba listed, with nothing in it
         // The list in memory still holds the NF-e, although qNFe above is 0. So the list's size
         // and the total can differ, and code that needs the declared count must read `tot`.
         EXPECT_EQ(m.infDoc.infMunDescarga.Items(0).infNFe.Count(), 1);
         EXPECT_EQ(m.infDoc.infMunDescarga.Items(0).infCTe.Count(), 2);
         EXPECT_EQ(m.infDoc.infMunDescarga.Items(1).infNFe.Count() + m.infDoc.infMunDescarga.Items(1).infCTe.Count(), 0);
       }},
      {"carga própria: a CT-e ligada fica fora e não conta, a NF-e conta",
       {"update MDFE_NEW set TP_EMI = 1 where CODIGO = 1",
        "insert into MDFE_NEW_MANUAL_DOCS (COD_CTE, ORDEM, TIPO, CHAVE, MUNICIPIO) values (1, 1, 'NFE', '" +
            mdfe_test::ChaveNFe(1) + "', 3304557)"},
       [](data::TDM&, const mdfe::TMDFe& m) {
         // TP_EMI 1 turns the rule round: the linked CT-e stays in its table but is neither listed
         // nor counted, so the NF-e is the single key and the CEPs are kept.
         EXPECT_EQ(m.tot.qCTe, 0);
         EXPECT_EQ(m.tot.qNFe, 1);
         EXPECT_EQ(m.prodPred.infLocalCarrega.CEP, 1310100);  // one key listed: the CEPs go
       }},
      {"sem CT-e, prestador: carregamento do cadastro e seguro de reserva",
       {"delete from MDFE_NEW_CTE"},
       [](data::TDM&, const mdfe::TMDFe& m) {
         ASSERT_EQ(m.Ide.infMunCarrega.Count(), 1);
         // With no CT-e to take the place of loading from, the row's CARREGAMENTO_CMUN is used,
         // and the name is found from that code.
         EXPECT_EQ(m.Ide.infMunCarrega.Items(0).cMunCarrega, 3509502);
         EXPECT_EQ(m.Ide.infMunCarrega.Items(0).xMunCarrega, "Campinas");
         ASSERT_EQ(m.seg.Count(), 1);
         // A transport provider without a CT-e takes the insurance from the SeguroMDFe_1 section,
         // and the service taker becomes the one responsible. The own-cargo case below has the
         // same section at hand and must still name the issuer.
         EXPECT_EQ(m.seg.Items(0).respSeg, mdfe::TRspSegMDFe::rsTomadorServico);
         EXPECT_EQ(m.seg.Items(0).nApol, "APOLICE-9");
         EXPECT_EQ(m.seg.Items(0).aver.Items(0).nAver, "000000000");
       }},
      {"sem CT-e, carga própria: carregamento uma vez e seguro do emitente",
       {"delete from MDFE_NEW_CTE", "update MDFE_NEW set TP_EMI = 1 where CODIGO = 1"},
       [](data::TDM&, const mdfe::TMDFe& m) {
         EXPECT_EQ(m.Ide.tpEmit, mdfe::TTpEmitenteMDFe::teTranspCargaPropria);
         // Exactly one entry: the fallback must not add the same municipality twice.
         ASSERT_EQ(m.Ide.infMunCarrega.Count(), 1);
         EXPECT_EQ(m.Ide.infMunCarrega.Items(0).cMunCarrega, 3509502);
         ASSERT_EQ(m.seg.Count(), 1);
         EXPECT_EQ(m.seg.Items(0).respSeg, mdfe::TRspSegMDFe::rsEmitente);
       }},
      {"CT-e que não começam em UF_INI: o município do cadastro",
       {"update MDFE_NEW set UF_INI = 'MG' where CODIGO = 1", "delete from MDFE_NEW_PERCURSO"},
       [](data::TDM&, const mdfe::TMDFe& m) {
         // The CT-e starts in SP and the row now says MG, so its municipality cannot be a place of
         // loading for this manifest, and the registered one is used. The route row also said MG,
         // now the starting state, and the case removes it.
         ASSERT_EQ(m.Ide.infMunCarrega.Count(), 1);
         EXPECT_EQ(m.Ide.infMunCarrega.Items(0).cMunCarrega, 3509502);
       }},
      {"chave guardada: o mesmo código numérico",
       {"update MDFE_NEW set SERIE = 2, NUMERO = 7, RET_CHAVE = '" +
            dfe::GerarChaveAcesso(35, pu::EncodeDate(2026, 12, 17), "12345678000195", 2, 7, 1, 27182818, 58) +
            "' where CODIGO = 1"},
       [](data::TDM&, const mdfe::TMDFe& m) {
         EXPECT_EQ(m.Ide.serie, 2);
         EXPECT_EQ(m.Ide.nMDF, 7);
         // Digits 35 to 42 of the key, counted from 0, hold this code. It has to be read back from
         // RET_CHAVE, because a newly drawn one would give the same manifest a different key.
         EXPECT_EQ(m.Ide.cMDF, 27182818);
       }},
  };
  // Written once, before the loop, since no case changes the section; every case therefore runs
  // with a policy configured, whether or not it should use it.
  dm->GravaIni("zerivuzozav.ini", "SeguroMDFe_1", "CNPJResponsavel", "11.222.333/0001-81");
  dm->GravaIni("zerivuzozav.ini", "SeguroMDFe_1", "Seguradora", "SEGURADORA EXEMPLO");
  dm->GravaIni("zerivuzozav.ini", "SeguroMDFe_1", "CNPJSeguradora", "33000167000101");
  dm->GravaIni("zerivuzozav.ini", "SeguroMDFe_1", "Apolice", "APOLICE-9");
  Exec("update MDFE_NEW set SERIE = 1, NUMERO = 42 where CODIGO = 1");
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // This reset has to cover each column of row 1 that some case changes. A new case that touches
    // another column must add it here, or the cases after it would inherit the change. RET_CHAVE
    // goes back to null so that the numeric code is drawn again.
    Exec("update MDFE_NEW set SERIE = 1, NUMERO = 42, RET_CHAVE = null, COD_VEIC = 1, TP_EMI = 0, UF_INI = 'SP' "
         "where CODIGO = 1");
    // Undoes the case that gives the outside owner a CPF; that row is in another table, which the
    // update above does not reach.
    Exec("update VEICULOS set P_CPF = null where COD = 2");
    Exec("delete from MDFE_NEW_MANUAL_DOCS");
    Exec("delete from MDFE_NEW_CTE");
    // COD_CTE in this table, and in MDFE_NEW_MANUAL_DOCS, holds the CODIGO of the manifest, not
    // the COD of a CT-e. The 1 here is MDF-e row 1, and the document itself is known only by its
    // key.
    Exec("insert into MDFE_NEW_CTE (COD_CTE, CHAVE, ORDEM) values (1, '" + ChaveCTe(10) + "', 1)");
    Exec("delete from MDFE_NEW_PERCURSO");
    Exec("insert into MDFE_NEW_PERCURSO (COD_MDFE, ORDEM, UF) values (1, 1, 'MG')");
    for (const auto& s : caso.sql) Exec(s);
    // A failed fill ends the whole test, since the checks would otherwise read the manifest of the
    // case before.
    ASSERT_TRUE(funcoesMDFe->PreencheMDFe(1));
    // An ASSERT inside `confere` leaves only that function, so the loop still goes on to the cases
    // that follow.
    caso.confere(*dm, Manifesto(*dm));
  }
  // There is no row 99: the answer is false, not an exception.
  EXPECT_FALSE(funcoesMDFe->PreencheMDFe(99));
}

// A file that cannot be read comes back as an empty string, so callers check for empty before
// judging the content.
std::string Ler(const std::string& p) {
  auto b = pu::ReadFileBytes(p);
  return b ? *b : std::string();
}

// True when xmlsec1 ends with 0; its messages go to `saida` either way. The signature refers to
// infMDFe by its Id, and without a DTD the tool does not know that attribute is an identifier, so
// --id-attr names it. The signing certificate must also chain to the test CA.
bool VerificarAssinatura(const std::string& xml, std::string& saida) {
  test_support::TempDir dir;
  const std::string arq = dir.Write("doc.xml", xml);
  return dunel::test::RunCommand("xmlsec1 --verify --trusted-pem " +
                                     dunel::test::ShellQuote(dunel::test::PkiFile("ca.pem")) +
                                     " --id-attr:Id http://www.portalfiscal.inf.br/mdfe:infMDFe " +
                                     dunel::test::ShellQuote(arq),
                                 &saida) == 0;
}

TEST_F(MDFeBanco, EnviarNumeraAssinaGuardaEImprime) {
  Iniciar();
  // The highest number in use, 41, equals MDFE_NUMERO in the parameters, so 42 follows without a
  // gap.
  Exec("insert into MDFE_NEW (CODIGO, COD_EMP, SERIE, NUMERO, MODULO) values (50, 1, 1, 41, 1)");
  const std::string chave = Autorizar();
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(MDFe("NUMERO"), "42");
  // The counter in the parameters moves together with the row, so the next manifest starts from
  // 42.
  EXPECT_EQ(Valor("select MDFE_NUMERO from PARAMETROS_CTE where COD_EMP = 1").AsInteger(), 42);
  EXPECT_EQ(MDFe("STATUS_GERAL"), "1");
  EXPECT_EQ(MDFe("RET_STATUS"), "100");
  EXPECT_EQ(MDFe("RET_PROTOCOLO"), "935260000012345");
  EXPECT_EQ(MDFe("RET_RECIBO_MENS"), "Autorizado o uso do MDF-e");
  // State, year and month, CNPJ, model and series take 2 + 4 + 14 + 2 + 3 digits, so the nine of
  // the number start at position 25.
  EXPECT_EQ(chave.substr(25, 9), "000000042");
  EXPECT_TRUE(ui.shown.empty()) << Mostradas();  // no gap: no question

  // The document lies in the folder of the month of DH_SAIDA, schema-valid and signed.
  const auto saida = Valor("select DH_SAIDA from MDFE_NEW where CODIGO = 1").AsTDateTime();
  const std::string arquivo = app::ArquivoMDFe(dm->MDFe(), saida, chave);
  EXPECT_NE(arquivo.find(pu::FormatDateTime("yyyymm", saida)), std::string::npos) << arquivo;
  const std::string xml = Ler(arquivo);
  ASSERT_FALSE(xml.empty()) << arquivo;
  std::string out;
  EXPECT_TRUE(mdfe_test::ValidarXSD(xml, "procMDFe_v3.00.xsd", out)) << out;
  // The road part has a schema of its own, so it is taken out of the document and validated
  // separately.
  EXPECT_TRUE(mdfe_test::ValidarXSD(mdfe_test::ConteudoModal(xml, "rodo"), "mdfeModalRodoviario_v3.00.xsd", out))
      << out;
  EXPECT_TRUE(VerificarAssinatura(xml, out)) << out;
  EXPECT_NE(xml.find("<nProt>935260000012345</nProt>"), std::string::npos);

  // The DAMDFE PDF, read back by pdftotext.
  EXPECT_EQ(impressoes, 1);
  const std::string pdf = dm->MDFeDAMDFE().GetArquivoPDF();
  ASSERT_TRUE(pu::FileExists(pdf)) << pdf;
  std::string texto;
  ASSERT_EQ(dunel::test::RunCommand("pdftotext " + dunel::test::ShellQuote(pdf) + " -", &texto), 0);
  std::string semBrancos;
  // Only the digits are kept, which joins a key printed in groups or broken across lines back into
  // one run of 44.
  for (char c : texto)
    if (std::isdigit(static_cast<unsigned char>(c))) semBrancos += c;
  EXPECT_NE(semBrancos.find(chave), std::string::npos) << texto;

  // The status window showed the stages and closed.
  EXPECT_NE(std::find(ui.status.begin(), ui.status.end(), "Eviando dados do MDF-e..."), ui.status.end());
  ASSERT_FALSE(ui.status.empty());
  EXPECT_EQ(ui.status.back(), "");

  // Sent once: never again.
  ui.shown.clear();
  EXPECT_FALSE(funcoesMDFe->EnviaMDFe(1));
  EXPECT_EQ(Mostradas(), "MDFe|MDFe já foi enviada!|\n");
  // Row 77 does not exist. That is refused with another message than a row already sent.
  EXPECT_FALSE(funcoesMDFe->EnviaMDFe(77));
  EXPECT_NE(Mostradas().find("MDFe|MDFe já não Localizada!|"), std::string::npos);
}

// The steps build on each other: row 1 takes number 42, so row 2 must get 43, and the denial is
// tried on the row the rejection left behind.
TEST_F(MDFeBanco, RespostasDoEnvio) {
  Iniciar();
  // Late authorisation counts as authorised.
  protocolo = [] { return std::make_pair(150, std::string("Autorizado o uso do MDF-e, autorizacao fora de prazo")); };
  EXPECT_TRUE(funcoesMDFe->EnviaMDFe(1)) << Mostradas();
  EXPECT_EQ(MDFe("STATUS_GERAL"), "1");
  EXPECT_EQ(MDFe("RET_STATUS"), "150");
  EXPECT_EQ(MDFe("RET_PROTOCOLO"), "935260000012345");

  // A rejection: the viewer, the number and key kept; the next attempt
  // re-sends the same key without asking for a number.
  Exec("insert into MDFE_NEW (CODIGO, COD_EMP, TP_EMI, DH_EMI, UF_INI, UF_FIM, CARGA_VALOR, CARGA_UNID, CARGA_QUANT, "
       "COD_VEIC, COD_COND, MODULO, STATUS_GERAL, CARREGAMENTO_CMUN, PRODPRED_TPCARGA, PRODPRED_XPROD) select 2, "
       "COD_EMP, TP_EMI, DH_EMI, UF_INI, UF_FIM, CARGA_VALOR, CARGA_UNID, CARGA_QUANT, COD_VEIC, COD_COND, MODULO, "
       "0, CARREGAMENTO_CMUN, PRODPRED_TPCARGA, PRODPRED_XPROD from MDFE_NEW where CODIGO = 1");
  // The insert above copies neither the number, the key nor the answer columns, so row 2 starts as
  // never sent. Child rows are not copied either, and it needs a document of its own.
  Exec("insert into MDFE_NEW_CTE (COD_CTE, CHAVE, ORDEM) values (2, '" + ChaveCTe(11) + "', 1)");
  // 611 is answered for the request as a whole, with no protocol inside; the 110 further down
  // comes with a protocol. The two take different paths through the send.
  protocolo = [] { return std::make_pair(611, std::string("Rejeição: Existe MDF-e não encerrado")); };
  viewer.clear();
  EXPECT_FALSE(funcoesMDFe->EnviaMDFe(2));
  ASSERT_EQ(viewer.size(), 1u);
  EXPECT_EQ(viewer[0].completo, "Rejeição: Existe MDF-e não encerrado");
  EXPECT_EQ(MDFe("NUMERO", 2), "43");
  const std::string chave = MDFe("RET_CHAVE", 2);
  EXPECT_EQ(chave.size(), 44u);
  // A rejection leaves no status on the row; the clerk learns of it from the viewer alone.
  EXPECT_EQ(MDFe("coalesce(RET_STATUS, 0)", 2), "0");
  protocolo = [] { return std::make_pair(110, std::string("Uso Denegado")); };
  ui.shown.clear();
  EXPECT_FALSE(funcoesMDFe->EnviaMDFe(2));
  EXPECT_EQ(MDFe("NUMERO", 2), "43");
  EXPECT_EQ(MDFe("RET_CHAVE", 2), chave);
  // A denial is stored and said.
  EXPECT_EQ(MDFe("RET_STATUS", 2), "110");
  // STATUS_GERAL stays 0: it becomes 1 for an authorisation, while a denial shows only in
  // RET_STATUS.
  EXPECT_EQ(MDFe("STATUS_GERAL", 2), "0");
  EXPECT_EQ(Mostradas(), "MDFe|110: Uso Denegado|\n");
}

// A send that ends in an HTTP error: the viewer leads with a sentence a
// clerk understands and keeps the authority's raw answer below it.
TEST_F(MDFeBanco, FalhaHttpDoEnvioComecaPelaFrase) {
  // A fault is written as the service's answer name, the kind and its value. Here each send is met
  // with HTTP 500, and `protocolo` stays unset because no answer is to be read.
  Iniciar({std::string(kSinc) + ":status:500"});
  EXPECT_FALSE(funcoesMDFe->EnviaMDFe(1));
  ASSERT_EQ(viewer.size(), 1u) << Mostradas();
  const std::string& texto = viewer[0].completo;
  // rfind from position 0 compares only at the start of the text, so this asks that it begin with
  // the sentence and a line break.
  EXPECT_EQ(texto.rfind("Falha de comunicação com a SEFAZ: HTTP 500\n", 0), 0u) << texto;
  EXPECT_NE(texto.find("fake authority status 500"), std::string::npos) << texto;
  EXPECT_EQ(app::TErrosValidacao(viewer[0].alertas, texto).Memo().rfind("Falha de comunicação com a SEFAZ", 0), 0u);
}

// Refused by the schema, the manifest was never sent: neither its key nor its
// signed file is kept, so nothing counts it as sent (a restore's numbering).
TEST_F(MDFeBanco, ValidacaoRecusadaAbreOVisualizadorSemGuardarAChave) {
  Iniciar();
  Exec("update MDFE_NEW set UF_FIM = 'X' where CODIGO = 1");
  // An authorisation is made ready on purpose: had the manifest gone out, the send would succeed
  // and the next line would fail.
  protocolo = [] { return std::make_pair(100, std::string("Autorizado o uso do MDF-e")); };
  EXPECT_FALSE(funcoesMDFe->EnviaMDFe(1));
  ASSERT_EQ(viewer.size(), 1u) << Mostradas();
  EXPECT_FALSE(viewer[0].completo.empty());
  // The number is taken before the validation and stays with the row, so the next attempt uses 42
  // again.
  EXPECT_EQ(MDFe("NUMERO"), "42");
  EXPECT_EQ(MDFe("coalesce(RET_CHAVE, '-')"), "-");
  EXPECT_EQ(Pedidos("MDFeRecepcaoSinc"), 0u);
  std::error_code ec;
  // With the error code, a folder that does not exist gives an empty walk and no exception, which
  // is a valid result here: nothing was saved.
  for (auto it = fs::recursive_directory_iterator(folder + "/mdfe", ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    EXPECT_FALSE(pu::EndsStr("-mdfe.xml", it->path().filename().string())) << it->path();
}

// Numerar is called directly, so no authority is started. The three calls differ only in the
// numbers already in the table, while the parameters stay at 41 until the last one succeeds.
TEST_F(MDFeBanco, NumeracaoPerguntaOPuloEParaNoRepetido) {
  // Rows only up to 39 while the parameters say 41: the gap question.
  Exec("insert into MDFE_NEW (CODIGO, COD_EMP, SERIE, NUMERO, MODULO) values (50, 1, 1, 39, 1)");
  // Answers No to the question.
  ui.sim = {false};
  EXPECT_EQ(funcoesMDFe->Numerar(1), app::TDMFuncoesMDFe::TNumeracao::Parada);
  EXPECT_EQ(Mostradas(), "MDFe|Atenção! Existe um pulo de sequência no MDFe!\rÚltimo número: 39       Número Atual: "
                         "42\rDeseja continuar com essa emissão de MDFe?\n");
  // Refusing leaves no trace: the row has no number and the counter has not moved.
  EXPECT_EQ(MDFe("coalesce(NUMERO, 0)"), "0");
  EXPECT_EQ(Valor("select MDFE_NUMERO from PARAMETROS_CTE where COD_EMP = 1").AsInteger(), 41);
  // A number already used stops with M4.
  Exec("insert into MDFE_NEW (CODIGO, COD_EMP, SERIE, NUMERO, MODULO) values (51, 1, 1, 42, 1)");
  ui.shown.clear();
  // The highest number is now 42 itself, so there is no gap to ask about; the clash is only
  // announced.
  EXPECT_EQ(funcoesMDFe->Numerar(1), app::TDMFuncoesMDFe::TNumeracao::Parada);
  EXPECT_EQ(Mostradas(), "MDFe|Já existe MDFe com o número 42.\rFavor revisar o número da MDFe no cadastro da "
                         "empresa.|\n");
  // Both rows must go: 42 would clash again, and 39 gives way to a 41 that leaves no gap.
  Exec("delete from MDFE_NEW where CODIGO in (50, 51)");
  Exec("insert into MDFE_NEW (CODIGO, COD_EMP, SERIE, NUMERO, MODULO) values (50, 1, 1, 41, 1)");
  ui.shown.clear();
  EXPECT_EQ(funcoesMDFe->Numerar(1), app::TDMFuncoesMDFe::TNumeracao::Numerada);
  EXPECT_TRUE(ui.shown.empty()) << Mostradas();
  EXPECT_EQ(MDFe("NUMERO"), "42");
}

}  // namespace

namespace issuing_test {
namespace {

// The schema's refusals reach the clerk in Portuguese: the field by its
// description, its value and where to mend it, one entry each in the viewer.
TEST_F(MDFeBanco, RecusaDoSchemaNomeiaCampoValorEOndeCorrigir) {
  // `estraga` spoils the data for one case and `conserta` puts it back for the next, as both use
  // row 1. The plate is stored as abc12, but the message quotes ABC12, since the manifest writes
  // plates in capitals and the clerk is shown the value that was refused.
  struct Caso {
    const char* nome;
    std::string estraga;
    std::string conserta;
    const char* campo;
    const char* mensagem;
  };
  const std::vector<Caso> casos = {
      {"placa fora das formas do leiaute", "update VEICULOS set PLACA = 'abc12' where COD = 1",
       "update VEICULOS set PLACA = 'ABC1D23' where COD = 1", "Placa do Veículo",
       "O valor \"ABC12\" não está no formato exigido. Corrija no cadastro do veículo."},
      {"grupo que falta", "delete from MDFE_NEW_CTE where COD_CTE = 1",
       "insert into MDFE_NEW_CTE (COD_CTE, CHAVE, ORDEM) values (1, '" + ChaveCTe(10) + "', 1)", "Inf. Documentos",
       "Não foi informado. Corrija na aba \"Documentos\" do MDF-e."},
  };
  Iniciar();
  protocolo = [] { return std::make_pair(100, std::string("Autorizado o uso do MDF-e")); };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec(c.estraga);
    viewer.clear();
    EXPECT_FALSE(funcoesMDFe->EnviaMDFe(1));
    ASSERT_EQ(viewer.size(), 1u) << Mostradas();
    const app::TErrosValidacao v(viewer[0].alertas, viewer[0].completo);
    ASSERT_TRUE(v.ArvoreVisivel());
    bool achou = false;
    // The schema may report more than one error for a single cause, so one entry that matches in
    // both field and message is enough.
    for (const auto& e : v.Lista()) achou = achou || (e.NomeCampo == c.campo && e.Mensagem == c.mensagem);
    EXPECT_TRUE(achou) << viewer[0].alertas;
    Exec(c.conserta);
  }
  // Counted after the loop, so it covers both cases: neither manifest reached the authority.
  EXPECT_EQ(Pedidos("MDFeRecepcaoSinc"), 0u);
}

}  // namespace
}  // namespace issuing_test
