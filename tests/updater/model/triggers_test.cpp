// Trigger texts and the four trigger steps of a comparison.
#include <gtest/gtest.h>

#include "test_kinds.h"

using namespace updater;
using namespace updater_test;
using Lines = std::vector<std::string>;

namespace {
// Builds a trigger, hands it over to objs and returns a plain pointer to it. The list owns the
// trigger, so the pointer must not be deleted or used after objs is gone. Typ 1 at position 0 is a
// BEFORE INSERT trigger.
TTrgData* AddTrigger(TObjs& objs, const std::string& name, const std::string& owner, int typ = 1, int pos = 0,
                     const std::string& body = "AS BEGIN NEW.ID = 1; END") {
  auto t = std::make_unique<TTrgData>(&objs);
  t->SetObjName(name);
  t->SetOwnName(owner);
  t->Typ = typ;
  t->Position = pos;
  t->SetBody(body);
  // The pointer has to be taken before the move, because t is empty afterwards.
  TTrgData* p = t.get();
  objs.AddObj(std::move(t));
  return p;
}
// Links the two sides to each other by hand, since the tests call the alter step directly.
void Pairs(TTrgData* m, TTrgData* t) {
  m->SetRefObj(t);
  t->SetRefObj(m);
}
}  // namespace

TEST(UpdaterTriggers, EventClauses) {
  // Adding one to a code makes its bits readable: the lowest bit is 0 for BEFORE and 1 for AFTER,
  // and each following pair names an event, 1 for insert, 2 for update, 3 for delete. So 27
  // becomes 28, binary 11100: BEFORE, UPDATE, DELETE.
  struct Case {
    int typ;
    const char* clause;
  } cases[] = {{1, "BEFORE INSERT"}, {2, "AFTER INSERT"}, {3, "BEFORE UPDATE"}, {4, "AFTER UPDATE"},
               {5, "BEFORE DELETE"}, {6, "AFTER DELETE"}, {17, "BEFORE INSERT OR UPDATE"},
               {18, "AFTER INSERT OR UPDATE"}, {25, "BEFORE INSERT OR DELETE"}, {27, "BEFORE UPDATE OR DELETE"},
               {113, "BEFORE INSERT OR UPDATE OR DELETE"}, {114, "AFTER INSERT OR UPDATE OR DELETE"}};
  TTrgData t(nullptr);
  for (const Case& c : cases) {
    t.Typ = c.typ;
    EXPECT_EQ(t.EventClause(), c.clause) << c.typ;
  }
  // For a trigger owned by DATABASE the clause is built from EventType, and it ends with its own
  // line break.
  t.SetOwnName("DATABASE");
  t.Typ = 8192;
  t.EventType = "CONNECT";
  EXPECT_EQ(t.EventClause(), "ON CONNECT\r\n");
}

TEST(UpdaterTriggers, Texts) {
  Pair p;
  // The table carries the name of the trigger's owner, which gives OwnObj an object to find.
  p.Add<Table>(p.master, "T");
  TTrgData* t = AddTrigger(p.master, "TRG_A", "T", 1, 0, "AS BEGIN END");
  EXPECT_EQ(t->Header(), "CREATE TRIGGER TRG_A FOR T\r\nACTIVE BEFORE INSERT POSITION 0 \r\n");
  EXPECT_EQ(t->Def(), t->Header() + "AS BEGIN END");
  // The alter text holds only name and body. A new position therefore cannot go through it, and
  // the trigger is dropped and created again in that case.
  EXPECT_EQ(t->AlterDef(), "ALTER TRIGGER TRG_A\r\nAS BEGIN END");
  EXPECT_EQ(t->DropDef(), "DROP TRIGGER TRG_A");
  // The replacement body is valid code that touches no table or other object.
  EXPECT_EQ(t->EmptyDef(), t->Header() + " AS Declare variable I integer;\r\nBEGIN I = 0; END");
  EXPECT_EQ(t->Body(), "AS BEGIN END");  // EmptyDef leaves the body alone
  EXPECT_EQ(t->SourceDef(), t->Def());
  EXPECT_NE(t->OwnObj(), nullptr);
  t->Active = false;
  // A name with a space or lower case is quoted, while the plain table name after FOR is not.
  t->SetObjName("trg b");
  EXPECT_EQ(t->Header(), "CREATE TRIGGER \"trg b\" FOR T\r\nINACTIVE BEFORE INSERT POSITION 0 \r\n");
  // Typ is not set here, so the owner name alone selects the ON form. There is no FOR clause, and
  // the line break of the event clause puts POSITION on a new line.
  TTrgData db(&p.master);
  db.SetObjName("ON_CONNECT");
  db.SetOwnName("DATABASE");
  db.EventType = "TRANSACTION START";
  EXPECT_EQ(db.Header(), "CREATE TRIGGER ON_CONNECT\r\nACTIVE ON TRANSACTION START\r\n POSITION 0 \r\n");
}

TEST(UpdaterTriggers, TableTriggerTheMasterLacksIsDroppedNotEmptied) {
  Pair p;
  // The trigger belongs to a table, not to a view, so the emptying step writes nothing and the
  // drop step alone handles it.
  p.Add<Table>(p.target, "T");
  AddTrigger(p.target, "T_OLD", "T");
  EmptyViewTriggersBeforeDrop(&p.master, &p.target, &p.exec, AllCmpObjects());
  EXPECT_EQ(p.exec.StatementsCount(), 0);
  DropTriggers(&p.master, &p.target, &p.exec, AllCmpObjects());
  EXPECT_EQ(p.Recorded(), (Lines{"comment|/* Drop Trigger... */", "T_OLD: drop|DROP TRIGGER T_OLD", "comment|\r\n"}));
}

TEST(UpdaterTriggers, ViewTriggersAreEmptiedBeforeDrop) {
  Pair p;
  p.Add<View>(p.target, "V");
  TTrgData* live = AddTrigger(p.target, "V_BI", "V");
  // This body is already the empty one, so no second statement is written: the two recorded are
  // the heading comment and the emptying of V_BI.
  TTrgData* empty = AddTrigger(p.target, "V_BU", "V", 3, 0, " AS Declare variable I integer;\r\nBEGIN I = 0; END");
  (void)empty;
  EmptyViewTriggersBeforeDrop(&p.master, &p.target, &p.exec, AllCmpObjects());
  ASSERT_EQ(p.exec.StatementsCount(), 2);
  EXPECT_EQ(p.exec.Statements(0)->FullText(), "/* Empty trigger body before drop... */");
  EXPECT_EQ(p.exec.Statements(1)->Operation, TDbOperation::odbEmptyDrop);
  EXPECT_EQ(p.exec.Statements(1)->ObjName, "V_BI");
  // The emptying also changes the target object in memory, so later steps see the new body.
  EXPECT_EQ(live->Body(), live->EmptyBody());
}

TEST(UpdaterTriggers, CreateTheMissingAndAlterTheChanged) {
  Pair p;
  p.Add<Table>(p.master, "T");
  p.Add<Table>(p.target, "T");
  TTrgData* novo = AddTrigger(p.master, "T_NEW", "T");
  // T_NEW is marked as not created and has no partner in the target. It is the only one of the
  // four master triggers that CreateTriggers writes.
  novo->SetObjCreated(false);
  novo->SetDescription("novo");
  TTrgData* mBody = AddTrigger(p.master, "T_BODY", "T", 1, 0, "AS BEGIN NEW.ID = 2; END");
  TTrgData* tBody = AddTrigger(p.target, "T_BODY", "T", 1, 0, "AS BEGIN NEW.ID = 1; END");
  Pairs(mBody, tBody);
  // The bodies are equal and only the positions differ, 5 against 0, which leads to a drop and a
  // create.
  TTrgData* mPos = AddTrigger(p.master, "T_POS", "T", 1, 5);
  TTrgData* tPos = AddTrigger(p.target, "T_POS", "T", 1, 0);
  Pairs(mPos, tPos);
  // An equal pair must leave no trace in either step.
  TTrgData* mSame = AddTrigger(p.master, "T_SAME", "T");
  TTrgData* tSame = AddTrigger(p.target, "T_SAME", "T");
  Pairs(mSame, tSame);

  CreateTriggers(&p.master, &p.target, &p.exec, AllCmpObjects());
  EXPECT_EQ(p.Recorded(), (Lines{"comment|/* Create trigger... */", "T_NEW: create|AS BEGIN NEW.ID = 1; END",
                                 "T_NEW: description|'novo'", "comment|\r\n"}));
  // The body that was written is also kept in CreateBody.
  EXPECT_EQ(novo->CreateBody, novo->Body());
  // Without this the statements of the create step would show up in the next comparison.
  p.exec.Clear();
  AlterTriggers(&p.comparer);
  EXPECT_EQ(p.Recorded(), (Lines{"comment|/* Alter exist trigger... */", "T_BODY: alter|AS BEGIN NEW.ID = 2; END",
                                 "comment|/* Alter exist trigger... */", "T_POS: drop|DROP TRIGGER T_POS",
                                 "T_POS: create|AS BEGIN NEW.ID = 1; END", "comment|\r\n"}));
  EXPECT_EQ(p.exec.Statements(1)->Operation, TDbOperation::odbAlter);
  EXPECT_EQ(p.exec.Statements(1)->FullText(), "ALTER TRIGGER T_BODY\r\nAS BEGIN NEW.ID = 2; END");
}

TEST(UpdaterTriggers, EmptiedTriggerGetsItsMasterBodyBack) {
  Pair p;
  p.Add<Table>(p.master, "T");
  p.Add<Table>(p.target, "T");
  TTrgData* m = AddTrigger(p.master, "T_BI", "T");
  TTrgData* t = AddTrigger(p.target, "T_BI", "T");
  Pairs(m, t);
  // Only the target trigger is emptied, but both partners are marked for restoring, and one alter
  // statement is written at once.
  t->AssignEmptyBody(true);
  EXPECT_TRUE(m->RestoreBody());
  EXPECT_TRUE(t->RestoreBody());
  ASSERT_EQ(p.exec.StatementsCount(), 1);
  EXPECT_EQ(p.exec.Statements(0)->Operation, TDbOperation::odbAlter);
  p.exec.Clear();
  AlterTriggers(&p.comparer);
  // The two were equal before the emptying; the master's body is written again.
  EXPECT_EQ(p.Recorded(), (Lines{"comment|/* Alter exist trigger... */", "T_BI: alter|AS BEGIN NEW.ID = 1; END",
                                 "comment|\r\n"}));
  // Writing the body back clears the mark on both sides.
  EXPECT_FALSE(m->RestoreBody());
  EXPECT_FALSE(t->RestoreBody());
}
