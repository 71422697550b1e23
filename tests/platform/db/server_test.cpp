// The database layer against a private Firebird server on 127.0.0.1.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "support/firebird/firebird_test.h"

using namespace platform::db;

TEST(FirebirdServerTest, ConnectsCreatesBacksUpAndRefusesAWrongPassword) {
  test_support::FirebirdProcess::Instance();
  test_support::FirebirdServer server;
  ASSERT_TRUE(server.Start()) << server.Why();
  TConnectionParams p;
  p.server = server.Host();
  p.database = server.DataFolder() + "/remota.fdb";
  p.user = "SYSDBA";
  p.password = server.Password();
  CreateDatabase(p);
  {
    TDatabase db(p);
    db.DefaultTransaction().ExecuteScript("CREATE TABLE T (X INTEGER); INSERT INTO T VALUES (7);");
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
