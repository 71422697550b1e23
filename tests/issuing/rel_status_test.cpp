// The status reports by period: the classes, the lines and the totals of
// each report over a real database, the filters, and the three templates
// rendered to PDF and read back with pdftotext.
#include <filesystem>
#include <map>

#include "issuing/relatorios/rel_status.h"
#include "issuing_fixture.h"
#include "platform/db/dataset.h"
#include "platform/report/test_tools.h"
#include "registry/consulta_tags.h"

namespace {

using app::TRelStatus;
using platform::report::FormatTemplateValue;
using platform::report::TTemplateDataset;

// Fixture with CT-e rows covering the status classes in March 2026, plus one row outside the
// period. Outros adds the CT-e OS and MDF-e rows and Modelos the templates, so a test calls them
// only when it needs them.
class RelStatus : public issuing_test::Banco {
protected:
  void SetUp() override {
    // Must run first: the updates below change CT-e 1 and 90, which the base fixture inserts, and
    // an update that finds no row would change nothing without failing.
    Banco::SetUp();
    // CT-e: COD, NUMERO, remitter, emission, transmitted, cancelled, e-mail, key, protocol, void note.
    Exec("update CTE set NUMERO = 11, SERIE = 1, DH_EMI = '2026-03-10 10:00', ENVIO_STATUS_TRANSMITIDA = 'S', "
         "ENVIO_STATUS_EMAIL = 'S', ENVIO_CHAVE = 'K1', PROTOCOLO = '135260000000001' where COD = 1");
    // A second service gives CT-e 1 two report lines, 100,00 and 50,00, which the total joins into
    // 150,00 under ENV. E EMAIL.
    Exec("insert into CTE_SERVICOS (COD_CTE, COD_EMP, ORDEM, DESCRICAO, VALOR) values (1, 1, 2, 'PEDAGIO', 50)");
    // Cancelled but not transmitted gives CANCELADO, whatever the void note says. The row has no
    // parties or value, so its other columns come out blank.
    Exec("update CTE set DH_EMI = '2026-03-02 08:00', JUSTIFICA_CANCEL = 'INUTILIZADA', "
         "ENVIO_STATUS_CANCELADO = 'S', ENVIO_STATUS_TRANSMITIDA = 'N' where COD = 90");
    // Differs from the next row only in the protocol: an empty string gives DIVERGENCIA, while a
    // null gives ENVIADO. Keep the two literals distinct.
    Cte(2, 12, 1, "'S'", "'N'", "'N'", "'K2'", "''", 30);         // key, empty protocol
    Cte(3, 13, 2, "'S'", "'N'", "'N'", "'K3'", "NULL", 40);       // key, null protocol
    Cte(4, 14, 1, "'N'", "'N'", "'N'", "NULL", "NULL", 20);
    // Transmitted and cancelled together give ENV. E CANCELADO, a class apart from the plain
    // CANCELADO of CT-e 90.
    Cte(5, 15, 1, "'S'", "'S'", "'N'", "'K5'", "'135260000000005'", 10);
    Cte(6, 16, 1, "NULL", "NULL", "NULL", "NULL", "NULL", 5);    // no flags: no class
    // Midnight of 1 April is the first moment past the period, so this row checks the upper bound.
    // Its 99 would show in the lines and totals if it slipped in.
    Cte(7, 17, 1, "'S'", "'N'", "'N'", "'K7'", "'1'", 99, "2026-04-01 00:00");  // after the period
    f_.empresa = 1;
    f_.inicio = QDate(2026, 3, 1);
    f_.fim = QDate(2026, 3, 31);
  }
  // The const char* flags, key and protocol go into the SQL as they are, so text must bring its
  // own quotes and NULL stays a real null; emissao is the exception and is quoted here. The
  // recipient is 3 - rem, so sender 1 gets recipient 2 and the reverse; other values of rem name
  // no seeded customer.
  void Cte(int cod, int numero, int rem, const char* transm, const char* cancel, const char* email, const char* chave,
           const char* protocolo, double valor, const char* emissao = "2026-03-15 09:30") {
    const std::string c = std::to_string(cod);
    Exec("insert into CTE (COD, COD_EMP, SERIE, NUMERO, DH_EMI, COD_REMETENTE, COD_DESTINATARIO, CARGA_PRODUTO_PRED, "
         "ENVIO_STATUS_TRANSMITIDA, ENVIO_STATUS_CANCELADO, ENVIO_STATUS_EMAIL, ENVIO_CHAVE, PROTOCOLO) values (" +
         c + ", 1, 1, " + std::to_string(numero) + ", '" + emissao + "', " + std::to_string(rem) + ", " +
         std::to_string(3 - rem) + ", 'SOJA', " + transm + ", " + cancel + ", " + email + ", " + chave + ", " +
         protocolo + ")");
    // One service per CT-e, hence one report line each, with valor as its amount.
    Exec("insert into CTE_SERVICOS (COD_CTE, COD_EMP, ORDEM, DESCRICAO, VALOR) values (" + c + ", 1, 1, 'FRETE', " +
         std::to_string(valor) + ")");
  }
  void Outros() {
    // An upsert, because the municipality may already be in the reference database and a plain
    // insert could then fail on its key.
    Exec("update or insert into MUNICIPIOS (CODIGO_MUNICIPIO, DESCRICAO, UF) values (3550308, 'SAO PAULO', 'SP') "
         "matching (CODIGO_MUNICIPIO)");
    Exec("update or insert into MUNICIPIOS (CODIGO_MUNICIPIO, DESCRICAO, UF) values (3304557, 'RIO DE JANEIRO', 'RJ') "
         "matching (CODIGO_MUNICIPIO)");
    // Code, STATUS and value. Status 0 is reported as NAO ENVIADO, 100 as AUTORIZADO, 101 as
    // CANCELADO and 102 as INUTILIZADO; a null leaves the class blank. The code is also appended
    // to "50", so row 1 becomes number 501.
    const char* os[][3] = {{"1", "0", "100.5"}, {"2", "100", "200"}, {"3", "101", "300"}, {"4", "102", "400"},
                           {"5", "NULL", "7"}};
    for (auto& o : os)
      Exec(std::string("insert into CTE_OS (COD, COD_EMP, SERIE, NUMERO, DH_EMISS, MUN_INI, MUN_FIM, TOMADOR, "
                       "VALOR_PREST, STATUS, DESC_SERVICO) values (") +
           o[0] + ", 1, 2, 50" + o[0] + ", '2026-03-05 12:00', 3550308, 3304557, 1, " + o[2] + ", " + o[1] +
           ", 'FRETAMENTO')");
    // Stored in lower case: the report prints the plate in capitals.
    Exec("insert into VEICULOS (COD, COD_EMP, PLACA) values (1, 1, 'abc1d23')");
    // Code 5 is the driver that the MDF-e rows below name in COD_COND; the report takes the name
    // and city from here.
    Exec("insert into FUNCIONARIO (COD_FUN, NOME_FUN, CID_FUN, EST_FUN) values (5, 'JOAO CONDUTOR', 'CAMPINAS', 'SP')");
    // Code, STATUS_GERAL and MODULO. Status 0 is reported as NAO ENVIADO, 1 as EM TRANSITO, 3 as
    // ENCERRADA and 4 as CANCELADA. The fifth row has a listed status but module 2, so only its
    // module can keep it out.
    const char* md[][3] = {{"1", "0", "1"}, {"2", "1", "1"}, {"3", "3", "1"}, {"4", "4", "1"}, {"5", "1", "2"}};
    for (auto& m : md)
      Exec(std::string("insert into MDFE_NEW (CODIGO, COD_EMP, SERIE, NUMERO, DH_EMI, UF_INI, UF_FIM, CARGA_VALOR, "
                       "COD_VEIC, COD_COND, STATUS_GERAL, MODULO) values (") +
           m[0] + ", 1, 3, 70" + m[0] + ", '2026-03-20 07:00', 'SP', 'RJ', 1000, 1, 5, " + m[1] + ", " + m[2] + ")");
  }
  // Joins the cells of one row with "|" in field order, formatted with two decimals, so 1000 reads
  // 1.000,00. A blank cell keeps its separator, as in "|5,00" for the total without a class. Each
  // row needs as many cells as there are Fields.
  static std::string Linha(const TTemplateDataset& ds, size_t row) {
    std::string r;
    for (size_t i = 0; i < ds.Fields.size(); ++i) {
      if (i) r += "|";
      r += FormatTemplateValue(ds.Rows[row][i], "", 2);
    }
    return r;
  }
  static std::vector<std::string> Linhas(const TTemplateDataset& ds) {
    std::vector<std::string> r;
    for (size_t i = 0; i < ds.Rows.size(); ++i) r.push_back(Linha(ds, i));
    return r;
  }
  // Puts the templates under the test's own folder. The missing-template test depends on this not
  // being part of SetUp.
  void Modelos() {
    std::filesystem::copy(std::string(DATA_TEST_SOURCE_DIR) + "/resources/Report", folder + "/Report");
  }
  // The base filter: company 1, all of March 2026, no party chosen. Tests that vary it work on a
  // copy.
  app::TFiltroRelStatus f_;
  app::ScriptedAskInform ai_;
};

TEST_F(RelStatus, CteClassesLinesAndTotals) {
  const auto d = app::RelStatus(*dm, TRelStatus::CTe, f_);
  // Linha compares cells by position, so the column order is checked before the lines are.
  ASSERT_EQ(d.Fields, (std::vector<std::string>{"NUMERO", "SERIE", "DATA", "STATUS", "REMETENTE", "MUNICIP_REMETENTE",
                                                "DESTINATARIO", "MUNICIP_DESTINARIO", "PRODUTO_PRED", "VALOR"}));
  // Ordered by the CT-e's code; one line per service row, none without.
  const std::vector<std::string> esperado{
      "11|1|10/03/2026|ENV. E EMAIL|REMETENTE EXEMPLO SA|SAO PAULO SP|DESTINATARIO EXEMPLO LTDA|RIO DE JANEIRO "
      "RJ|DIVERSOS|100,00",
      "11|1|10/03/2026|ENV. E EMAIL|REMETENTE EXEMPLO SA|SAO PAULO SP|DESTINATARIO EXEMPLO LTDA|RIO DE JANEIRO "
      "RJ|DIVERSOS|50,00",
      "12|1|15/03/2026|DIVERGENCIA|REMETENTE EXEMPLO SA|SAO PAULO SP|DESTINATARIO EXEMPLO LTDA|RIO DE JANEIRO RJ|SOJA|30,00",
      "13|1|15/03/2026|ENVIADO|DESTINATARIO EXEMPLO LTDA|RIO DE JANEIRO RJ|REMETENTE EXEMPLO SA|SAO PAULO SP|SOJA|40,00",
      "14|1|15/03/2026|NAO ENVIADO|REMETENTE EXEMPLO SA|SAO PAULO SP|DESTINATARIO EXEMPLO LTDA|RIO DE JANEIRO RJ|SOJA|20,00",
      "15|1|15/03/2026|ENV. E CANCELADO|REMETENTE EXEMPLO SA|SAO PAULO SP|DESTINATARIO EXEMPLO LTDA|RIO DE JANEIRO "
      "RJ|SOJA|10,00",
      "16|1|15/03/2026||REMETENTE EXEMPLO SA|SAO PAULO SP|DESTINATARIO EXEMPLO LTDA|RIO DE JANEIRO RJ|SOJA|5,00",
      "9|1|02/03/2026|CANCELADO||||||",
  };
  // CT-e 90 comes last although its number is 9, because the order follows the code. CT-e 7 is
  // absent, being outside the period.
  EXPECT_EQ(Linhas(d), esperado);
  // One line per class in alphabetical order, the blank class first. CANCELADO has no amount to
  // add up, and its total stays blank instead of becoming 0,00.
  EXPECT_EQ(Linhas(app::RelStatusTotal(*dm, TRelStatus::CTe, f_)),
            (std::vector<std::string>{"|5,00", "CANCELADO|", "DIVERGENCIA|30,00", "ENV. E CANCELADO|10,00",
                                      "ENV. E EMAIL|150,00", "ENVIADO|40,00", "NAO ENVIADO|20,00"}));
}

TEST_F(RelStatus, FiltersByPartyPeriodAndCompany) {
  // A party code of 0 means no filter. Sender 2 leaves only CT-e 3, number 13; recipient 2 leaves
  // the CT-e of sender 1 and drops CT-e 90, which has no recipient. Sender and recipient both 1
  // match nothing, since the seeded parties always differ.
  struct Caso {
    int rem, dest;
    QDate ini, fim;
    int empresa;
    std::vector<std::string> numeros;
  } casos[] = {
      {2, 0, f_.inicio, f_.fim, 1, {"13"}},
      {0, 2, f_.inicio, f_.fim, 1, {"11", "11", "12", "14", "15", "16"}},
      {1, 1, f_.inicio, f_.fim, 1, {}},
      {0, 0, QDate(2026, 3, 10), QDate(2026, 3, 10), 1, {"11", "11"}},  // both ends inclusive
      {0, 0, QDate(2026, 4, 1), QDate(2026, 3, 1), 1, {}},               // start after end
      {0, 0, f_.inicio, f_.fim, 2, {}},
  };
  for (const auto& c : casos) {
    auto f = f_;
    f.remetente = c.rem;
    f.destinatario = c.dest;
    f.inicio = c.ini;
    f.fim = c.fim;
    f.empresa = c.empresa;
    const auto d = app::RelStatus(*dm, TRelStatus::CTe, f);
    std::vector<std::string> n;
    // The first column is NUMERO; CT-e 1 yields "11" twice because of its two services.
    for (const auto& r : d.Rows) n.push_back(r[0].toString().toStdString());
    EXPECT_EQ(n, c.numeros) << c.rem << "/" << c.dest << " " << c.ini.toString().toStdString();
    // With no lines the totals must have no rows either, not a single row with an empty sum.
    if (c.numeros.empty()) {
      EXPECT_TRUE(app::RelStatusTotal(*dm, TRelStatus::CTe, f).Rows.empty());
    }
  }
}

TEST_F(RelStatus, CteOsAndMdfeClassesAndTotals) {
  Outros();
  EXPECT_EQ(Linhas(app::RelStatus(*dm, TRelStatus::CTeOS, f_)),
            (std::vector<std::string>{
                "501|2|05/03/2026|NAO ENVIADO|REMETENTE EXEMPLO SA|SAO PAULO SP|RIO DE JANEIRO RJ|FRETAMENTO|100,50",
                "502|2|05/03/2026|AUTORIZADO|REMETENTE EXEMPLO SA|SAO PAULO SP|RIO DE JANEIRO RJ|FRETAMENTO|200,00",
                "503|2|05/03/2026|CANCELADO|REMETENTE EXEMPLO SA|SAO PAULO SP|RIO DE JANEIRO RJ|FRETAMENTO|300,00",
                "504|2|05/03/2026|INUTILIZADO|REMETENTE EXEMPLO SA|SAO PAULO SP|RIO DE JANEIRO RJ|FRETAMENTO|400,00",
                "505|2|05/03/2026||REMETENTE EXEMPLO SA|SAO PAULO SP|RIO DE JANEIRO RJ|FRETAMENTO|7,00"}));
  EXPECT_EQ(Linhas(app::RelStatusTotal(*dm, TRelStatus::CTeOS, f_)),
            (std::vector<std::string>{"|7,00", "AUTORIZADO|200,00", "CANCELADO|300,00", "INUTILIZADO|400,00",
                                      "NAO ENVIADO|100,50"}));
  // The MDF-e of another module is never listed.
  EXPECT_EQ(Linhas(app::RelStatus(*dm, TRelStatus::MDFe, f_)),
            (std::vector<std::string>{"701|3|20/03/2026|NAO ENVIADO|SP|RJ|1.000,00|ABC1D23|JOAO CONDUTOR|CAMPINAS SP",
                                      "702|3|20/03/2026|EM TRANSITO|SP|RJ|1.000,00|ABC1D23|JOAO CONDUTOR|CAMPINAS SP",
                                      "703|3|20/03/2026|ENCERRADA|SP|RJ|1.000,00|ABC1D23|JOAO CONDUTOR|CAMPINAS SP",
                                      "704|3|20/03/2026|CANCELADA|SP|RJ|1.000,00|ABC1D23|JOAO CONDUTOR|CAMPINAS SP"}));
  // EM TRANSITO at 1.000,00 shows that the totals skip the other module too; with its row counted
  // it would read 2.000,00.
  EXPECT_EQ(Linhas(app::RelStatusTotal(*dm, TRelStatus::MDFe, f_)),
            (std::vector<std::string>{"CANCELADA|1.000,00", "EM TRANSITO|1.000,00", "ENCERRADA|1.000,00",
                                      "NAO ENVIADO|1.000,00"}));
}

TEST_F(RelStatus, TheThreeReportsRenderToPdf) {
  Outros();
  Modelos();
  struct Caso {
    TRelStatus r;
    std::vector<const char*> textos;
  } casos[] = {
      {TRelStatus::CTe,
       {"Relatório Status da CT-e por Período", "CNPJ: 12345678000195 - TRANSPORTES TESTE LTDA", "01/03/2026",
        "31/03/2026", "1 - REMETENTE EXEMPLO SA", "0 - Todos", "DIVERGENCIA", "ENV. E EMAIL", "150,00", "30,00",
        "Página : 1"}},
      {TRelStatus::CTeOS, {"Relatório Status da CTe-OS por Período", "AUTORIZADO", "INUTILIZADO", "100,50", "FRETAMENTO"}},
      {TRelStatus::MDFe, {"Relatório Status da MDFe por Período", "EM TRANSITO", "ABC1D23", "JOAO CONDUTOR", "1.000,00"}},
  };
  for (const auto& c : casos) {
    app::TRelStatusLogic l(*dm, ai_, c.r);
    l.FormShow();
    l.edtDataIni = f_.inicio;
    l.edtDataFim = f_.fim;
    if (l.FiltraPartes()) {
      l.edtCodRemetente = "1";
      l.edtCodRemetenteExit();
    }
    const std::string pdf = folder + "/" + app::ModeloRelStatus(c.r) + ".pdf";
    bool visualizou = false;
    // Stands in for the preview or printer: the filled report is exported to a file the test can
    // read, and the flag given to Executa is kept for the check below.
    l.Saida = [&](platform::report::TTemplateReport& t, bool v) {
      visualizou = v;
      t.ExportPDF(pdf);
    };
    // On failure shows the last message recorded; the empty check is needed because back() on an
    // empty list is undefined.
    ASSERT_TRUE(l.Executa(true)) << (ai_.registros.empty() ? "" : ai_.registros.back().texto);
    EXPECT_TRUE(visualizou);
    const std::string txt = report_test::PdfText(pdf);
    for (const char* s : c.textos) EXPECT_NE(txt.find(s), std::string::npos) << s << "\n" << txt;
    // The remitter filter leaves out the CT-e of the other sender.
    if (c.r == TRelStatus::CTe) {
      // Number 13 belongs to sender 2. It is searched for at the start of a line, since a bare 13
      // could match inside another value.
      EXPECT_EQ(txt.find("\n13 "), std::string::npos) << txt;
    }
    // The report must not leave its read transaction open once the output is done.
    EXPECT_FALSE(dm->TRAux().InTransaction());
  }
}

TEST_F(RelStatus, MissingTemplateStopsBeforeAnyQuery) {
  // Modelos is not called here, so no report finds its template: Executa returns false, Saida is
  // never reached and the clerk gets one message naming the model.
  for (auto r : {TRelStatus::CTe, TRelStatus::CTeOS, TRelStatus::MDFe}) {
    app::TRelStatusLogic l(*dm, ai_, r);
    l.FormShow();
    bool saiu = false;
    l.Saida = [&](platform::report::TTemplateReport&, bool) { saiu = true; };
    EXPECT_FALSE(l.Executa(false));
    EXPECT_FALSE(saiu);
    ASSERT_FALSE(ai_.registros.empty());
    const auto& m = ai_.registros.back();
    EXPECT_EQ(m.tipo + "|" + m.titulo + "|" + m.texto,
              std::string("INFO|Relatório|Arquivo ") + app::ModeloRelStatus(r) + " não encontrado!");
  }
}

TEST_F(RelStatus, PartyBoxesAndTheLookupTags) {
  app::TRelStatusLogic l(*dm, ai_, TRelStatus::CTe);
  l.FormShow();
  EXPECT_EQ(l.edtCodRemetente + "|" + l.edtRemetente + "|" + l.edtCodDestinatario + "|" + l.edtDestinatario,
            "0|Todos|0|Todos");
  EXPECT_EQ(l.Foco, "edtDataIni");
  l.edtCodRemetente = "2";
  l.edtCodRemetenteExit();
  EXPECT_EQ(l.edtRemetente, "DESTINATARIO EXEMPLO LTDA");
  l.edtCodRemetente = "";
  l.edtCodRemetenteExit();
  EXPECT_EQ(l.edtCodRemetente + "|" + l.edtRemetente, "0|Todos");
  struct Caso {
    bool remetente;
    const char* texto;
  } desconhecidos[] = {{true, "Remetente não cadastrado"}, {false, "Destinatário não cadastrado"}};
  // An unknown code is told to the form, which marks its box: nothing opens
  // and the focus stays where the clerk put it.
  std::string recusa;
  // recusa is not cleared between the two cases; their expected texts differ, so the first refusal
  // cannot pass for the second.
  l.RecusaNaSaida = [&](const std::string& caixa, const std::string& motivo) { recusa = caixa + "|" + motivo; };
  for (const auto& c : desconhecidos) {
    l.Foco.clear();
    ai_.registros.clear();
    (c.remetente ? l.edtCodRemetente : l.edtCodDestinatario) = "777";
    c.remetente ? l.edtCodRemetenteExit() : l.edtCodDestinatarioExit();
    EXPECT_TRUE(ai_.registros.empty());
    EXPECT_EQ(recusa, std::string(c.remetente ? "edtCodRemetente|" : "edtCodDestinatario|") + c.texto);
    // The refused 777 does not stay in the box, so a later report cannot run with an unknown
    // party.
    EXPECT_EQ(c.remetente ? l.edtCodRemetente + "|" + l.edtRemetente : l.edtCodDestinatario + "|" + l.edtDestinatario,
              "0|Todos");
    EXPECT_TRUE(l.Foco.empty());
  }
  // The customer lookup's tags 8 and 9 fill the sender and the recipient filters.
  registry::TDestinos d;
  // The callbacks hold l by reference, which is sound because l is declared before d and so
  // outlives it.
  registry::LigaClienteRelatorio(d, registry::TTagConsulta::ClienteRelRemetente,
                                 [&](const std::string& c, const std::string& n) { l.InsereRemetente(c, n); });
  registry::LigaClienteRelatorio(d, registry::TTagConsulta::ClienteRelDestinatario,
                                 [&](const std::string& c, const std::string& n) { l.InsereDestinatario(c, n); });
  platform::db::TDataSet cli(dm->TRAux(), "SELECT COD_CLI, NOME_CLI FROM CLIENTE WHERE COD_CLI = 2");
  // The query is opened and delivered inside one Run, so the record is read within a transaction.
  dm->TRAux().Run([&] {
    cli.Open();
    EXPECT_TRUE(d.Entrega(8, cli));
  });
  platform::db::TDataSet cli1(dm->TRAux(), "SELECT COD_CLI, NOME_CLI FROM CLIENTE WHERE COD_CLI = 1");
  dm->TRAux().Run([&] {
    cli1.Open();
    // Sender and recipient get different customers, 2 and 1, so swapped tags would show in the
    // boxes.
    EXPECT_TRUE(d.Entrega(9, cli1));
  });
  EXPECT_EQ(l.edtCodRemetente + "|" + l.edtRemetente + "|" + l.edtCodDestinatario + "|" + l.edtDestinatario,
            "2|DESTINATARIO EXEMPLO LTDA|1|REMETENTE EXEMPLO SA");
  // Filtro turns the text of the boxes into integer codes, the form in which the queries take
  // them.
  const auto f = l.Filtro();
  EXPECT_EQ(f.remetente, 2);
  EXPECT_EQ(f.destinatario, 1);
}

}  // namespace
