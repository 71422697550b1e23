/*
 * Turns two extracted structures into one upgrade script. ExtractDatabases fills the target
 * structure, then the reference, and sets AllowCompare, which CompareDatabases checks before it
 * builds anything. Link joins objects of the same key through RefObj, and that pointer is the
 * state the steps share: null means the other side lacks the object, and a step that drops a
 * changed constraint, view or index clears it so that a later create step makes the object again.
 * Stmt and Comment hand the text to the executor, so the order of the steps is the order of the
 * script.
 */
#include "updater/core/db_comparer.h"

#include <functional>
#include <set>

#include "updater/core/fields.h"
#include "updater/core/kinds.h"
#include "updater/core/statements.h"
#include "updater/core/triggers.h"

namespace updater {

namespace {

using K = TObjList;
using D = TDbObject;
using O = TDbOperation;

// The kinds Link resets and pairs. An object of a kind left out here would keep whatever RefObj it
// had, and the steps would misread it as new, or as still paired.
constexpr K kLinked[] = {K::Sch, K::Dmn, K::Tbl, K::Prc, K::Trg, K::Gnr, K::Exc, K::Udf,
                         K::Viw, K::Idx, K::Rol, K::Gnt, K::Ctr, K::Pkg, K::Def, K::Rul,
                         K::Pbl, K::Opr, K::Opc, K::Cnv, K::Evt};

// Typed pointers to one kind's objects, in the order of the list. Objects of another class are
// skipped, and the pointers are borrowed: the structure keeps ownership, so they must not outlive
// its list.
template <typename T>
std::vector<T*> Of(TCustomObjs& objs, K k) {
  std::vector<T*> v;
  for (auto& [key, o] : objs.List(k))
    if (auto* t = dynamic_cast<T*>(o.get())) v.push_back(t);
  return v;
}

// The data type as the comparison sees it: the domain name or the type, the
// computed expression included.
std::string TypeKey(const TFldData& f) { return f.FieldTypeDef(); }

// Two constraints count as equal when these texts match exactly; any difference leads to a drop
// and a new creation.
std::string CtrText(const TCtrData& c) { return c.Def(); }

// Rank by dependency: a foreign key (2) needs the primary (0) or unique key (1) it references.
// Creation sorts upwards, dropping sorts downwards, so one ranking serves both directions.
int CtrOrder(const TCtrData& c) {
  switch (c.Type()) {
    case TConstraintType::ctPKey: return 0;
    case TConstraintType::ctUnique: return 1;
    case TConstraintType::ctFKey: return 2;
    default: return 3;
  }
}

}  // namespace

// Extractors and base class are given the same two member structures, so what an extraction fills
// is what the comparison reads through Master() and Target().
TDBComparer::TDBComparer() {
  master_.Name = "StrNova";
  target_.Name = "StrVelha";
  extMaster_.SetDBStructure(&master_);
  extTarget_.SetDBStructure(&target_);
  SetDBStructureMaster(&master_);
  SetDBStructureTarget(&target_);
  SetExtractorMaster(&extMaster_);
  SetExtractorTarget(&extTarget_);
}

TDBComparer::~TDBComparer() = default;

// Rebuilds the pairing from scratch, in both directions, by kind and key. Columns are matched by
// name, and only within a pair of matched objects.
void TDBComparer::Link() {
  TCustomObjs& m = Master();
  TCustomObjs& t = Target();
  // Both sides are cleared before any pairing, since the second loop writes to matches only: a
  // link left from an earlier run would otherwise survive on an object that has no partner now.
  for (K k : kLinked) {
    for (auto& [key, o] : m.List(k)) o->SetRefObj(nullptr);
    for (auto& [key, o] : t.List(k)) o->SetRefObj(nullptr);
  }
  for (K k : kLinked) {
    for (auto& [key, o] : m.List(k)) {
      TDbObj* r = t.Find(k, key);
      if (!r) continue;
      o->SetRefObj(r);
      r->SetRefObj(o.get());
      for (TDbObj* f : o->FieldList()) {
        // A null result is stored as well: it marks the reference's column as missing at the
        // customer, which later becomes an ADD.
        TDbObj* rf = r->FindField(f->ObjName());
        f->SetRefObj(rf);
        if (rf) rf->SetRefObj(f);
      }
    }
  }
}

// Reads the target first. An error there ends the run before the reference is read, without Link
// or OnAfterExtract; an error in the reference still runs both but returns false and blocks the
// comparison.
bool TDBComparer::ExtractDatabases() {
  MsgManager.Clear();
  WrnScript.clear();
  // Set again at each call, so that a failed earlier extraction doesn't keep blocking the
  // comparison.
  AllowExtractTarget = AllowExtractMaster = AllowCompare = true;
  if (OnBeforeExtract) OnBeforeExtract();
  // Shared by both sides so that they run with the same settings. The messages are copied to
  // MsgManager afterwards because the error checks below read that one, not the extractor's own.
  const auto run = [&](TIBDBExtract& ext, TDBCCustomConnection* c, const TLogNextLineEvent& log) {
    ext.SetDBCConnection(c);
    ext.ShowFullLog = ShowFullLog();
    ext.SetOnLogNextLine(log);
    ext.SetOnErrorMessage([this](void*, const std::string& t) { DoErrorMessage(t); });
    ext.ExtractDatabase();
    MsgManager.CopyFrom(ext.MsgManager());
  };
  if (OnBeforeExtractTarget) OnBeforeExtractTarget();
  run(extTarget_, DBCTarget, OnLogTarget);
  if (OnAfterExtractTarget) OnAfterExtractTarget();
  if (MsgManager.IsErr()) {
    AllowCompare = false;
    return false;
  }
  if (OnBeforeExtractMaster) OnBeforeExtractMaster();
  run(extMaster_, DBCMaster, OnLogMaster);
  if (OnAfterExtractMaster) OnAfterExtractMaster();
  if (MsgManager.IsErr()) AllowCompare = false;
  Link();
  if (OnAfterExtract) OnAfterExtract();
  return !MsgManager.IsErr();
}

// An empty text is dropped silently, so callers may pass a definition that came out empty. Mind
// the argument order: the executor's Add takes the statement type second, while here it comes last
// and has a default.
void TDBComparer::Stmt(const std::string& text, TDbObject kind, const std::string& name, TDbOperation op,
                       TStatType typ) {
  if (text.empty()) return;
  SQLExec()->Add(text, typ, name, kind, op);
}

// The flag belongs to the calling step and is raised by its first statement; a step that finds no
// difference therefore leaves no heading in the script.
void TDBComparer::Comment(bool& written, const std::string& text) {
  if (written) return;
  written = true;
  SQLExec()->AddComment(text);
}

// The settings come from the target, because that is the database the script will run on. They
// must precede the other statements, which are read under this character set and dialect.
void TDBComparer::AddScriptHeader() {
  TCustomObjs& t = Target();
  const TIBServerOptions& so = t.IBServerOptions();
  const std::string charset = so.DBCharSetDef();
  if (!charset.empty()) SQLExec()->Add(charset, TStatType::stSetNames, so.DBCharSet());
  if (so.SQLDialect == 3) SQLExec()->Add("SET SQL DIALECT 3", TStatType::stSqlDialect, "3");
  // Without generated COMMITs the script relies on isql's AUTODDL, which commits each DDL
  // statement by itself, so that later statements can use the new objects.
  if (!IBServerOptions().IBCompareOptions().GenerateCOMMIT) SQLExec()->Add("SET AUTODDL ON", TStatType::stSet);
}

// Builds the script in one pass. With AllowCompare off or no executor it returns before touching
// the executor or calling either hook, so a script already there stays as it was.
void TDBComparer::CompareDatabases() {
  if (!AllowCompare) return;
  TCustomSQLExec* ex = SQLExec();
  if (!ex) return;
  // Paired again although the extraction did so: the steps below clear some links, and a second
  // comparison of the same structures must start from complete pairs.
  Link();
  if (OnBeforeCompare) OnBeforeCompare();
  // Comes after the OnBeforeCompare hook, so statements a handler adds there are discarded.
  ex->Clear();
  TObjs& m = Master();
  TObjs& t = Target();
  m.SQLExec = ex;
  t.SQLExec = ex;
  DoLogNextLine("Comparing databases...");
  AddScriptHeader();
  const TCmpObjSetType& co = CompareObjects;
  // Double quotes delimit names in dialect 3 only; in dialect 1 they delimit strings, so names
  // stay bare there.
  const auto q = [&](const std::string& n) { return t.IBServerOptions().SQLDialect == 3 ? QuoteIdent(n) : n; };
  const std::string crlf(CRLF);

  // Target tables and columns that the reference lacks go only after a backup.
  std::set<std::string> droppedTables;
  // Filled whether or not AllowDrops is set. Later steps use it to leave the constraints, triggers
  // and indices of these tables alone: they go with the table, or stay with it when it is kept.
  for (TTblData* tb : Of<TTblData>(t, K::Tbl))
    if (!tb->RefObj()) droppedTables.insert(tb->ObjName());

  // Constraints that the reference lacks or that differ: foreign keys first,
  // so that no key is dropped while a reference still needs it.
  {
    bool c = false;
    auto ctrs = Of<TCtrData>(t, K::Ctr);
    // Descending rank: checks (3), foreign keys (2), unique keys (1), primary keys (0). The stable
    // sort keeps the list's order among equals.
    std::stable_sort(ctrs.begin(), ctrs.end(), [](auto* a, auto* b) { return CtrOrder(*a) > CtrOrder(*b); });
    for (TCtrData* x : ctrs) {
      auto* r = dynamic_cast<TCtrData*>(x->RefObj());
      if (r && CtrText(*r) == CtrText(*x)) continue;
      if (droppedTables.count(x->TblName)) continue;  // goes with its table
      // A constraint the reference lacks needs AllowDrops; one that merely differs is dropped
      // regardless, since its replacement is created further down.
      if (!r && !AllowDrops) continue;
      Comment(c, "/* Drop constraints... */");
      Stmt(x->DropDef(), x->ObjType(), x->Caption(), O::odbDrop);
      // Both links are cleared so that the create step sees the reference's constraint as missing.
      // Left paired, a changed constraint would be dropped and not come back.
      x->SetRefObj(nullptr);
      if (r) r->SetRefObj(nullptr);
    }
  }

  // Runs ahead of the table step because the columns of new or altered tables may name these
  // domains.
  if (co.Contains(TCmpObjType::coDomain)) {
    bool c = false;
    for (TDmnData* d : Of<TDmnData>(m, K::Dmn)) {
      if (d->RefObj()) continue;
      Comment(c, "/* Create domains... */");
      Stmt(d->Def(), D::dboDomain, d->ObjName(), O::odbCreate);
    }
  }

  if (co.Contains(TCmpObjType::coTrigger)) {
    bool c = false;
    for (TTrgData* x : Of<TTrgData>(t, K::Trg)) {
      if (x->RefObj() || droppedTables.count(x->GetOwnName())) continue;
      Comment(c, "/* Drop triggers... */");
      DoLogNextLine("Drop trigger: " + x->ObjName());
      Stmt(x->DropDef(), D::dboTrigger, x->ObjName(), O::odbDrop);
    }
  }
  if (co.Contains(TCmpObjType::coView)) {
    bool c = false;
    // A changed view is dropped and unpaired here, then built again by the create step once tables
    // and procedures are in place; an unchanged one keeps its link and is skipped there.
    for (TViwData* x : Of<TViwData>(t, K::Viw)) {
      auto* r = x->RefObj();
      if (r && r->Def() == x->Def()) continue;
      Comment(c, "/* Drop views... */");
      DoLogNextLine("Drop view: " + x->ObjName());
      Stmt(x->DropDef(), D::dboView, x->ObjName(), O::odbDrop);
      if (r) r->SetRefObj(nullptr), x->SetRefObj(nullptr);
    }
  }
  if (co.Contains(TCmpObjType::coProcedure)) {
    bool c = false;
    for (TPrcData* x : Of<TPrcData>(t, K::Prc)) {
      // Only procedures the reference lacks go here. Changed ones stay in place and get their new
      // body by ALTER later.
      if (x->RefObj()) continue;
      Comment(c, "/* Drop procedures... */");
      DoLogNextLine("Drop procedure: " + x->ObjName());
      Stmt(x->DropDef(), D::dboProcedure, x->ObjName(), O::odbDrop);
    }
  }
  if (co.Contains(TCmpObjType::coIndex)) {
    bool c = false;
    for (TIdxData* x : Of<TIdxData>(t, K::Idx)) {
      auto* r = x->RefObj();
      // Firebird's ALTER INDEX can only switch an index on or off, so a changed definition means
      // dropping it here and unpairing it for the create step.
      if (r && r->Def() == x->Def()) continue;
      if (droppedTables.count(x->TblName)) continue;
      Comment(c, "/* Drop indices... */");
      Stmt("DROP INDEX " + q(x->ObjName()), D::dboIndex, x->ObjName(), O::odbDrop);
      if (r) r->SetRefObj(nullptr), x->SetRefObj(nullptr);
    }
  }
  if (co.Contains(TCmpObjType::coException)) {
    bool c = false;
    for (TExcData* x : Of<TExcData>(t, K::Exc)) {
      if (x->RefObj()) continue;
      Comment(c, "/* Drop exceptions... */");
      Stmt("DROP EXCEPTION " + q(x->ObjName()), D::dboException, x->ObjName(), O::odbDrop);
    }
  }

  // Domains present on both sides: the Firebird 3 forms of each difference.
  if (co.Contains(TCmpObjType::coDomain)) {
    bool c = false;
    for (TDmnData* d : Of<TDmnData>(m, K::Dmn)) {
      auto* r = dynamic_cast<TDmnData*>(d->RefObj());
      if (!r) continue;
      const TFldData &a = d->Data(), &b = r->Data();
      const std::string n = q(d->ObjName());
      // Each kind of difference yields its own statement, so a domain that differs in type and
      // default gets two, and one that matches gets none.
      if (TypeKey(a) != TypeKey(b)) {
        Comment(c, "/* Alter domains... */");
        Stmt("ALTER DOMAIN " + n + " TYPE " + TypeKey(a), D::dboDomain, d->ObjName(), O::odbAlter);
      }
      if (a.DefValue() != b.DefValue()) {
        Comment(c, "/* Alter domains... */");
        Stmt("ALTER DOMAIN " + n + (a.DefValue().empty() ? " DROP DEFAULT" : " SET DEFAULT " + a.DefValue()),
             D::dboDomain, d->ObjName(), O::odbAlter);
      }
      if (a.CheckDef != b.CheckDef) {
        Comment(c, "/* Alter domains... */");
        // A domain holds one check at a time, so the old one must go before the new one is added.
        // A changed check gives both statements, a new one just the second, a removed one just the
        // first.
        if (!b.CheckDef.empty()) Stmt("ALTER DOMAIN " + n + " DROP CONSTRAINT", D::dboDomain, d->ObjName(), O::odbAlter);
        if (!a.CheckDef.empty())
          Stmt("ALTER DOMAIN " + n + " ADD CHECK" + a.CheckDef, D::dboDomain, d->ObjName(), O::odbAlter);
      }
      if (a.Nullable != b.Nullable) {
        Comment(c, "/* Alter domains... */");
        Stmt("ALTER DOMAIN " + n + (a.Nullable ? " DROP NOT NULL" : " SET NOT NULL"), D::dboDomain, d->ObjName(),
             O::odbAlter);
      }
    }
  }

  if (co.Contains(TCmpObjType::coTable)) {
    bool c = false;
    for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
      if (tb->RefObj()) continue;
      Comment(c, "/* Create tables... */");
      Stmt(tb->Def(), D::dboTable, tb->ObjName(), O::odbCreate);
    }
    bool a = false;
    for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
      if (!tb->RefObj()) continue;
      const std::string tn = q(tb->ObjName());
      for (auto& [k, f] : tb->Flds) {
        auto* r = dynamic_cast<TFldData*>(f->RefObj());
        // ADD puts the column at the end of the table; the field position step moves it to its
        // place later.
        if (!r) {
          Comment(a, "/* Alter tables... */");
          Stmt("ALTER TABLE " + tn + " ADD " + f->Def(), D::dboField, f->ObjName(), O::odbCreate);
          continue;
        }
        const std::string cn = tn + " ALTER COLUMN " + q(f->ObjName());
        // Two computed columns with different expressions are altered in place. ALTER COLUMN
        // cannot turn a stored column into a computed one, so a change of that sort drops the
        // column and adds it from the reference's definition.
        if (f->Computed() != r->Computed() || (f->Computed() && f->Body() != r->Body())) {
          Comment(a, "/* Alter tables... */");
          if (f->Computed() && r->Computed()) {
            Stmt("ALTER TABLE " + cn + " COMPUTED BY " + f->Body(), D::dboField, f->ObjName(), O::odbAlter);
          } else {
            Stmt("ALTER TABLE " + tn + " DROP " + q(f->ObjName()), D::dboField, f->ObjName(), O::odbDrop);
            Stmt("ALTER TABLE " + tn + " ADD " + f->Def(), D::dboField, f->ObjName(), O::odbCreate);
          }
          // The computed change is complete here; the type, default and null comparisons below are
          // for stored columns.
          continue;
        }
        if (f->Computed()) continue;
        // With VARCHAR(40) in the reference and VARCHAR(20) at the customer the texts differ, and
        // the column gets TYPE VARCHAR(40). A domain name in place of a type is compared the same
        // way.
        if (TypeKey(*f) != TypeKey(*r)) {
          Comment(a, "/* Alter tables... */");
          Stmt("ALTER TABLE " + cn + " TYPE " + TypeKey(*f), D::dboField, f->ObjName(), O::odbAlter);
        }
        if (f->DefValue() != r->DefValue()) {
          Comment(a, "/* Alter tables... */");
          Stmt("ALTER TABLE " + cn + (f->DefValue().empty() ? " DROP DEFAULT" : " SET DEFAULT " + f->DefValue()),
               D::dboField, f->ObjName(), O::odbAlter);
        }
        if (f->Nullable != r->Nullable) {
          Comment(a, "/* Alter tables... */");
          Stmt("ALTER TABLE " + cn + (f->Nullable ? " DROP NOT NULL" : " SET NOT NULL"), D::dboField, f->ObjName(),
               O::odbAlter);
        }
      }
    }
    // What the reference lacks, only when the run's backup succeeded; each
    // dropped object is named in the log.
    bool d = false;
    for (TTblData* tb : Of<TTblData>(t, K::Tbl)) {
      for (auto& [k, f] : tb->Flds) {
        // Columns of an unpaired table are passed over, as the next loop deals with that table as
        // a whole.
        if (!tb->RefObj() || f->RefObj()) continue;
        if (!AllowDrops) {
          DoLogNextLine("Column kept (no backup): " + tb->ObjName() + "." + f->ObjName());
          continue;
        }
        Comment(d, "/* Drop fields and tables... */");
        DoLogNextLine("Drop column: " + tb->ObjName() + "." + f->ObjName());
        Stmt("ALTER TABLE " + q(tb->ObjName()) + " DROP " + q(f->ObjName()), D::dboField, f->ObjName(), O::odbDrop);
      }
    }
    // Uses the same heading flag as the column loop, so the two together write one heading.
    for (TTblData* tb : Of<TTblData>(t, K::Tbl)) {
      if (tb->RefObj()) continue;
      if (!AllowDrops) {
        DoLogNextLine("Table kept (no backup): " + tb->ObjName());
        continue;
      }
      Comment(d, "/* Drop fields and tables... */");
      DoLogNextLine("Drop table: " + tb->ObjName());
      Stmt(tb->DropDef(), D::dboTable, tb->ObjName(), O::odbDrop);
    }
  }

  if (co.Contains(TCmpObjType::coException)) {
    // Exceptions and generators precede the procedures and triggers, whose bodies can refer to
    // them by name. An existing exception is altered only when its message differs.
    bool c = false;
    for (TExcData* x : Of<TExcData>(m, K::Exc)) {
      auto* r = dynamic_cast<TExcData*>(x->RefObj());
      if (r && r->Msg == x->Msg) continue;
      Comment(c, "/* Create exceptions... */");
      Stmt(r ? x->AlterDef() : x->Def(), D::dboException, x->ObjName(), r ? O::odbAlter : O::odbCreate);
    }
  }
  if (co.Contains(TCmpObjType::coGenerator)) {
    bool c = false;
    for (TGnrData* g : Of<TGnrData>(m, K::Gnr)) {
      // Existing generators are left alone; their current values are not compared.
      if (g->RefObj()) continue;
      Comment(c, "/* Create generator... */");
      Stmt(g->Def(), D::dboGenerator, g->ObjName(), O::odbCreate);
    }
  }

  // Procedures first with neutral bodies, so that views and other procedures
  // that call them can be created; their real bodies follow.
  std::vector<TPrcData*> prcs;
  if (co.Contains(TCmpObjType::coProcedure)) {
    bool c = false;
    // Collects new and changed procedures for the later ALTER step, but only new ones get an empty
    // shell now. A changed one already exists under its name.
    for (TPrcData* p : Of<TPrcData>(m, K::Prc)) {
      if (p->RefObj() && p->RefObj()->Def() == p->Def()) continue;
      prcs.push_back(p);
      if (p->RefObj()) continue;
      Comment(c, "/* Create procedures... */");
      Stmt(p->EmptyDef(), D::dboProcedure, p->ObjName(), O::odbEmptyCreate, TStatType::stProcedure);
    }
  }
  if (co.Contains(TCmpObjType::coView)) {
    bool c = false;
    std::set<const TDbObj*> done;
    std::function<void(TViwData*)> create = [&](TViwData* v) {
      // Marking the view before following its dependencies stops repeated creation and endless
      // recursion. If A uses B, create(A) marks A, writes B, then A; when the outer loop reaches B
      // it returns at once. Paired views return here too, being unchanged.
      if (v->RefObj() || !done.insert(v).second) return;
      for (auto& [n, dep] : v->UseOf())
        if (auto* u = dynamic_cast<TViwData*>(dep->Obj)) create(u);
      Comment(c, "/* Create views... */");
      Stmt(v->Def(), D::dboView, v->ObjName(), O::odbCreate);
    };
    for (TViwData* v : Of<TViwData>(m, K::Viw)) create(v);
  }
  // Real bodies come after the views because they may select from them. The list stays empty when
  // procedures are not compared.
  if (!prcs.empty()) {
    bool c = false;
    for (TPrcData* p : prcs) {
      Comment(c, "/* Alter procedures... */");
      Stmt(p->AlterDef(), D::dboProcedure, p->ObjName(), O::odbAlter, TStatType::stProcedure);
    }
  }

  if (co.Contains(TCmpObjType::coIndex)) {
    bool c = false;
    for (TIdxData* x : Of<TIdxData>(m, K::Idx)) {
      if (x->RefObj()) continue;
      Comment(c, "/* Create indices... */");
      Stmt(x->Def(), D::dboIndex, x->ObjName(), O::odbCreate);
      // CREATE INDEX makes an active index, so an inactive one in the reference needs this second
      // statement.
      if (!x->Active) Stmt("ALTER INDEX " + q(x->ObjName()) + " INACTIVE", D::dboIndex, x->ObjName(), O::odbAlter);
    }
  }
  {
    bool c = false;
    auto ctrs = Of<TCtrData>(m, K::Ctr);
    // Ascending rank, so that primary and unique keys exist before the foreign keys that reference
    // them. Like the drop step, this one runs whatever kinds CompareObjects holds.
    std::stable_sort(ctrs.begin(), ctrs.end(), [](auto* a, auto* b) { return CtrOrder(*a) < CtrOrder(*b); });
    for (TCtrData* x : ctrs) {
      if (x->RefObj()) continue;
      Comment(c, "/* Create constraints... */");
      std::string text = x->Def();
      // The check's source is read without the blank after CHECK; written
      // back in the usual spaced form.
      if (x->Type() == TConstraintType::ctCheck && !x->Body().empty() && x->Body()[0] == '(')
        text = "ALTER TABLE " + q(x->TblName) + " ADD " +
               (x->ObjName().empty() ? std::string() : "CONSTRAINT " + q(x->ObjName()) + " ") + "CHECK " + x->Body();
      Stmt(text, x->ObjType(), x->Caption(), O::odbCreate);
    }
  }
  if (co.Contains(TCmpObjType::coTrigger)) {
    bool c = false;
    for (TTrgData* x : Of<TTrgData>(m, K::Trg)) {
      auto* r = x->RefObj();
      // An unchanged trigger is skipped; a changed one is altered under its name, and only a
      // missing one is created.
      if (r && r->Def() == x->Def()) continue;
      Comment(c, "/* Create triggers... */");
      Stmt(r ? x->AlterDef() : x->Def(), D::dboTrigger, x->ObjName(), r ? O::odbAlter : O::odbCreate,
           TStatType::stTrigger);
    }
  }
  if (co.Contains(TCmpObjType::coGenerator)) {
    bool c = false;
    // Placed after the procedures and triggers have their new bodies, so that an old body no
    // longer refers to a generator about to go.
    for (TGnrData* g : Of<TGnrData>(t, K::Gnr)) {
      if (g->RefObj()) continue;
      Comment(c, "/* Drop generator... */");
      DoLogNextLine("Drop generator: " + g->ObjName());
      Stmt(g->DropDef(), D::dboGenerator, g->ObjName(), O::odbDrop);
    }
  }
  // Columns in the reference's order: the kept ones as the customer has
  // them, the added ones at the end, then moved where the reference has them.
  if (co.Contains(TCmpObjType::coTable)) {
    bool c = false;
    for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
      auto* r = dynamic_cast<TTblData*>(tb->RefObj());
      if (!r) continue;
      // The reference has A, B, C and the customer A, C: the added B makes have A, C, B, which
      // differs from want, so columns are moved. With A, B at the customer, have equals want and
      // nothing is written.
      std::vector<std::string> want, have;
      for (auto& [k, f] : tb->Flds) want.push_back(f->ObjName());
      for (auto& [k, f] : r->Flds)
        if (f->RefObj()) have.push_back(f->ObjName());
      for (auto& [k, f] : tb->Flds)
        if (!f->RefObj()) have.push_back(f->ObjName());
      if (have == want) continue;
      // Positions count from 1 and are set in ascending order, so each move leaves the earlier
      // columns in place: A, C, B stays so after A to 1, and B to 2 gives A, B, C.
      for (size_t i = 0; i < want.size(); ++i) {
        Comment(c, "/* Field positions... */");
        Stmt("ALTER TABLE " + q(tb->ObjName()) + " ALTER COLUMN " + q(want[i]) + " POSITION " + std::to_string(i + 1),
             D::dboField, want[i], O::odbAlter);
      }
    }
  }
  if (co.Contains(TCmpObjType::coRole)) {
    bool c = false;
    for (TRolData* x : Of<TRolData>(m, K::Rol)) {
      // The list also holds entries that are not roles; only those of type usrRol can be created.
      // Roles come before the grants that may name them.
      if (x->RefObj() || x->UsrType != TUsrType::usrRol) continue;
      Comment(c, "/* Create roles... */");
      Stmt(x->Def(), D::dboRole, x->ObjName(), O::odbCreate);
    }
  }
  if (co.Contains(TCmpObjType::coGrant)) {
    bool c = false;
    // Grants are judged by presence alone, not by text. Revokes precede grants, so that a new
    // grant isn't taken back by an old one's removal.
    for (TGntData* x : Of<TGntData>(t, K::Gnt)) {
      if (x->RefObj()) continue;
      Comment(c, "/* Revoke... */");
      Stmt(x->DropDef(), D::dboGrant, x->ObjName(), O::odbDrop);
    }
    bool g = false;
    for (TGntData* x : Of<TGntData>(m, K::Gnt)) {
      if (x->RefObj()) continue;
      Comment(g, "/* Grant... */");
      Stmt(x->Def(), D::dboGrant, x->ObjName(), O::odbCreate);
    }
  }
  if (co.Contains(TCmpObjType::coRole)) {
    bool c = false;
    // Follows the grant step, so the privileges involved are revoked by their own statements
    // before a role disappears.
    for (TRolData* x : Of<TRolData>(t, K::Rol)) {
      if (x->RefObj() || x->UsrType != TUsrType::usrRol) continue;
      Comment(c, "/* Drop roles... */");
      DoLogNextLine("Drop role: " + x->ObjName());
      Stmt(x->DropDef(), D::dboRole, x->ObjName(), O::odbDrop);
    }
  }
  // Domains the reference lacks go last, once no column uses them any more.
  if (co.Contains(TCmpObjType::coDomain)) {
    bool c = false;
    for (TDmnData* d : Of<TDmnData>(t, K::Dmn)) {
      if (d->RefObj()) continue;
      Comment(c, "/* Drop domains... */");
      DoLogNextLine("Drop domain: " + d->ObjName());
      Stmt("DROP DOMAIN " + q(d->ObjName()), D::dboDomain, d->ObjName(), O::odbDrop);
    }
  }
  // The last statement is already in the executor when this hook runs.
  if (OnAfterCompare) OnAfterCompare();
}

}  // namespace updater
