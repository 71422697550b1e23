// Report templates: the product's own files rendered from small datasets and
// read back by pdftotext; the band description's groups, formats and faults.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QDate>
#include <gtest/gtest.h>

#include "platform/report/lsan_suppressions.h"
#include "platform/report/template.h"
#include "platform/report/test_tools.h"

using namespace platform::report;
using report_test::TempDir;

namespace {

// Falls back to the current directory when the variable is unset, so a run by hand then has to
// start from the folder that holds resources.
std::string Templates() {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(s ? s : ".") + "/resources";
}

// Values are paired with names by position: item i of a row belongs to campos[i], so a new field
// has to go in at the same place in both.
TTemplateDataset Dados(std::vector<std::string> campos, std::vector<std::vector<QVariant>> linhas) {
  return TTemplateDataset{std::move(campos), std::move(linhas)};
}

// Takes the whole path a user's report takes: export to a PDF, then the text of all its pages in
// one string. The name becomes a file name inside a single-quoted shell command, so it must hold
// no quote. The checker's error output is dropped, so when pdftotext fails, look at the PDF
// itself.
std::string Renderiza(TTemplateReport& t, TempDir& dir, const std::string& nome) {
  const std::string pdf = dir.File(nome + ".pdf");
  t.ExportPDF(pdf);
  return report_test::PdfText(pdf);
}

class Modelo : public ::testing::Test {
protected:
  // Fills the variables the period reports share; a test adds its own datasets before rendering.
  void Carrega(const std::string& nome) {
    const std::string p = TemplatePath(Templates(), nome);
    // A fatal assertion can only be used in a function returning void, and it leaves this method
    // alone, not the test that called it. TemplatePath answers an empty string for a name it can't
    // find.
    ASSERT_FALSE(p.empty()) << nome;
    t.LoadFromFile(p);
    t.SetVariable("EMPRESA", "CNPJ: 11222333000181 - TRANSPORTES EXEMPLO LTDA");
    t.SetVariable("DATAINI", "01/03/2026");
    t.SetVariable("DATAFIM", "31/03/2026");
  }
  TTemplateReport t;
  TempDir dir;
};

// One finished trip and one still under way, whose return date is null and whose amounts are zero,
// so the template must also cope with a row that is half empty.
TEST_F(Modelo, TripSummaryShowsTripsStatusTotalsAndNet) {
  Carrega("StatusViagemSint_Periodo.fr3");
  t.SetDataset("RelViagem",
               Dados({"COD_VIAGEM", "DATA_SAIDA", "DATA_RETORNO", "VEICULO", "ORIGEM", "DESTINO", "MOTORISTA", "STATUS",
                      "VALOR_DESP", "VALOR_REC", "VALOR_COMBUSTIVEL", "TOTAL_KM", "MEDIA_CONSUMO"},
                     {{1, QDate(2026, 3, 2), QDate(2026, 3, 5), "ABC1234", "CURITIBA PR", "JOINVILLE SC", "JOAO",
                       "FINALIZADO", 1250.5, 4000.0, 900.0, 600, 4.0},
                      {2, QDate(2026, 3, 20), QVariant(), "XYZ9876", "LONDRINA PR", "MARINGA PR", "PEDRO", "EM VIAGEM",
                       0.0, 0.0, 0.0, 0, 0.0}}));
  t.SetDataset("RelTotal", Dados({"STATUS", "VALOR_DESP", "VALOR_REC"},
                                 {{"EM VIAGEM", 0.0, 0.0}, {"FINALIZADO", 1250.5, 4000.0}}));
  // The net comes in ready made, 4000.0 - 1250.5 = 2749.5, and must agree with the row above,
  // since the text is checked for 2.749,50.
  t.SetDataset("RelTotalSint", Dados({"VALOR_DESP", "VALOR_REC", "REC_LIQUIDA"}, {{1250.5, 4000.0, 2749.5}}));
  const std::string txt = Renderiza(t, dir, "sint");
  // Each string must come out of pdftotext on one line with the same spacing, accents and case; a
  // label that wraps in the template would fail here.
  for (const char* s : {"Relatório de Viagem", "CNPJ: 11222333000181 - TRANSPORTES EXEMPLO LTDA", "01/03/2026",
                        "02/03/2026", "ABC1234", "CURITIBA PR", "FINALIZADO", "4,00", "1.250,50", "4.000,00",
                        "EM VIAGEM", "TOTAL", "RECEITA LÍQUIDA (Receita - Despesa)", "2.749,50",
                        "* Média/KM = Total KM / Quantidade Combustível", "Página : 1", "Média/KM"})
    EXPECT_NE(txt.find(s), std::string::npos) << s << "\n" << txt;
}

TEST_F(Modelo, TripAnalyticGroupsByTripAndCategory) {
  Carrega("StatusViagemAnalit_Periodo.fr3");
  const std::vector<std::string> campos{"COD_VIAGEM", "DATA_SAIDA", "DATA_RETORNO", "ORIGEM", "DESTINO", "STATUS",
                                        "MEDIA_KM", "CONSUMO_KM", "CATEGORIA", "VALOR_CAT", "CONTA", "DESCRICAO",
                                        "QTDE", "VALOR", "VALOR_CCUSTO", "COD_PRO", "NOME_PRO", "UNID_MED",
                                        "VALOR_VIAGEM"};
  // Builds a row in the order of campos, 19 values for 19 names. Trip data is constant, so only
  // the trip number and the category can open a new group; valor fills both VALOR and
  // VALOR_CCUSTO.
  auto linha = [](int viagem, const char* cat, double vcat, const char* conta, const char* desc, double qtde,
                  double valor) {
    return std::vector<QVariant>{viagem, QDate(2026, 3, 2), QDate(2026, 3, 5), "CURITIBA PR", "JOINVILLE SC",
                                 "FINALIZADO", 4.0, 1.5, cat, vcat, conta, desc, qtde, valor, valor, 0, "", "", 0.0};
  };
  // Four rows of trip 7 in three categories. The last category covers two rows, and its amount
  // repeats on both: 900 + 350.5 = 1250.5.
  t.SetDataset("RelViagemAnalit",
               Dados(campos, {linha(7, "1 RECEITA LIQUIDA (2 - 3)", 2749.5, "", "", 0, 0),
                              linha(7, "2 RECEITA BRUTA", 4000, "2.02.002", "TOTAL DA VIAGEM", 0, 4000),
                              linha(7, "3 DESPESAS COM TRANSPORTE", 1250.5, "3.01.001", "COMBUSTIVEL", 150, 900),
                              linha(7, "3 DESPESAS COM TRANSPORTE", 1250.5, "3.02.003", "PEDAGIO", 0, 350.5)}));
  const std::string txt = Renderiza(t, dir, "analit");
  for (const char* s : {"Viagem :", "1 RECEITA LIQUIDA (2 - 3)", "2.749,50", "2 RECEITA BRUTA", "TOTAL DA VIAGEM",
                        "3 DESPESAS COM TRANSPORTE", "1.250,50", "3.01.001", "COMBUSTIVEL", "150,00", "PEDAGIO",
                        "350,50"})
    EXPECT_NE(txt.find(s), std::string::npos) << s << "\n" << txt;
  // One trip header and one header per category, in the rows' order.
  EXPECT_EQ(txt.find("Viagem :"), txt.rfind("Viagem :"));
  // Equal first and last positions mean a single occurrence. They would also be equal if the text
  // were absent, which the loop above rules out.
  EXPECT_EQ(txt.find("3 DESPESAS COM TRANSPORTE"), txt.rfind("3 DESPESAS COM TRANSPORTE"));
  EXPECT_LT(txt.find("RECEITA LIQUIDA"), txt.find("RECEITA BRUTA"));
  EXPECT_LT(txt.find("COMBUSTIVEL"), txt.find("PEDAGIO"));
}

// The three status reports by period, each from a fixture of its dataset.
struct TStatusCaso {
  // Template file name, looked up through TemplatePath.
  const char* arquivo;
  const char* dataset;
  std::vector<std::string> campos;
  // Runs parallel to campos, with STATUS at index 3 in every case; the test reads it from there.
  std::vector<QVariant> linha;
  std::vector<const char*> esperados;
};

// The parameter is an index into the test's table of cases.
class StatusModelo : public Modelo, public ::testing::WithParamInterface<int> {};

TEST_P(StatusModelo, RendersItsDatasetAndTotals) {
  static const std::vector<TStatusCaso> casos{
      {"StatusCTE_Periodo.fr3", "RelStatusCTE",
       {"NUMERO", "SERIE", "DATA", "STATUS", "REMETENTE", "MUNICIP_REMETENTE", "DESTINATARIO", "MUNICIP_DESTINARIO",
        "PRODUTO_PRED", "VALOR"},
       {1523, 1, QDate(2026, 3, 4), "DIVERGENCIA", "ALFA LTDA", "CURITIBA PR", "BETA SA", "BLUMENAU SC", "SOJA",
        1520.0},
       {"Relatório Status da CT-e por Período", "Num. CTe", "Prod. Predominante", "1523", "DIVERGENCIA", "ALFA LTDA",
        "SOJA", "1.520,00", "0 - Todos"}},
      {"StatusCTEOS_Periodo.fr3", "RelStatusCTEOS",
       {"NUMERO", "SERIE", "DATA", "STATUS", "TOMADOR", "MUN_INICIAL", "MUN_FIM", "SERVICO", "VALOR"},
       {88, 2, QDate(2026, 3, 4), "AUTORIZADO", "GAMA TURISMO", "CURITIBA PR", "PONTA GROSSA PR", "FRETAMENTO",
        980.4},
       {"Relatório Status da CTe-OS por Período", "Tomador", "Município Inicial", "88", "AUTORIZADO", "GAMA TURISMO",
        "FRETAMENTO", "980,40"}},
      {"StatusMDFE_Periodo.fr3", "RelStatusMDFE",
       {"NUMERO", "SERIE", "DATA", "STATUS", "UF_INI", "UF_FIM", "VALOR", "VEI_PLACA", "NOME_FUNC", "MUNICIP_FUNC"},
       {310, 1, QDate(2026, 3, 4), "EM TRANSITO", "PR", "SC", 25000.0, "ABC1234", "JOAO DA SILVA", "CURITIBA PR"},
       {"Relatório Status da MDFe por Período", "Placa Veiculo", "Valor Carga R$", "310", "EM TRANSITO",
        "JOAO DA SILVA", "ABC1234", "25.000,00"}},
  };
  const auto& c = casos[static_cast<size_t>(GetParam())];
  Carrega(c.arquivo);
  t.SetVariable("REMETENTE", "0 - Todos");
  t.SetVariable("DESTINATARIO", "0 - Todos");
  t.SetDataset(c.dataset, Dados(c.campos, {c.linha}));
  // VALOR stands at a different place in each case (9, 8 and 6), so it is looked up by name in a
  // dataset without rows. Every case must have that field, as the result is used as an index
  // unchecked.
  const auto valor = static_cast<size_t>(TTemplateDataset{c.campos, {}}.FieldIndex("VALOR"));
  // With a single row, the total by status is that row's own status and value.
  t.SetDataset("TOTAL", Dados({"STATUS", "VALOR"}, {{c.linha[3], c.linha[valor]}}));
  const std::string txt = Renderiza(t, dir, c.dataset);
  for (const char* s : c.esperados) EXPECT_NE(txt.find(s), std::string::npos) << s << "\n" << txt;
  EXPECT_NE(txt.find("Página : 1"), std::string::npos);
  const std::string status = c.linha[3].toString().toStdString();
  EXPECT_NE(txt.find(status), txt.rfind(status)) << "the status shows in the line and in the totals";
}

// Keep these indices in step with the table: a case added there runs only once its index is listed
// here, and an index beyond the table reads out of bounds.
INSTANTIATE_TEST_SUITE_P(Status, StatusModelo, ::testing::Values(0, 1, 2));

// A value is printed as it stands: nothing in it is read as markup, a
// variable or a field.
TEST(Template, ValuesAreDataNeverExpressions) {
  TTemplateReport t;
  // The field is wide so that the whole value can be found as one unbroken string.
  t.LoadFromText(R"(<report><data dataset="D"><row><field name="A" width="600"/></row></data></report>)");
  // The variable named inside the value really exists, so a substitution would show up as this
  // text.
  t.SetVariable("EMPRESA", "SECRETO");
  t.SetDataset("D", Dados({"A"}, {{"[EMPRESA] <b>x</b> &amp; 1+1"}}));
  TempDir dir;
  const std::string txt = Renderiza(t, dir, "literal");
  EXPECT_NE(txt.find("[EMPRESA] <b>x</b> &amp; 1+1"), std::string::npos) << txt;
  EXPECT_EQ(txt.find("SECRETO"), std::string::npos);
}

TEST(Template, LongListsBreakPagesAndRepeatTheColumnHeader) {
  TTemplateReport t;
  t.LoadFromText(R"(<report><columnheader height="16"><text>COLUNAS</text></columnheader>
    <data dataset="D"><row height="20"><field name="N"/></row></data>
    <pagefooter height="16"><page prefix="Página : "/></pagefooter></report>)");
  TTemplateDataset d{{"N"}, {}};
  for (int i = 1; i <= 120; ++i) d.Rows.push_back({i});
  t.SetDataset("D", std::move(d));
  // The page count serves as the expected number of column headers and as the last page's number.
  const int paginas = t.Prepare();
  EXPECT_GE(paginas, 3);
  TempDir dir;
  const std::string txt = Renderiza(t, dir, "longo");
  size_t n = 0;
  // Counts the occurrences, resuming one character past each hit.
  for (size_t p = txt.find("COLUNAS"); p != std::string::npos; p = txt.find("COLUNAS", p + 1)) ++n;
  EXPECT_EQ(static_cast<int>(n), paginas);
  EXPECT_NE(txt.find("120"), std::string::npos);
  EXPECT_NE(txt.find("Página : " + std::to_string(paginas)), std::string::npos);
}

TEST(Template, FormatsNumbersAndDatesTheBrazilianWay) {
  // The value's type decides when the format is empty: the double 0.0 gets its two decimals, the
  // integer 42 gets none. "integer" rounds, 7.5 to 8, and puts in no thousands separators; a null
  // gives empty text whatever the format.
  struct {
    QVariant v;
    const char* formato;
    int casas;
    const char* esperado;
  } casos[] = {{1234567.891, "number", 2, "1.234.567,89"}, {-0.5, "number", 2, "-0,50"}, {0.0, "", 2, "0,00"},
               {42, "", 2, "42"},        {QDate(2026, 1, 9), "", 2, "09/01/2026"},   {QVariant(), "number", 2, ""},
               {7.5, "integer", 2, "8"}, {123456, "integer", 0, "123456"}, {"ABC", "", 2, "ABC"},                       {2.25, "number", 4, "2,2500"}};
  for (const auto& c : casos) EXPECT_EQ(FormatTemplateValue(c.v, c.formato, c.casas), c.esperado) << c.esperado;
}

TEST(Template, FaultsNameTheFileAndLine) {
  struct {
    const char* xml;
    const char* trecho;
  } casos[] = {{"<report>\n<band/></report>", "linha 2: elemento desconhecido <band>"},
               {"<report><data/></report>", "<data> sem dataset"},
               {"<report><title><text color=\"red\"/></title></report>", "cor inválida"},
               {"<report><title>", "linha 1"},
               {"<relatorio/>", "<report>"}};
  for (const auto& c : casos) {
    TTemplateReport t;
    try {
      t.LoadFromText(c.xml, "X.fr3");
      // Reached only when the faulty text loads without an exception, which would otherwise pass
      // unnoticed. It is not fatal, so the remaining cases still run.
      ADD_FAILURE() << c.xml;
    } catch (const EReportError& e) {
      // The name given to LoadFromText is just a label for messages; no such file exists.
      EXPECT_NE(std::string(e.what()).find("X.fr3"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
    }
  }
}

TEST(Template, PathIsFoundWithoutRegardToCaseAndNeverLeavesTheFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("Report"));
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // search starts.
  std::ofstream(dir.File("Report/StatusViagemSint_Periodo.fr3")) << "<report/>";
  // A real file one level above Report, so the "../" lookup below fails because it is refused and
  // not because nothing is there.
  std::ofstream(dir.File("segredo.fr3")) << "<report/>";
  // The answer carries the spelling found on disk, not the one asked for, so it also opens where
  // file names are case-sensitive.
  EXPECT_EQ(TemplatePath(dir.path, "statusviagemsint_periodo.FR3"), dir.File("Report/StatusViagemSint_Periodo.fr3"));
  EXPECT_EQ(TemplatePath(dir.path, "StatusViagemAnalit_Periodo.fr3"), "");
  EXPECT_EQ(TemplatePath(dir.path, "../segredo.fr3"), "");
  // A root that does not exist gives the same empty answer as a missing template, not an
  // exception.
  EXPECT_EQ(TemplatePath(dir.path + "/nenhuma", "StatusViagemSint_Periodo.fr3"), "");
}

}  // namespace
