/*
 * Files database objects by kind in sorted maps that own them, and records which object uses
 * which. AddObj passes an object through the filters, picks its list with ObjListOf and files it
 * under its key, which Find later looks up. LinkDepend writes a dependency twice, once on the user
 * and once on the used object, and RemoveDepend strips the records that point at one object. Two
 * structures can be linked as master and target, and the role decides which of them a caller gets.
 */
#include "updater/core/model/object_lists.h"

#include <algorithm>

#include "updater/core/model/bases.h"
#include "updater/core/executor/statements.h"

namespace updater {

bool ObjListOf(TDbObject kind, TObjList& out) {
  using D = TDbObject;
  switch (kind) {
    case D::dboFunction: out = TObjList::Udf; return true;
    case D::dboDomain: out = TObjList::Dmn; return true;
    case D::dboTable: out = TObjList::Tbl; return true;
    case D::dboView: out = TObjList::Viw; return true;
    case D::dboProcedure: out = TObjList::Prc; return true;
    case D::dboTrigger: out = TObjList::Trg; return true;
    case D::dboIndex: case D::dboExprIndex: out = TObjList::Idx; return true;
    case D::dboGenerator: out = TObjList::Gnr; return true;
    // These constraint kinds share one list, so a primary key and a check with equal keys cannot
    // both be filed.
    case D::dboConstraint: case D::dboPKey: case D::dboFKey: case D::dboUnique: case D::dboCheck:
      out = TObjList::Ctr; return true;
    case D::dboException: out = TObjList::Exc; return true;
    case D::dboGrant: out = TObjList::Gnt; return true;
    case D::dboDefault: out = TObjList::Def; return true;
    case D::dboRule: out = TObjList::Rul; return true;
    case D::dboPackage: out = TObjList::Pkg; return true;
    case D::dboRole: case D::dboUser: out = TObjList::Rol; return true;
    case D::dboPublication: out = TObjList::Pbl; return true;
    case D::dboSchema: out = TObjList::Sch; return true;
    case D::dboOperator: out = TObjList::Opr; return true;
    case D::dboOperatorClass: out = TObjList::Opc; return true;
    case D::dboConversion: out = TObjList::Cnv; return true;
    case D::dboEvent: out = TObjList::Evt; return true;
    // The out parameter keeps its old value here, so callers must test the result before using it.
    default: return false;
  }
}

TCustomObjs::TCustomObjs() {
  // The target server of the updater is Firebird 3: names in its scripts are
  // quoted with that server's reserved words.
  fIBServerOptions.SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  fConnectionOptions.UserName = "SYSDBA";
}

TCustomObjs::~TCustomObjs() {
  TermString.clear();
  fConnectionOptions.UserName.clear();
  fConnectionOptions.Password.clear();
  // Dependency records point across objects: drop them all before any object goes.
  for (auto& l : lists_)
    for (auto& [k, o] : l) {
      o->UseIn().clear();
      o->UseOf().clear();
    }
  for (auto& l : lists_) l.clear();
}

// Empties the structure for another load. The connection options, event handlers, compare role and
// linked structure stay as they were.
void TCustomObjs::Clear() {
  MetaData.clear();
  for (auto& l : lists_)
    for (auto& [k, o] : l) {
      o->UseIn().clear();
      o->UseOf().clear();
    }
  for (auto& l : lists_) l.clear();
  fIBServerOptions.IBDatabaseOptions().Clear();
  TermString = ";";
  ExtractFrom = TExtractFromType::efUnknown;
  CurrentSchema.clear();
  CurrentSchemaPath.clear();
  DBDescription.clear();
}

TDbObj* TCustomObjs::Find(TObjList k, const std::string& key) const {
  const auto& l = List(k);
  auto it = l.find(key);
  return it == l.end() ? nullptr : it->second.get();
}

bool TCustomObjs::AddObj(std::unique_ptr<TDbObj> aObj, bool FreeNotAdded, std::unique_ptr<TDbObj>* rejected) {
  if (!aObj) return false;
  // Handing back needs both FreeNotAdded false and a place to put the object; otherwise the
  // parameter still owns it and frees it on return.
  auto refuse = [&]() {
    if (!FreeNotAdded && rejected) *rejected = std::move(aObj);
    return false;
  };
  bool accept = true;
  if (fDBStructure && fDBStructure->Extractor())
    accept = fDBStructure->Extractor()->NameTest(aObj->ObjName(), aObj->ObjType());
  // The handler receives the name test's verdict in accept and can overturn it either way; its
  // answer is final for this step.
  if (OnAccept_Obj) OnAccept_Obj(this, aObj.get(), accept);
  if (!accept) return refuse();
  // Searching backwards from position 0 makes this a prefix test: "IBE$LOG" is refused, "MY_IBE$"
  // is not.
  if (fDatabaseType == TDatabaseType::dbInterBase && fIBServerOptions.IBCompareOptions().IgnoreIBEObjects &&
      aObj->ObjName().rfind("IBE$", 0) == 0)
    return refuse();
  TObjList k;
  if (!ObjListOf(aObj->ObjType(), k)) {
    if (fDBStructure && fDBStructure->Extractor())
      fDBStructure->Extractor()->DoErrorMessage("Unknown DbObject to add (" + aObj->ClassName() + ")");
    return refuse();
  }
  const std::string key = aObj->ObjKeyDef();
  auto& l = List(k);
  // The first object filed under a key wins; a later one with the same key is refused, never
  // merged or swapped in.
  if (l.count(key)) return refuse();
  aObj->SetObjs(this);
  l.emplace(key, std::move(aObj));
  return true;
}

// Records that d1Obj uses d2Obj. A field name narrows one end of the link to that field: for a
// procedure using column ID of table ORDERS, the records join the procedure and ORDERS.ID, not
// ORDERS itself.
void TCustomObjs::LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, std::string FldName, int aPosX, int aPosY) {
  if (!d1Obj || !d2Obj) return;
  if (!FldName.empty()) {
    const TDbObject t2 = d2Obj->ObjType();
    TDbObj* f = nullptr;
    if ((t2 == TDbObject::dboTable || t2 == TDbObject::dboView) && (f = d2Obj->FindField(FldName))) {
      d2Obj = f;
      FldName.clear();
    } else if (d1Obj->ObjType() == TDbObject::dboTable &&
               (t2 == TDbObject::dboConstraint || t2 == TDbObject::dboDomain)) {
      // The table as a whole is linked first, then its field below. The empty field name makes the
      // inner call skip this block, so the recursion is one level deep.
      LinkDepend(d1Obj, d2Obj, {}, aPosX, aPosY);
      if ((f = d1Obj->FindField(FldName))) {
        d1Obj = f;
        FldName.clear();
      }
    } else if (t2 == TDbObject::dboProcedure) {
      // Procedures are linked as a whole, whichever parameter was named.
      FldName.clear();
    }
  }
  // Checking one side is enough, because both records are written together below. A repeated link
  // keeps the positions of the first.
  for (const auto& [n, d] : d1Obj->UseOf())
    if (d->Obj == d2Obj && d->ObjField == FldName) return;
  // A name still set here matched no field, and such a link is not recorded.
  if (!FldName.empty()) return;
  auto of = std::make_unique<TDependObj>(d2Obj);
  of->PosX = aPosX;
  of->PosY = aPosY;
  auto in = std::make_unique<TDependObj>(d1Obj);
  in->PosX = aPosX;
  in->PosY = aPosY;
  d1Obj->UseOf().emplace_back(d2Obj->ObjName(), std::move(of));
  d2Obj->UseIn().emplace_back(d1Obj->ObjName(), std::move(in));
}

void TCustomObjs::RemoveDepend(TDbObj* aObj) {
  const auto strip = [aObj](TDbObj* o) {
    // Only pointers are compared, so aObj itself is not read. Walking from the end keeps the
    // remaining indices valid after an erase.
    for (TDependList* l : {&o->UseOf(), &o->UseIn()})
      for (size_t i = l->size(); i-- > 0;)
        if ((*l)[i].second->Obj == aObj) l->erase(l->begin() + i);
  };
  for (TObjList k : {TObjList::Dmn, TObjList::Udf, TObjList::Viw, TObjList::Tbl, TObjList::Prc,
                     TObjList::Trg, TObjList::Ctr, TObjList::Exc, TObjList::Gnr, TObjList::Idx})
    for (auto& [key, o] : List(k)) {
      strip(o.get());
      // Table fields carry their own dependency records, since LinkDepend can attach a link to a
      // field, and they are in no kind list of their own.
      if (k == TObjList::Tbl)
        for (TDbObj* f : o->FieldList()) strip(f);
    }
}

// When this structure is not the master, the linked one is returned without a check of its role,
// and it is null when none is linked.
TCustomObjs* TCustomObjs::ObjsMaster() {
  return fCompareRole == TCompareRoleType::crMasterRole ? this : fLinkedObjs;
}

TCustomObjs* TCustomObjs::ObjsTarget() {
  return fCompareRole == TCompareRoleType::crTargetRole ? this : fLinkedObjs;
}

// Unlike ObjsTarget, this also checks the linked structure's role; 0 means that neither side is
// the target.
int TCustomObjs::ODSMajorVersionOfTarget() const {
  if (fCompareRole == TCompareRoleType::crTargetRole)
    return fIBServerOptions.IBDatabaseOptions().ODSMajorVersion;
  if (fLinkedObjs && fLinkedObjs->fCompareRole == TCompareRoleType::crTargetRole)
    return fLinkedObjs->fIBServerOptions.IBDatabaseOptions().ODSMajorVersion;
  return 0;
}

std::string TCustomObjs::db_prefix() const { return fDBStructure ? fDBStructure->db_prefix : std::string(); }

// The first handler found takes the line, in the order own event, extractor, executor; the others
// do not see it, and without a handler the line is dropped.
void TCustomObjs::DoLogNextLine(const std::string& aText) {
  if (OnLogNextLine) {
    OnLogNextLine(this, aText);
  } else if (fDBStructure && fDBStructure->Extractor() && fDBStructure->Extractor()->OnLogNextLine()) {
    fDBStructure->Extractor()->OnLogNextLine()(this, aText);
  } else if (SQLExec && SQLExec->OnLogNextLine) {
    SQLExec->OnLogNextLine(this, aText);
  }
}

// Both texts start out equal. Calling this again replaces the stored source with whatever Def
// gives at that moment.
void TObjs::SetSourceDefinition() {
  for (TObjList k : {TObjList::Viw, TObjList::Prc, TObjList::Trg})
    for (auto& [key, o] : List(k)) {
      o->SourceDefinition = o->Def();
      o->CurrentDefinition = o->SourceDefinition;
    }
}

TDbObj* TObjs::GetTableField(const std::string& table, const std::string& field) const {
  TDbObj* t = GetTable(table);
  return t ? t->FindField(field) : nullptr;
}

TDbObj* TObjs::GetViewField(const std::string& view, const std::string& field) const {
  TDbObj* v = GetView(view);
  return v ? v->FindField(field) : nullptr;
}

TDbObj* TObjs::GetProcParam(const std::string& proc, const std::string& param) const {
  TDbObj* p = GetProcedure(proc);
  if (!p) return nullptr;
  // Inputs are searched before outputs, so an input wins when both have the name. The comparison
  // is exact in letter case.
  for (TDbObj* x : p->Params())
    if (x->ObjName() == param) return x;
  for (TDbObj* x : p->Returns())
    if (x->ObjName() == param) return x;
  return nullptr;
}

}  // namespace updater
