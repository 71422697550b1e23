// The new-installation set-up and the data module's start on a program folder.
#include <algorithm>
#include <fstream>

#include "data/dm.h"
#include "data/instalacao.h"
#include "data/login_context.h"
#include "data/senhas.h"
#include "data_fixture.h"
#include "platform/db/local_config.h"
#include "platform/db/query.h"
#include "platform/db/secrets.h"
#include "support/fake_authority/process.h"

using namespace data_test;
using platform::db::TQuery;
namespace fs = std::filesystem;

namespace {

// Copies in just one file, the reference database as BaseNova/BANCO.GDB, and adds no settings, key
// or Dados folder, so what the tests find beside it later was made by the set-up.
std::string ProgramFolder() {
  std::string f = test_support::FirebirdProcess::Instance().NewFolder("programa");
  fs::create_directories(f + "/BaseNova");
  fs::copy_file(ReferenceDatabase(), f + "/BaseNova/BANCO.GDB");
  return f;
}

}  // namespace

TEST(NovaInstalacao, LaysSettingsDatabaseVersionKeyAndFirstAdministrator) {
  std::string f = ProgramFolder();
  // These values come back from the VERSAO table below: versao 3.1 and Release 12 read as 3.1.12,
  // and Data_Compilacao is split into a date and a time column. The unnamed stream closes at the
  // end of the statement, so the file is complete before the set-up reads it.
  std::ofstream(f + "/versaoCTE.txt") << "[Controle]\r\nSVN=77\r\nversao=3.1\r\nRelease=12\r\n"
                                       << "Data_Compilacao=25/11/2020 14:30:05\r\n";
  ScriptedUI ui;
  // A name longer than the column is said so and asked again.
  ui.answers = {"administrador", "admin", "s3cr3t", "s3cr3t"};
  ASSERT_TRUE(data::PreparaNovaInstalacao(f, ui));
  // ScriptedUI::Inform records title|text|details, so the closing bar stands for empty details,
  // and the entry must match as a whole.
  EXPECT_NE(std::find(ui.shown.begin(), ui.shown.end(),
                      std::string(data::kTituloInstalacao) + "|" + data::kNomeUsuarioLongo + "|"),
            ui.shown.end());
  EXPECT_TRUE(fs::exists(f + "/Dados/DUNEL.FDB"));
  EXPECT_FALSE(fs::exists(f + "/Dados/DUNEL.FDB.part"));
  // Compared byte for byte: CRLF line ends, an empty SERVIDOR and a database path relative to the
  // program folder.
  EXPECT_EQ(test_support::ReadFile(f + "/zerivuzozav.ini"),
            "[ConfiguracaoLocal]\r\nSERVIDOR=\r\nCaminhoBanco=Dados/DUNEL.FDB\r\n\r\n");
  EXPECT_FALSE(platform::db::LoadInstallationKey(f).empty());
  EXPECT_EQ(fs::status(f + "/ChaveInstalacao.key").permissions() & fs::perms::others_read, fs::perms::none);

  ScriptedUI ui2;
  data::TDM dm(f, ui2);
  ASSERT_TRUE(dm.DataModuleCreate()) << (ui2.shown.empty() ? "" : ui2.shown[0]);
  TQuery v(dm.TRPrinc(), "SELECT FIRST 1 NUM_VERSAO || '.' || NUM_RELEASE AS V, DATA_COMPILACAO, HORA_COMPILACAO, SVN "
                         "FROM VERSAO ORDER BY IDVERSAO DESC");
  v.Open();
  ASSERT_FALSE(v.Eof());
  EXPECT_EQ(v.FieldByName("V").AsString(), "3.1.12");
  EXPECT_EQ(v.FieldByName("DATA_COMPILACAO").AsDate(), QDate(2020, 11, 25));
  EXPECT_EQ(v.FieldByName("HORA_COMPILACAO").AsTime(), QTime(14, 30, 5));
  EXPECT_EQ(v.FieldByName("SVN").AsString(), "77");
  TQuery u(dm.TRPrinc(), "SELECT U.NOME_USU, U.SENHA_USU, G.SUPER_GRUPO, (SELECT COUNT(*) FROM EMPRESA_USUARIO E "
                         "WHERE E.COD_USU = U.COD_USU) AS EMPRESAS FROM USUARIO U JOIN GRUPO_USUARIO G ON G.COD_GRUPO = U.COD_GRUPO");
  u.Open();
  ASSERT_FALSE(u.Eof());
  EXPECT_EQ(u.FieldByName("NOME_USU").AsString(), "admin");
  EXPECT_TRUE(data::ConfereSenha("s3cr3t", u.FieldByName("SENHA_USU").AsString()));
  EXPECT_EQ(u.FieldByName("SUPER_GRUPO").AsString(), "S");
  EXPECT_EQ(u.FieldByName("EMPRESAS").AsInteger(), 1);
  u.Next();
  EXPECT_TRUE(u.Eof());  // no other user, no built-in one
  dm.Conec().Close();
  EXPECT_FALSE(data::PreparaNovaInstalacao(f, ui));  // nothing missing any more
}

TEST(NovaInstalacao, CancelledAdministratorLeavesNothingBehind) {
  std::string f = ProgramFolder();
  ScriptedUI ui;
  ui.answers = {"admin", ""};  // the password box was cancelled
  // AskText turns the empty answer into nullopt, which must end the set-up with an exception. The
  // same folder is set up again further down, so a failed try must not block the next one.
  EXPECT_THROW(data::PreparaNovaInstalacao(f, ui), std::exception);
  EXPECT_FALSE(fs::exists(f + "/zerivuzozav.ini"));
  EXPECT_FALSE(fs::exists(f + "/Dados/DUNEL.FDB"));
  EXPECT_FALSE(fs::exists(f + "/Dados/DUNEL.FDB.part"));
  // Unattended: the environment gives the administrator.
  setenv("DUNEL_ADMIN_USUARIO", "auto", 1);
  setenv("DUNEL_ADMIN_SENHA", "pw-auto", 1);
  ScriptedUI none;
  // The variables belong to the whole process, so the result is kept and checked only after both
  // are unset; otherwise later tests would see them.
  bool made = data::PreparaNovaInstalacao(f, none);
  unsetenv("DUNEL_ADMIN_USUARIO");
  unsetenv("DUNEL_ADMIN_SENHA");
  EXPECT_TRUE(made);
  // AskText records its prompts in shown too, so an empty list proves that nothing was asked.
  EXPECT_TRUE(none.shown.empty());
}

TEST(DataModuleCreate, ConnectionFailureShowsTheAddressOnly) {
  std::string f = test_support::FirebirdProcess::Instance().NewFolder("semdb");
  std::ofstream(f + "/zerivuzozav.ini") << "[ConfiguracaoLocal]\r\nSERVIDOR=\r\nCaminhoBanco=Dados/NAO.FDB\r\n";
  ScriptedUI ui;
  data::TDM dm(f, ui);
  EXPECT_FALSE(dm.DataModuleCreate());
  ASSERT_EQ(ui.shown.size(), 1u);
  // rfind with position 0 can match only at the start, so this fixes title and text and leaves the
  // details after the last bar open.
  EXPECT_EQ(ui.shown[0].rfind("Erro: Emissor CT-e Halvorin|Erro ao conectar na base de dados!|", 0), 0u) << ui.shown[0];
  // The relative CaminhoBanco must appear joined to the program folder.
  EXPECT_NE(ui.shown[0].find(f + "/Dados/NAO.FDB"), std::string::npos) << ui.shown[0];
}
