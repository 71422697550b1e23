/*
 * Wires structures, extractors and a comparer together through pointers they do not own. Each
 * setter drops its free notification on the old component and asks for one on the new, and
 * Notification clears the pointer when a component goes away. An extractor also hooks its
 * structure's object list, so that ObjectTest decides which objects are accepted. The comparer
 * links the master and target lists to each other once both are present.
 */
#include "updater/core/model/bases.h"

#include "platform/util/text/text.h"
#include "updater/core/model/ident_quote.h"
#include "updater/core/executor/statements.h"

namespace updater {

using platform::util::TComponent;
using platform::util::TOperation;

TCustomDBStructure::~TCustomDBStructure() = default;

void TCustomDBStructure::Clear() {
  if (fObjs) fObjs->Clear();
  db_prefix.clear();
}

TDatabaseType TCustomDBStructure::DatabaseType() const {
  return fObjs ? fObjs->DatabaseType() : TDatabaseType::dbAbstract;
}

void TCustomDBStructure::SetDatabaseType(TDatabaseType t) {
  if (fObjs) fObjs->SetDatabaseType(t);
}

TCustomExtract::TCustomExtract() = default;
// Detaches first, since the list's accept hook holds this object's address. In a destructor the
// call runs this class's version, not an override.
TCustomExtract::~TCustomExtract() { SetDBStructure(nullptr); }

// Moves the extractor to another structure, or to none when Value is null. The old structure is
// unhooked only if it still names this extractor, so one that took it over since then keeps its
// hook.
void TCustomExtract::SetDBStructure(TCustomDBStructure* Value) {
  if (fStructure && fStructure->Extractor() == this) {
    fStructure->SetExtractor(nullptr);
    if (fStructure->Objs()) fStructure->Objs()->OnAccept_Obj = nullptr;
  }
  if (fStructure) RemoveFreeNotification(fStructure);
  fStructure = Value;
  if (Value) {
    FreeNotification(Value);
    Value->SetExtractor(this);
    if (Value->Objs())
      Value->Objs()->OnAccept_Obj = [this](void*, TDbObj* o, bool& accept) { accept = ObjectTest(o); };
  }
}

void TCustomExtract::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent == fStructure) fStructure = nullptr;
}

void TCustomExtract::DoProgressUpdate(int Value, int MaxValue) {
  if (fOnProgressUpdate) fOnProgressUpdate(this, Value, MaxValue);
}

void TCustomExtract::DoProgressUpdateEx(bool Detailed, const std::string& aText, int Value, int MaxValue) {
  if (OnProgressUpdateEx) OnProgressUpdateEx(this, Detailed, aText, Value, MaxValue);
}

void TCustomExtract::DoDebugMessage(const std::string& aText) {
  if (OnDebugMessage) OnDebugMessage(this, aText);
}

// Shows the message itself only when no handler is set, but records it in the message list either
// way.
void TCustomExtract::DoErrorMessage(const std::string& ErrMsg) {
  if (fOnErrorMessage)
    fOnErrorMessage(this, ErrMsg);
  else
    DoShowMessage(ErrMsg);
  fMsgMngr.AddMsg(ErrMsg, TMsgType::mt_Err, nullptr);
}

// The base reads nothing: it drops the messages of the last run and reports false.
bool TCustomExtract::ExtractDatabase() {
  fMsgMngr.Clear();
  return false;
}

namespace {
// Joins the lines, trims the whole and splits again, so blank lines at either end go while those
// in the middle stay. {"", " A*", "B ", ""} gives "A*" and "B". A blank line left in the middle is
// harmless, as PatternMatch rejects an empty pattern.
std::vector<std::string> TrimmedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  text = platform::util::Trim(text);
  std::vector<std::string> out;
  if (text.empty()) return out;
  for (const std::string& l : SplitLines(text)) out.push_back(l);
  return out;
}
}  // namespace

void TCustomExtract::SetIncludeObjsNames(const std::vector<std::string>& lines) { fInclObjsNames = TrimmedLines(lines); }
void TCustomExtract::SetExcludeObjsNames(const std::vector<std::string>& lines) { fExclObjsNames = TrimmedLines(lines); }

// Takes ownership at once, so the object is also freed when there is no structure or list to hold
// it.
void TCustomExtract::AddObj(std::unique_ptr<TDbObj> aObj) {
  if (!aObj || !fStructure || !fStructure->Objs()) return;
  if (!NameTest(aObj->ObjName(), aObj->ObjType())) return;  // freed here
  fStructure->Objs()->AddObj(std::move(aObj), true);
}

bool PatternMatch(const std::string& name, const std::string& pattern) {
  if (pattern.empty()) return false;
  std::string p = pattern;
  for (char& c : p)
    if (c == '*') c = '%';
  // Exactly one wildcard is accepted, and not on its own. "TMP*" matches TMP_A but not A_TMP; "%",
  // "A%B" and "TMP" match nothing. Case counts.
  const size_t wild = std::count(p.begin(), p.end(), '%');
  if (wild != 1 || p.size() < 2) return false;
  if (p.back() == '%') return name.rfind(p.substr(0, p.size() - 1), 0) == 0;
  if (p.front() == '%') return platform::util::EndsStr(p.substr(1), name);
  return false;
}

// An exclude pattern wins over an include pattern, and an empty include list admits every name.
// The prefix can then only narrow the result.
bool TCustomExtract::NameTest(const std::string& aName, TDbObject aKind) {
  bool excluded = false;
  for (const auto& p : fExclObjsNames) excluded = excluded || PatternMatch(aName, p);
  bool included = fInclObjsNames.empty();
  for (const auto& p : fInclObjsNames) included = included || PatternMatch(aName, p);
  bool pass = included && !excluded;
  if (pass && fStructure && !fStructure->db_prefix.empty()) {
    using D = TDbObject;
    // Only these kinds must start with the prefix; the others keep the verdict of the patterns.
    switch (aKind) {
      case D::dboTable: case D::dboProcedure: case D::dboFunction: case D::dboException:
      case D::dboDomain: case D::dboView: case D::dboGenerator: case D::dboEvent:
        pass = aName.rfind(fStructure->db_prefix, 0) == 0;
        break;
      default:
        break;
    }
  }
  // The handler receives the verdict by reference and has the last word, in either direction.
  if (OnAcceptObj) OnAcceptObj(this, aName, aKind, pass);
  return pass;
}

// A handler in OnAccept_Obj replaces the name tests altogether, and accepts unless it says
// otherwise. Without one, the object's kind decides which name is tested.
bool TCustomExtract::ObjectTest(TDbObj* aObj) {
  if (OnAccept_Obj) {
    bool r = true;
    OnAccept_Obj(this, aObj, r);
    return r;
  }
  using D = TDbObject;
  switch (aObj->ObjType()) {
    case D::dboDomain: case D::dboFunction: case D::dboGenerator: case D::dboTable: case D::dboView:
    case D::dboTrigger: case D::dboProcedure: case D::dboException: case D::dboDefault: case D::dboRule:
    case D::dboPackage: case D::dboRole: case D::dboPublication: case D::dboSchema: case D::dboOperator:
    case D::dboOperatorClass: case D::dboConversion: case D::dboEvent:
      return NameTest(aObj->ObjName(), aObj->ObjType());
    // Judged by GetOwnName as if it were a table, so the table prefix rule applies and not the
    // object's own name.
    case D::dboIndex: case D::dboExprIndex: case D::dboConstraint: case D::dboPKey: case D::dboFKey:
    case D::dboUnique: case D::dboCheck:
      return NameTest(aObj->GetOwnName(), D::dboTable);
    default:
      return true;
  }
}

TCustomDBComparer::TCustomDBComparer() = default;

TCustomDBComparer::~TCustomDBComparer() {
  // The assigned executor is not owned and may be the internal one, so the pointer is cleared
  // before that is freed.
  fSQLExec = nullptr;
  fInternalSQLExec.reset();
}

void TCustomDBComparer::SetDBStructureMaster(TCustomDBStructure* Value) {
  SetStructure(fDBMaster, Value, TCompareRoleType::crMasterRole);
}

void TCustomDBComparer::SetDBStructureTarget(TCustomDBStructure* Value) {
  SetStructure(fDBTarget, Value, TCompareRoleType::crTargetRole);
}

// Serves both roles; `field` is the master or the target pointer. The database type comes from the
// structure's extractor, so the extractor must be attached beforehand, and the structure set last
// decides the type.
void TCustomDBComparer::SetStructure(TCustomDBStructure*& field, TCustomDBStructure* Value, TCompareRoleType role) {
  if (field && field->Objs()) field->Objs()->SetLinkedObjs(nullptr);
  if (field) RemoveFreeNotification(field);
  field = Value;
  if (Value) {
    FreeNotification(Value);
    if (Value->Extractor()) {
      Value->Extractor()->ShowFullLog = fShowFullLog;
      DatabaseType = Value->Extractor()->DatabaseType;
    }
    if (Value->Objs()) Value->Objs()->SetCompareRole(role);
  }
  LinkObjs();
}

// Does nothing until both structures have lists, so the links appear when the second one is set
// and are renewed on each later change.
void TCustomDBComparer::LinkObjs() {
  if (!fDBMaster || !fDBTarget || !fDBMaster->Objs() || !fDBTarget->Objs()) return;
  fDBMaster->Objs()->SetCompareRole(TCompareRoleType::crMasterRole);
  fDBTarget->Objs()->SetCompareRole(TCompareRoleType::crTargetRole);
  fDBMaster->Objs()->SetLinkedObjs(fDBTarget->Objs());
  fDBTarget->Objs()->SetLinkedObjs(fDBMaster->Objs());
}

void TCustomDBComparer::SetExtractorMaster(TCustomExtract* e) {
  if (fExtractorMaster) RemoveFreeNotification(fExtractorMaster);
  fExtractorMaster = e;
  if (e) FreeNotification(e);
}

void TCustomDBComparer::SetExtractorTarget(TCustomExtract* e) {
  if (fExtractorTarget) RemoveFreeNotification(fExtractorTarget);
  fExtractorTarget = e;
  if (e) FreeNotification(e);
}

// An assigned executor goes before the internal one; null when there is neither.
TCustomSQLExec* TCustomDBComparer::SQLExec() const {
  return fSQLExec ? fSQLExec : fInternalSQLExec.get();
}

void TCustomDBComparer::SetSQLExec(TCustomSQLExec* Value) {
  if (fSQLExec) RemoveFreeNotification(fSQLExec);
  // Another executor makes the internal one needless. Null keeps it, so SQLExec falls back to it,
  // and assigning the internal one itself must not free it.
  if (fInternalSQLExec && Value && Value != fInternalSQLExec.get()) fInternalSQLExec.reset();
  fSQLExec = Value;
  if (Value) FreeNotification(Value);
}

void TCustomDBComparer::SetInternalSQLExec(std::unique_ptr<TCustomSQLExec> e) { fInternalSQLExec = std::move(e); }

void TCustomDBComparer::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation != TOperation::opRemove) return;
  // Every pointer is checked, without stopping at a match, because one component may fill several
  // places.
  if (AComponent == fDBMaster) fDBMaster = nullptr;
  if (AComponent == fDBTarget) fDBTarget = nullptr;
  if (AComponent == fSQLExec) fSQLExec = nullptr;
  if (AComponent == fExtractorMaster) fExtractorMaster = nullptr;
  if (AComponent == fExtractorTarget) fExtractorTarget = nullptr;
}

// Reaches the extractors through the structures. A structure set later gets the stored value in
// SetStructure.
void TCustomDBComparer::SetShowFullLog(bool v) {
  fShowFullLog = v;
  if (fDBMaster && fDBMaster->Extractor()) fDBMaster->Extractor()->ShowFullLog = v;
  if (fDBTarget && fDBTarget->Extractor()) fDBTarget->Extractor()->ShowFullLog = v;
}

std::string TCustomDBComparer::QuoteIdent(const std::string& Ident) const {
  // The qualifier is needed: inside the class the plain name would find this method, not the free
  // function.
  return updater::QuoteIdent(Ident, DatabaseType, fIBServerOptions.SQLServerVersion, fIBServerOptions.SQLDialect);
}

void TCustomDBComparer::DoLogNextLine(const std::string& LogLine) {
  if (OnLogNextLine) OnLogNextLine(this, LogLine);
}

// Unlike the extractor's version, this keeps no record of the message.
void TCustomDBComparer::DoErrorMessage(const std::string& text) {
  if (OnErrorMessage)
    OnErrorMessage(this, text);
  else
    DoShowMessage(text);
}

}  // namespace updater
