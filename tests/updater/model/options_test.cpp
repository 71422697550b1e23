// Options and types, identifier quoting and the message manager.
#include <gtest/gtest.h>

#include "updater/core/model/dbc_options.h"
#include "updater/core/model/ident_quote.h"
#include "updater/core/model/msg_manager.h"

using namespace updater;
using V = TIBSQLServerVersionType;

// The setter turns the name into upper case, so win1252 is read back as WIN1252 and goes into the
// SET NAMES text in that form.
TEST(UpdaterOptions, ServerOptionsTexts) {
  TIBServerOptions o;
  o.SetDBCharSet("win1252");
  EXPECT_EQ(o.DBCharSet(), "WIN1252");
  EXPECT_EQ(o.DBCharSetDef(), "SET NAMES WIN1252");
  // NONE in either case and the empty name both mean that no set is chosen, so the text is empty
  // instead of SET NAMES NONE.
  for (const char* none : {"NONE", "none", ""}) {
    o.SetDBCharSet(none);
    EXPECT_EQ(o.DBCharSetDef(), "") << none;
  }
  // Dialect 3 is the starting value and yields a statement; dialects 1 and 2 yield empty text.
  EXPECT_EQ(o.SQLDialectDef(), "SET SQL DIALECT 3");
  for (int d : {1, 2}) {
    o.SQLDialect = d;
    EXPECT_EQ(o.SQLDialectDef(), "");
  }
  // These values are set before Clear to show how far it reaches: the dialect goes back to 3 and
  // the character set to empty, but the server version stays.
  o.SQLServerVersion = V::st_Firebird_30;
  o.SQLDialect = 1;
  o.SetDBCharSet("UTF8");
  o.Clear();
  EXPECT_EQ(o.SQLDialect, 3);
  EXPECT_EQ(o.DBCharSet(), "");
  EXPECT_EQ(o.SQLServerVersion, V::st_Firebird_30);
}

TEST(UpdaterOptions, ConnectDatabaseDefNeverShowsThePassword) {
  TIBServerOptions o;
  TConnectionOptions c;
  // Without a database name there is nothing to connect to, and the whole text is empty.
  EXPECT_EQ(o.ConnectDatabaseDef(c), "");
  // The apostrophe in the path is doubled inside the literal, so d'oeste becomes d''oeste.
  c.DatabaseName = "/dados/d'oeste.fdb";
  EXPECT_EQ(o.ConnectDatabaseDef(c), "CONNECT '/dados/d''oeste.fdb'");
  c.UserName = "SYSDBA";
  // Asterisks stand in the text where the password would be, so none of its characters are shown.
  // The optional clauses follow in the order USER, PASSWORD, ROLE.
  c.Password = "s3cr'et";
  c.RoleName = "ADMIN";
  EXPECT_EQ(o.ConnectDatabaseDef(c), "CONNECT '/dados/d''oeste.fdb' USER 'SYSDBA' PASSWORD '*******' ROLE 'ADMIN'");
}

TEST(UpdaterOptions, CompareOptionsKeepTheReceiversReconnect) {
  TIBCompareOptions from, to;
  // The source has reconnecting off while the receiver has it on, so a plain copy of all fields
  // would fail the first check below.
  from.UseRECONNECT = false;
  from.GenerateCOMMIT = true;
  from.UpdateDescriptionMode = TUpdateDescriptionType::udComment;
  to.Assign(from);
  EXPECT_TRUE(to.UseRECONNECT);
  EXPECT_TRUE(to.GenerateCOMMIT);
  EXPECT_EQ(to.UpdateDescriptionMode, TUpdateDescriptionType::udComment);
  // Both flags are switched off first, so that Clear has something to restore.
  to.UseRECONNECT = false;
  to.IgnoreIBEObjects = false;
  to.Clear();
  EXPECT_TRUE(to.UseRECONNECT);
  EXPECT_TRUE(to.IgnoreIBEObjects);
  EXPECT_TRUE(to.GenerateCOMMIT);  // left unchanged by Clear
  EXPECT_EQ(to.UpdateDescriptionMode, TUpdateDescriptionType::udSysTables);
}

TEST(UpdaterOptions, DatabaseInfoAndConnectionDefaults) {
  TIBServerOptions o;
  EXPECT_EQ(o.DBInfoDef(), "");
  // With only the server version known, the block closes right after its first line.
  o.IBDatabaseOptions().ServerVersion = "LI-V3.0.11";
  EXPECT_EQ(o.DBInfoDef(), "/* Server version: LI-V3.0.11 \r\n*/");
  auto& d = o.IBDatabaseOptions();
  d.ODSMajorVersion = 12;
  d.ODSMinorVersion = 0;
  d.DBSQLDialect = 3;
  d.ForcedWrites = 1;
  d.SweepInterval = 20000;
  d.PageSize = 8192;
  d.NumBuffers = 256;
  // The cache size is pages times page size: 256 * 8192 = 2097152 bytes, which is 2048 Kb.
  EXPECT_EQ(o.DBInfoDef(),
            "/* Server version: LI-V3.0.11 \r\n   SQLDialect: 3. ODS: 12.0. Forced writes: On. Sweep inteval: "
            "20000.\r\n   Page size: 8192. Cache pages: 256 (2048 Kb). Read-only: False. */");
  TConnectionOptions c;
  // A new object starts with ptTCP but Clear sets ptLocal, so a cleared object is not the same as
  // a new one.
  EXPECT_EQ(c.Protocol, TDBCProtocol::ptTCP);
  c.UserName = "x";
  c.Clear();
  EXPECT_EQ(c.Protocol, TDBCProtocol::ptLocal);
  EXPECT_EQ(c.UserName, "");
  // 8388607 is 2^23 - 1, so bits 0 to 22 are all set.
  EXPECT_EQ(AllCmpObjects().Bits(), 8388607u);
  EXPECT_EQ(StatementTerm(TDatabaseType::dbInterBase), ";\r\n");
  EXPECT_EQ(QuoteLiteral("it's", TDatabaseType::dbInterBase), "'it''s'");
  int v = 0;
  // The result tells whether the whole text is a number, and the number comes back through v. A
  // trailing letter or an empty text is refused.
  EXPECT_TRUE(StrToIntOk("-42", v));
  EXPECT_EQ(v, -42);
  EXPECT_FALSE(StrToIntOk("4x", v));
  EXPECT_FALSE(StrToIntOk("", v));
}

TEST(UpdaterQuoting, NamesByServerVersion) {
  // The three flags are the expected answers for Firebird 1.5, 2.5 and 3.0.
  struct Case {
    const char* name;
    bool fb15, fb25, fb30;
  } cases[] = {
      {"CLIENTES", false, false, false}, {"Clientes", true, true, true},  {"NOME-X", true, true, true},
      {"1ABC", true, true, true},        {"VALUE", true, true, true},     {"POSITION", true, true, true},
      {"TYPE", true, true, true},        {"SECOND", true, true, true},    {"CACHE", true, false, true},
      {"ROLE", true, false, true},       {"USING", false, true, true},    {"ROWS", false, true, true},
      {"RETURN", false, false, true},    {"OFFSET", false, false, true},  {"BOOLEAN", false, false, true},
      {"TRUE", false, false, true},      {"COD_EMP$1", false, false, false},
  };
  // The answer does not simply grow with the version: CACHE and ROLE need quotes in 1.5 and 3.0
  // but not in 2.5. Lower case, a hyphen or a leading digit needs them in each version.
  for (const Case& c : cases) {
    EXPECT_EQ(IdentNeedsQuoting(c.name, V::st_FireBird_15), c.fb15) << c.name;
    EXPECT_EQ(IdentNeedsQuoting(c.name, V::st_Firebird_25), c.fb25) << c.name;
    EXPECT_EQ(IdentNeedsQuoting(c.name, V::st_Firebird_30), c.fb30) << c.name;
  }
  // The last argument is the dialect. In dialect 1 double quotes delimit strings, so VALUE stays
  // bare although it needs quoting in dialect 3.
  EXPECT_EQ(QuoteIdent("VALUE", TDatabaseType::dbInterBase, V::st_Firebird_30, 1), "VALUE");
  EXPECT_EQ(QuoteIdent("Clientes", TDatabaseType::dbInterBase, V::st_Firebird_30, 3), "\"Clientes\"");
  // An inner double quote is doubled, so the name cannot close the quotes early.
  EXPECT_EQ(QuoteIdent("A\"B", TDatabaseType::dbInterBase, V::st_Firebird_30, 3), "\"A\"\"B\"");
  // An empty name stays empty and does not become a pair of quotes.
  EXPECT_EQ(QuoteIdent("", TDatabaseType::dbInterBase, V::st_Firebird_30, 3), "");
}

TEST(UpdaterMessages, CountsSummaryAndCopies) {
  TMsgManager m;
  m.AddMsg("aviso", TMsgType::mt_Wrn);
  m.AddScriptMsg("erro 1", "a.sql", 3, 7, TMsgType::mt_Err);
  // A message may come without an object; it is still counted and keeps its place in the list.
  m.AddObjMsg("erro 2", nullptr, 1, 2, TMsgType::mt_Err);
  EXPECT_TRUE(m.IsErr());
  EXPECT_TRUE(m.IsWrn());
  EXPECT_FALSE(m.IsInf());
  EXPECT_EQ(m.ErrCount(), 2);
  EXPECT_EQ(m.WrnCount(), 1);
  EXPECT_EQ(m.InfCount(), 0);
  EXPECT_EQ(m.MsgCount(), 3);
  // Only the errors are joined, with a line break between them and none at the end. The warning is
  // left out.
  EXPECT_EQ(m.ErrSummary(), "erro 1\r\nerro 2");
  EXPECT_EQ(m.Messages()[1]->FileName, "a.sql");
  EXPECT_EQ(m.Messages()[1]->PosY, 7);

  TMsgManager copy;
  // The null source changes nothing. The copy still has its three messages after m is cleared, so
  // it does not depend on the source's list.
  copy.CopyFrom(&m);
  copy.CopyFrom(nullptr);
  EXPECT_EQ(m.MsgCount(), 3);
  m.Clear();
  EXPECT_EQ(copy.MsgCount(), 3);
  EXPECT_EQ(copy.Messages()[2]->Msg, "erro 2");

  TMsgManager warnings;
  warnings.AddMsg("w", TMsgType::mt_Wrn);
  EXPECT_EQ(warnings.ErrSummary(), "");
  EXPECT_TRUE(warnings.IsMsg());
}
