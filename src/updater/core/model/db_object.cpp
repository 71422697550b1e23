/*
 * Builds names, description statements and drop texts for database objects, and runs two recursive
 * walks that add statements to the executor in dependency order. A create walk first visits what
 * the object uses (fUseOf), then adds the object's own text. A drop walk first drops or empties
 * what uses the object (fUseIn), then adds its drop. Both rely on the ObjCreated mark of each
 * object and the Active mark of each dependency record. They change these marks as they go, so the
 * statements produced depend on the order in which walks are started.
 */
#include "updater/core/model/db_object.h"

#include "updater/core/model/bases.h"
#include "updater/core/model/ident_quote.h"
#include "updater/core/model/object_lists.h"
#include "updater/core/executor/statements.h"
#include "updater/core/model/triggers.h"

namespace updater {

// Marks an object's walk as running for the walk's length.
class WalkGuard {
public:
  // Holds a reference, so the flag must outlive the guard. The caller tests the flag first,
  // because the destructor clears it whatever its earlier value was.
  WalkGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~WalkGuard() { flag_ = false; }

private:
  bool& flag_;
};

namespace {
// Accepts null, so the result of OwnObj() or a record's Obj can be passed without a check.
bool Is(const TDbObj* o, TDbObject t) { return o && o->ObjType() == t; }
}  // namespace

TDbObj::TDbObj(TCustomObjs* aObjs) : fObjs(aObjs) {}

// Frees the dependency records only; the objects they point to are not owned and stay alive.
TDbObj::~TDbObj() {
  fUseIn.clear();
  fUseOf.clear();
}

// Writes the counterpart's field directly instead of calling its setter, so two objects that refer
// to each other do not call back and forth forever.
void TDbObj::SetObjCreated(bool Value) {
  fObjCreated = Value;
  if (fRefObj) fRefObj->fObjCreated = Value;
}

std::string TDbObj::GetCaption() const {
  std::string s = ShortObjName();
  if (s.empty()) s = SysName;
  if (s.empty()) s = Def();
  return s;
}

// Strips the list's prefix only where the name starts with it: with prefix "APP_", "APP_ORDERS"
// gives "ORDERS" and "MY_APP_X" stays whole.
std::string TDbObj::ShortObjName() const {
  const std::string p = db_prefix();
  if (!p.empty() && fObjName.rfind(p, 0) == 0) return fObjName.substr(p.size());
  return fObjName;
}

// Swaps this list's prefix for the linked list's, giving the name to look for on the other side:
// "APP_ORDERS" becomes "DEV_ORDERS" when the linked prefix is "DEV_". Without a linked list the
// short name is returned.
std::string TDbObj::RefObjName() const {
  std::string p;
  if (fObjs && fObjs->LinkedObjs()) p = fObjs->LinkedObjs()->db_prefix();
  return p + ShortObjName();
}

TDatabaseType TDbObj::DatabaseType() const {
  return fObjs ? fObjs->DatabaseType() : TDatabaseType::dbAbstract;
}

TCustomSQLExec* TDbObj::SQLExec() const { return fObjs ? fObjs->SQLExec : nullptr; }

const TIBServerOptions* TDbObj::IBserverOptions() const {
  return fObjs ? &fObjs->IBServerOptions() : nullptr;
}

// An object outside a list counts as comparing every kind, so DescriptionDef() is not cut short
// for it.
TCmpObjSetType TDbObj::CompareObjects() const {
  return fObjs ? fObjs->CompareObjects : AllCmpObjects();
}

TUpdateDescriptionType TDbObj::UpdateDescriptionMode() const {
  // Without a list DatabaseType() is dbAbstract, so fObjs cannot be null inside this branch.
  if (DatabaseType() == TDatabaseType::dbInterBase)
    return fObjs->IBServerOptions().IBCompareOptions().UpdateDescriptionMode;
  return TUpdateDescriptionType::udDescribe;
}

std::string TDbObj::db_prefix() const { return fObjs ? fObjs->db_prefix() : std::string(); }

// Matches the exact name, case included. Kinds that do not override FieldList() have no fields and
// give null.
TDbObj* TDbObj::FindField(const std::string& name) const {
  for (TDbObj* f : FieldList())
    if (f->ObjName() == name) return f;
  return nullptr;
}

std::string TDbObj::QuoteIdent(const std::string& Ident) const {
  if (!fObjs) return Ident;
  const auto& o = fObjs->IBServerOptions();
  // The namespace qualifier is needed: a bare QuoteIdent would find this member function and hide
  // the free one.
  return updater::QuoteIdent(Ident, fObjs->DatabaseType(), o.SQLServerVersion, o.SQLDialect);
}

// Has a side effect: the executor's current schema is set before the text is built, even for an
// excluded object, whose text is empty.
std::string TDbObj::CreateDef() {
  if (TCustomSQLExec* e = SQLExec()) e->SetCurrentSchema(fSchema);
  if (CompExclude) return {};
  return Def();
}

// Starts with a comment line carrying the unquoted name and class. Kinds without a case here get
// that line alone, unless their class overrides the method.
std::string TDbObj::DropDef() const {
  std::string s = "/* Drop: " + fObjName + " (" + ClassName() + ")" + " */" + std::string(CRLF);
  const std::string n = QuoteIdent(fObjName);
  switch (fObjType) {
    case TDbObject::dboFunction: s += "DROP EXTERNAL FUNCTION " + n; break;
    case TDbObject::dboException: s += "DROP EXCEPTION " + n; break;
    case TDbObject::dboIndex: s += "DROP INDEX " + n; break;
    case TDbObject::dboDomain: s += "DROP DOMAIN " + n; break;
    case TDbObject::dboField: s += "ALTER TABLE " + QuoteIdent(GetOwnName()) + " DROP " + n; break;
    case TDbObject::dboRule: s += "DROP RULE " + n; break;
    case TDbObject::dboDefault: s += "DROP DEFAULT " + n; break;
    default: break;
  }
  return s;
}

// Returns nothing for an excluded object or when descriptions are not compared, and a plain
// comment on databases other than InterBase/Firebird. A table T described as "It's new" gives
// DESCRIBE TABLE T or COMMENT ON TABLE T IS, then 'It''s new' on the next line. Fields and
// parameters also need their owner's name, so they return early.
std::string TDbObj::DescriptionDef() const {
  if (CompExclude || !CompareObjects().Contains(TCmpObjType::coDescription)) return {};
  if (DatabaseType() != TDatabaseType::dbInterBase) return GenComment(fDescription);
  const std::string q = QuoteLiteral(fDescription, TDatabaseType::dbInterBase);
  const std::string qi = QuoteIdent(fObjName);
  const std::string crlf(CRLF);
  if (UpdateDescriptionMode() == TUpdateDescriptionType::udDescribe) {
    const char* kind = nullptr;
    switch (fObjType) {
      case TDbObject::dboDomain: kind = "DESCRIBE DOMAIN "; break;
      case TDbObject::dboTable: kind = "DESCRIBE TABLE "; break;
      case TDbObject::dboProcedure: kind = "DESCRIBE PROCEDURE "; break;
      case TDbObject::dboTrigger: kind = "DESCRIBE TRIGGER "; break;
      case TDbObject::dboException: kind = "DESCRIBE EXCEPTION "; break;
      case TDbObject::dboIndex: kind = "DESCRIBE INDEX "; break;
      case TDbObject::dboFunction: kind = "DESCRIBE FUNCTION "; break;
      case TDbObject::dboView: kind = "DESCRIBE VIEW "; break;
      case TDbObject::dboGenerator: kind = "DESCRIBE GENERATOR "; break;
      case TDbObject::dboRole: kind = "DESCRIBE ROLE "; break;
      case TDbObject::dboField: {
        TDbObj* o = OwnObj();
        return "DESCRIBE FIELD " + qi + (Is(o, TDbObject::dboView) ? " VIEW " : " TABLE ") +
               QuoteIdent(GetOwnName()) + crlf + q;
      }
      case TDbObject::dboParam:
        return "DESCRIBE PARAMETER " + qi + " PROCEDURE " + QuoteIdent(GetOwnName()) + crlf + q;
      default: return GenComment(fDescription);
    }
    // kind cannot be null here, since each case either sets it or returns.
    return kind + qi + crlf + q;
  }
  // The system tables are read-only on Firebird 3, so the script describes
  // objects with COMMENT ON also where the older system-table update was asked for.
  const char* kind = nullptr;
  switch (fObjType) {
    case TDbObject::dboDomain: kind = "COMMENT ON DOMAIN "; break;
    case TDbObject::dboTable: kind = "COMMENT ON TABLE "; break;
    case TDbObject::dboView: kind = "COMMENT ON VIEW "; break;
    case TDbObject::dboProcedure: kind = "COMMENT ON PROCEDURE "; break;
    case TDbObject::dboTrigger: kind = "COMMENT ON TRIGGER "; break;
    case TDbObject::dboFunction: kind = "COMMENT ON EXTERNAL FUNCTION "; break;
    case TDbObject::dboException: kind = "COMMENT ON EXCEPTION "; break;
    case TDbObject::dboGenerator: kind = "COMMENT ON GENERATOR "; break;
    case TDbObject::dboIndex: kind = "COMMENT ON INDEX "; break;
    case TDbObject::dboRole: kind = "COMMENT ON ROLE "; break;
    case TDbObject::dboField:
      return "COMMENT ON COLUMN " + QuoteIdent(GetOwnName()) + "." + qi + " IS" + crlf + q;
    case TDbObject::dboParam:
      return "COMMENT ON PARAMETER " + QuoteIdent(GetOwnName()) + "." + qi + " IS" + crlf + q;
    default: return GenComment(fDescription);
  }
  return kind + qi + " IS" + crlf + q;
}

// Without an executor the statement is dropped, yet the walks still update their marks.
void TDbObj::AddStatement(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                          TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName) {
  if (TCustomSQLExec* e = SQLExec()) e->Add(aText, aTyp, aObjName, aObjType, aOperation, aOwnName);
}

// True while another object that still exists depends on this one. A reference to itself does not
// count.
bool TDbObj::UseInActive() const {
  for (const auto& [name, d] : fUseIn)
    if (d->Active && d->Obj && d->Obj != this && d->Obj->ObjCreated()) return true;
  return false;
}

// The mirror image of UseInActive(): true while something this object needs has not been created
// yet.
bool TDbObj::UseOfActive() const {
  for (const auto& [name, d] : fUseOf)
    if (d->Active && d->Obj && d->Obj != this && !d->Obj->ObjCreated()) return true;
  return false;
}

void TDbObj::CreateDependDef() {
  if (fCreating) return;  // a cycle came back here: this object is already on its way
  WalkGuard guard(fCreating);
  // Prerequisites go first, so their statements stand before this one. This runs even for an
  // object that already exists, which then adds no statement of its own.
  DoBeforeCreate();
  if (!ObjCreated()) {
    if (fObjType == TDbObject::dboProcedure) {
      AddStatement(CreateDef(), TStatType::stProcedure, fObjName, TDbObject::dboProcedure,
                   TDbOperation::odbCreate);
    } else if (auto* trg = dynamic_cast<TTrgData*>(this)) {
      AddStatement(CreateDef(), TStatType::stTrigger, fObjName, TDbObject::dboTrigger,
                   TDbOperation::odbCreate);
      // Keeps the body that went into the create statement, separate from fBody, which a drop walk
      // may later empty.
      trg->CreateBody = fBody;
      for (auto& [name, d] : fUseIn) d->Active = false;
    } else {
      AddStatement(CreateDef(), TStatType::stStatement, ObjFullName(), fObjType, TDbOperation::odbCreate,
                   fObjType == TDbObject::dboField ? GetOwnName() : std::string());
      SetObjCreated(true);
    }
    // Descriptions are handed over after the create statement, because the server can only
    // describe an object that exists. A procedure also hands over those of its input and output
    // parameters; empty ones are skipped.
    if (CompareObjects().Contains(TCmpObjType::coDescription)) {
      TCustomSQLExec* e = SQLExec();
      if (e && fObjType == TDbObject::dboField && !fDescription.empty()) e->AddDescription(this);
      if (e && fObjType == TDbObject::dboProcedure) {
        if (!fDescription.empty()) e->AddDescription(this);
        for (TDbObj* p : Params())
          if (!p->Description().empty()) e->AddDescription(p);
        for (TDbObj* p : Returns())
          if (!p->Description().empty()) e->AddDescription(p);
      }
    }
    SetObjCreated(true);
  }
  DoAfterCreate();
}

void TDbObj::DoBeforeCreate() {
  // A field is added to its own table, so that table is not treated as something to create first.
  if (fObjType == TDbObject::dboField) {
    const std::string table = GetOwnName();
    for (auto& [name, d] : fUseOf)
      if (d->Obj && d->Obj->ObjName() == table && Is(d->Obj, TDbObject::dboTable)) d->Active = false;
  }
  TCustomObjs* target = fObjs ? fObjs->ObjsTarget() : nullptr;
  for (size_t i = 0; i < fUseOf.size(); ++i) {
    TDependObj* d = fUseOf[i].second.get();
    if (!d->Active || !d->Obj) continue;
    TDbObj* o = d->Obj;
    if (o->fCreating) continue;  // on its way already: a cycle
    // a. a table as a whole
    if (Is(o, TDbObject::dboTable) && d->ObjField.empty()) {
      // The table's create text is built inside the nested walk, so the switch must be set before
      // it and put back after it. Computed fields are left out, as this one gets its own
      // statement, unless this field uses another computed field of the same table; then they stay
      // in.
      if (IsComputedField()) {
        const bool keep = o->SkipComputedDef();
        o->SetSkipComputedDef(true);
        for (const auto& [n2, d2] : fUseOf)
          if (d2->Obj && d2->Obj->IsComputedField() && d2->Obj->OwnObj() == o) o->SetSkipComputedDef(false);
        o->CreateDependDef();
        o->SetSkipComputedDef(keep);
      } else if (!(Is(this, TDbObject::dboTable) && o->ObjName() == fObjName)) {
        o->CreateDependDef();
      }
      d->Active = false;
      continue;
    }
    // Tables used as a whole were handled above, so they are walked even when they exist; anything
    // else that exists needs no work.
    if (o->ObjCreated()) continue;
    if (Is(o, TDbObject::dboField) && Is(o->OwnObj(), TDbObject::dboTable)) {  // b
      if (!o->ObjCreated()) o->CreateDependDef();
      d->Active = false;
    } else if (fObjType == TDbObject::dboTrigger && Is(o, TDbObject::dboView)) {  // c
      o->CreateDependDef();
    } else if (Is(o, TDbObject::dboField) && Is(this, TDbObject::dboTable) &&
               o->GetOwnName() == fObjName) {  // d
      d->Active = false;
    } else if (Is(o, TDbObject::dboProcedure)) {  // e
      // A missing procedure is first created with an empty body, which is enough for its callers
      // to compile and lets procedures call each other in a circle. If A calls B, the order is
      // empty B, then A; the restore mark records that B's real body is still due. A null or
      // differently typed target also leads to the empty version.
      auto* tgt = dynamic_cast<TObjs*>(target);
      if (!tgt || !tgt->GetProcedure(o->ObjName())) {
        AddStatement(o->EmptyDef(), TStatType::stProcedure, o->ObjName(), TDbObject::dboProcedure,
                     TDbOperation::odbEmptyCreate);
        o->SetRestoreBody(true);
        o->SetObjCreated(true);
        d->Active = false;
      }
    } else if (Is(o, TDbObject::dboView)) {  // f
      if (!(Is(this, TDbObject::dboView) && o->ObjName() == fObjName)) o->CreateDependDef();
      d->Active = false;
    }
  }
}

void TDbObj::DropDependDef() {
  if (!ObjCreated()) return;
  if (fDropping) return;  // a cycle came back here
  if (fObjs) {
    // A table or generator that the master also has is never dropped here, because its rows or
    // current value would be lost.
    auto* master = dynamic_cast<TObjs*>(fObjs->ObjsMaster());
    if (master && fObjType == TDbObject::dboTable && master->GetTable(fObjName)) return;
    if (master && fObjType == TDbObject::dboGenerator && master->GetGenerator(fObjName)) return;
  }
  WalkGuard guard(fDropping);
  DoBeforeDrop();
  // Checked again because dropping dependents can already have removed this object: the drop of a
  // view or table marks its fields as gone.
  if (ObjCreated()) {
    // The fields vanish together with their table or view, so they are marked gone without
    // statements of their own.
    if (fObjType == TDbObject::dboTable || fObjType == TDbObject::dboView)
      for (TDbObj* f : FieldList()) f->SetObjCreated(false);
    std::string name = fObjName;
    // Constraints may have no name of their own; the statement is then filed under the system
    // name.
    if (name.empty() && (fObjType == TDbObject::dboConstraint || fObjType == TDbObject::dboPKey ||
                         fObjType == TDbObject::dboFKey || fObjType == TDbObject::dboUnique ||
                         fObjType == TDbObject::dboCheck))
      name = SysName;
    AddStatement(DropDef(), TStatType::stStatement, name, fObjType, TDbOperation::odbDrop,
                 fObjType == TDbObject::dboField ? GetOwnName() : std::string());
    SetObjCreated(false);
  }
  DoAfterDrop();
}

void TDbObj::DoBeforeDrop() {
  for (size_t i = 0; i < fUseIn.size(); ++i) {
    TDependObj* d = fUseIn[i].second.get();
    TDbObj* o = d->Obj;
    if (!o || o->fDropping) continue;  // a dependent whose own drop is under way: a cycle
    if (fObjType == TDbObject::dboField && fUseIn[i].first == GetOwnName()) d->Active = false;
    // An existing view is made active again even if an earlier walk had dealt with it, since it
    // would still block the drop.
    if (Is(o, TDbObject::dboView) && o->ObjCreated()) d->Active = true;
    if (!o->ObjCreated()) d->Active = false;
    if (!d->Active) continue;
    // A procedure is not dropped: emptying its body is enough to remove the reference. The
    // comparison keeps an already emptied one from being emptied again.
    if (Is(o, TDbObject::dboProcedure)) {
      if (o->Body() != o->EmptyBody()) o->AssignEmptyBody(true);
      d->Active = false;
    } else if (fObjType == TDbObject::dboView && o->IsComputedField()) {
      o->DropDependDef();
      d->Active = false;
    } else if (Is(o, TDbObject::dboView)) {
      o->DropDependDef();
      o->SetObjCreated(false);
      d->Active = false;
    } else if (Is(o, TDbObject::dboTrigger)) {
      // The body is replaced before AlterDef() is asked for the text. The trigger itself stays,
      // and one that is already empty gets no second statement.
      if (o->Body() != o->EmptyBody()) {
        o->SetBody(o->EmptyBody());
        AddStatement(o->AlterDef(), TStatType::stTrigger, o->ObjName(), TDbObject::dboTrigger,
                     TDbOperation::odbEmpty);
      }
      d->Active = false;
    } else if (Is(o, TDbObject::dboGrant)) {
      o->SetObjCreated(false);
      d->Active = false;
    }
  }
  // The procedure's own body is emptied in the model only, which releases what it used. The second
  // pass then drops dependents the first loop left active, except fields.
  if (fObjType == TDbObject::dboProcedure) {
    if (fBody != EmptyBody()) {
      fBody = EmptyBody();
      for (auto& [name, d] : fUseOf) d->Active = false;
    }
    for (size_t i = 0; i < fUseIn.size(); ++i) {
      TDependObj* d = fUseIn[i].second.get();
      if (d->Active && d->Obj && d->Obj->ObjCreated() && !Is(d->Obj, TDbObject::dboField)) {
        d->Obj->DropDependDef();
        d->Active = false;
      }
    }
  }
}

// The record has no list, so its own DatabaseType() is dbAbstract and it reaches no executor. It
// takes over the name and type of aObj at this moment; a later rename is not followed, and
// dboDepend remains only when aObj is null.
TDependObj::TDependObj(TDbObj* aObj) : TDbObj(nullptr), Obj(aObj) {
  fObjType = TDbObject::dboDepend;
  Active = true;
  if (aObj) {
    fObjName = aObj->ObjName();
    fObjType = aObj->ObjType();
  }
}

// The most specific form wins: a record on field ID of ORDERS shows "ORDERS (field: ID)", even if
// it is also marked computed.
std::string TDependObj::GetCaption() const {
  if (!ObjField.empty()) return fObjName + " (field: " + ObjField + ")";
  if (Computed) return "(+/-) " + fObjName;
  if (Obj) return Obj->GetCaption();
  return fObjName;
}

}  // namespace updater
