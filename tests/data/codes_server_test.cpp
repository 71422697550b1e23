// Workstations on one server: two take new codes from one table at the same
// time, every code given once and neither seeing an error; a workstation set
// up on the server keeps the server's password encrypted.
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>

#include "data/dm.h"
#include "data_fixture.h"
#include "platform/db/local_config.h"
#include "platform/db/query.h"
#include "platform/db/secrets.h"
#include "platform/util/ini/ini.h"
#include "support/fake_authority/process.h"

using namespace data_test;

TEST(NextCodeOnServer, TwoWorkstationsTake400DistinctCodes) {
  test_support::FirebirdProcess::Instance();
  test_support::FirebirdServer server;
  ASSERT_TRUE(server.Start()) << server.Why();
  auto p = NewDatabaseFromReference(server.DataFolder());
  p.server = server.Host();
  std::string go = server.DataFolder() + "/go";
  std::vector<std::string> env = {server.EnvUser(), server.EnvPassword()};
  std::string out[2] = {server.DataFolder() + "/w1.out", server.DataFolder() + "/w2.out"};
  pid_t pid[2];
  for (int i = 0; i < 2; ++i) {
    std::string lock = server.DataFolder() + "/lock" + std::to_string(i) + "/";
    std::filesystem::create_directories(lock);
    std::vector<std::string> e = env;
    e.push_back("FIREBIRD_LOCK=" + lock);
    pid[i] = test_support::StartProgram({DATA_CODES_WORKER, p.Address(), "200", go}, out[i], e);
  }
  std::ofstream(go) << "go";
  std::set<int> codes;
  size_t total = 0;
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    waitpid(pid[i], &status, 0);
    std::string text = test_support::ReadFile(out[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
    EXPECT_EQ(text.find("shown"), std::string::npos) << text;
    std::istringstream in(text);
    int c;
    while (in >> c) { codes.insert(c); ++total; }
  }
  EXPECT_EQ(total, 400u);
  EXPECT_EQ(codes.size(), 400u);
  EXPECT_EQ(*codes.begin(), 1);
  EXPECT_EQ(*codes.rbegin(), 400);
}

// A workstation set up on a server (SERVIDOR named, no password in the
// settings nor in the environment) is asked for the server's password: a
// refused one is told and asked again, the right one connects and is kept in
// zerivuzozav.ini encrypted with the installation key, so the next start of
// this workstation connects without asking. Cancel stores nothing.
TEST(ServerPassword, AskedOnceAndKeptEncrypted) {
  test_support::FirebirdProcess::Instance();
  test_support::FirebirdServer server;
  ASSERT_TRUE(server.Start()) << server.Why();
  const auto p = NewDatabaseFromReference(server.DataFolder());
  ASSERT_EQ(std::getenv("ISC_PASSWORD"), nullptr);
  const std::string programa = test_support::FirebirdProcess::Instance().NewFolder("estacao");
  const std::string ini = programa + "/zerivuzozav.ini";
  std::ofstream(ini) << "[ConfiguracaoLocal]\r\nSERVIDOR=" << server.Host() << "\r\nCaminhoBanco=" << p.database
                     << "\r\nUsuario=ANA\r\n";
  const std::string prompt = "Servidor de banco de dados|Senha do usuário SYSDBA no servidor de banco de dados " +
                             server.Host() + ":";
  {
    ScriptedUI ui;
    ui.answers = {""};  // Cancel
    data::TDM dm(programa, ui);
    EXPECT_FALSE(dm.DataModuleCreate());
    EXPECT_EQ(test_support::ReadFile(ini).find("SenhaBanco"), std::string::npos);
  }
  {
    ScriptedUI ui;
    ui.answers = {"errada", server.Password()};
    data::TDM dm(programa, ui);
    ASSERT_TRUE(dm.DataModuleCreate()) << (ui.shown.size() > 1 ? ui.shown[1] : "");
    ASSERT_EQ(ui.shown.size(), 3u);
    EXPECT_EQ(ui.shown[0], prompt);
    EXPECT_EQ(ui.shown[1].rfind("Erro: Emissor CT-e Halvorin|Erro ao conectar na base de dados!|", 0), 0u)
        << ui.shown[1];
    EXPECT_EQ(ui.shown[2], prompt);
    for (const std::string& s : ui.shown) EXPECT_EQ(s.find(server.Password()), std::string::npos) << s;
  }
  const std::string texto = test_support::ReadFile(ini);
  EXPECT_EQ(texto.find(server.Password()), std::string::npos);
  EXPECT_NE(texto.find("Usuario=ANA"), std::string::npos);  // the rest of the file stays
  const std::string guardada = platform::db::ReadLocalConfig(programa).senha;
  EXPECT_EQ(guardada, server.Password());
  platform::util::TMemIniFile lido(ini);
  EXPECT_TRUE(platform::db::IsEncryptedSecret(lido.ReadString("ConfiguracaoLocal", "SenhaBanco")));
  EXPECT_EQ(platform::db::DecryptSecret(platform::db::LoadInstallationKey(programa),
                                        lido.ReadString("ConfiguracaoLocal", "SenhaBanco")),
            server.Password());
  {
    ScriptedUI ui;  // nothing to answer: nothing is asked
    data::TDM dm(programa, ui);
    ASSERT_TRUE(dm.DataModuleCreate()) << (ui.shown.empty() ? "" : ui.shown[0]);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown[0];
    platform::db::TQuery q(dm.TRPrinc(), "SELECT COUNT(*) FROM RDB$DATABASE");
    dm.TRPrinc().Run([&] { q.Open(); });
    EXPECT_EQ(q.Field(0).AsInteger(), 1);
  }
}
