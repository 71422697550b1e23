// The script parser's data-definition readers (objects built from DDL text)
// and the body parser's dependency table.
#include <gtest/gtest.h>

#include <algorithm>

#include "structure_dump.h"
#include "updater/core/parser/ib_parser.h"
#include "updater/core/executor/statements.h"

using namespace updater;
using namespace updater_test;
using Lines = std::vector<std::string>;

namespace {

// Runs a whole script through the parser while being constructed and keeps what came out: the
// objects, the error texts and one line per announced statement. The handlers capture this, so an
// instance must stay where it was built and must not be copied or moved.
struct Parsed {
  explicit Parsed(const std::string& script, const std::string& charset = {}) {
    // Both handlers must be set before ParseScript, which runs in this constructor; set later,
    // they would miss everything the script reports.
    p.OnErrorMessage = [this](void*, const std::string& t) { errors.push_back(t); };
    // The last parameter could hand a statement back to the parser; it is left untouched here.
    p.OnAddStatement = [this](void*, const std::string&, TStatType, const std::string& name, TDbObject kind,
                              TDbOperation op, const std::string& owner, TStatement*&) {
      // An event reads name;kind;operation;owner. In the expected lists the operation is 1 for a
      // create or add, 2 for an alter, 3 for a drop and 8 for a SET line, so "NOME;field;3;B" is
      // the drop of column NOME from table B.
      events.push_back(name + ";" + KindName(kind) + ";" + std::to_string(static_cast<int>(op)) + ";" + owner);
    };
    // The dialect line comes before each script, which is why the expected event lists start with
    // "3;other;8;". A character set adds a second such event.
    Lines lines{"SET SQL DIALECT 3;"};
    if (!charset.empty()) lines.push_back("SET NAMES " + charset + ";");
    std::string l;
    for (char c : script) {
      // The comma keeps both actions under the if: the finished line is stored and the buffer is
      // emptied for the next one.
      if (c == '\n') lines.push_back(l), l.clear();
      else l += c;
    }
    // The last line has no line break after it and is added here. Without this a script of one
    // line would be lost entirely.
    lines.push_back(l);
    p.ParseScript(lines, &objs);
  }
  template <typename T>
  T* Get(TObjList l, const std::string& key) {
    // The cast gives null when the object found is of another type than T, so a test should check
    // the result before using it.
    return dynamic_cast<T*>(objs.Find(l, key));
  }
  // The object list is declared before the parser and is therefore destroyed after it, so the
  // parser never outlives the objects it was given.
  TObjs objs;
  TIbExParser p;
  Lines errors, events;
};

}  // namespace

TEST(DdlReaders, TableColumnsAndPrimaryKey) {
  Parsed s("CREATE TABLE T (A INTEGER NOT NULL, B VARCHAR(30) CHARACTER SET WIN1252, CONSTRAINT PK_T PRIMARY KEY (A));",
           "WIN1252");
  EXPECT_TRUE(s.errors.empty()) << ::testing::PrintToString(s.errors);
  auto* t = s.Get<TTblData>(TObjList::Tbl, "T");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Flds.size(), 2u);
  TFldData* a = t->Flds[0].second.get();
  TFldData* b = t->Flds[1].second.get();
  EXPECT_EQ(a->FieldType, TDBFieldType::iftInteger);
  EXPECT_FALSE(a->Nullable);
  EXPECT_EQ(a->Position, 0);
  EXPECT_EQ(b->FieldType, TDBFieldType::iftVarchar);
  EXPECT_EQ(b->CharLength, 30);
  // The column names the same character set as the SET NAMES line, and the field then keeps it as
  // empty text.
  EXPECT_EQ(b->CharSet, "");
  auto* pk = s.Get<TCtrData>(TObjList::Ctr, "PK_T");
  ASSERT_NE(pk, nullptr);
  // A key written inside CREATE TABLE is filed as an object of its own and written as a separate
  // ALTER TABLE statement.
  EXPECT_EQ(pk->Def(), "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (A)");
  // The key inside the table text raises no event of its own; there is one for the table only.
  EXPECT_EQ(s.events, (Lines{"3;other;8;", "WIN1252;other;8;", "T;table;1;"}));
}

TEST(DdlReaders, DataTypesAndAttributes) {
  // Each row gives a column as written in the script and the text the field object makes of it.
  // Most come back unchanged, but a bare NUMERIC gets its precision 9 and SUB_TYPE TEXT becomes
  // the number 1.
  struct Case {
    const char* column;
    const char* def;
  } cases[] = {
      {"X DOUBLE PRECISION DEFAULT 0", "X DOUBLE PRECISION DEFAULT 0"},
      {"X CHAR", "X CHAR"},
      {"X CHAR(10) DEFAULT 'A' NOT NULL", "X CHAR(10) DEFAULT 'A' NOT NULL"},
      {"X NUMERIC", "X NUMERIC(9)"},
      {"X NUMERIC(15,2)", "X NUMERIC(15,2)"},
      {"X DECIMAL(18,4)", "X DECIMAL(18,4)"},
      {"X BLOB SUB_TYPE TEXT SEGMENT SIZE 100", "X BLOB SUB_TYPE 1 SEGMENT SIZE 100"},
      {"X BLOB", "X BLOB"},
      {"X BLOB SUB_TYPE -1", "X BLOB SUB_TYPE -1"},
      {"X BOOLEAN DEFAULT FALSE", "X BOOLEAN DEFAULT FALSE"},
      {"X INTEGER [1:5]", "X INTEGER [1:5]"},
      {"X TIMESTAMP DEFAULT CURRENT_TIMESTAMP", "X TIMESTAMP DEFAULT CURRENT_TIMESTAMP"},
      {"X COMPUTED BY (A * 2)", "X COMPUTED BY (A * 2)"},
      {"X D_UM", "X D_UM"},
      {"X D_UM DEFAULT 1", "X D_UM"},
      {"X D_UM DEFAULT 2", "X D_UM DEFAULT 2"},
  };
  for (const Case& c : cases) {
    // The domain is read first because the last rows depend on its default. DEFAULT 1 repeats the
    // domain's value and disappears from the column text, while DEFAULT 2 differs and is kept.
    Parsed s(std::string("CREATE DOMAIN D_UM AS INTEGER DEFAULT 1;\nCREATE TABLE T (A INTEGER, ") + c.column + ");");
    EXPECT_TRUE(s.errors.empty()) << c.column << ::testing::PrintToString(s.errors);
    auto* t = s.Get<TTblData>(TObjList::Tbl, "T");
    ASSERT_NE(t, nullptr) << c.column;
    // Column A comes first so that the COMPUTED BY row has something to refer to; the column under
    // test is at index 1.
    ASSERT_EQ(t->Flds.size(), 2u) << c.column;
    EXPECT_EQ(t->Flds[1].second->Def(), c.def) << c.column;
  }
  // A blob without a segment size gets 80, although the written text, as the row "X BLOB" shows,
  // does not mention it.
  Parsed b("CREATE TABLE T (X BLOB);");
  EXPECT_EQ(b.Get<TTblData>(TObjList::Tbl, "T")->Flds[0].second->BlobSegSize, 80);
}

TEST(DdlReaders, TriggerTypeCodes) {
  // The head is the part between the table name and AS. The code follows from the events: AFTER
  // UPDATE OR DELETE is binary 11101, with 1 for AFTER, 2 for update and 3 for delete, which is
  // 29, and less one gives 28.
  struct Case {
    const char* head;
    int typ;
  } cases[] = {
      {"ACTIVE BEFORE INSERT POSITION 0", 1},          {"ACTIVE AFTER INSERT", 2},
      {"ACTIVE BEFORE UPDATE", 3},                     {"ACTIVE AFTER DELETE", 6},
      {"ACTIVE BEFORE INSERT OR UPDATE", 17},          {"ACTIVE AFTER UPDATE OR DELETE POSITION 5", 28},
      {"ACTIVE AFTER INSERT OR UPDATE OR DELETE", 114},
  };
  for (const Case& c : cases) {
    // The terminator is changed to ^ around the trigger and back after it, the usual way to keep
    // semicolons inside a body from ending the statement.
    Parsed s(std::string("CREATE TABLE T (A INTEGER);\nSET TERM ^ ;\nCREATE TRIGGER TR FOR T ") + c.head +
             " AS BEGIN END^\nSET TERM ; ^");
    auto* tr = s.Get<TTrgData>(TObjList::Trg, "TR");
    ASSERT_NE(tr, nullptr) << c.head;
    EXPECT_EQ(tr->Typ, c.typ) << c.head;
    EXPECT_EQ(tr->GetOwnName(), "T");
    EXPECT_EQ(tr->Body(), "AS BEGIN END");
  }
  // The second trigger has no FOR clause, so it belongs to the database and not to a table.
  Parsed s("CREATE TABLE T (A INTEGER);\nSET TERM ^ ;\nCREATE TRIGGER TR FOR T ACTIVE AFTER UPDATE OR DELETE POSITION 5 "
           "AS BEGIN END^\nCREATE TRIGGER TC ACTIVE ON TRANSACTION COMMIT AS BEGIN END^\nSET TERM ; ^");
  auto* tr = s.Get<TTrgData>(TObjList::Trg, "TR");
  EXPECT_EQ(tr->Position, 5);
  EXPECT_TRUE(tr->Active);
  // The events are also kept as a set beside the numeric code, and both have to agree.
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDel::iudUpdate));
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDel::iudDelete));
  EXPECT_FALSE(tr->InsUpdDel.Contains(TInsUpdDel::iudInsert));
  auto* tc = s.Get<TTrgData>(TObjList::Trg, "TC");
  // DATABASE is the owner name that the trigger texts look for when they choose the ON form.
  EXPECT_EQ(tc->GetOwnName(), "DATABASE");
  EXPECT_EQ(tc->EventType, "TRANSACTION COMMIT");
  // Codes of database triggers start at 8192 for CONNECT; the commit of a transaction is 8192 + 3.
  EXPECT_EQ(tc->Typ, 8195);
}

TEST(DdlReaders, SecondPrimaryKeyIsWarnedAndNotFiled) {
  Parsed s("CREATE TABLE T (A INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (A));\n"
           "ALTER TABLE T ADD CONSTRAINT PK2 PRIMARY KEY (B);");
  int pkeys = 0;
  // The comparison gives true or false, which adds 1 or 0, so the sum is the number of primary
  // keys.
  for (auto& [k, o] : s.objs.List(TObjList::Ctr)) pkeys += static_cast<TCtrData&>(*o).ctType == TConstraintType::ctPKey;
  EXPECT_EQ(pkeys, 1);
  EXPECT_EQ(s.objs.List(TObjList::Ctr).size(), 1u);
  ASSERT_GE(s.p.MsgManager().WrnCount(), 3);
  // The duplicate is the first thing reported, before the other warnings.
  EXPECT_EQ(s.p.MsgManager().Messages()[0]->Msg, "Duplicate Primary Key, Table: T (convert to Unique)");
  // The statement is still announced as an event, although the constraint list does not grow.
  EXPECT_EQ(s.events.back(), "PK2;primary key;1;");
}

TEST(DdlReaders, AlterTableClausesAndForeignKeyActions) {
  // The script adds a constraint and a column to B and then drops both, so the checks can tell
  // what a drop does to the objects already read.
  Parsed s("CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY);\nCREATE TABLE B (ID INTEGER, A_ID INTEGER);\n"
           "ALTER TABLE B ADD CONSTRAINT FK_X FOREIGN KEY (A_ID) REFERENCES A (ID) ON DELETE CASCADE ON UPDATE SET NULL;\n"
           "ALTER TABLE B ADD NOME VARCHAR(10);\nALTER TABLE B DROP CONSTRAINT FK_X;\nALTER TABLE B DROP NOME;");
  EXPECT_TRUE(s.errors.empty()) << ::testing::PrintToString(s.errors);
  auto* fk = s.Get<TCtrData>(TObjList::Ctr, "FK_X");
  // The key is still found although the script drops it later. A drop clause is announced as an
  // event and takes nothing out of the objects, which is also why B still has three columns.
  ASSERT_NE(fk, nullptr);
  // The script gives ON DELETE first, but the written text puts ON UPDATE first.
  EXPECT_EQ(fk->Def(), "ALTER TABLE B ADD CONSTRAINT FK_X FOREIGN KEY (A_ID) REFERENCES A (ID) ON UPDATE SET NULL ON DELETE CASCADE");
  EXPECT_EQ(s.Get<TTblData>(TObjList::Tbl, "B")->Flds.size(), 3u);
  // Adding the constraint is announced as a foreign key, but dropping it only as "other", since
  // DROP CONSTRAINT gives a name and no kind. Column events carry the table as owner.
  EXPECT_EQ(s.events, (Lines{"3;other;8;", "A;table;1;", "B;table;1;", "FK_X;foreign key;1;", "NOME;field;1;B",
                             "FK_X;other;3;B", "NOME;field;3;B"}));
}

TEST(DdlReaders, ProceduresKeepParameterDescriptionsOnAlter) {
  // The ALTER replaces the parameter list: A stays, B goes and C is new. The comment on A is given
  // in between, so it has to survive the change.
  Parsed s("SET TERM ^ ;\nCREATE PROCEDURE P (A INTEGER, B VARCHAR(10)) RETURNS (R INTEGER) AS BEGIN R = A; SUSPEND; END^\n"
           "COMMENT ON PARAMETER P.A IS 'primeiro'^\n"
           "ALTER PROCEDURE P (A INTEGER, C INTEGER) AS BEGIN EXIT; END^\nSET TERM ; ^");
  auto* p = s.Get<TPrcData>(TObjList::Prc, "P");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->ParamList().size(), 2u);
  // A occurs in both lists, and its description is carried over to the new one.
  EXPECT_EQ(p->ParamList()[0].second->Description(), "primeiro");
  // The ALTER has no RETURNS part, so the earlier output parameter R is gone.
  EXPECT_TRUE(p->ReturnList().empty());
  EXPECT_EQ(p->Body(), "BEGIN EXIT; END");
  // The object keeps the state after the ALTER but is still written as a CREATE statement.
  EXPECT_EQ(p->Def(), "CREATE PROCEDURE P(A INTEGER,\r\nC INTEGER)\r\n AS\r\nBEGIN EXIT; END");
  // The COMMENT ON statement raises no event, so only the create and the alter follow the dialect
  // line.
  EXPECT_EQ(s.events, (Lines{"3;other;8;", "P;procedure;1;", "P;procedure;2;"}));
}

TEST(DdlReaders, GrantsGeneratorValuesAndIndices) {
  // IX is created descending and made inactive by the last statement, so both marks have to end up
  // on the same index object.
  Parsed s("CREATE TABLE T (A INTEGER, B INTEGER);\nCREATE ROLE R;\nCREATE GENERATOR G;\nSET GENERATOR G TO 42;\n"
           "GRANT SELECT, INSERT ON T TO R;\nGRANT UPDATE (A, B) ON T TO JOAO WITH GRANT OPTION;\nGRANT R TO MARIA;\n"
           "CREATE DESC INDEX IX ON T (A, B);\nCREATE INDEX IXC ON T COMPUTED BY (UPPER(A));\nALTER INDEX IX INACTIVE;");
  EXPECT_TRUE(s.errors.empty()) << ::testing::PrintToString(s.errors);
  // Linking comes after the whole script has been read, when the objects that grants and indices
  // refer to are filed.
  s.p.Link_Depend();
  auto* g = s.Get<TGnrData>(TObjList::Gnr, "G");
  ASSERT_NE(g, nullptr);
  // SET GENERATOR stores the number on the generator itself and sets HasValue along with it.
  EXPECT_TRUE(g->HasValue);
  EXPECT_EQ(g->Value, 42);
  Lines grants;
  for (auto& [k, o] : s.objs.List(TObjList::Gnt)) grants.push_back(o->Def());
  // The grants come in the order of the list and not of the script, where the grant to JOAO stands
  // before the one to MARIA. The privileges are put in a fixed order too: SELECT, INSERT is
  // written as INSERT, SELECT.
  EXPECT_EQ(grants, (Lines{"GRANT INSERT, SELECT ON T TO R", "GRANT R TO MARIA",
                           "GRANT UPDATE (A, B) ON T TO JOAO WITH GRANT OPTION"}));
  // The first entry is the grant of INSERT and SELECT on T to R, so coRoleGrant here means a
  // privilege given to a role.
  EXPECT_EQ(static_cast<TGntData&>(*s.objs.List(TObjList::Gnt).begin()->second).CmpGrantType,
            TCmpObjType::coRoleGrant);
  auto* ix = s.Get<TIdxData>(TObjList::Idx, "IX");
  ASSERT_NE(ix, nullptr);
  EXPECT_EQ(ix->Def(), "CREATE DESC INDEX IX ON T(A, B)");
  // The inactive state is kept in this flag only; the CREATE text above does not show it.
  EXPECT_FALSE(ix->Active);
  EXPECT_EQ(s.Get<TIdxData>(TObjList::Idx, "IXC")->Def(), "CREATE INDEX IXC ON T COMPUTED BY(UPPER(A))");
}

// What a body uses, as the body parser records it.
TEST(BodyParser, DependencyTable) {
  // The names are chosen to be confusable: LOG is the beginning of LOGT, and table K has columns
  // called POSITION, VALUE and COUNT, which are quoted here but bare in the body that reads them.
  Parsed s("CREATE TABLE T (A INTEGER, B INTEGER, C COMPUTED BY (A + B));\nCREATE TABLE LOGT (X INTEGER);\n"
           "CREATE TABLE LOG (ID INTEGER, TXT VARCHAR(20));\nCREATE INDEX IX_T ON T (A);\n"
           "CREATE TABLE K (\"POSITION\" INTEGER, \"VALUE\" INTEGER, \"COUNT\" INTEGER);\n"
           "CREATE GENERATOR G;\nCREATE GENERATOR G_LOG;\nCREATE EXCEPTION E 'x';\n"
           "DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'f' MODULE_NAME 'm';\n"
           "CREATE VIEW V (A) AS SELECT A FROM T;\nSET TERM ^ ;\n"
           "CREATE PROCEDURE Q (P INTEGER) RETURNS (R INTEGER) AS BEGIN SUSPEND; END^\nSET TERM ; ^");
  ASSERT_TRUE(s.errors.empty()) << ::testing::PrintToString(s.errors);
  // Each row pairs a body with the lines DumpUses gives for it. They are in alphabetical order and
  // name each object once, however often and wherever the body uses it.
  struct Case {
    // A declared variable wins over an object of the same name: with G declared, G = G + 1 uses
    // nothing, while I = G without such a variable uses the generator.
    const char* body;
    // Aliases are traced to the relation behind them, so X.A after UPDATE T X counts as T.A. Text
    // inside a string is not read, so the EXECUTE STATEMENT row lists LOGT but not T. RDB$DATABASE
    // is not listed either.
    Lines uses;
  } cases[] = {
      {"BEGIN INSERT INTO LOG (ID, TXT) VALUES (GEN_ID(G_LOG, 1), :MSG); END",
       {"uses field LOG.ID", "uses field LOG.TXT", "uses generator G_LOG", "uses table LOG"}},
      {"BEGIN UPDATE T SET A = 1 WHERE B = 2; END", {"uses field T.A", "uses field T.B", "uses table T"}},
      {"BEGIN UPDATE T X SET X.A = 1 WHERE X.B = 2 RETURNING A INTO :I; END",
       {"uses field T.A", "uses field T.B", "uses table T"}},
      {"BEGIN DELETE FROM T WHERE A = 1; END", {"uses field T.A", "uses table T"}},
      {"BEGIN UPDATE OR INSERT INTO LOGT (X) VALUES (1) MATCHING (X); END", {"uses field LOGT.X", "uses table LOGT"}},
      {"BEGIN MERGE INTO LOGT L USING T ON L.X = T.A WHEN MATCHED THEN UPDATE SET X = T.B "
       "WHEN NOT MATCHED THEN INSERT (X) VALUES (T.A); END",
       {"uses field LOGT.X", "uses field T.A", "uses field T.B", "uses table LOGT", "uses table T"}},
      // Words that name functions elsewhere are columns where no bracket follows.
      {"DECLARE VARIABLE X INTEGER; BEGIN SELECT POSITION, VALUE, COUNT FROM K INTO :X, :X, :X; END",
       {"uses field K.COUNT", "uses field K.POSITION", "uses field K.VALUE", "uses table K"}},
      {"BEGIN EXECUTE PROCEDURE Q 1; END", {"uses procedure Q"}},
      {"BEGIN EXECUTE PROCEDURE Q (1) RETURNING_VALUES :I; END", {"uses procedure Q"}},
      {"BEGIN EXCEPTION E; END", {"uses exception E"}},
      {"BEGIN EXCEPTION E 'texto ' || :I; END", {"uses exception E"}},
      {"BEGIN BEGIN EXIT; WHEN EXCEPTION E, SQLCODE -803 DO EXIT; END END", {"uses exception E"}},
      {"DECLARE VARIABLE I INTEGER; BEGIN I = GEN_ID(G, 1); END", {"uses generator G"}},
      {"DECLARE VARIABLE I INTEGER; BEGIN I = NEXT VALUE FOR G; END", {"uses generator G"}},
      {"DECLARE VARIABLE I INTEGER; BEGIN I = G; END", {"uses generator G"}},
      {"DECLARE VARIABLE G INTEGER; BEGIN G = G + 1; END", {}},
      {"DECLARE VARIABLE I INTEGER = 0; BEGIN SET GENERATOR G TO 5; ALTER SEQUENCE G_LOG RESTART WITH 1; END",
       {"uses generator G", "uses generator G_LOG"}},
      {"DECLARE VARIABLE I INTEGER; BEGIN FOR SELECT R FROM Q(1) INTO :I DO EXIT; END", {"uses procedure Q"}},
      {"DECLARE VARIABLE X INTEGER; BEGIN FOR SELECT C.A FROM T C WHERE C.B = 1 INTO :X DO SUSPEND; END",
       {"uses field T.A", "uses field T.B", "uses table T"}},
      {"DECLARE VARIABLE X INTEGER; BEGIN SELECT V.A FROM V JOIN T ON T.A = V.A INTO :X; END",
       {"uses field T.A", "uses field V.A", "uses table T", "uses view V"}},
      // An unqualified column is looked for in the innermost select first, then outward.
      {"DECLARE VARIABLE X INTEGER; BEGIN SELECT A FROM T WHERE EXISTS (SELECT X FROM LOGT WHERE X = B) INTO :X; END",
       {"uses field LOGT.X", "uses field T.A", "uses field T.B", "uses table LOGT", "uses table T"}},
      {"DECLARE VARIABLE T INTEGER; BEGIN SELECT 1 FROM RDB$DATABASE INTO :T; END", {}},
      {"DECLARE VARIABLE X INTEGER; BEGIN X = F(1); END", {"uses function F"}},
      {"BEGIN IF (EXISTS (SELECT 1 FROM LOGT)) THEN EXCEPTION E; END", {"uses exception E", "uses table LOGT"}},
      {"DECLARE VARIABLE X INTEGER; BEGIN SELECT A FROM T PLAN (T INDEX (IX_T)) INTO :X; END",
       {"uses field T.A", "uses index IX_T", "uses table T"}},
      {"DECLARE VARIABLE X INTEGER; DECLARE C CURSOR FOR (SELECT B FROM T WHERE A > 0); "
       "BEGIN OPEN C; WHILE (1 = 1) DO BEGIN FETCH C INTO :X; IF (ROW_COUNT = 0) THEN LEAVE; END CLOSE C; END",
       {"uses field T.A", "uses field T.B", "uses table T"}},
      {"DECLARE VARIABLE X INTEGER; BEGIN FOR EXECUTE STATEMENT 'SELECT 1 FROM T' WITH AUTONOMOUS TRANSACTION "
       "INTO :X DO IN AUTONOMOUS TRANSACTION DO INSERT INTO LOGT (X) VALUES (:X); END",
       {"uses field LOGT.X", "uses table LOGT"}},
      {"DECLARE VARIABLE X VARCHAR(10); BEGIN SELECT CASE WHEN A IS NULL THEN 'N' ELSE CAST(B AS VARCHAR(10)) END, "
       "IIF(A > 0, UPPER(SUBSTRING('abc' FROM 1 FOR 2)), EXTRACT(YEAR FROM CURRENT_DATE)) FROM T "
       "WHERE A BETWEEN 1 AND 2 AND B NOT IN (1, 2) AND A IS NOT DISTINCT FROM B GROUP BY A, B HAVING COUNT(*) > 1 "
       "ORDER BY 1 DESC NULLS LAST ROWS 1 INTO :X, :X; END",
       {"uses field T.A", "uses field T.B", "uses table T"}},
      {"DECLARE VARIABLE X INTEGER; BEGIN SELECT FIRST 1 SKIP (2) DISTINCT D.A FROM (SELECT A FROM T) D "
       "UNION ALL SELECT X FROM LOGT INTO :X; POST_EVENT 'feito'; SUSPEND; END",
       {"uses field LOGT.X", "uses field T.A", "uses table LOGT", "uses table T"}},
  };
  for (const Case& c : cases) {
    auto p = std::make_unique<TPrcData>(&s.objs);
    // The distance of c from the start of the array is its index, which gives P_0, P_1 and so on.
    // All rows share one object list, so each procedure needs a name of its own.
    p->SetObjName("P_" + std::to_string(&c - cases));
    p->SetBody(c.body);
    // The plain pointer is needed because the list takes ownership in the next step, while the
    // parser and the dump still work on the object.
    TPrcData* prc = p.get();
    s.objs.AddObj(std::move(p));
    s.p.ParseObjBody(prc);
    Lines got;
    DumpUses(*prc, "", got);
    EXPECT_EQ(got, c.uses) << c.body;
    // All rows report to the same message manager, so the first row that fails is the one to look
    // at; later ones may fail only because its error is still there.
    EXPECT_FALSE(s.p.MsgManager().IsErr()) << c.body << "\n" << s.p.MsgManager().ErrSummary();
  }
  // A trigger's NEW./OLD. columns, a computed column, an index expression and a check.
  auto tr = std::make_unique<TTrgData>(&s.objs);
  tr->SetObjName("TR");
  // NEW and OLD stand for a row of the owner table, so this name is what turns NEW.A into T.A.
  tr->SetOwnName("T");
  tr->SetBody("AS BEGIN NEW.A = OLD.B; END");
  TTrgData* trg = tr.get();
  s.objs.AddObj(std::move(tr));
  s.p.ParseObjBody(trg);
  Lines got;
  DumpUses(*trg, "", got);
  // The trigger uses its table as well as the two columns, although the body never names T.
  EXPECT_EQ(got, (Lines{"uses field T.A", "uses field T.B", "uses table T"}));
  // C is the third column of T, so it is at index 2. It lies in the table itself, and its uses
  // list only the fields A and B.
  TFldData* c = s.Get<TTblData>(TObjList::Tbl, "T")->Flds[2].second.get();
  s.p.ParseObjBody(c);
  got.clear();
  DumpUses(*c, "", got);
  EXPECT_EQ(got, (Lines{"uses field T.A", "uses field T.B"}));
  auto ck = std::make_unique<TCtrData>(&s.objs);
  ck->SetObjName("CK_T");
  ck->SetType(TConstraintType::ctCheck);
  // A check finds its columns through TblName, where the trigger above used its owner name.
  ck->TblName = "T";
  ck->SetBody("(B > 0 AND F(A) < 10)");
  TCtrData* check = ck.get();
  s.objs.AddObj(std::move(ck));
  s.p.ParseObjBody(check);
  got.clear();
  DumpUses(*check, "", got);
  // As with the computed column, the constraint's own table is not listed; the function called in
  // the expression is.
  EXPECT_EQ(got, (Lines{"uses field T.A", "uses field T.B", "uses function F"}));
  EXPECT_FALSE(s.p.MsgManager().IsErr()) << s.p.MsgManager().ErrSummary();
  // A generator has no body to read, and the request is answered with a message. It comes after
  // the error check above because it adds to the same message manager.
  s.p.ParseObjBody(s.objs.Find(TObjList::Gnr, "G"));
  EXPECT_EQ(s.p.MsgManager().Messages().back()->Msg, "Body parsing for DB-Obj: (TGnrData) not implemented.");
}

// A malformed body is reported with the object it belongs to.
TEST(BodyParser, MalformedBodiesAreReported) {
  // The small schema is read afresh for each row, so no object or message is left over from the
  // row before.
  const std::string ddl = "CREATE TABLE T (A INTEGER, B INTEGER);";
  // The error is given without the object prefix. Where it ends in brackets, these show the token
  // at which the reader stopped: EXIT where THEN was expected, or <EOF> when the text ran out
  // before END.
  struct Case {
    const char* body;
    const char* error;
  } cases[] = {
      {"BEGIN INSERT LOGT; END", "Missing: INTO (<Ident>: LOGT)"},
      {"BEGIN IF (A = 1) EXIT; END", "Missing: THEN (EXIT)"},
      {"BEGIN SUSPEND;", "Missing: END (<EOF>)"},
      {"DECLARE VARIABLE X INTEGER BEGIN END", "Missing: <;> (BEGIN)"},
      {"BEGIN X = ; END", "Invalid factor in expression (<;>)"},
      {"BEGIN X 1; END", "Invalid statement (? assignment)"},
      {"BEGIN NEW.A = 1; END", "NEW./OLD. context variable is not into trigger body."},
      {"BEGIN FOR UPDATE T SET A = 1 DO EXIT; END", "Must be: SELECT / EXECUTE / WITH"},
      {"BEGIN SET NAMES WIN1252; END", "Unknown SET-statement"},
      {"BEGIN ALTER TABLE T ADD C INTEGER; END", "Unknown ALTER-statement"},
      {"BEGIN IN TRANSACTION DO EXIT; END", "AUTONOMOUS expected, but TRANSACTION found."},
      {"BEGIN IN AUTONOMOUS WORK DO EXIT; END", "TRANSACTION expected, but WORK found."},
      {"DECLARE VARIABLE X INTEGER; BEGIN SELECT A FROM T ORDER BY A NULLS MIDDLE INTO :X; END",
       "Must be: NULLS FIRST / NULLS LAST (order by clause)."},
      {"DECLARE VARIABLE X INTEGER; BEGIN SELECT A FROM T WITH FOO INTO :X; END",
       "Must be: WITH LOCK / WITH CHECK OPTION"},
      {"DECLARE VARIABLE X INTEGER; BEGIN X = EXTRACT(CENTURY FROM CURRENT_DATE); END",
       "Invalid <part> in EXTRACT(part FROM value) function."},
      {"DECLARE VARIABLE X INTEGER; BEGIN SELECT A FROM T PLAN (T FOO BAR) INTO :X; END",
       "Invalid symbol in PLAN-expression: <Ident>"},
      {"BEGIN SELECT A FROM T WHERE (A = 1 INTO :X; END", "Missing: <)> (INTO)"},
  };
  for (const Case& c : cases) {
    // A new instance starts with no messages, which is what allows the first message to be taken
    // as the one of this row.
    Parsed s(ddl);
    auto p = std::make_unique<TPrcData>(&s.objs);
    p->SetObjName("P_BAD");
    p->SetBody(c.body);
    TPrcData* prc = p.get();
    s.objs.AddObj(std::move(p));
    s.p.ParseObjBody(prc);
    ASSERT_TRUE(s.p.MsgManager().IsErr()) << c.body;
    // Only the first message is compared, since one mistake can lead to further ones.
    EXPECT_EQ(s.p.MsgManager().Messages().front()->Msg, std::string("Procedure P_BAD: ") + c.error) << c.body;
    ASSERT_FALSE(s.errors.empty());
    // Searching backwards from position 0 can match only at the start, so this checks a prefix;
    // the text passed to the handler may be longer than the stored message.
    EXPECT_EQ(s.errors.front().rfind(std::string("Procedure P_BAD: ") + c.error, 0), 0u) << s.errors.front();
  }
  // After the first error, a later select still links its relations but no longer its columns.
  Parsed s(ddl);
  auto bad = std::make_unique<TPrcData>(&s.objs);
  bad->SetObjName("P_BAD");
  // This procedure is not filed in the object list. It is parsed only to leave an error in the
  // message manager before the view is read.
  bad->SetBody("BEGIN X = ; END");
  s.p.ParseObjBody(bad.get());
  auto v = std::make_unique<TViwData>(&s.objs);
  v->SetObjName("V");
  // Both columns exist in T, so their absence from the result comes from the earlier error and not
  // from unknown names.
  v->SetBody("SELECT A, B FROM T");
  TViwData* view = v.get();
  s.objs.AddObj(std::move(v));
  s.p.ParseObjBody(view);
  Lines got;
  DumpUses(*view, "", got);
  EXPECT_EQ(got, Lines{"uses table T"});
  // A trigger and a computed column name their object in the prefix.
  Parsed t("CREATE TABLE CLIENTES (LIMITE INTEGER, SALDO COMPUTED BY (LIMITE -));");
  // There is no ParseObjBody call for this one: the expression of a computed column is already
  // checked while the script is read.
  ASSERT_FALSE(t.errors.empty());
  // The minus sign has no right operand, so the reader meets the closing bracket where a factor
  // should be.
  EXPECT_EQ(t.errors.front().rfind("Field CLIENTES/SALDO: Invalid factor in expression (<)>)", 0), 0u) << t.errors.front();
}

// Objects read from a script are linked by their bodies as the database's are.
TEST(BodyParser, ScriptObjectsAreLinkedByTheirBodies) {
  // The first trigger and the first procedure end with ^, the later ones with a semicolon, so both
  // ways of closing a body are covered.
  Parsed s("CREATE TABLE T (A INTEGER, B INTEGER);\nCREATE GENERATOR G;\nSET TERM ^ ;\n"
           "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.A = GEN_ID(G, 1); END^\n"
           "CREATE PROCEDURE P AS BEGIN UPDATE T SET B = 0; END^\nSET TERM ; ^\n"
           "CREATE VIEW V AS SELECT B FROM T;\n"
           "CREATE PROCEDURE P2 AS BEGIN EXECUTE PROCEDURE P; END;\n"
           "CREATE TRIGGER T_BU FOR T BEFORE UPDATE AS BEGIN IF (NEW.B < 0) THEN NEW.B = 0; END;\n"
           "CREATE INDEX IX_T ON T (A);\nGRANT EXECUTE ON PROCEDURE P TO PROCEDURE P2;\n"
           "CREATE DOMAIN DV AS INTEGER DEFAULT 0 CHECK (VALUE > 0);\n"
           "EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN SELECT A FROM T INTO :I; END;\nCREATE GENERATOR G2;");
  ASSERT_TRUE(s.errors.empty()) << ::testing::PrintToString(s.errors);
  // This one call fills in the uses checked below for the triggers, procedures, view, index and
  // grant; no body is parsed singly for them.
  s.p.Link_Depend();
  // Gives the dumped uses of one object. The result of Find is dereferenced directly, so the key
  // must exist in that list.
  const auto uses = [&](TObjList l, const std::string& key) {
    Lines got;
    DumpUses(*s.objs.Find(l, key), "", got);
    return got;
  };
  EXPECT_EQ(uses(TObjList::Trg, "T_BI"), (Lines{"uses field T.A", "uses generator G", "uses table T"}));
  EXPECT_EQ(uses(TObjList::Prc, "P"), (Lines{"uses field T.B", "uses table T"}));
  EXPECT_EQ(uses(TObjList::Viw, "V"), (Lines{"uses field T.B", "uses table T"}));
  EXPECT_EQ(uses(TObjList::Prc, "P2"), (Lines{"uses procedure P"}));
  EXPECT_EQ(uses(TObjList::Trg, "T_BU"), (Lines{"uses field T.B", "uses table T"}));
  // An index has no body, yet it is linked to its table and to each column it covers.
  EXPECT_EQ(uses(TObjList::Idx, "IX_T"), (Lines{"uses field T.A", "uses table T"}));
  // Bodies end where the grammar ends them, also with ";" as terminator.
  EXPECT_EQ(s.objs.Find(TObjList::Prc, "P2")->Body(), "BEGIN EXECUTE PROCEDURE P; END");
  // The kept body is the bare select, without the AS before it or the semicolon after it.
  EXPECT_EQ(s.objs.Find(TObjList::Viw, "V")->Body(), "SELECT B FROM T");
  ASSERT_EQ(s.objs.List(TObjList::Gnt).size(), 1u);
  // The key of the grant is not spelled out; the size check before makes it certain that the first
  // entry is the right one. The grant uses both the procedure it is given on and the one that
  // receives it.
  EXPECT_EQ(uses(TObjList::Gnt, s.objs.List(TObjList::Gnt).begin()->first),
            (Lines{"uses procedure P", "uses procedure P2"}));
  // A domain's check and default read without findings and use nothing; a block
  // of the script is read through and the statement after it is read.
  s.p.ParseObjBody(s.objs.Find(TObjList::Dmn, "DV"));
  EXPECT_FALSE(s.p.MsgManager().IsErr()) << s.p.MsgManager().ErrSummary();
  // VALUE in a domain's check stands for the value being tested, so it leads to no column.
  EXPECT_EQ(uses(TObjList::Dmn, "DV"), Lines{});
  EXPECT_NE(s.objs.Find(TObjList::Gnr, "G2"), nullptr);
  // The block is announced without name or owner and with operation 0. Exactly one such event
  // shows that the semicolons inside it did not split it into several statements.
  EXPECT_EQ(std::count(s.events.begin(), s.events.end(), ";other;0;"), 1);
}

// Bodies written in the procedural language of Firebird 2.5 and 3 read without findings.
TEST(BodyParser, FirebirdConstructsReadWithoutFindings) {
  // The schema gives the bodies something to refer to: a domain for TYPE OF, columns for TYPE OF
  // COLUMN and the queries, a generator and an exception.
  const std::string ddl =
      "CREATE DOMAIN D_COD AS INTEGER;\nCREATE TABLE T (A INTEGER, B VARCHAR(20), C D_COD, D TIMESTAMP);\n"
      "CREATE GENERATOR G;\nCREATE EXCEPTION E 'x';";
  // Each body packs related constructs together, for example predicates, string functions, date
  // arithmetic, loops with labels and handlers, dynamic statements or joins. Only the absence of
  // errors is checked, not what the bodies use.
  const char* bodies[] = {
      "DECLARE X TYPE OF D_COD; DECLARE Y TYPE OF COLUMN T.B; DECLARE Z INTEGER = 1; DECLARE W VARCHAR(10) DEFAULT 'a';"
      " BEGIN X = :Z + 1; Y = 'b'; END",
      "DECLARE X INTEGER; BEGIN SELECT COUNT(DISTINCT A), SUM(A), LIST(B, ',') FROM T WHERE A = ANY (SELECT A FROM T) "
      "AND B STARTING WITH 'A' AND B LIKE 'a%' ESCAPE '\\' AND B CONTAINING 'x' AND B SIMILAR TO '[a-z]*' "
      "AND C IS NOT NULL AND NOT (A = 1) AND A NOT BETWEEN 1 AND 2 INTO :X, :X, :X; END",
      "DECLARE X VARCHAR(40); BEGIN X = SUBSTRING(:X FROM 1) || TRIM(BOTH ' ' FROM :X) || TRIM(:X) || LEFT(:X, 2) "
      "|| POSITION('a' IN :X) || CHAR_LENGTH(:X) || COALESCE(:X, '') || NULLIF(:X, '') || CAST(:X AS TYPE OF COLUMN T.B) "
      "|| CASE :X WHEN 'a' THEN 1 ELSE 2 END || EXTRACT(WEEKDAY FROM CURRENT_DATE) || 'x' COLLATE PT_BR; END",
      "DECLARE D TIMESTAMP; DECLARE I INTEGER; BEGIN D = DATEADD(1 DAY TO CURRENT_DATE); D = DATEADD(DAY, 1, :D); "
      "I = DATEDIFF(DAY FROM :D TO CURRENT_TIMESTAMP); I = DATEDIFF(MINUTE, :D, CAST('NOW' AS TIMESTAMP)); "
      "D = DATE '2020-01-01'; D = CURRENT_TIMESTAMP(3); END",
      "DECLARE I INTEGER; BEGIN L1: WHILE (1 = 1) DO BEGIN I = I + 1; IF (I > 10) THEN LEAVE L1; ELSE CONTINUE; END "
      "BEGIN EXCEPTION E 'falhou ' || :I; WHEN ANY DO BEGIN END END "
      "BEGIN EXIT; WHEN GDSCODE lock_conflict, SQLSTATE '23000' DO EXCEPTION; END END",
      "DECLARE I INTEGER; BEGIN EXECUTE STATEMENT ('UPDATE T SET A = :P') (P := 1) WITH AUTONOMOUS TRANSACTION; "
      "EXECUTE STATEMENT 'SELECT 1 FROM RDB$DATABASE' ON EXTERNAL DATA SOURCE 'x' AS USER 'u' PASSWORD 'p' "
      "ROLE 'r' INTO :I; END",
      "DECLARE I INTEGER; BEGIN INSERT INTO T DEFAULT VALUES; INSERT INTO T (A) SELECT A FROM T WHERE A > 0; "
      "INSERT INTO T AS X (A, B) VALUES (1, 'a') RETURNING A INTO :I; DELETE FROM T WHERE A = 1 RETURNING A INTO :I; "
      "UPDATE T SET A = A + 1 ROWS 1; END",
      "DECLARE I INTEGER; BEGIN FOR SELECT A FROM T ORDER BY A ROWS 1 TO 2 FOR UPDATE WITH LOCK INTO :I AS CURSOR C "
      "DO UPDATE T SET B = 'x' WHERE CURRENT OF C; END",
      "DECLARE I INTEGER; BEGIN FOR WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL "
      "SELECT N + 1 FROM R WHERE N < 5) SELECT N FROM R INTO :I DO SUSPEND; END",
      "DECLARE I INTEGER; BEGIN SELECT FIRST 1 T.* FROM T LEFT OUTER JOIN T X ON X.A = T.A INNER JOIN T Y ON Y.A = X.A "
      "CROSS JOIN T Z WHERE T.D < CURRENT_TIMESTAMP GROUP BY 1 HAVING MAX(T.A) > 0 ORDER BY T.A DESC NULLS FIRST "
      "INTO :I; SELECT * FROM T INTO :I; END",
      "DECLARE I INTEGER; BEGIN I = GEN_ID(G, 0); I = NEXT VALUE FOR G; I = ROW_COUNT; "
      "SELECT SUM(A) OVER (PARTITION BY B) FROM T INTO :I; IF (TRUE IS NOT FALSE) THEN RETURN; END",
  };
  for (const char* body : bodies) {
    Parsed s(ddl);
    // The version is set after the schema has been read but before the body is parsed, because
    // some bodies need Firebird 3, such as those with OVER or the literals TRUE and FALSE.
    s.p.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    auto p = std::make_unique<TPrcData>(&s.objs);
    p->SetObjName("P");
    p->SetBody(body);
    TPrcData* prc = p.get();
    s.objs.AddObj(std::move(p));
    s.p.ParseObjBody(prc);
    // Only errors count here; a warning would not fail the check. The body is printed so that the
    // failing one can be found in the list.
    EXPECT_FALSE(s.p.MsgManager().IsErr()) << body << "\n" << ::testing::PrintToString(s.errors);
  }
  // Trigger forms.
  Parsed s(ddl + "\nSET TERM ^ ;\nCREATE TRIGGER T_BIU FOR T ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS\n"
                 "BEGIN\n  IF (INSERTING OR UPDATING) THEN NEW.B = UPPER(NEW.B);\n"
                 "  IF (NEW.A IS DISTINCT FROM OLD.A) THEN NEW.D = 'NOW';\n"
                 "  IF (NEW.A IS NULL) THEN NEW.A = GEN_ID(G, 1);\nEND^\nSET TERM ; ^");
  // No ParseObjBody call follows, so this covers what is reported while the trigger is read from
  // the script, with INSERTING, UPDATING and both NEW and OLD in its body.
  EXPECT_TRUE(s.errors.empty()) << ::testing::PrintToString(s.errors);
}

// A body cut off anywhere ends its parse with a finding, never a hang or a crash.
TEST(BodyParser, CutBodiesEndWithAFinding) {
  // The body nests a cursor, a subselect, a loop, a CASE and an error handler, so that the cuts
  // fall inside many different constructs. It must end exactly with its last END: with a trailing
  // space, the text one character shorter would already be complete.
  const std::string body =
      "DECLARE VARIABLE X INTEGER; DECLARE C CURSOR FOR (SELECT A FROM T); BEGIN "
      "FOR SELECT T.A, (SELECT MAX(B) FROM T Y WHERE Y.A = T.A) FROM T LEFT JOIN T Z ON Z.A = T.A "
      "WHERE T.B IN (1, 2) ORDER BY 1 INTO :X DO BEGIN IF (X > 0) THEN UPDATE T SET B = CASE WHEN A > 1 THEN 2 END; "
      "ELSE EXECUTE PROCEDURE P (:X) RETURNING_VALUES :X; WHEN ANY DO EXIT; END END";
  // The counter is the number of characters kept. It starts at 1, so the empty body is not tried,
  // and it includes the full length as the case that must succeed.
  for (size_t cut = 1; cut <= body.size(); ++cut) {
    // Each cut gets a parser of its own; otherwise the error of a shorter cut would still be there
    // when the full body is checked.
    Parsed s("CREATE TABLE T (A INTEGER, B INTEGER);");
    auto p = std::make_unique<TPrcData>(&s.objs);
    p->SetObjName("P");
    p->SetBody(body.substr(0, cut));
    TPrcData* prc = p.get();
    s.objs.AddObj(std::move(p));
    s.p.ParseObjBody(prc);
    // Both directions are checked at once: each shorter text must give an error, and the complete
    // one must give none.
    EXPECT_EQ(s.p.MsgManager().IsErr(), cut < body.size()) << body.substr(0, cut);
  }
}
