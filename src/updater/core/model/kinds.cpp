/*
 * Writes the create, alter, drop, grant and revoke statements for views, exceptions, external
 * functions, procedures, indices, constraints and grants. Objects keep their parts as data and
 * build the text on request, quoting names by the options of the list they belong to. Unnamed
 * constraints and grants have no name to be matched by, so their definition text, built in dialect
 * 1, serves as their key. Procedures can also swap their body for an empty one, and grants to the
 * same target are merged and the list then rekeyed.
 */
#include "updater/core/model/kinds.h"

#include "updater/core/model/object_lists.h"

namespace updater {

namespace {

const std::string kCrlf(CRLF);

// Runs `f` with the list's dialect at 1, where no name is quoted.
template <typename F>
std::string InDialect1(TCustomObjs* objs, F f) {
  // Without a list there are no options to switch, so the function runs as it is.
  if (!objs) return f();
  // A reference to the list's own options, not a copy: other objects of the list see dialect 1 too
  // while f runs, hence the saved value is put back before returning.
  auto& o = objs->IBServerOptions();
  const int saved = o.SQLDialect;
  o.SQLDialect = 1;
  std::string s = f();
  o.SQLDialect = saved;
  return s;
}

}  // namespace

// ---- views ----

TViwData::TViwData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboView); }

// Ties the column to the view the same way a table does. The view and the column need their names
// first, since OwnName and the key are copied here.
TFldData* TViwData::AddFld(std::unique_ptr<TFldData> f) {
  f->OwnName = fObjName;
  f->SetOwnObj(this);
  f->SetObjs(fObjs);
  Flds.emplace_back(f->ObjName(), std::move(f));
  return Flds.back().second.get();
}

std::string TViwData::Def() const {
  std::string s = "CREATE VIEW " + QuoteIdent(fObjName);
  if (!Flds.empty()) {
    s += "(";
    // Only the names are written, taken from the list keys, because a view's column types follow
    // from its query. The last name gets the closing parenthesis in place of a comma.
    for (size_t i = 0; i < Flds.size(); ++i) s += kCrlf + QuoteIdent(Flds[i].first) + (i + 1 < Flds.size() ? "," : ")");
  }
  return s + kCrlf + " AS " + kCrlf + fBody;
}

// ---- generators, exceptions ----

TGnrData::TGnrData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboGenerator); }

TExcData::TExcData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboException); }

std::string TExcData::Def() const {
  return "CREATE EXCEPTION " + QuoteIdent(fObjName) + " " + QuoteLiteral(Msg, TDatabaseType::dbInterBase);
}

std::string TExcData::AlterDef() const {
  return "ALTER EXCEPTION " + QuoteIdent(fObjName) + " " + QuoteLiteral(Msg, TDatabaseType::dbInterBase);
}

// ---- external functions ----

TUdfData::TUdfData(TCustomObjs* aObjs) : TDbObj(aObjs), RtnFld(aObjs) {
  SetObjType(TDbObject::dboFunction);
  // The return field is a plain member that AddFld never sees, so its owner is set here.
  // FieldTypeDef needs it to leave the segment size out of a returned blob.
  RtnFld.SetOwnObj(this);
}

std::string TUdfData::Def() const {
  std::string s = "DECLARE EXTERNAL FUNCTION " + QuoteIdent(fObjName) + kCrlf;
  // Arguments are written by type alone, through TypeDef, since the declaration doesn't name them.
  for (size_t i = 0; i < PrmList.size(); ++i) s += PrmList[i].second->TypeDef() + (i + 1 < PrmList.size() ? ", " : "");
  if (!PrmList.empty()) s += kCrlf;
  // When the result comes back through an argument, TypeDef gives "PARAMETER n", so this line
  // reads, for example, "RETURNS PARAMETER 2".
  s += "RETURNS " + RtnFld.TypeDef() + (FreeIt ? " FREE_IT" : "") + kCrlf;
  s += "ENTRY_POINT " + QuoteLiteral(EntryPoint, TDatabaseType::dbInterBase) + " MODULE_NAME " +
       QuoteLiteral(ModuleName, TDatabaseType::dbInterBase);
  return s;
}

// ---- procedures ----

TPrcData::TPrcData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboProcedure); }

TFldData* TPrcData::AddParam(std::unique_ptr<TFldData> f, bool output) {
  f->OwnName = fObjName;
  f->SetOwnObj(this);
  f->SetObjs(fObjs);
  // The parameter kind makes TypeDef write a default as "= value".
  f->SetKind(TDbObject::dboParam);
  f->InOut = output ? TParamInOutType::ioOut : TParamInOutType::ioIn;
  TFldList& l = output ? fReturns : fParams;
  l.emplace_back(f->ObjName(), std::move(f));
  return l.back().second.get();
}

// Destroys the parameters, so pointers obtained from AddParam become invalid.
void TPrcData::ClearParams() {
  fParams.clear();
  fReturns.clear();
}

std::string TPrcData::ParamDef(bool /*ReturnsDef*/) const {
  // Expects a non-empty list, which both callers check: it cuts the last comma and line break and
  // puts the closing parenthesis there.
  const auto part = [](const TFldList& l) {
    std::string s;
    for (const auto& [k, f] : l) s += f->Def() + "," + kCrlf;
    return s.substr(0, s.size() - 1 - kCrlf.size()) + ")" + kCrlf;
  };
  std::string s;
  if (!fParams.empty()) s += "(" + part(fParams);
  if (!fReturns.empty()) s += " RETURNS(" + part(fReturns);
  return s;
}

// The verb must bring its own trailing blank, as in "ALTER ".
std::string TPrcData::Head(const char* verb) const {
  return std::string(verb) + "PROCEDURE " + QuoteIdent(fObjName) + ParamDef() + " AS" + kCrlf;
}

std::string TPrcData::Def() const { return Head("CREATE ") + fBody; }
std::string TPrcData::AlterDef() const { return Head("ALTER ") + fBody; }
std::string TPrcData::DropDef() const { return CompExclude ? std::string() : "DROP PROCEDURE " + QuoteIdent(fObjName); }
// With output parameters the empty body uses SUSPEND, so code that selects from the procedure can
// still be compiled against it.
std::string TPrcData::EmptyBody() const { return fReturns.empty() ? " BEGIN EXIT; END" : " BEGIN SUSPEND; END"; }
std::string TPrcData::EmptyDef() const { return CompExclude ? std::string() : Head("CREATE ") + EmptyBody(); }
std::string TPrcData::AlterEmptyDef() const { return Head("ALTER ") + EmptyBody(); }

void TPrcData::SetRestoreBody(bool v) {
  fRestoreBody = v;
  // Marks the counterpart too. Its field is written directly instead of through SetRestoreBody, so
  // two procedures that refer to each other don't call back and forth.
  if (auto* r = dynamic_cast<TPrcData*>(fRefObj)) r->fRestoreBody = v;
}

// Empties the body of a created procedure so that it no longer depends on other objects. A second
// call does nothing, because the body already equals EmptyBody.
void TPrcData::AssignEmptyBody(bool GenSQL) {
  if (!ObjCreated() || fBody == EmptyBody()) return;
  // The body has to change before the statement below is built, as AlterDef and Def both read
  // fBody.
  fBody = EmptyBody();
  // An empty body uses no other object, so its recorded dependencies are switched off rather than
  // deleted.
  for (auto& [k, d] : fUseOf) d->Active = false;
  // The procedure of the same name in the master list is flagged, so the real body is known to
  // need putting back.
  if (fObjs)
    if (TCustomObjs* m = fObjs->ObjsMaster())
      if (TDbObj* p = m->Find(TObjList::Prc, fObjName)) p->SetRestoreBody(true);
  if (GenSQL) {
    AddStatement(AlterDef(), TStatType::stProcedure, fObjName, TDbObject::dboProcedure, TDbOperation::odbEmpty);
    CurrentDefinition = Def();
  }
}

// ---- indices ----

TIdxData::TIdxData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboIndex); }

std::string TIdxData::FieldsSeq() const {
  std::string s;
  for (size_t i = 0; i < Flds.size(); ++i) s += (i ? ", " : "") + QuoteIdent(Flds[i].first);
  return s;
}

std::string TIdxData::Def() const {
  std::string s = std::string("CREATE ") + (Unique ? "UNIQUE " : "") + (Desc ? "DESC " : "") + "INDEX " +
                  QuoteIdent(fObjName) + " ON " + QuoteIdent(TblName);
  // An index on an expression has a body and ignores the field list. Nothing is put between
  // "COMPUTED BY" and the body, so the body must start with its own blank or parenthesis.
  return fBody.empty() ? s + "(" + FieldsSeq() + ")" : s + " COMPUTED BY" + fBody;
}

// ---- constraints ----

TCtrData::TCtrData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboConstraint); }

// Sets the constraint type and the object kind together. Change the type through here, or
// ConstraintDef and code that goes by the kind will disagree.
void TCtrData::SetType(TConstraintType t) {
  ctType = t;
  switch (t) {
    case TConstraintType::ctPKey: SetObjType(TDbObject::dboPKey); break;
    case TConstraintType::ctFKey: SetObjType(TDbObject::dboFKey); break;
    case TConstraintType::ctUnique: SetObjType(TDbObject::dboUnique); break;
    case TConstraintType::ctCheck: SetObjType(TDbObject::dboCheck); break;
    default: SetObjType(TDbObject::dboConstraint); break;
  }
}

// For display: the given name, then the system name, then the whole definition.
std::string TCtrData::GetCaption() const {
  if (!fObjName.empty()) return fObjName;
  if (!SysName.empty()) return SysName;
  return Def();
}

// Unlike the caption, this skips SysName: the server generates such names, so equal constraints in
// two databases can have different ones. The definition text matches them instead, and dialect 1
// keeps quoting from making the keys differ.
std::string TCtrData::GetObjKeyDef() const {
  if (!fObjName.empty()) return fObjName;
  return InDialect1(fObjs, [&] { return Def(); });
}

std::string TCtrData::ConstraintDef() const {
  const auto seq = [&](const std::vector<std::string>& l) {
    std::string s;
    for (size_t i = 0; i < l.size(); ++i) s += (i ? ", " : "") + QuoteIdent(l[i]);
    return s;
  };
  const auto action = [](TUDAction a) -> std::string {
    switch (a) {
      case TUDAction::udaRestrict: return "RESTRICT";
      case TUDAction::udaCascade: return "CASCADE";
      case TUDAction::udaDefault: return "SET DEFAULT";
      case TUDAction::udaNull: return "SET NULL";
      default: return {};
    }
  };
  std::string s = fObjName.empty() ? std::string() : "CONSTRAINT " + QuoteIdent(fObjName) + " ";
  switch (ctType) {
    case TConstraintType::ctPKey: s += "PRIMARY KEY (" + seq(Flds) + ")"; break;
    case TConstraintType::ctUnique: s += "UNIQUE (" + seq(Flds) + ")"; break;
    case TConstraintType::ctFKey: {
      s += "FOREIGN KEY (" + seq(Flds) + ") REFERENCES " + QuoteIdent(RefTblName);
      if (!RefFlds.empty()) s += " (" + seq(RefFlds) + ")";
      const int ods = fObjs ? fObjs->ODSMajorVersionOfTarget() : 0;
      // Update and delete actions are written for targets above ODS 8, and also when the version
      // is unknown, which 0 stands for. NO ACTION is left out as it is the default.
      if (ods == 0 || ods > 8) {
        if (OnUpdate != TUDAction::udaNoAction) s += " ON UPDATE " + action(OnUpdate);
        if (OnDelete != TUDAction::udaNoAction) s += " ON DELETE " + action(OnDelete);
      }
      break;
    }
    // Returns at once because a check has no index to name in a USING clause. The body follows the
    // word directly and must bring its own parentheses.
    case TConstraintType::ctCheck: s += "CHECK" + fBody; return s;
    default: break;
  }
  if (!UsingIndex.empty()) s += kCrlf + (UsingDescIndex ? "USING DESC INDEX " : "USING INDEX ") + QuoteIdent(UsingIndex);
  return s;
}

std::string TCtrData::Def() const { return "ALTER TABLE " + QuoteIdent(TblName) + " ADD " + ConstraintDef(); }

// An unnamed constraint can be dropped only by the name the server gave it. With neither name
// known the result is empty, so callers must expect no statement.
std::string TCtrData::DropDef() const {
  const std::string n = fObjName.empty() ? SysName : fObjName;
  if (n.empty()) return {};
  return "ALTER TABLE " + QuoteIdent(TblName) + " DROP CONSTRAINT " + QuoteIdent(n);
}

// ---- roles, grants ----

TRolData::TRolData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboRole); }

TGntData::TGntData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboGrant); }

std::string TGntData::FldsSeq() const {
  if (Flds.empty()) return {};
  std::string s = " (";
  for (size_t i = 0; i < Flds.size(); ++i) s += (i ? ", " : "") + QuoteIdent(Flds[i]);
  return s + ")";
}

// Builds the list in a fixed order, so equal sets give equal text, which the keys rely on. INSERT
// with SELECT gives "INSERT, SELECT" however the set was filled.
std::string TGntData::PrivilegeList(bool forRevoke) const {
  using P = TGrantPrivilege;
  if (Privilege.Contains(P::gntAll)) return "ALL";
  const TGrantPrivilegeSet five{P::gntInsert, P::gntUpdate, P::gntDelete, P::gntSelect, P::gntReferences};
  // The five table privileges shorten to ALL for tables; a grant does so for views and unknown
  // kinds too, while a revoke spells them out there.
  const bool tableLike = forRevoke ? GntObjType == TDbObject::dboTable
                                   : (GntObjType == TDbObject::dboUnknown || GntObjType == TDbObject::dboTable ||
                                      GntObjType == TDbObject::dboView);
  std::vector<std::string> names;
  if (tableLike && Privilege == five) {
    names.push_back("ALL");
  } else {
    static constexpr std::pair<P, const char*> kOrder[] = {{P::gntDelete, "DELETE"},
                                                           {P::gntInsert, "INSERT"},
                                                           {P::gntSelect, "SELECT"},
                                                           {P::gntUpdate, "UPDATE"},
                                                           {P::gntReferences, "REFERENCES"}};
    for (const auto& [p, n] : kOrder)
      if (Privilege.Contains(p)) names.push_back(n);
  }
  // A revoke leaves EXECUTE out here because DropDef writes it together with "ON PROCEDURE".
  if (!forRevoke) {
    if (Privilege.Contains(P::gntConnect)) names.push_back("CONNECT");
    if (Privilege.Contains(P::gntExecute)) names.push_back("EXECUTE");
  }
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + names[i];
  return s;
}

std::string TGntData::GranteePrefix() const {
  switch (GntUserType) {
    case TDbObject::dboProcedure: return "PROCEDURE ";
    case TDbObject::dboTrigger: return "TRIGGER ";
    case TDbObject::dboView: return "VIEW ";
    default: return {};
  }
}

std::string TGntData::Def() const {
  if (GntObjType == TDbObject::dboRole) {
    return "GRANT " + QuoteIdent(GntObjName) + " TO " + QuoteIdent(User) + (Option == 1 ? " WITH ADMIN OPTION" : "");
  }
  // With no known object kind, a stored body is taken as the complete statement.
  if (GntObjType == TDbObject::dboUnknown && !fBody.empty()) return fBody;
  std::string s = "GRANT " + PrivilegeList(false) + FldsSeq();
  if (!GntObjName.empty())
    s += std::string(" ON ") + (GntObjType == TDbObject::dboProcedure ? "PROCEDURE " : "") + QuoteIdent(GntObjName);
  s += " TO " + GranteePrefix() + QuoteIdent(User);
  if (Option == 1) s += " WITH GRANT OPTION";
  return s;
}

std::string TGntData::DropDef() const {
  if (GntObjType == TDbObject::dboRole) return "REVOKE " + QuoteIdent(GntObjName) + " FROM " + QuoteIdent(User);
  std::string s = "REVOKE ";
  if (Option == 1) s += "GRANT OPTION FOR ";
  s += PrivilegeList(true);
  const bool exec = Privilege.Contains(TGrantPrivilege::gntExecute);
  // When EXECUTE is the sole privilege, the list is empty and the text still ends with the blank
  // of "REVOKE ", so no second one is added.
  if (exec) s += std::string(s.back() == ' ' ? "" : " ") + "EXECUTE ON PROCEDURE";
  s += (exec ? " " : " ON ") + QuoteIdent(GntObjName);
  return s + " FROM " + GranteePrefix() + QuoteIdent(User);
}

std::string TGntData::GetObjKeyDef() const {
  return InDialect1(fObjs, [&] { return Def(); });
}

// Compares everything but the privileges. The option counts, so grants with and without GRANT
// OPTION stay apart, and column lists must match in order as well.
bool TGntData::SameTarget(const TGntData& o) const {
  return User == o.User && GntObjName == o.GntObjName && GntUserType == o.GntUserType &&
         GntObjType == o.GntObjType && Option == o.Option && Flds == o.Flds;
}

// Keeps one entry per target: SELECT on T to U, followed by INSERT on T to U, leaves one grant
// with both. On a merge the new object is discarded, so callers mustn't keep a pointer to it.
void AddGrant(TCustomObjs& objs, std::unique_ptr<TGntData> g) {
  for (auto& [k, o] : objs.List(TObjList::Gnt)) {
    auto* e = dynamic_cast<TGntData*>(o.get());
    if (e && e->SameTarget(*g)) {
      e->Privilege = TGrantPrivilegeSet::FromBits(e->Privilege.Bits() | g->Privilege.Bits());
      return;
    }
  }
  g->SetObjs(&objs);
  objs.AddObj(std::move(g));
}

// Privileges are part of the key text, so a merge in AddGrant can leave an entry under an outdated
// key. Call this after the grants have been added.
void SortGrants(TCustomObjs& objs) {
  TKindList& l = objs.List(TObjList::Gnt);
  TKindList rekeyed;
  for (auto& [k, o] : l) {
    // The key is taken while o still holds the object; the next line moves it away.
    std::string key = o->ObjKeyDef();
    rekeyed.emplace(std::move(key), std::move(o));
  }
  l = std::move(rekeyed);
}

}  // namespace updater
