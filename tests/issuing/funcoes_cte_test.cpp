// The fill of the CT-e model from the rows: the seeded CT-e field by field,
// then the rules that change it, each from one change to the rows.
#include <gtest/gtest.h>

#include "cte/conhecimentos.h"
#include "issuing_fixture.h"

namespace {

using issuing_test::Banco;

// Fills the CT-e model from database rows and checks the result. Each test calls PreencheDadosCte
// for the seeded CT-e 1, then reads the filled document through Doc() or, after a refusal, the
// last text kept by the scripted interface. Doc() takes item 0 of the component's list, so it
// needs a fill that succeeded; UltimaMensagem gives an empty string when nothing was shown. The
// tests also look at what a fill leaves behind, such as the company query, which has to be closed
// again.
class Preenchimento : public Banco {
protected:
  cte::TCTe& Doc() { return dm->CTe().Conhecimentos().Items(0).CTe(); }
  std::string UltimaMensagem() { return ui.shown.empty() ? std::string() : ui.shown.back(); }
};

}  // namespace

TEST_F(Preenchimento, CTeSemeadoCampoACampo) {
  // Has to be an ASSERT: after a refused fill the list may be empty and Doc() would index an item
  // that isn't there.
  ASSERT_TRUE(funcoes->PreencheDadosCte(1)) << UltimaMensagem();
  auto& c = Doc();
  EXPECT_EQ(c.ide.cUF, 35);
  EXPECT_EQ(c.ide.CFOP, 5353);
  EXPECT_FALSE(c.ide.natOp.empty());
  EXPECT_EQ(c.ide.serie, 999);  // not numbered yet
  // The seeded parameters hold series 1 and next number 10, so 999 and 9999 show that the fill
  // takes neither of them.
  EXPECT_EQ(c.ide.nCT, 9999);
  EXPECT_GT(c.ide.cCT, 0);
  // With the line above this allows 1 to 99999999, at most eight digits; no fixed value is
  // expected.
  EXPECT_LT(c.ide.cCT, 100000000);
  EXPECT_FALSE(c.ide.dhEmi.IsZero());
  EXPECT_EQ(c.ide.verProc, "2.00");
  EXPECT_EQ(c.ide.UFIni, "SP");
  EXPECT_EQ(c.ide.UFFim, "RJ");
  EXPECT_EQ(c.ide.retira, cte::TpcteRetira::rtNao);
  EXPECT_EQ(c.ide.indIEToma, dfe::TpcnindIEDest::inContribuinte);
  EXPECT_EQ(c.emit.CNPJ, "12345678000195");
  EXPECT_EQ(c.emit.IE, "111.111.111.111");
  EXPECT_EQ(c.emit.CRT, cte::TCRT::crtRegimeNormal);
  // The row holds (11)3333-4444: the hyphen goes, the parentheses stay.
  EXPECT_EQ(c.emit.enderEmit.fone, "(11)33334444");
  EXPECT_EQ(c.rem.CNPJCPF, "11222333000181");
  // The postal code is a number here, so the row's 01310-100 loses its leading zero.
  EXPECT_EQ(c.rem.enderReme.CEP, 1310100);
  EXPECT_EQ(c.rem.email, "tomador@example.com.br");
  EXPECT_EQ(c.dest.enderDest.cPais, 1058);
  EXPECT_EQ(c.dest.enderDest.xPais, "BRASIL");
  EXPECT_EQ(c.dest.IE, "ISENTO");
  // The row's OBS has no quotes; the fill adds them around the whole text and leaves the semicolon
  // inside alone.
  EXPECT_EQ(c.compl_.xObs, "\"ENTREGAR; NO DOCA 3\"");
  // The row holds the number 1234567, padded with a zero to eight digits.
  EXPECT_EQ(c.infCTeNorm.rodo.RNTRC, "01234567");
  ASSERT_EQ(c.infCTeNorm.infCarga.infQ.Count(), 1);
  EXPECT_EQ(c.infCTeNorm.infCarga.infQ.Items(0).cUnid, dfe::TUnidMed::uKG);
  EXPECT_EQ(c.infCTeNorm.infCarga.infQ.Items(0).tpMed, "Kg");
  // No CTE_SEGURO row is seeded, yet one insurance entry is expected, with the sender as the
  // responsible party.
  ASSERT_EQ(c.infCTeNorm.seg.Count(), 1);
  EXPECT_EQ(c.infCTeNorm.seg.Items(0).respSeg, cte::TpcteRspSeg::rsRemetente);
  EXPECT_EQ(c.infCTeNorm.infDoc.infNFe.Count(), 1);
  EXPECT_EQ(c.imp.ICMS.SituTrib, dfe::TpcnCSTIcms::cst00);
  EXPECT_DOUBLE_EQ(c.imp.ICMS.ICMS00.vICMS.ToDouble(), 12);
  EXPECT_EQ(c.infCTeNorm.cobr.fat.nFat, "1");
  // A fill stamps nothing: the issue time and the code belong to the send.
  EXPECT_TRUE(Valor("select ENVIO_DATA from CTE where COD = 1").IsNull());
  EXPECT_TRUE(Valor("select CT from CTE where COD = 1").IsNull());
  EXPECT_FALSE(dm->QEmpresa().Active());
}

TEST_F(Preenchimento, RegrasPorAlteracaoDasLinhas) {
  struct Caso {
    const char* nome;
    // Run in order after customers 3 and 4 are inserted, so a case may point the CT-e at either of
    // them.
    std::vector<std::string> sql;
    bool ok;
    std::string mensagem;  // the last message, when not ok
    // Left empty in the refused cases, which have no document to look at.
    std::function<void(cte::TCTe&)> conferir;
  } casos[] = {
      {"tomador outro sem numero", {"update CTE set COM_TOMADOR = 4, COD_TOMADOR = 3 where COD = 1"}, false,
       "Envio de Cte|Tomador :Número do endereço não informado!|", {}},
      {"cte inexistente", {"delete from CTE_NOTAS", "delete from CTE_SERVICOS", "delete from CTE_CARGA",
                           "delete from CTE where COD = 1"},
       false, "Envio de Cte|CT-e não Encontrado|", {}},
      {"sem inicio", {"update CTE set INI_IBGE = null where COD = 1"}, false,
       "Envio de Cte|Preencha o Municipio de Início do Transporte|", {}},
      {"empresa isenta", {"update EMPRESA set INSC_EMP = 'ISENTO' where COD_EMP = 1"}, false,
       "Envio de Cte|Empresa sem Inscrição Estadual: informe a inscrição estadual no cadastro da empresa antes de "
       "enviar o CT-e.|",
       {}},
      {"tomador destinatario isento", {"update CTE set COM_TOMADOR = 3 where COD = 1"}, true, "",
       [](cte::TCTe& c) { EXPECT_EQ(c.ide.indIEToma, dfe::TpcnindIEDest::inIsento); }},
      {"simples entre estados para nao contribuinte",
       {"update CTE set COM_TOMADOR = 3, COD_DESTINATARIO = 4, CST = '99' where COD = 1"}, true, "",
       [](cte::TCTe& c) {
         // Customer 4 is a natural person with an empty DOC_CLI; the recipient of the case before
         // has ISENTO there and counts as exempt instead.
         EXPECT_EQ(c.ide.indIEToma, dfe::TpcnindIEDest::inNaoContribuinte);
         EXPECT_EQ(c.imp.ICMS.SituTrib, dfe::TpcnCSTIcms::cstICMSSN);
         EXPECT_EQ(c.imp.ICMS.ICMSSN.indSN, 1);
         EXPECT_DOUBLE_EQ(c.imp.ICMSUFFim.pICMSInterPart.ToDouble(), 80);
         // rfind from position 0 tests for a prefix, so more text may follow. The row's own note
         // comes first, then the notice, joined by a semicolon.
         EXPECT_EQ(c.compl_.xObs.rfind("\"ENTREGAR; NO DOCA 3\";Documento emitido por ME ou EPP", 0), 0u);
       }},
      {"ciot e rntrc inteiros", {"update CTE set CIOT = 123456789012, RNTRC = 87654321 where COD = 1"}, true, "",
       [](cte::TCTe& c) {
         // Twelve digits don't fit a 32-bit integer, so this fails if the column is read as one.
         EXPECT_EQ(c.infCTeNorm.rodo.CIOT, "123456789012");
         EXPECT_EQ(c.infCTeNorm.rodo.RNTRC, "87654321");
       }},
      {"seguro e diferido",
       {"insert into CTE_SEGURO (COD_CTE, COD_EMP, ORDEM, NOME_SEGURADORA, NUMERO_APOLICE, RESPONSAVEL, VALOR_CARGA) "
        "values (1, 1, 1, 'SEG X', 'AP1', 4, 1234.5)",
        "update CTE set CST = '51', OBS = null, VALOR_SEGURO = 2, BC = 1234.5 where COD = 1"},
       true, "",
       [](cte::TCTe& c) {
         EXPECT_EQ(c.infCTeNorm.seg.Items(0).respSeg, cte::TpcteRspSeg::rsEmitenteCTe);
         // OBS is null here, so all of this text is generated. The tax shown is the row's V_ICMS
         // of 12, not a new calculation: 12% of 1234.50 would be 148.14.
         EXPECT_EQ(c.compl_.xObs,
                   "SEGURO/SEG:SEG X  Apol.:AP1  Valor:R$ 1.234,50;ICMS S/TRANSPORTE RETIDO PELO REMETENTE\r\n"
                   "BASE DE CÁLCULO R$ 1.234,50\r\nVALOR DO IMPOSTO RETIDO R$ 12,00;SEGURO = R$ 2,00");
         // The 100 of the service less the 2 of VALOR_SEGURO.
         EXPECT_DOUBLE_EQ(c.vPrest.vRec.ToDouble(), 98);
       }},
      {"veiculo de terceiro",
       {"insert into VEICULOS (COD, COD_EMP, RENAVAM, PLACA, TARA_KG, PROPRIEDADE_VEIC, TIPO_VEICULO, TIPO_RODADO, "
        "TIPO_CARROCERIA, UF_LICENCIADO, P_CPF, P_RNTRC, P_NOME, P_UF, P_TIPO) values (5, 1, '12345678901', 'ABC1234', "
        "7000.4, 'T', 0, 2, 0, 'SP', '123.456.789-09', 4567, 'DONO', 'SP', 1)",
        "insert into CTE_VEICULOS (COD_CTE, COD_EMP, ORDEM, COD_VEICULO) values (1, 1, 1, 5)", "update CTE set OBS = null where COD = 1"},
       true, "",
       [](cte::TCTe& c) {
         ASSERT_EQ(c.infCTeNorm.rodo.veic.Count(), 1);
         auto& v = c.infCTeNorm.rodo.veic.Items(0);
         // The row's 7000.4 becomes a whole number.
         EXPECT_EQ(v.tara, 7000);
         EXPECT_EQ(v.tpRod, dfe::TpcteTipoRodado::trTruck);
         EXPECT_EQ(v.tpCar, dfe::TpcteTipoCarroceria::tcFechada);
         EXPECT_EQ(v.Prop.CNPJCPF, "12345678909");
         // P_RNTRC 4567 is padded to eight digits, like the CT-e's own RNTRC.
         EXPECT_EQ(v.Prop.RNTRC, "00004567");
         EXPECT_EQ(v.Prop.tpProp, dfe::TpcteProp::tpTACIndependente);
         EXPECT_EQ(c.compl_.xObs, "VEICULO : ABC1234(12345678901)");
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Every case gets a new database, so its changes can't reach the next one. TearDown goes first
    // to release the modules on the old one. The ui object is kept, so messages pile up and just
    // the last is compared.
    TearDown();
    SetUp();
    // NUMRES_CLI is left out on purpose: the missing house number is what the first case is
    // refused for.
    Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ENDRES_CLI, BAIRES_CLI, CIDRES_CLI, ESTRES_CLI, CODIGO_IBGE) "
         "values (3, 'J', 'TOMADOR SEM NUMERO', 'RUA A', 'CENTRO', 'SAO PAULO', 'SP', 3550308)");
    Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ENDRES_CLI, NUMRES_CLI, BAIRES_CLI, CIDRES_CLI, ESTRES_CLI, "
         "CODIGO_IBGE, DOC_CLI) values (4, 'F', 'PESSOA FISICA', 'RUA B', '7', 'CENTRO', 'RIO DE JANEIRO', 'RJ', "
         "3304557, '')");
    for (const auto& s : caso.sql) Exec(s);
    const bool ok = funcoes->PreencheDadosCte(1);
    EXPECT_EQ(ok, caso.ok) << UltimaMensagem();
    if (!caso.ok) {
      EXPECT_EQ(UltimaMensagem(), caso.mensagem);
    }
    if (ok && caso.conferir) caso.conferir(Doc());
    EXPECT_FALSE(dm->QEmpresa().Active());
  }
}

TEST_F(Preenchimento, SemParametrosDaEmpresaOPreenchimentoPara) {
  // The data module's own parameter load: without the company's row it stops.
  funcoes = std::make_unique<app::TdmFuncoesCte>(*dm);
  Exec("delete from PARAMETROS_CTE");
  EXPECT_FALSE(funcoes->PreencheDadosCte(1));
  EXPECT_FALSE(ui.shown.empty());
  // The refusal leaves no half-filled document in the list.
  EXPECT_EQ(dm->CTe().Conhecimentos().Count(), 0);
}
