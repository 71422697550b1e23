/*
 * Builds the SQL text of a trigger and issues the statements that bring a target's triggers in
 * line with a master's. Definitions are composed as header plus body, so one header can carry the
 * real, the source or the empty body. Emptying a body frees the objects it used; AssignEmptyBody
 * then flags the master trigger, and AlterTriggers writes the real body back. RefObj pairs a
 * trigger with its counterpart on the other side, and a null RefObj selects it for creating or
 * dropping. The steps pass state through the triggers themselves, so their order matters.
 */
#include "updater/core/model/triggers.h"

#include "platform/util/text/text.h"
#include "updater/core/model/bases.h"
#include "updater/core/model/object_lists.h"
#include "updater/core/executor/statements.h"

namespace updater {

using platform::util::Trim;

TTrgData::TTrgData(TCustomObjs* aObjs) : TDbObj(aObjs) { fObjType = TDbObject::dboTrigger; }

TTrgData::~TTrgData() { Flds.clear(); }

// The owner is looked up again when the name changes or when no owner was found last time, so a
// table or view filed later is still picked up. A table wins over a view of the same name.
void TTrgData::SetOwnName(const std::string& v) {
  if (v != fOwnName || !fOwnObj) {
    fOwnObj = nullptr;
    if (auto* objs = dynamic_cast<TObjs*>(fObjs)) {
      fOwnObj = objs->GetTable(v);
      if (!fOwnObj) fOwnObj = objs->GetView(v);
    }
  }
  fOwnName = v;
}

void TTrgData::SetRestoreBody(bool v) {
  fRestoreBody = v;
  if (auto* r = dynamic_cast<TTrgData*>(fRefObj)) r->fRestoreBody = v;
}

void TTrgData::Assign(const TTrgData& o) {
  fObjType = o.fObjType;
  fObjName = o.fObjName;
  // Going through the setter resolves the owner in this object's own list; copying the pointer
  // would tie the trigger to an object of the other list.
  SetOwnName(o.fOwnName);
  SourceBody = o.SourceBody;
  Typ = o.Typ;
  fBody = o.fBody;
  Active = o.Active;
  BefAft = o.BefAft;
  InsUpdDel = o.InsUpdDel;
  Position = o.Position;
  fDescription = o.fDescription;
}

std::string TTrgData::EventClause() const {
  if (fOwnName == "DATABASE") return "ON " + EventType + std::string(CRLF);
  // Adding one to Typ turns it into bit fields: bit 0 is the phase, then come three two-bit event
  // slots. Typ 17 gives 18, which is even, so BEFORE; the slots read 1, 2 and 0, giving "BEFORE
  // INSERT OR UPDATE".
  const int t = Typ + 1;
  std::string s = (t % 2 == 0) ? "BEFORE " : "AFTER ";
  static const char* words[] = {"", "INSERT", "UPDATE", "DELETE"};
  bool first = true;
  for (int shift : {1, 3, 5}) {
    const int w = (t >> shift) & 3;
    if (!w) continue;
    if (!first) s += " OR ";
    s += words[w];
    first = false;
  }
  return s;
}

std::string TTrgData::HeaderWith(const std::string& body) const {
  std::string s = "CREATE TRIGGER " + QuoteIdent(fObjName);
  if (fOwnName == "DATABASE")
    s += std::string(CRLF);
  else
    s += " FOR " + QuoteIdent(fOwnName) + std::string(CRLF);
  s += Active ? "ACTIVE " : "INACTIVE ";
  s += EventClause();
  s += " POSITION " + std::to_string(Position) + " " + std::string(CRLF);
  return s + body;
}

std::string TTrgData::Header() const { return HeaderWith({}); }
std::string TTrgData::Def() const { return HeaderWith(fBody); }

std::string TTrgData::SourceDef() const {
  // The first call freezes the current body as the source text; later changes of fBody no longer
  // show here.
  if (SourceBody.empty()) const_cast<TTrgData*>(this)->SourceBody = fBody;
  return HeaderWith(SourceBody);
}

// Carries only the name and the body, so a change of table, event, position or active state cannot
// travel this way; AlterTriggers drops and creates the trigger for those.
std::string TTrgData::AlterDef() const {
  return "ALTER TRIGGER " + QuoteIdent(fObjName) + std::string(CRLF) + fBody;
}

std::string TTrgData::DropDef() const { return "DROP TRIGGER " + QuoteIdent(fObjName); }

std::string TTrgData::EmptyBody() const {
  return " AS Declare variable I integer;" + std::string(CRLF) + "BEGIN I = 0; END";
}

std::string TTrgData::EmptyDef() const { return HeaderWith(EmptyBody()); }

void TTrgData::AssignEmptyBody(bool /*aAddStatement*/) {
  if (!ObjCreated() || fBody == EmptyBody()) return;
  fBody = EmptyBody();
  // The empty body uses no other object, so the dependency records are switched off as well;
  // DoBeforeDrop reads the same kind of flag.
  for (auto& [n, d] : fUseOf) d->Active = false;
  if (fObjs)
    if (auto* master = dynamic_cast<TObjs*>(fObjs->ObjsMaster()))
      if (TDbObj* m = master->GetTrigger(fObjName)) m->SetRestoreBody(true);
  if (ObjCreated())
    AddStatement(AlterDef(), TStatType::stTrigger, fObjName, TDbObject::dboTrigger, TDbOperation::odbAlter);
}

// Before the drop, the other created triggers that depend on the owning view get the empty body,
// so that their code no longer refers to it. If the owner is not a view of the target list, only
// the inherited step runs.
void TTrgData::DoBeforeDrop() {
  if (fObjs)
    if (auto* target = dynamic_cast<TObjs*>(fObjs->ObjsTarget()))
      if (TDbObj* view = target->GetView(fOwnName))
        for (auto& [n, d] : view->UseIn()) {
          auto* other = dynamic_cast<TTrgData*>(d->Obj);
          if (d->Active && other && other != this && other->ObjName() != fObjName && other->ObjCreated() &&
              other->Body() != other->EmptyBody()) {
            other->AssignEmptyBody(true);
            d->Active = false;
          }
        }
  TDbObj::DoBeforeDrop();
}

namespace {

// Returns a separate vector of plain pointers, so the steps do not walk the list itself while they
// drop or create. The list keeps ownership, and a null list gives an empty result.
std::vector<TTrgData*> Triggers(TCustomObjs* objs) {
  std::vector<TTrgData*> out;
  if (!objs) return out;
  for (auto& [k, o] : objs->List(TObjList::Trg))
    if (auto* t = dynamic_cast<TTrgData*>(o.get()); t && !t->CompExclude) out.push_back(t);
  return out;
}

void Comment(TCustomSQLExec* exec, const TDbObj* o, const std::string& text) {
  if (exec) exec->AddComment(o->GenComment(text));
}

void ClosingLine(TCustomSQLExec* exec) {
  if (exec) exec->AddComment(std::string(CRLF));
}

}  // namespace

void EmptyViewTriggersBeforeDrop(TCustomObjs* /*master*/, TCustomObjs* target, TCustomSQLExec* exec,
                                 TCmpObjSetType /*cmp*/) {
  for (TTrgData* t : Triggers(target)) {
    if (t->RefObj() || !t->OwnObj() || t->OwnObj()->ObjType() != TDbObject::dboView) continue;
    if (Trim(t->Body()) == Trim(t->EmptyBody())) continue;
    // The body has to be replaced before AlterDef is called, because AlterDef writes out whatever
    // body the trigger holds at that moment.
    t->SetBody(t->EmptyBody());
    Comment(exec, t, "Empty trigger body before drop...");
    if (exec)
      exec->Add(t->AlterDef(), TStatType::stTrigger, t->ObjName(), TDbObject::dboTrigger,
                TDbOperation::odbEmptyDrop);
  }
}

void DropTriggers(TCustomObjs* /*master*/, TCustomObjs* target, TCustomSQLExec* exec, TCmpObjSetType /*cmp*/) {
  bool any = false;
  for (TTrgData* t : Triggers(target)) {
    // ObjCreated is tested on each turn rather than once up front, so a trigger that has gone by
    // the time its turn comes is passed over.
    if (t->RefObj() || !t->ObjCreated()) continue;
    if (!any) Comment(exec, t, "Drop Trigger...");
    any = true;
    t->DropDependDef();
  }
  if (any) ClosingLine(exec);
}

void CreateTriggers(TCustomObjs* master, TCustomObjs* /*target*/, TCustomSQLExec* exec, TCmpObjSetType cmp) {
  bool any = false;
  for (TTrgData* t : Triggers(master)) {
    if (t->RefObj() || t->ObjCreated()) continue;
    if (!any) Comment(exec, t, "Create trigger...");
    any = true;
    t->CreateDependDef();
    if (exec && cmp.Contains(TCmpObjType::coDescription) && !t->Description().empty()) exec->AddDescription(t);
  }
  if (any) ClosingLine(exec);
}

void AlterTriggers(TCustomDBComparer* comparer) {
  TCustomSQLExec* exec = comparer->SQLExec();
  const TCmpObjSetType cmp = comparer->CompareObjects;
  const bool descriptions = cmp.Contains(TCmpObjType::coDescription);
  bool commented = false;
  for (TTrgData* t : Triggers(comparer->MObjs())) {
    auto* d = dynamic_cast<TTrgData*>(t->RefObj());
    bool changed = false;
    if (d && d->Def() != t->Def()) {
      changed = true;
      Comment(exec, t, "Alter exist trigger...");
      commented = true;
    } else if (d && t->RestoreBody()) {
      changed = true;
    } else if (!d && t->ObjCreated() && t->CreateBody != t->Body()) {
      changed = true;
      Comment(exec, t, "Alter created trigger...");
      commented = true;
    }
    if (changed) {
      const bool ib6 = comparer->DatabaseType == TDatabaseType::dbInterBase &&
                       comparer->IBServerOptions().SQLServerVersion >= TIBSQLServerVersionType::st_InterBase_6x;
      // Both sides carry the same kind of empty body in EmptyDef, so a difference can only lie in
      // the header, and that calls for drop and create.
      if (d && d->EmptyDef() != t->EmptyDef()) {
        d->DropDependDef();
        t->CreateDependDef();
      } else if (ib6) {
        if (!d || d->Body() != t->Body() || t->RestoreBody()) {
          t->DoBeforeCreate();
          if (exec)
            exec->Add(t->AlterDef(), TStatType::stTrigger, t->ObjName(), TDbObject::dboTrigger,
                      TDbOperation::odbAlter);
          t->DoAfterCreate();
        }
      } else {
        if (d) d->DropDependDef();
        t->DoBeforeCreate();
        // A trigger that already exists on this path only needs its body replaced; otherwise the
        // full definition is sent.
        if (t->ObjCreated()) {
          if (exec)
            exec->Add(t->AlterDef(), TStatType::stTrigger, t->ObjName(), TDbObject::dboTrigger,
                      TDbOperation::odbCreate);
        } else {
          if (exec)
            exec->Add(t->Def(), TStatType::stTrigger, t->ObjName(), TDbObject::dboTrigger, TDbOperation::odbCreate);
          t->DoAfterCreate();
        }
      }
      // Clears the flag on the counterpart too, through SetRestoreBody.
      t->SetRestoreBody(false);
      if (exec && descriptions && !t->Description().empty()) exec->AddDescription(t);
    } else if (exec && descriptions && d && d->Description() != t->Description()) {
      exec->AddDescription(t);
    }
  }
  if (commented) ClosingLine(exec);
}

}  // namespace updater
