// The object model's create and drop walks, texts and marks, and the object lists.
#include <gtest/gtest.h>

#include "test_kinds.h"

using namespace updater;
using namespace updater_test;
using Lines = std::vector<std::string>;

TEST(UpdaterObjectModel, ViewCreatesTheTableItUsesFirst) {
  Pair p;
  Table* t = p.Add<Table>(p.master, "CLIENTES");
  View* v = p.Add<View>(p.master, "V_CLIENTES");
  // The first argument is the user and the second the object it uses, so the view needs the table.
  p.master.LinkDepend(v, t);
  // Objects count as created unless told otherwise; without clearing both marks the walk would
  // have nothing to add.
  t->SetObjCreated(false);
  v->SetObjCreated(false);
  v->CreateDependDef();
  EXPECT_EQ(p.Recorded(), (Lines{"CLIENTES: create|CREATE TABLE CLIENTES", "V_CLIENTES: create|CREATE VIEW V_CLIENTES"}));
  EXPECT_TRUE(t->ObjCreated());
  EXPECT_TRUE(v->ObjCreated());
  // Created once: a second walk adds nothing.
  v->CreateDependDef();
  EXPECT_EQ(p.exec.StatementsCount(), 2);
}

TEST(UpdaterObjectModel, ProceduresCallingEachOtherGetAStubFirst) {
  Pair p;
  Proc* a = p.Add<Proc>(p.master, "P_A");
  Proc* b = p.Add<Proc>(p.master, "P_B");
  p.master.LinkDepend(a, b);
  p.master.LinkDepend(b, a);
  a->SetObjCreated(false);
  b->SetObjCreated(false);
  // The walk starts at P_A and goes to P_B, which needs P_A, already being created. P_B is
  // therefore created with an empty body, and P_A can then be created in full. The restore mark on
  // P_B records that its real body is still owed.
  a->CreateDependDef();
  ASSERT_EQ(p.exec.StatementsCount(), 2);
  EXPECT_EQ(p.exec.Statements(0)->Operation, TDbOperation::odbEmptyCreate);
  EXPECT_EQ(p.exec.Statements(0)->FullText(), "CREATE PROCEDURE P_B AS BEGIN EXIT; END");
  EXPECT_EQ(p.exec.Statements(0)->Typ, TStatType::stProcedure);
  EXPECT_EQ(p.exec.Statements(1)->FullText(), "CREATE PROCEDURE P_A AS BEGIN WORK; END");
  EXPECT_TRUE(b->restore);
  EXPECT_TRUE(b->ObjCreated());
}

TEST(UpdaterObjectModel, TablesAndGeneratorsOfTheMasterAreNeverDropped) {
  Pair p;
  p.Add<Table>(p.master, "CLIENTES");
  p.Add<Kind>(p.master, TDbObject::dboGenerator, "GEN_X", "TGnrData");
  Table* t = p.Add<Table>(p.target, "CLIENTES");
  Kind* g = p.Add<Kind>(p.target, TDbObject::dboGenerator, "GEN_X", "TGnrData");
  Table* other = p.Add<Table>(p.target, "VELHA");
  // A table or generator whose name also exists in the master is left alone, and its created mark
  // stays set. VELHA has no namesake there, so it is dropped and its mark cleared.
  t->DropDependDef();
  g->DropDependDef();
  EXPECT_EQ(p.exec.StatementsCount(), 0);
  EXPECT_TRUE(t->ObjCreated());
  other->DropDependDef();
  EXPECT_EQ(p.Recorded(), (Lines{"VELHA: drop|DROP TABLE VELHA"}));
  EXPECT_FALSE(other->ObjCreated());
}

TEST(UpdaterObjectModel, DropOfAnObjectNotCreatedAddsNothing) {
  Pair p;
  Proc* proc = p.Add<Proc>(p.target, "P");
  TTrgData* trg = p.Add<TTrgData>(p.target);
  trg->SetObjName("TRG");
  p.target.LinkDepend(trg, proc);
  proc->SetObjCreated(false);
  // The created mark has to stop the walk before it reaches the dependents; otherwise the trigger
  // would be emptied for a drop that never happens.
  proc->DropDependDef();
  EXPECT_EQ(p.exec.StatementsCount(), 0);
  EXPECT_NE(trg->Body(), trg->EmptyBody());  // DoBeforeDrop never ran
}

TEST(UpdaterObjectModel, DroppingAProcedureEmptiesTheTriggerThatUsesIt) {
  Pair p;
  Proc* proc = p.Add<Proc>(p.target, "P_CALC");
  auto trgOwned = std::make_unique<TTrgData>(&p.target);
  // The list takes ownership in AddObj, so the plain pointer is taken beforehand; it stays valid
  // because the object itself does not move.
  TTrgData* trg = trgOwned.get();
  trg->SetObjName("CLIENTES_BI");
  trg->SetBody("AS BEGIN EXECUTE PROCEDURE P_CALC; END");
  p.target.AddObj(std::move(trgOwned));
  p.target.LinkDepend(trg, proc);
  // The server does not let a procedure go while a trigger still uses it. The trigger is therefore
  // altered to a body that does nothing first, and the DROP follows; the reverse order would fail
  // when the script is run.
  proc->DropDependDef();
  const Lines r = p.Recorded();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(p.exec.Statements(0)->Operation, TDbOperation::odbEmpty);
  EXPECT_EQ(p.exec.Statements(0)->FullText(), "ALTER TRIGGER CLIENTES_BI\r\n AS Declare variable I integer;\r\nBEGIN I = 0; END");
  EXPECT_EQ(r[1], "P_CALC: drop|DROP PROCEDURE P_CALC");
}

TEST(UpdaterObjectModel, CreatedMarkIsMirroredOnTheCounterpart) {
  Pair p;
  Table* m = p.Add<Table>(p.master, "T");
  Table* t = p.Add<Table>(p.target, "T");
  // The two references are set separately, one for each direction, and the mark is then checked
  // both ways: cleared on the target it shows on the master, set on the master it shows on the
  // target.
  t->SetRefObj(m);
  m->SetRefObj(t);
  t->SetObjCreated(false);
  EXPECT_FALSE(m->ObjCreated());
  m->SetObjCreated(true);
  EXPECT_TRUE(t->ObjCreated());
}

TEST(UpdaterObjectModel, FieldNeverCreatesOrDropsItsOwnTable) {
  Pair p;
  Table* t = p.Add<Table>(p.master, "CLIENTES");
  Field* f = t->AddField("NOME");
  p.master.LinkDepend(f, t);
  t->SetObjCreated(false);
  f->SetObjCreated(false);
  // The field is linked to its table and the table is marked as not created, so an ordinary walk
  // would create CLIENTES first. The field's own table is left out of the walk, and its mark stays
  // as it was.
  f->CreateDependDef();
  EXPECT_EQ(p.Recorded(), (Lines{"CLIENTES (NOME): alter|ALTER TABLE CLIENTES ADD NOME INTEGER"}));
  EXPECT_FALSE(t->ObjCreated());
  EXPECT_EQ(p.exec.Statements(0)->OwnName, "CLIENTES");
  // Empties the recorded statements so that the next comparison sees the drop alone.
  p.exec.Clear();
  t->SetObjCreated(true);
  f->DropDependDef();
  EXPECT_EQ(p.Recorded(), (Lines{"CLIENTES (NOME): alter|ALTER TABLE CLIENTES DROP NOME"}));
  EXPECT_TRUE(t->ObjCreated());
}

TEST(UpdaterObjectModel, DescriptionsFollowTheComparedKinds) {
  Pair p;
  Table* t = p.Add<Table>(p.master, "CLIENTES");
  Field* f = t->AddField("NOME");
  f->SetDescription("Nome do cliente d'Oeste");
  t->SetDescription("Cadastro");
  EXPECT_EQ(t->DescriptionDef(), "COMMENT ON TABLE CLIENTES IS\r\n'Cadastro'");
  // The apostrophe is doubled in the SQL text only; the Description of the recorded statement
  // below keeps the original d'Oeste.
  EXPECT_EQ(f->DescriptionDef(), "COMMENT ON COLUMN CLIENTES.NOME IS\r\n'Nome do cliente d''Oeste'");
  f->SetObjCreated(false);
  f->CreateDependDef();
  // Creating the field adds two statements, the ALTER TABLE and then its COMMENT, which can only
  // run once the column exists.
  ASSERT_EQ(p.exec.StatementsCount(), 2);
  EXPECT_EQ(p.exec.Statements(1)->Typ, TStatType::stDescription);
  EXPECT_EQ(p.exec.Statements(1)->OwnName, "CLIENTES");
  EXPECT_EQ(p.exec.Statements(1)->Description, "Nome do cliente d'Oeste");

  TCmpObjSetType noDescriptions = AllCmpObjects();
  noDescriptions.Exclude(TCmpObjType::coDescription);
  // Without coDescription the description text is empty, and the executor refuses an empty
  // statement, so the second walk leaves only the ALTER TABLE.
  p.master.CompareObjects = noDescriptions;
  EXPECT_EQ(t->DescriptionDef(), "");
  p.exec.Clear();
  // The first walk marked the field as created, so the mark has to be cleared again or the second
  // walk would add nothing.
  f->SetObjCreated(false);
  f->CreateDependDef();
  EXPECT_EQ(p.exec.StatementsCount(), 1);
}

TEST(UpdaterObjectModel, DropTextsAndQuoting) {
  Pair p;
  Kind* d = p.Add<Kind>(p.target, TDbObject::dboDomain, "D_NOME", "TDmnData");
  EXPECT_EQ(d->DropDef(), "/* Drop: D_NOME (TDmnData) */\r\nDROP DOMAIN D_NOME");
  Kind* x = p.Add<Kind>(p.target, TDbObject::dboException, "Erro\"X", "TExcData");
  // The name needs quotes because of its lower-case letters and its own quote mark, which is
  // doubled inside them. The comment line shows the raw name.
  EXPECT_EQ(x->DropDef(), "/* Drop: Erro\"X (TExcData) */\r\nDROP EXCEPTION \"Erro\"\"X\"");
  Kind* value = p.Add<Kind>(p.target, TDbObject::dboIndex, "VALUE", "TIdxData");
  // VALUE is all upper case and is quoted because it is a reserved word, not because of its
  // letters.
  EXPECT_EQ(value->ObjFullName(), "\"VALUE\"");
  Kind free(nullptr, TDbObject::dboIndex, "value", "TIdxData");
  EXPECT_EQ(free.ObjFullName(), "value");  // no list, no quoting
  EXPECT_EQ(free.AlterDef(), "/* Alter <...> */");
}

TEST(UpdaterObjectModel, DependencyCycleEnds) {
  Pair p;
  View* a = p.Add<View>(p.master, "V_A");
  View* b = p.Add<View>(p.master, "V_B");
  p.master.LinkDepend(a, b);
  p.master.LinkDepend(b, a);
  a->SetObjCreated(false);
  b->SetObjCreated(false);
  // V_A leads to V_B, which leads back to V_A. That one is already under way, so the walk turns
  // round there: V_B is written first and V_A after it. Without such a stop the recursion would
  // not end. The drop walk below follows the users instead and ends the same way.
  a->CreateDependDef();
  EXPECT_EQ(p.Recorded(), (Lines{"V_B: create|CREATE VIEW V_B", "V_A: create|CREATE VIEW V_A"}));

  Pair q;
  View* c = q.Add<View>(q.target, "V_C");
  View* d = q.Add<View>(q.target, "V_D");
  q.target.LinkDepend(c, d);
  q.target.LinkDepend(d, c);
  c->DropDependDef();
  EXPECT_EQ(q.Recorded(), (Lines{"V_D: drop|DROP VIEW V_D", "V_C: drop|DROP VIEW V_C"}));
}

TEST(UpdaterObjectLists, FilingAndLookups) {
  Pair p;
  EXPECT_TRUE(p.master.AddObj(std::make_unique<Table>(&p.master, "Clientes")));
  // Keys are compared with letter case, so these are two tables and the all-lower-case lookup
  // finds neither.
  EXPECT_TRUE(p.master.AddObj(std::make_unique<Table>(&p.master, "CLIENTES")));
  EXPECT_EQ(p.master.GetTable("clientes"), nullptr);
  EXPECT_NE(p.master.GetTable("Clientes"), p.master.GetTable("CLIENTES"));
  // A key already present keeps the first object; the second is handed back or freed.
  std::unique_ptr<TDbObj> back;
  // The refused object comes back through the last argument, and the one filed first stays in the
  // list under that key.
  EXPECT_FALSE(p.master.AddObj(std::make_unique<Table>(&p.master, "CLIENTES"), false, &back));
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back.get(), p.master.GetTable("CLIENTES"));
  // Names starting with IBE$ are refused while IgnoreIBEObjects is on, as it is by default here;
  // with the option off the same table is accepted.
  EXPECT_FALSE(p.master.AddObj(std::make_unique<Table>(&p.master, "IBE$LOG")));
  p.master.IBServerOptions().IBCompareOptions().IgnoreIBEObjects = false;
  EXPECT_TRUE(p.master.AddObj(std::make_unique<Table>(&p.master, "IBE$LOG")));

  std::vector<std::string> errors;
  TCustomExtract ext;
  ext.SetOnErrorMessage([&](void*, const std::string& t) { errors.push_back(t); });
  ext.SetDBStructure(&p.masterStr);
  // A field belongs to its table and has no list of its own at this level, so it is refused. The
  // message reaches the handler through the extractor, which is why ext is linked to the structure
  // first.
  EXPECT_FALSE(p.master.AddObj(std::make_unique<Kind>(&p.master, TDbObject::dboField, "F", "TFldData")));
  EXPECT_EQ(errors, (Lines{"Unknown DbObject to add (TFldData)"}));

  Table* t = p.master.GetTable("CLIENTES") ? static_cast<Table*>(p.master.GetTable("CLIENTES")) : nullptr;
  ASSERT_NE(t, nullptr);
  t->AddField("NOME");
  EXPECT_EQ(p.master.GetTableField("CLIENTES", "NOME"), t->FindField("NOME"));
  EXPECT_EQ(p.master.GetTableField("CLIENTES", "X"), nullptr);
}

TEST(UpdaterObjectLists, LinkDependRecordsPairsOnce) {
  Pair p;
  Table* t = p.Add<Table>(p.master, "CLIENTES");
  Field* f = t->AddField("UF");
  Kind* dom = p.Add<Kind>(p.master, TDbObject::dboDomain, "D_UF", "TDmnData");
  View* v = p.Add<View>(p.master, "V");
  p.master.LinkDepend(v, t);
  p.master.LinkDepend(v, t);
  // The second identical LinkDepend changes nothing on either side: the user's UseOf and the used
  // object's UseIn each keep one record.
  EXPECT_EQ(v->UseOf().size(), 1u);
  EXPECT_EQ(t->UseIn().size(), 1u);
  EXPECT_EQ(t->UseIn()[0].first, "V");
  // Table to domain through a field: both the table and the field use the domain.
  p.master.LinkDepend(t, dom, "UF");
  ASSERT_EQ(t->UseOf().size(), 1u);
  EXPECT_EQ(t->UseOf()[0].second->Obj, dom);
  ASSERT_EQ(f->UseOf().size(), 1u);
  EXPECT_EQ(f->UseOf()[0].second->Obj, dom);
  // Two records, one for the table and one for its field UF, because linking through a field
  // enters both as users of the domain.
  EXPECT_EQ(dom->UseIn().size(), 2u);
  // Through a field of the used table: the record points at the field.
  p.master.LinkDepend(v, t, "UF");
  EXPECT_EQ(v->UseOf().back().second->Obj, f);
  // Removing the domain's dependencies also clears the records held by its users, so neither the
  // table nor the field keeps a pointer to it.
  p.master.RemoveDepend(dom);
  EXPECT_TRUE(t->UseOf().empty());
  EXPECT_TRUE(f->UseOf().empty());
  EXPECT_EQ(p.master.ODSMajorVersionOfTarget(), 0);
  // A list with no structure and no linked counterpart must answer 0 as well, and not follow a
  // null link.
  TObjs alone;
  EXPECT_EQ(alone.ODSMajorVersionOfTarget(), 0);
}
