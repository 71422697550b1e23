#pragma once
// The base of every database object the updater reads, compares and writes:
// name, body, description, the two dependency lists, the marks the comparison
// runs on (RefObj, ObjCreated), the texts, and the create and drop walks that
// emit statements into the executor in an order that respects dependencies.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "updater/core/model/dbc_types.h"

namespace updater {

class TCustomObjs;
class TCustomSQLExec;
class TDependObj;
class TIBServerOptions;

// Dependency records keyed by the other object's name, in the order linked; owned.
using TDependList = std::vector<std::pair<std::string, std::unique_ptr<TDependObj>>>;

class TDbObj {
public:
  explicit TDbObj(TCustomObjs* aObjs);
  virtual ~TDbObj();
  TDbObj(const TDbObj&) = delete;
  TDbObj& operator=(const TDbObj&) = delete;

  // The runtime class name, as the drop comment and the filing error show it.
  virtual std::string ClassName() const { return "TDbObj"; }

  // 1-20: the operations every kind may override.
  virtual bool GetObjCreated() const { return fObjCreated; }
  virtual void SetObjCreated(bool Value);
  virtual std::string GetCaption() const;
  virtual int GetImageIndex() const { return ImageIndex; }
  virtual std::string GetObjKeyDef() const { return fObjName; }
  virtual std::string Def() const { return {}; }
  virtual std::string CompareDef() const { return Def(); }
  virtual void CreateDependDef();
  virtual void DropDependDef();
  virtual void DoBeforeDrop();
  virtual void DoAfterDrop() { SetObjCreated(false); }
  virtual void DoBeforeCreate();
  virtual void DoAfterCreate() { SetObjCreated(true); }
  virtual std::string CreateDef();
  virtual std::string DropDef() const;
  virtual std::string AlterDef() const { return "/* Alter <...> */"; }
  virtual std::string SourceDef() const { return SourceDefinition.empty() ? Def() : SourceDefinition; }
  virtual std::string GenComment(const std::string& aComment) const { return "/* " + aComment + " */"; }
  virtual std::string QuoteIdent(const std::string& Ident) const;
  virtual std::string DescriptionDef() const;

  // What the walks need of the kinds that the kind classes provide.
  // The table or view of a field, the owner of a trigger, index or constraint.
  virtual std::string GetOwnName() const { return {}; }
  virtual TDbObj* OwnObj() const { return nullptr; }
  // The fields of a table or view.
  virtual std::vector<TDbObj*> FieldList() const { return {}; }
  TDbObj* FindField(const std::string& name) const;
  // A table's switch that leaves computed fields out of its create text.
  virtual bool SkipComputedDef() const { return false; }
  virtual void SetSkipComputedDef(bool) {}
  // Procedures and triggers: the neutral body, the header with it, the restore mark.
  virtual std::string EmptyBody() const { return {}; }
  virtual std::string EmptyDef() const { return {}; }
  virtual void SetRestoreBody(bool) {}
  virtual void AssignEmptyBody(bool /*aAddStatement*/) {}
  // A procedure's input and output parameters.
  virtual std::vector<TDbObj*> Params() const { return {}; }
  virtual std::vector<TDbObj*> Returns() const { return {}; }

  bool UseInActive() const;
  bool UseOfActive() const;
  bool IsComputedField() const { return fObjType == TDbObject::dboField && !fBody.empty(); }

  // Properties.
  TDbObj* RefObj() const { return fRefObj; }
  void SetRefObj(TDbObj* o) { fRefObj = o; }
  TCustomObjs* Objs() const { return fObjs; }
  void SetObjs(TCustomObjs* o) { fObjs = o; }
  bool ObjCreated() const { return GetObjCreated(); }
  const std::string& ObjName() const { return fObjName; }
  void SetObjName(const std::string& v) { fObjName = v; }
  const std::string& Schema() const { return fSchema; }
  void SetSchema(const std::string& v) { fSchema = v; }
  const std::string& Body() const { return fBody; }
  void SetBody(const std::string& v) { fBody = v; }
  const std::string& Description() const { return fDescription; }
  void SetDescription(const std::string& v) { fDescription = v; }
  TDbObject ObjType() const { return fObjType; }
  TDependList& UseIn() { return fUseIn; }
  TDependList& UseOf() { return fUseOf; }
  const TDependList& UseIn() const { return fUseIn; }
  const TDependList& UseOf() const { return fUseOf; }

  std::string ObjFullName() const { return QuoteIdent(fObjName); }
  std::string ShortObjName() const;
  std::string RefObjName() const;
  std::string ObjKeyDef() const { return GetObjKeyDef(); }
  std::string Caption() const { return GetCaption(); }
  TDatabaseType DatabaseType() const;
  TCustomSQLExec* SQLExec() const;
  const TIBServerOptions* IBserverOptions() const;
  TCmpObjSetType CompareObjects() const;
  TUpdateDescriptionType UpdateDescriptionMode() const;
  std::string db_prefix() const;

  std::vector<std::unique_ptr<TDbObj>> CompRules, PumpRules;
  std::string SourceDefinition;
  std::string CurrentDefinition;
  int ImageIndex = -1;
  std::string SysName;
  int ObjID = 0;
  std::string Text;
  int Line = 0;
  std::string OwnUser;
  std::string SchemaPath;
  bool MsQuotedIdent = false, MsAnsiNulls = false;
  bool CompExclude = false;

protected:
  void SetObjType(TDbObject t) { fObjType = t; }
  // Adds a statement to the list's executor; nothing without one.
  void AddStatement(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                    TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName = {});

  TDbObj* fRefObj = nullptr;
  std::string fDescription;
  TCustomObjs* fObjs;
  bool fObjCreated = true;
  TDependList fUseIn, fUseOf;
  std::string fBody;
  std::string fObjName;
  std::string fSchema;
  TDbObject fObjType = TDbObject::dboUnknown;

private:
  // Set while this object's create or drop walk runs: a walk that comes back
  // to an object already on its way (a cycle of dependencies) stops there.
  bool fCreating = false, fDropping = false;
  friend class WalkGuard;
};

// One record saying that one object uses another.
class TDependObj : public TDbObj {
public:
  explicit TDependObj(TDbObj* aObj);
  std::string ClassName() const override { return "TDependObj"; }
  std::string GetCaption() const override;

  std::string ObjField;
  TDbObj* Obj = nullptr;  // not owned
  bool Active = true;
  bool Computed = false;
  TDbObj* tblObj = nullptr;
  TDbObj* viwObj = nullptr;
  int PosX = 0, PosY = 0;
};

}  // namespace updater
