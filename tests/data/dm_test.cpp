// TDM's helpers over a database made from the reference.
#include <fstream>

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/login_context.h"
#include "data/senhas.h"
#include "data_fixture.h"
#include "platform/db/query.h"
#include "platform/db/secrets.h"
#include "support/fake_authority/process.h"

using namespace data_test;
using data::TDM;
using platform::db::TQuery;

namespace {

// Exercises the data module against a real database restored from the reference one for each
// fixture test. Tests put rows in with Exec, call the module's helpers, and check either the
// return value or what a later lookup reads back. Company and user are not arguments of many
// helpers: they come from the globals data::iEmp and data::iCodUsu, so a test must set them before
// the call. Messages and status texts land in the scripted ui_, where tests compare them. The
// Senhas test at the end needs no database and checks password hashing and stored secrets alone.
class DmTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = test_support::FirebirdProcess::Instance().NewFolder("dm");
    params_ = NewDatabaseFromReference(folder_);
    dm_ = std::make_unique<TDM>(folder_, ui_);
    dm_->Conectar(params_);
    // Helpers such as UltimoNumero and AtualizaStatusCte take no company argument; the expected
    // values below hold for company 1, the sample company of the reference.
    data::iEmp = 1;
  }
  // The login context is global, so without the clearing call one test's company and user would
  // carry over into the next.
  void TearDown() override {
    dm_.reset();
    data::LimpaContextoLogin();
  }
  // The statement is plain text without parameters, so only literals written in the tests belong
  // here.
  void Exec(const std::string& sql) { TQuery(dm_->TRPrinc(), sql).ExecSQL(); }

  std::string folder_;
  platform::db::TConnectionParams params_;
  ScriptedUI ui_;
  // Declared after ui_, which the module is given at construction, so the module is destroyed
  // first even without the reset in TearDown.
  std::unique_ptr<TDM> dm_;
};

}  // namespace

TEST_F(DmTest, NextCodesCountWithinTheirFilter) {
  EXPECT_EQ(dm_->BuscaUltimoCodigo("CLIENTE", "COD_CLI"), 1);  // empty table
  EXPECT_EQ(dm_->BuscaUltimoCodigo("EMPRESA", "COD_EMP"), 2);  // the sample company is 1
  Exec("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP) VALUES (2, 'B')");
  // Leaves a gap on purpose: with codes 1, 2 and 7 the next is 8, so the answer follows the
  // highest code and neither counts rows nor fills gaps.
  Exec("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP) VALUES (7, 'C')");
  EXPECT_EQ(dm_->BuscaUltimoCodigo("EMPRESA", "COD_EMP"), 8);
  Exec("INSERT INTO CTE_OS (COD, COD_EMP) VALUES (4, 1)");
  // The order is table, code column, two filter columns, then their two values; an empty second
  // column leaves a single condition. Lower-case names work too.
  EXPECT_EQ(dm_->BuscaUltimoCodigo("cte_os", "cod", "cod_emp", "", "1"), 5);
  EXPECT_EQ(dm_->BuscaUltimoCodigo("cte_os", "cod", "cod_emp", "", "2"), 1);  // another company starts at 1
  Exec("INSERT INTO CTE_NOTAS (COD_CTE, COD_EMP, ORDEM) VALUES (3, 1, 2)");
  // Two filters at once: document 3 of company 1 already has ORDEM 2, so 3 follows, while document
  // 4 has no rows and starts at 1.
  EXPECT_EQ(dm_->BuscaUltimoCodigo("CTE_NOTAS", "ORDEM", "COD_EMP", "COD_CTE", "1", "3"), 3);
  EXPECT_EQ(dm_->BuscaUltimoCodigo("CTE_NOTAS", "ORDEM", "COD_EMP", "COD_CTE", "1", "4"), 1);
  // A table name cannot be a bound parameter in SQL, so a string carrying a second statement must
  // raise an error instead of yielding a code.
  EXPECT_THROW(dm_->BuscaUltimoCodigo("CLIENTE; DROP TABLE CFOP", "COD_CLI"), platform::db::EDatabaseError);
}

TEST_F(DmTest, LookupsAndDocumentNumbers) {
  Exec("INSERT INTO CTE (COD, COD_EMP, SERIE, NUMERO, RNTRC, CIOT) VALUES (1, 1, 1, 10, 12000000, 120000000)");
  Exec("INSERT INTO CTE (COD, COD_EMP, SERIE, NUMERO) VALUES (2, 1, 2, 30)");
  // Shares COD 1 and series 1 with the first row but belongs to company 2. A lookup that forgot
  // the company would give 50 as the last number instead of 10.
  Exec("INSERT INTO CTE (COD, COD_EMP, SERIE, NUMERO) VALUES (1, 2, 1, 50)");
  // The lookups run while the array is being filled, before the first comparison, so an exception
  // in one of them ends the test with no case reported.
  struct Case {
    const char* what;
    std::string got, want;
  } cases[] = {
      {"string by one key", dm_->RetornaStringTabela("DESCRICAO", "MUNICIPIOS", "CODIGO_MUNICIPIO", "", "3550308", ""), "São Paulo"},
      {"string by two keys", dm_->RetornaStringTabela("NUMERO", "CTE", "COD", "COD_EMP", "1", "2"), "50"},
      {"no row", dm_->RetornaStringTabela("NOME_CFO", "CFOP", "COD_CFO", "", "1", ""), ""},
      {"floating column as text", dm_->RetornaStringTabela("RNTRC", "CTE", "COD", "COD_EMP", "1", "1"), "12000000"},
      {"floating CIOT as text", dm_->RetornaStringTabela("CIOT", "CTE", "COD", "COD_EMP", "1", "1"), "120000000"},
      {"last number", std::to_string(dm_->UltimoNumero("CTE", "NUMERO", 1)), "10"},
      {"series without documents", std::to_string(dm_->UltimoNumero("CTE", "NUMERO", 9)), "0"},
      {"number exists", std::to_string(dm_->ExisteNumero("CTE", "NUMERO", 1, 10)), "1"},
      {"number of another series", std::to_string(dm_->ExisteNumero("CTE", "NUMERO", 1, 30)), "0"},
      {"number of another company", std::to_string(dm_->ExisteNumero("CTE", "NUMERO", 1, 50)), "0"},
      {"failed read is not found", std::to_string(dm_->ExisteNumero("NAO_EXISTE", "NUMERO", 1, 10)), "0"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // The same column read as a number, without the detour through text.
  EXPECT_DOUBLE_EQ(dm_->RetornaDoubleTabela("RNTRC", "CTE", "COD", "COD_EMP", "1", "1"), 12000000.0);
}

TEST_F(DmTest, StatusUpdateKeepsOrStoresTheJustification) {
  Exec("INSERT INTO CTE (COD, COD_EMP, JUSTIFICA_CANCEL) VALUES (1, 1, 'antes')");
  // Same COD under another company, to catch an update that filters by COD alone.
  Exec("INSERT INTO CTE (COD, COD_EMP) VALUES (1, 2)");
  auto read = [&](const char* col, int emp) {
    return dm_->RetornaStringTabela(col, "CTE", "COD", "COD_EMP", "1", std::to_string(emp));
  };
  // The text "NULL" is a marker meaning no new justification: the flag is set to S and 'antes'
  // stays. Any real text, as in the next call, replaces it.
  dm_->AtualizaStatusCte(1, "ENVIO_STATUS_TRANSMITIDA", "NULL");
  EXPECT_EQ(read("ENVIO_STATUS_TRANSMITIDA", 1), "S");
  EXPECT_EQ(read("JUSTIFICA_CANCEL", 1), "antes");
  dm_->AtualizaStatusCte(1, "ENVIO_STATUS_CANCELADO", "INUTILIZADA");
  EXPECT_EQ(read("ENVIO_STATUS_CANCELADO", 1), "S");
  EXPECT_EQ(read("JUSTIFICA_CANCEL", 1), "INUTILIZADA");
  EXPECT_EQ(read("ENVIO_STATUS_CANCELADO", 2), "");  // the other company's CT-e 1 is untouched
}

// User 1 is in group 1, which the reference database already holds, and passes even for an unknown
// function name. User 2 is in a group with SUPER_GRUPO 'N' and gets only what its rows grant.
TEST_F(DmTest, RightsOfSuperAndOrdinaryGroups) {
  Exec("INSERT INTO GRUPO_USUARIO (COD_GRUPO, NOME_GRUPO, SUPER_GRUPO) VALUES (2, 'OPERADORES', 'N')");
  Exec("INSERT INTO USUARIO (COD_USU, NOME_USU, COD_GRUPO) VALUES (1, 'ADMIN', 1)");
  Exec("INSERT INTO USUARIO (COD_USU, NOME_USU, COD_GRUPO) VALUES (2, 'OPER', 2)");
  // There is no column for type C: the row's mere existence grants it, which is why C passes for
  // Clientes and fails for Veiculos. I, A and E follow the three flags, and an unknown letter such
  // as X is refused.
  Exec("INSERT INTO FUNCOES_GRUPO_USUARIO (COD_GRUPO, COD_FUNCAO, INSERIR, ALTERAR, EXCLUIR) VALUES (2, 1, 'S', 'N', 'N')");
  struct Case {
    int user;
    std::string_view funcao;
    const char* tipo;
    bool want;
  } cases[] = {
      {1, data::funcoes::CTeOS, "I", true}, {1, data::funcoes::Clientes, "E", true}, {1, "QUALQUER", "A", true},
      {2, data::funcoes::Clientes, "I", true}, {2, data::funcoes::Clientes, "C", true},
      {2, data::funcoes::Clientes, "A", false}, {2, data::funcoes::Clientes, "E", false},
      {2, data::funcoes::Veiculos, "C", false},  // no row for the function
      {2, data::funcoes::Clientes, "X", false},
  };
  for (auto& c : cases) {
    // Acesso has no user parameter, so the global must change before each call.
    data::iCodUsu = c.user;
    EXPECT_EQ(dm_->Acesso(c.funcao, c.tipo), c.want) << c.user << " " << c.funcao << " " << c.tipo;
  }
}

TEST_F(DmTest, RightsCheckNeverCommitsAScreensPendingWork) {
  Exec("INSERT INTO USUARIO (COD_USU, NOME_USU, COD_GRUPO) VALUES (1, 'ADMIN', 1)");
  data::iCodUsu = 1;
  auto& tr = dm_->TRPrinc();
  // Opened by hand so that the insert stays uncommitted while the three helpers run, as when a
  // screen is halfway through an edit.
  tr.StartTransaction();
  TQuery(tr, "INSERT INTO CFOP (COD_CFO, NOME_CFO) VALUES (9999, 'PENDENTE')").ExecSQL();
  EXPECT_TRUE(dm_->Acesso(data::funcoes::CFOP, "A"));
  EXPECT_EQ(dm_->BuscaUltimoCodigo("CLIENTE", "COD_CLI"), 1);
  EXPECT_EQ(dm_->RetornaStringTabela("NOME_CFO", "CFOP", "COD_CFO", "", "5353", "").rfind("Prestação", 0), 0u);
  // Not enough alone, since a commit followed by a new start would also pass; the rollback and the
  // last lookup settle it.
  EXPECT_TRUE(tr.InTransaction());
  tr.Rollback();  // the screen gave up: nothing of it may have been committed
  // Had a helper committed, this would return 'PENDENTE'.
  EXPECT_EQ(dm_->RetornaStringTabela("NOME_CFO", "CFOP", "COD_CFO", "", "9999", ""), "");
}

TEST_F(DmTest, FoldersIniFilesAndTextHelpers) {
  dm_->DACQR().SetPathPDF(folder_ + "/pdf");
  // The path is the base folder, the document kind, year and month as YYYYMM, then the kind again:
  // 5 March 2018 with model 67 gives CTeOS/201803/CTeOS.
  std::string pdf = dm_->GetPathPDF(QDate(2018, 3, 5), 67);
  EXPECT_EQ(pdf, folder_ + "/pdf/CTeOS/201803/CTeOS");
  EXPECT_EQ(dm_->GetPathPDF(QDate(2018, 3, 5), 57), folder_ + "/pdf/CTe/201803/CTe");

  // Each level cuts from the last slash on, after backslashes become slashes. A trailing slash
  // uses up one level, so "/x/y/z/" only loses it, and running out of slashes gives an empty path.
  struct Case {
    const char* pasta;
    int nivel;
    const char* want;
  } paths[] = {{"C:\\a\\b\\c", 1, "C:/a/b"}, {"/x/y/z", 1, "/x/y"},   {"/x/y/z/", 1, "/x/y/z"},
               {"/x/y/z", 2, "/x"},        {"/x/y/z", 4, ""},        {"/x/y/z", 9, ""},
               {"/x/y/z", 0, "/x/y/z"},    {"a", 1, ""}};
  for (auto& c : paths) EXPECT_EQ(TDM::GetPathAnterior(c.pasta, c.nivel), c.want) << c.pasta << " " << c.nivel;

  // An ini entry is a single line, so line breaks are dropped from the value; kept, they would
  // leave linha2 as a stray line.
  dm_->GravaIni("teste.ini", "Secao", "Chave", "linha1\r\nlinha2");
  dm_->GravaIni("teste.ini", "Secao", "Outra", "valor");
  // Compared byte for byte: CRLF endings, a blank line closing the section, and the first key
  // still there after the second write.
  EXPECT_EQ(test_support::ReadFile(folder_ + "/teste.ini"), "[Secao]\r\nChave=linha1linha2\r\nOutra=valor\r\n\r\n");
  // File, section and key are all found regardless of case, the file name included even where the
  // file system tells case apart.
  EXPECT_EQ(dm_->LeIni("TESTE.INI", "secao", "chave"), "linha1linha2");
  EXPECT_EQ(dm_->LeIni("teste.ini", "Secao", "Falta"), "");
  EXPECT_EQ(dm_->LeIni("nao-existe.ini", "Secao", "Chave"), "");
  dm_->GravaIni("../fora.ini", "S", "K", "V");  // kept inside the program folder
  // Looks in the parent folder, where the file would land if the name were joined as given.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_).parent_path() / "fora.ini"));

  // A listed prefix becomes a table alias, CLI_NOME to CLI.NOME, but only at the start of the
  // name, so NOME_CLI stays as it is.
  EXPECT_EQ(TDM::GeraNomeCampo("CLI_NOME", {"EMP_", "CLI_"}), "CLI.NOME");
  EXPECT_EQ(TDM::GeraNomeCampo("NOME_CLI", {"EMP_", "CLI_"}), "NOME_CLI");
  EXPECT_EQ(TDM::iif(true, std::string("a"), std::string("b")), "a");
}

TEST_F(DmTest, ParameterRowRefusesAnRntrcLongerThanItsColumn) {
  auto& q = dm_->QParametros();
  q.ParamByName("COD_EMP") = 1;
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.FieldByName("EST_EMP").AsString(), "SP");
  q.Edit();
  q.SetField("RNTRC", "123456789");  // the edit of the company screen allows 9
  // Caught by hand because the user-facing message is checked as well as the type.
  try {
    q.Post();
    FAIL() << "posted a 9-character RNTRC";
  } catch (const platform::db::EFieldSizeError& e) {
    EXPECT_STREQ(e.what(), "O campo RNTRC aceita no máximo 8 caracteres.");
  }
  // No new Edit is needed: the refused Post leaves the row in edit state.
  q.SetField("RNTRC", "12345678");
  q.Post();
  EXPECT_FALSE(dm_->TRPrinc2().InTransaction());
  EXPECT_EQ(dm_->RetornaStringTabela("RNTRC", "PARAMETROS_CTE", "COD_EMP", "", "1", ""), "12345678");
}

TEST_F(DmTest, MarginsAndStatusWindow) {
  // Only two margins are given, one with a decimal comma: 5,5 must be read as 5.5. The missing
  // ones are written into the file by the call.
  std::ofstream(folder_ + "/ConfigImpressao.ini") << "[MARGENS]\r\nMargemInferior=5,5\r\nMargemSuperior=3\r\n";
  dm_->ConfiguraMargens();
  EXPECT_DOUBLE_EQ(dm_->DACQR().MargemInferior(), 5.5);
  EXPECT_DOUBLE_EQ(dm_->MDFeDAMDFE().MargemSuperior(), 3.0);
  EXPECT_NE(test_support::ReadFile(folder_ + "/ConfigImpressao.ini").find("MargemDireita="), std::string::npos);

  dm_->MDFe().SetStatus(mdfe::TStatusVAZaMDFe::stMDFeRecepcao);
  dm_->MDFe().SetStatus(mdfe::TStatusVAZaMDFe::stMDFeDistDFeInt);  // changes nothing
  dm_->MDFe().SetStatus(mdfe::TStatusVAZaMDFe::stMDFeIdle);
  // Three status changes but two entries: the sending text, then an empty one when the component
  // goes idle.
  EXPECT_EQ(ui_.status, (std::vector<std::string>{"Eviando dados do MDF-e...", ""}));
}

TEST_F(DmTest, MailSettingsDecryptTheStoredPassword) {
  std::string key = platform::db::NewInstallationKey();
  // The key must be in the program folder before ConfigurarEmail runs, as that is where the module
  // looks for it.
  ASSERT_TRUE(platform::db::SaveInstallationKey(folder_, key));
  TQuery q(dm_->TRPrinc(),
           "UPDATE PARAMETROS SET SMTP_TIPO = 3, SMTP_HOST = 'smtp.exemplo', SMTP_PORTA = 465, SMTP_SENHA = :S, "
           "SMTP_MEN = 'Olá' WHERE COD_EMP = 1");
  q.ParamByName("S") = data::GuardaSegredo(key, "segredo");
  q.ExecSQL();
  auto c = dm_->ConfigurarEmail();
  EXPECT_EQ(c.host, "smtp.exemplo");
  EXPECT_EQ(c.porta, 465);
  EXPECT_EQ(c.senha, "segredo");
  // Type 3 turns both on.
  EXPECT_TRUE(c.ssl && c.tls);
  EXPECT_EQ(c.mensagem, "Olá");
  EXPECT_FALSE(dm_->QParametrosEmail().Active());
  EXPECT_TRUE(ui_.shown.empty());

  // Encrypted by another installation: told where it is read, never sent as something else.
  q.ParamByName("S") = data::GuardaSegredo(platform::db::NewInstallationKey(), "segredo");
  q.ExecSQL();
  c = dm_->ConfigurarEmail();
  // An unreadable password comes back empty, with exactly one message shown to the user.
  EXPECT_EQ(c.senha, "");
  EXPECT_EQ(ui_.shown, std::vector<std::string>{
                           "Erro: Emissor CT-e Halvorin|A senha do e-mail da empresa foi gravada com a chave de outra "
                           "instalação e não pôde ser lida.\rCopie o arquivo ChaveInstalacao.key da instalação que a "
                           "gravou para a pasta do sistema, ou informe a senha novamente.|"});
}

TEST(Senhas, HashesAndTheEarlierSubstitution) {
  std::string h = data::HashSenha("minha senha");
  EXPECT_EQ(h.rfind("pbkdf2-sha256$", 0), 0u);
  EXPECT_EQ(h.find("minha"), std::string::npos);
  EXPECT_TRUE(data::ConfereSenha("minha senha", h));
  EXPECT_FALSE(data::ConfereSenha("minha senhA", h));
  // Two hashes of one password differ, so stored hashes must be checked with ConfereSenha and not
  // by comparing strings.
  EXPECT_NE(data::HashSenha("minha senha"), h);  // salted
  // An empty password opens nothing, not even a stored form of an empty one.
  EXPECT_FALSE(data::ConfereSenha("", data::HashSenha("")));
  // Text that is not a hash is a plain mismatch, not an exception.
  EXPECT_FALSE(data::ConfereSenha("x", "texto qualquer"));

  // The substitution is its own inverse, so applying it twice returns the text, minus characters
  // it does not know: "ok#%" gives "ok". For "  x  " the trimmed length is 1, so just the first
  // character, a space, survives.
  struct Case {
    const char* plain;
    const char* kept;  // what survives a round trip
  } cases[] = {{"Senha123", "Senha123"}, {"A b.C@d\\e", "A b.C@d\\e"}, {"ok#%", "ok"}, {"  x  ", " "}};  // only as many characters as the trimmed length
  for (auto& c : cases) {
    std::string enc = data::Criptografar(c.plain, 1);
    EXPECT_EQ(data::Criptografar(enc, 1), c.kept) << c.plain;
  }
  // The round trip alone would also pass if the function changed nothing.
  EXPECT_NE(data::Criptografar("Senha123", 1), "Senha123");
  EXPECT_EQ(data::Criptografar("abc", 0), "");
  EXPECT_EQ(data::Criptografar("", 1), "");
  // Values stored the earlier way are read in the form their column used
  // then; new ones need the key, and another installation's key opens nothing.
  using data::TFormaAnterior;
  std::string key = platform::db::NewInstallationKey();
  EXPECT_EQ(data::LeSegredo(key, data::Criptografar("antiga", 1), TFormaAnterior::Substituida), "antiga");
  EXPECT_EQ(data::LeSegredo(key, data::GuardaSegredo(key, "nova")), "nova");
  // No value means the secret could not be opened; an empty string, as in the next check, means
  // none was stored.
  EXPECT_EQ(data::AbreSegredo(platform::db::NewInstallationKey(), data::GuardaSegredo(key, "nova")), std::nullopt);
  EXPECT_EQ(data::AbreSegredo(key, ""), std::string());
  // Older data kept some passwords in clear: they are read unchanged, also
  // when made of accented letters alone.
  for (const char* clara : {"Senha123", "x", "senha com espaço", "Àb", "ÀÉ1", "ÀÉÎ", "çã"}) {
    EXPECT_EQ(data::LeSegredo(key, clara), clara);
    // Clear text that happens to look substituted cannot be told apart in such a column, so those
    // samples are skipped here.
    if (!data::FormaSubstituida(clara)) EXPECT_EQ(data::LeSegredo(key, clara, TFormaAnterior::Substituida), clara);
  }
  EXPECT_TRUE(data::FormaSubstituida(data::Criptografar("Senha123", 1)));
}
