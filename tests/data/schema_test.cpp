// The schema as an independent reader (isql-fb) sees it in a database made
// from the reference, and one row per table written and read back.
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "data/funcoes.h"
#include "data_fixture.h"
#include "platform/db/query.h"
#include "support/fake_authority/process.h"

using namespace data_test;
using platform::db::TQuery;

namespace {

// Sets and maps make the comparison independent of the order in which the DDL or the server lists
// things, and let a whole schema part be compared with one ==.
struct Schema {
  std::map<std::string, std::set<std::string>> tables;  // table -> columns
  std::set<std::string> generators, triggers;
};

// What the DDL text declares, read with a few patterns of its own.
Schema FromDdl(const std::string& ddl) {
  Schema s;
  // The body is taken lazily up to the first line that starts with ");", so brackets inside a
  // column line do not end it. [\s\S] is used because a dot does not match a line break here.
  std::regex table(R"(CREATE TABLE (\w+) \(([\s\S]*?)\n\);)");
  // A column is a line whose second word begins with one of these types: "COD INTEGER NOT NULL"
  // gives COD, while a line such as "PRIMARY KEY (COD)" gives nothing. A column of a type not
  // listed here is missed and later shows as a difference, so a new type in the DDL has to be
  // added.
  std::regex column(R"(^\s*(\w+)\s+(INTEGER|SMALLINT|VARCHAR|CHAR|DOUBLE|DATE|TIME|TIMESTAMP|BLOB))");
  for (auto it = std::sregex_iterator(ddl.begin(), ddl.end(), table); it != std::sregex_iterator(); ++it) {
    std::istringstream body((*it)[2].str());
    std::string line;
    // Creates the table's entry even when no column line matches, so the table still counts.
    auto& cols = s.tables[(*it)[1].str()];
    while (std::getline(body, line)) {
      std::smatch m;
      if (std::regex_search(line, m, column)) cols.insert(m[1].str());
    }
  }
  // Sequences and generators are the same objects in Firebird, so these names are compared with
  // RDB$GENERATORS.
  std::regex gen(R"(CREATE SEQUENCE (\w+);)"), trg(R"(CREATE TRIGGER (\w+) FOR)");
  for (auto it = std::sregex_iterator(ddl.begin(), ddl.end(), gen); it != std::sregex_iterator(); ++it) s.generators.insert((*it)[1]);
  for (auto it = std::sregex_iterator(ddl.begin(), ddl.end(), trg); it != std::sregex_iterator(); ++it) s.triggers.insert((*it)[1]);
  return s;
}

// Gives the script to isql-fb as a file and returns what it printed. The file names are fixed, so
// two calls on one folder must not overlap, and the isql-lock folder named below has to be created
// by the caller beforehand.
std::string Isql(const std::string& database, const std::string& sql, const std::string& folder) {
  std::string in = folder + "/q.sql", out = folder + "/q.out";
  std::ofstream(in) << sql;
  // Output of an earlier call must not pass for this one's if the program writes nothing. Removing
  // a file that is not there is no error.
  std::filesystem::remove(out);
  // A process of its own with its own lock folder: the test process holds none of this file.
  int rc = test_support::RunProgram({"/usr/bin/isql-fb", "-q", "-user", "SYSDBA", "-i", in, database}, out,
                                    {"FIREBIRD_LOCK=" + folder + "/isql-lock/"});
  // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. The
  // program's own output becomes the failure text.
  EXPECT_EQ(rc, 0) << test_support::ReadFile(out);
  return test_support::ReadFile(out);
}

// Splits at any run of blanks or line breaks, which removes isql's padding and empty lines. It
// suits only queries whose values contain no blanks.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

}  // namespace

TEST(Schema, IsqlListsExactlyTheTablesColumnsGeneratorsAndTriggersOfTheDdl) {
  std::string folder = test_support::FirebirdProcess::Instance().NewFolder("schema");
  std::filesystem::create_directories(folder + "/isql-lock");
  auto p = NewDatabaseFromReference(folder);
  Schema want = FromDdl(test_support::ReadFile(SourceDir() + "/resources/database/schema.sql"));
  // Catches patterns that stopped matching the DDL before two incomplete lists are compared.
  ASSERT_EQ(want.tables.size(), 49u);

  Schema got;
  // Table and column are joined with a dot so that each pair arrives as one word, for example
  // CTE.NUMERO. TRIM is needed because system names are padded with blanks, and COALESCE keeps
  // objects whose system flag is null.
  auto cols = Words(Isql(p.database,
                         "SET HEADING OFF; SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) "
                         "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                         "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0;",
                         folder));
  for (auto& c : cols) {
    auto dot = c.find('.');
    ASSERT_NE(dot, std::string::npos) << c;
    got.tables[c.substr(0, dot)].insert(c.substr(dot + 1));
  }
  for (auto& g : Words(Isql(p.database,
                            "SET HEADING OFF; SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0;",
                            folder)))
    got.generators.insert(g);
  for (auto& t : Words(Isql(p.database,
                            "SET HEADING OFF; SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS "
                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0;",
                            folder)))
    got.triggers.insert(t);
  // Equality works both ways: something in the database that the DDL lacks fails just like
  // something missing from it.
  EXPECT_EQ(got.tables, want.tables);
  EXPECT_EQ(got.generators, want.generators);
  EXPECT_EQ(got.triggers, want.triggers);

  // The rows that come with the database, counted by the same reader.
  auto counts = Words(Isql(p.database,
                           "SET HEADING OFF; SELECT COUNT(*) FROM MUNICIPIOS; SELECT COUNT(*) FROM PAISES; "
                           "SELECT COUNT(*) FROM CFOP; SELECT COUNT(*) FROM FUNCOES; "
                           "SELECT COUNT(*) FROM FUNCOES_GRUPO_USUARIO WHERE COD_GRUPO = 1; "
                           "SELECT COUNT(*) FROM EMPRESA WHERE RAZAO_EMP = 'EMPRESA TESTE'; "
                           "SELECT COUNT(*) FROM PARAMETROS_CTE P JOIN PARAMETROS Q ON Q.COD_EMP = P.COD_EMP; "
                           "SELECT COUNT(*) FROM USUARIO; "
                           "SELECT UF FROM MUNICIPIOS WHERE CODIGO_MUNICIPIO = 2201919; "
                           "SELECT MAX(CHAR_LENGTH(NOME_CFO)) FROM CFOP;",
                           folder));
  // The expected number comes from the program's own list, so a function added to data::Funcoes()
  // needs its row in FUNCOES and one for group 1 in the reference database too.
  std::string funcoes = std::to_string(data::Funcoes().size());
  // The words stand in the order of the SELECTs above. The "0" is the USUARIO count: the database
  // comes without any user.
  EXPECT_EQ(counts, (std::vector<std::string>{"5571", "261", "619", funcoes, funcoes, "1", "1", "0", "PI", "200"}));
}

TEST(Schema, OneRowPerTableRoundTrips) {
  std::string folder = test_support::FirebirdProcess::Instance().NewFolder("rows");
  auto p = NewDatabaseFromReference(folder);
  platform::db::TDatabase db(p);
  auto& tr = db.DefaultTransaction();
  // Reads the columns from the system tables, so a new column is covered without touching the
  // test. TAM counts characters, not bytes, which matters for the accented text below.
  TQuery meta(tr,
              "SELECT TRIM(RF.RDB$RELATION_NAME) AS T, TRIM(RF.RDB$FIELD_NAME) AS C, F.RDB$FIELD_TYPE AS TIPO, "
              "F.RDB$CHARACTER_LENGTH AS TAM FROM RDB$RELATION_FIELDS RF "
              "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
              "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
              "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, RF.RDB$FIELD_POSITION");
  meta.Open();
  struct Col { std::string name; int type; int len; };
  std::map<std::string, std::vector<Col>> tables;
  for (; !meta.Eof(); meta.Next())
    tables[meta.FieldByName("T").AsString()].push_back(
        {meta.FieldByName("C").AsString(), meta.FieldByName("TIPO").AsInteger(), meta.FieldByName("TAM").AsInteger()});
  ASSERT_EQ(tables.size(), 49u);
  // A value of each kind that fills the column to its width (accents included).
  auto value = [](const Col& c) -> QVariant {
    // The type is the RDB$FIELD_TYPE read above. One without a case of its own falls to default
    // and is filled as text of c.len characters.
    switch (c.type) {
      case 7: return 31000;
      case 8: return 987654;
      case 27: return 12345678.25;
      case 12: return QDate(2018, 3, 5);
      case 13: return QTime(14, 30, 5);
      case 35: return QDateTime(QDate(2018, 3, 5), QTime(14, 30, 5));
      case 261: return QString("texto longo ção ") + QString(3000, 'x');
      default: {
        // Begins with two accented letters, then adds the letter at the current length modulo 26:
        // a width of 5 gives "Çãcde". The final left() matters for a width of 1, which gives "Ç".
        QString s = "Çã";
        while (s.size() < c.len) s += QChar(static_cast<char16_t>(u'a' + s.size() % 26));
        return s.left(c.len);
      }
    }
  };
  for (auto& [table, cols] : tables) {
    SCOPED_TRACE(table);
    std::string names, params;
    // Parameters are named by position, so columns COD and NOME give "COD, NOME" and ":P0, :P1".
    // The same index later picks the value to bind and the field to compare.
    for (size_t i = 0; i < cols.size(); ++i) {
      names += (i ? ", " : "") + cols[i].name;
      params += (i ? ", :P" : ":P") + std::to_string(i);
    }
    tr.Run([&] {
      // Some tables come with rows; they must go so that the single row read back is the one
      // inserted here.
      TQuery(tr, "DELETE FROM " + table).ExecSQL();
      TQuery ins(tr, "INSERT INTO " + table + " (" + names + ") VALUES (" + params + ")");
      for (size_t i = 0; i < cols.size(); ++i) ins.ParamByName("P" + std::to_string(i)) = value(cols[i]);
      ins.ExecSQL();
    });
    // Read in another transaction, which in Firebird sees only committed rows, so this also proves
    // that Run committed the insert.
    TQuery sel(db.Transaction("LEITURA"), "SELECT " + names + " FROM " + table);
    sel.Open();
    ASSERT_FALSE(sel.Eof());
    for (size_t i = 0; i < cols.size(); ++i) {
      QVariant want = value(cols[i]);
      QVariant got = sel.Field(static_cast<int>(i)).AsVariant();
      // Timestamps are compared as date-times and doubles with a small rounding tolerance, because
      // their text forms could differ for equal values. The other kinds are compared as text.
      if (cols[i].type == 35) EXPECT_EQ(got.toDateTime(), want.toDateTime()) << cols[i].name;
      else if (cols[i].type == 27) EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble()) << cols[i].name;
      else EXPECT_EQ(got.toString(), want.toString()) << cols[i].name;
    }
    sel.Next();
    EXPECT_TRUE(sel.Eof());
  }
}

TEST(Schema, ColumnsTheSpedModuleReadsExistAsNamed) {
  std::string folder = test_support::FirebirdProcess::Instance().NewFolder("sped");
  auto p = NewDatabaseFromReference(folder);
  platform::db::TDatabase db(p);
  struct Case {
    const char* table;
    std::vector<const char*> columns;
  } cases[] = {
      {"EMPRESA", {"COD_EMP", "RAZAO_EMP", "FANTASIA_EMP", "CNPJ_EMP", "INSC_EMP", "INSCRICAO_MUNICIPAL", "EST_EMP",
                   "CODIGO_MUNICIPIO", "CEP_EMP", "END_EMP", "NUMERO_EMP", "BAI_EMP", "TEL_EMP", "FAX_EMP", "PERFIL_EFD",
                   "SPED_COD_RECEITAS", "NOME_CONTADOR", "CPF_CONTADOR", "CRC_CONTADOR", "CNPJ_CONTADOR", "CEP_CONTADOR",
                   "END_CONTADOR", "NUMERO_CONTADOR", "BAIRRO_CONTADOR", "TEL_CONTADOR", "FAX_CONTADOR",
                   "CODIGO_MUNICIPIO_CONTADOR", "EMAIL_CONTADOR", "TIPO_ATIVIDADE_EFD", "VERSAO_EFD"}},
      {"CLIENTE", {"COD_CLI", "NOME_CLI", "CNPJ_CLI", "DOC_CLI", "COD_PAIS", "CODIGO_IBGE", "ENDRES_CLI", "NUMRES_CLI",
                   "BAIRES_CLI"}},
      {"CTE", {"COD_EMP", "DH_EMI", "SERIE", "NUMERO", "ENVIO_CHAVE", "ENVIO_STATUS_CANCELADO", "JUSTIFICA_CANCEL",
               "MODO", "CHAVE_REF", "COM_TOMADOR", "COD_REMETENTE", "COD_EXPEDIDOR", "COD_RECEBEDOR",
               "COD_DESTINATARIO", "COD_TOMADOR", "INI_IBGE", "FIM_IBGE", "CFOP", "CST", "PC_RED_BC", "BC", "P_ICMS",
               "V_ICMS", "VALOR_PRESTACAO"}},
      {"CTE_OS", {"COD_EMP", "DH_EMISS", "SERIE", "NUMERO", "STATUS", "CHAVE", "TOMADOR", "MUN_INI", "MUN_FIM", "CFOP",
                  "VALOR_PREST", "IMP_CST", "IMP_BC", "IMP_PICMS", "IMP_VICMS", "IMP_PREDBC"}},
  };
  // Each list becomes one SELECT. The server resolves the names when the query is opened, so a
  // missing or renamed column throws even on an empty table, and the message names the table.
  for (auto& c : cases) {
    std::string cols;
    for (auto* col : c.columns) cols += std::string(cols.empty() ? "" : ", ") + col;
    TQuery q(db.DefaultTransaction(), "SELECT " + cols + " FROM " + c.table);
    EXPECT_NO_THROW(q.Open()) << c.table;
    EXPECT_EQ(q.FieldCount(), static_cast<int>(c.columns.size())) << c.table;
  }
}
