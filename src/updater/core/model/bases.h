#pragma once
// The three component bases of a comparison: a database structure (one object
// list and the extractor that fills it), the extractor base (name filters,
// events, messages) and the comparer base (master and target structures and
// extractors, linked lists, options, the executor).
#include <memory>
#include <string>
#include <vector>

#include "platform/util/component_links.h"
#include "updater/core/model/dbc_options.h"
#include "updater/core/model/msg_manager.h"
#include "updater/core/model/object_lists.h"

namespace updater {

class TCustomExtract;
class TCustomSQLExec;

class TCustomDBStructure : public platform::util::TComponent {
public:
  TCustomDBStructure() = default;
  ~TCustomDBStructure() override;

  virtual void Clear();
  TCustomObjs* Objs() const { return fObjs; }
  TCustomExtract* Extractor() const { return fExtractor; }
  void SetExtractor(TCustomExtract* e) { fExtractor = e; }
  TDatabaseType DatabaseType() const;
  void SetDatabaseType(TDatabaseType t);

  std::string db_prefix;
  std::string Name;

protected:
  // The derived structure creates and frees its list.
  TCustomObjs* fObjs = nullptr;
  TCustomExtract* fExtractor = nullptr;
};

// The structure of one database: the object list an extractor reads the
// database into and the comparer works on; it owns the list.
class TDBStructure : public TCustomDBStructure {
public:
  TDBStructure() {
    fObjs = &objs_;
    objs_.SetDBStructure(this);
  }
  ~TDBStructure() override { fObjs = nullptr; }
  TObjs& Metadata() { return objs_; }
  const TObjs& Metadata() const { return objs_; }
  // The list's part in a comparison: unknown until a comparer takes the
  // structure as its master or its target.
  TCompareRoleType CompareRole() const { return objs_.CompareRole(); }

private:
  TObjs objs_;
};

using TAcceptObjEvent =
    std::function<void(void* Sender, const std::string& aObjName, TDbObject aObjType, bool& Accept)>;

class TCustomExtract : public platform::util::TComponent {
public:
  TCustomExtract();
  ~TCustomExtract() override;

  virtual void SetOnProgressUpdate(TProgressUpdateEvent e) { fOnProgressUpdate = std::move(e); }
  virtual void SetOnErrorMessage(TErrorMessageEvent e) { fOnErrorMessage = std::move(e); }
  virtual void SetOnLogNextLine(TLogNextLineEvent e) { fOnLogNextLine = std::move(e); }
  virtual void SetDBStructure(TCustomDBStructure* Value);
  virtual TCmpObjSetType GetExtractObjects() const { return ExtractObjects; }
  virtual void DoProgressUpdate(int Value, int MaxValue);
  virtual void DoProgressUpdateEx(bool Detailed, const std::string& aText, int Value, int MaxValue);
  virtual TMsgManager* GetMsgManager() { return &fMsgMngr; }
  virtual void DoDebugMessage(const std::string& aText);
  virtual void DoErrorMessage(const std::string& ErrMsg);
  virtual bool ExtractDatabase();

  TCustomDBStructure* DBStructure() const { return fStructure; }
  TMsgManager* MsgManager() { return GetMsgManager(); }
  void SetIncludeObjsNames(const std::vector<std::string>& lines);
  void SetExcludeObjsNames(const std::vector<std::string>& lines);
  const std::vector<std::string>& IncludeObjsNames() const { return fInclObjsNames; }
  const std::vector<std::string>& ExcludeObjsNames() const { return fExclObjsNames; }
  // Files an object in the structure's list when it passes the name test; frees it otherwise.
  void AddObj(std::unique_ptr<TDbObj> aObj);
  bool NameTest(const std::string& aName, TDbObject aKind);
  bool ObjectTest(TDbObj* aObj);
  void DoLogNextLine(const std::string& text) {
    if (fOnLogNextLine) fOnLogNextLine(this, text);
  }
  const TLogNextLineEvent& OnLogNextLine() const { return fOnLogNextLine; }

  TProgressUpdateExEvent OnProgressUpdateEx;
  TLogNextLineEvent OnDebugMessage;
  TAcceptObjEvent OnAcceptObj;
  TAccept_ObjEvent OnAccept_Obj;
  int fProgressMaxValue = 0, fProgressValue = 0;
  bool ShowFullLog = true;
  TDatabaseType DatabaseType = TDatabaseType::dbAbstract;
  TCmpObjSetType ExtractObjects = AllCmpObjects();

protected:
  void Notification(platform::util::TComponent* AComponent, platform::util::TOperation Operation) override;

  TProgressUpdateEvent fOnProgressUpdate;
  TLogNextLineEvent fOnLogNextLine;
  TErrorMessageEvent fOnErrorMessage;
  TCustomDBStructure* fStructure = nullptr;
  TMsgManager fMsgMngr;
  std::vector<std::string> fInclObjsNames, fExclObjsNames;
};

// A name against one pattern: "*" counts as "%"; a trailing wildcard matches a
// prefix, a leading one a suffix; any other pattern matches nothing.
bool PatternMatch(const std::string& name, const std::string& pattern);

class TCustomDBComparer : public platform::util::TComponent {
public:
  TCustomDBComparer();
  ~TCustomDBComparer() override;

  virtual bool ExtractDatabases() { return false; }
  virtual void CompareDatabases() {}
  virtual void ExtractAndCompareDatabases() {
    if (ExtractDatabases()) CompareDatabases();
  }

  TCustomDBStructure* DBStructureMaster() const { return fDBMaster; }
  TCustomDBStructure* DBStructureTarget() const { return fDBTarget; }
  void SetDBStructureMaster(TCustomDBStructure* Value);
  void SetDBStructureTarget(TCustomDBStructure* Value);
  TCustomExtract* ExtractorMaster() const { return fExtractorMaster; }
  TCustomExtract* ExtractorTarget() const { return fExtractorTarget; }
  void SetExtractorMaster(TCustomExtract* e);
  void SetExtractorTarget(TCustomExtract* e);
  TCustomSQLExec* SQLExec() const;
  void SetSQLExec(TCustomSQLExec* Value);
  // The executor the derived comparer creates when none is assigned.
  void SetInternalSQLExec(std::unique_ptr<TCustomSQLExec> e);
  TCustomObjs* MObjs() const { return fDBMaster ? fDBMaster->Objs() : nullptr; }
  // The target structure's list (the name TObjs is the list class's).
  TCustomObjs* TgtObjs() const { return fDBTarget ? fDBTarget->Objs() : nullptr; }
  void SetShowFullLog(bool v);
  bool ShowFullLog() const { return fShowFullLog; }
  TIBComparerOptions& IBServerOptions() { return fIBServerOptions; }
  void SetIBServerOptions(const TIBServerOptions& o) { fIBServerOptions.Assign(o); }
  TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
  std::string QuoteIdent(const std::string& Ident) const;
  void DoLogNextLine(const std::string& LogLine);
  void DoErrorMessage(const std::string& text);

  TLogNextLineEvent OnLogNextLine;
  TProgressUpdateEvent OnProgressUpdate;
  TErrorMessageEvent OnErrorMessage;
  int fProgressMaxValue = 0, fProgressValue = 0;
  TDatabaseType DatabaseType = TDatabaseType::dbAbstract;
  TCmpObjSetType CompareObjects = AllCmpObjects();
  std::vector<std::string> WrnScript;
  bool AllowExtractMaster = true, AllowExtractTarget = true, AllowCompare = true;
  TdbcEncode Encode = TdbcEncode::encDefault;

protected:
  void Notification(platform::util::TComponent* AComponent, platform::util::TOperation Operation) override;
  void LinkObjs();
  void SetStructure(TCustomDBStructure*& field, TCustomDBStructure* Value, TCompareRoleType role);

  std::unique_ptr<TCustomSQLExec> fInternalSQLExec;
  TCustomSQLExec* fSQLExec = nullptr;
  TCustomDBStructure *fDBMaster = nullptr, *fDBTarget = nullptr;
  bool fShowFullLog = true;
  TConnectionOptions fConnectionOptions;
  TIBComparerOptions fIBServerOptions;
  TCustomExtract *fExtractorMaster = nullptr, *fExtractorTarget = nullptr;
};

}  // namespace updater
