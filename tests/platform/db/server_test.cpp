// The database layer against a private Firebird server on 127.0.0.1.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "support/firebird/firebird_test.h"

using namespace platform::db;

namespace {

class FirebirdServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_support::FirebirdProcess::Instance();
    ASSERT_TRUE(server.Start()) << server.Why();
  }
  // A new database `arquivo` in the server's folder, created through the
  // server, whose table T holds one row, 7.
  TConnectionParams NovoBanco(const std::string& arquivo) {
    TConnectionParams p;
    p.server = server.Host();
    p.database = server.DataFolder() + "/" + arquivo;
    p.user = "SYSDBA";
    p.password = server.Password();
    CreateDatabase(p);
    TDatabase db(p);
    db.DefaultTransaction().ExecuteScript("CREATE TABLE T (X INTEGER); INSERT INTO T VALUES (7);");
    return p;
  }
  test_support::FirebirdServer server;
};

}  // namespace

TEST_F(FirebirdServerTest, ConnectsCreatesBacksUpAndRefusesAWrongPassword) {
  const TConnectionParams p = NovoBanco("remota.fdb");
  {
    TDatabase db(p);
    TQuery q(db.DefaultTransaction(), "SELECT X FROM T");
    q.Open();
    EXPECT_EQ(q.FieldByName("X").AsInteger(), 7);
  }
  std::vector<std::string> lines;
  BackupDatabase(p, server.DataFolder() + "/remota.fbk", [&](const std::string& l) { lines.push_back(l); return true; });
  EXPECT_FALSE(lines.empty());

  TConnectionParams wrong = p;
  wrong.password = "errada";
  TDatabase bad(wrong);
  try {
    bad.Open();
    FAIL() << "a wrong password was accepted";
  } catch (const EConnectionError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find(p.Address()), std::string::npos) << m;
    EXPECT_EQ(m.find("errada"), std::string::npos) << m;
    EXPECT_EQ(m.find(server.Password()), std::string::npos) << m;
  }
}

// The server restarted under open connections: a read of its own connects
// again by itself; work begun in a transaction on the dead connection is
// refused in Portuguese and the transaction starts afresh on a new one; a
// server that is down is told in Portuguese as well.
TEST_F(FirebirdServerTest, ARestartedServerIsToldInPortugueseAndConnectedAgain) {
  TDatabase db(NovoBanco("reinicio.fdb"));
  auto conta = [&](TTransaction& tr) {
    TQuery q(tr, "SELECT COUNT(*) FROM T");
    q.Open();
    return q.Field(0).AsInteger();
  };
  TTransaction& leitura = db.Transaction("TRAux");
  TTransaction& escrita = db.Transaction("TRPrinc");
  ASSERT_EQ(conta(leitura), 1);
  escrita.StartTransaction();
  TQuery(escrita, "INSERT INTO T VALUES (8)").ExecSQL();

  ASSERT_TRUE(server.Restart()) << server.Why();

  // A read outside any transaction of ours: no error, the connection is new.
  EXPECT_EQ(conta(leitura), 1);
  // The insert died with the old connection: the next statement of that
  // transaction says so, in Portuguese, and nothing of it is kept.
  try {
    TQuery(escrita, "INSERT INTO T VALUES (9)").ExecSQL();
    FAIL() << "work on a lost connection went on";
  } catch (const EConnectionLost& e) {
    const std::string m = e.what();
    EXPECT_EQ(m.rfind(std::string(kConexaoPerdida), 0), 0u) << m;
    EXPECT_EQ(m.find("Error"), std::string::npos) << m;
    EXPECT_EQ(m.find(server.Password()), std::string::npos) << m;
  }
  EXPECT_FALSE(escrita.InTransaction());
  escrita.StartTransaction();
  TQuery(escrita, "INSERT INTO T VALUES (10)").ExecSQL();
  escrita.Commit();
  EXPECT_EQ(conta(leitura), 2);
  // A statement of its own after another restart runs on a new connection.
  ASSERT_TRUE(server.Restart()) << server.Why();
  TQuery(db.DefaultTransaction(), "INSERT INTO T VALUES (11)").ExecSQL();
  EXPECT_EQ(conta(escrita), 3);

  // A server that does not answer.
  const std::string host = server.Host();
  server.Stop();
  try {
    conta(leitura);
    FAIL() << "a read without a server went through";
  } catch (const EConnectionError& e) {
    const std::string m = e.what();
    EXPECT_TRUE(m.rfind(std::string(kServidorInacessivel), 0) == 0 || m.rfind(std::string(kConexaoPerdida), 0) == 0)
        << m;
    EXPECT_NE(m.find(host), std::string::npos) << m;
  }
}
