// Who else holds a database: this program's own connections (its cursors
// included) are never counted, another program is named once with its
// connections counted; and a closed database lets go of every connection,
// even one with a cursor left open.
#include <gtest/gtest.h>

#include "platform/db/attachments.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "support/firebird/firebird_test.h"

using namespace platform::db;

namespace {

// Every attachment to the database, this program's included, as the engine counts them.
int Attachments(const TConnectionParams& p) {
  TDatabase db(p);
  TQuery q(db.DefaultTransaction(), "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE COALESCE(MON$SYSTEM_FLAG, 0) = 0");
  q.Open();
  return q.Field(0).AsInteger();
}

// A cursor that stands on the first of several rows, as a data module's query keeps it.
std::unique_ptr<TQuery> OpenCursor(TDatabase& db) {
  auto q = std::make_unique<TQuery>(db.Transaction("TRPrinc"),
                                    "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS ORDER BY RDB$RELATION_ID");
  q->Open();
  EXPECT_FALSE(q->Eof());
  return q;
}

TEST(Attachments, AClosedDatabaseLetsGoOfACursorLeftOpen) {
  const std::string pasta = test_support::FirebirdProcess::Instance().NewFolder("anexos");
  TConnectionParams p;
  p.database = pasta + "/anexos.fdb";
  CreateDatabase(p);
  TDatabase db(p);
  auto cursor = OpenCursor(db);
  db.DefaultTransaction().Connection();
  EXPECT_EQ(Attachments(p), 3);
  db.Close();
  EXPECT_FALSE(cursor->Active());
  EXPECT_EQ(Attachments(p), 1);  // the count's own
  EXPECT_TRUE(OtherAttachments(p).empty());
}

class AttachmentsOnAServer : public ::testing::TestWithParam<int> {};

TEST_P(AttachmentsOnAServer, OnlyAnotherProgramIsNamed) {
  const int conexoes = GetParam();
  test_support::FirebirdProcess::Instance();
  test_support::FirebirdServer server;
  ASSERT_TRUE(server.Start()) << server.Why();
  TConnectionParams p;
  p.server = server.Host();
  p.database = server.DataFolder() + "/anexos.fdb";
  p.password = server.Password();
  CreateDatabase(p);
  // This program's own: a data module's connections with a cursor open, and another one.
  TDatabase db(p), outra(p);
  auto cursor = OpenCursor(db);
  db.DefaultTransaction().Connection();
  outra.Open();
  EXPECT_TRUE(OtherAttachments(p).empty());

  test_support::OtherWorkstation estacao;
  ASSERT_TRUE(estacao.Start(p.Address(), server.Password(), conexoes)) << estacao.Why();
  const std::vector<std::string> l = OtherAttachments(p);
  ASSERT_EQ(l.size(), 1u) << testing::PrintToString(l);
  EXPECT_EQ(l[0].rfind("SYSDBA em ", 0), 0u) << l[0];
  EXPECT_NE(l[0].find(" (127.0.0.1), programa "), std::string::npos) << l[0];
  EXPECT_NE(l[0].find(test_support::OtherWorkstation::Program()), std::string::npos) << l[0];
  if (conexoes == 1)
    EXPECT_EQ(l[0].find("conexões"), std::string::npos) << l[0];
  else
    EXPECT_NE(l[0].find("(" + std::to_string(conexoes) + " conexões)"), std::string::npos) << l[0];
  estacao.Stop();
  EXPECT_TRUE(OtherAttachments(p).empty());
}

INSTANTIATE_TEST_SUITE_P(Conexoes, AttachmentsOnAServer, ::testing::Values(1, 3));

}  // namespace
