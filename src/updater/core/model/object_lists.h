#pragma once
// Every object of one database structure, filed by kind under its key, with
// the options of that database, the dependency records between the objects
// and the executor into which their walks write statements.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "updater/core/model/db_object.h"
#include "updater/core/model/dbc_options.h"

namespace updater {

class TCustomDBStructure;

// The kind lists, in declaration order.
enum class TObjList {
  Sch, Dmn, Udf, Trg, Prc, Tbl, Exc, Gnr, Idx, Viw, Rol, Ctr, Prk, Frk, Unq, Chk, Ref, Cdf, Rul, Def,
  Pkg, Pbl, Opr, Opc, Cnv, Evt, Gnt
};
inline constexpr int kObjListCount = 27;

using TAccept_ObjEvent = std::function<void(void* Sender, TDbObj* aObj, bool& Accept)>;
// One kind list: sorted by key, exact letter case, owning its objects.
using TKindList = std::map<std::string, std::unique_ptr<TDbObj>>;

class TCustomObjs {
public:
  TCustomObjs();
  virtual ~TCustomObjs();
  TCustomObjs(const TCustomObjs&) = delete;
  TCustomObjs& operator=(const TCustomObjs&) = delete;

  virtual void Clear();
  virtual void SetSourceDefinition() {}

  // Files an object under its key; returns whether it was filed. An object not
  // filed is freed when FreeNotAdded, else handed back through `rejected`.
  bool AddObj(std::unique_ptr<TDbObj> aObj, bool FreeNotAdded = true,
              std::unique_ptr<TDbObj>* rejected = nullptr);
  void LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, std::string FldName = {}, int aPosX = 0, int aPosY = 0);
  void RemoveDepend(TDbObj* aObj);

  TCustomObjs* ObjsMaster();
  TCustomObjs* ObjsTarget();
  int ODSMajorVersionOfTarget() const;
  std::string db_prefix() const;
  void DoLogNextLine(const std::string& aText);

  TKindList& List(TObjList k) { return lists_[static_cast<int>(k)]; }
  const TKindList& List(TObjList k) const { return lists_[static_cast<int>(k)]; }
  // The object filed under that exact key in that list, or nil.
  TDbObj* Find(TObjList k, const std::string& key) const;

  TDatabaseType DatabaseType() const { return fDatabaseType; }
  void SetDatabaseType(TDatabaseType t) { fDatabaseType = t; }
  TCompareRoleType CompareRole() const { return fCompareRole; }
  void SetCompareRole(TCompareRoleType r) { fCompareRole = r; }
  TCustomObjs* LinkedObjs() const { return fLinkedObjs; }
  void SetLinkedObjs(TCustomObjs* o) { fLinkedObjs = o; }
  TCustomDBStructure* DBStructure() const { return fDBStructure; }
  void SetDBStructure(TCustomDBStructure* s) { fDBStructure = s; }

  TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
  TIBServerOptions& IBServerOptions() { return fIBServerOptions; }
  const TIBServerOptions& IBServerOptions() const { return fIBServerOptions; }

  std::string TermString = ";";
  TCmpObjSetType CompareObjects = AllCmpObjects();
  TCustomSQLExec* SQLExec = nullptr;
  TLogNextLineEvent OnLogNextLine;
  TIdentQuoteType IdentQuote = TIdentQuoteType::iqAutoQuote;
  TAccept_ObjEvent OnAccept_Obj;
  std::vector<std::string> MetaData;
  std::string CurrentSchema, CurrentSchemaPath, DBDescription;
  TExtractFromType ExtractFrom = TExtractFromType::efUnknown;

protected:
  TCustomDBStructure* fDBStructure = nullptr;
  TCustomObjs* fLinkedObjs = nullptr;
  TConnectionOptions fConnectionOptions;
  TIBServerOptions fIBServerOptions;
  TDatabaseType fDatabaseType = TDatabaseType::dbAbstract;
  TCompareRoleType fCompareRole = TCompareRoleType::crUnknownRole;
  std::array<TKindList, kObjListCount> lists_;
};

class TObjs : public TCustomObjs {
public:
  TObjs() = default;

  // Views, procedures and triggers keep their definition as first read.
  void SetSourceDefinition() override;

  TDbObj* GetDomain(const std::string& n) const { return Find(TObjList::Dmn, n); }
  TDbObj* GetTable(const std::string& n) const { return Find(TObjList::Tbl, n); }
  TDbObj* GetView(const std::string& n) const { return Find(TObjList::Viw, n); }
  TDbObj* GetProcedure(const std::string& n) const { return Find(TObjList::Prc, n); }
  TDbObj* GetTrigger(const std::string& n) const { return Find(TObjList::Trg, n); }
  TDbObj* GetGenerator(const std::string& n) const { return Find(TObjList::Gnr, n); }
  TDbObj* GetIndex(const std::string& n) const { return Find(TObjList::Idx, n); }
  TDbObj* GetException(const std::string& n) const { return Find(TObjList::Exc, n); }
  TDbObj* GetFunction(const std::string& n) const { return Find(TObjList::Udf, n); }
  TDbObj* GetPackage(const std::string& n) const { return Find(TObjList::Pkg, n); }
  TDbObj* GetConstraint(const std::string& n) const { return Find(TObjList::Ctr, n); }
  TDbObj* GetPublication(const std::string& n) const { return Find(TObjList::Pbl, n); }
  TDbObj* GetSchema(const std::string& n) const { return Find(TObjList::Sch, n); }
  TDbObj* GetOperator(const std::string& n) const { return Find(TObjList::Opr, n); }
  TDbObj* GetEvent(const std::string& n) const { return Find(TObjList::Evt, n); }
  TDbObj* GetTableField(const std::string& table, const std::string& field) const;
  TDbObj* GetViewField(const std::string& view, const std::string& field) const;
  TDbObj* GetProcParam(const std::string& proc, const std::string& param) const;

  TScriptOptions ScriptOptions;
  std::string MetadataSaveDir;
  bool MsQuotedIdent = false, MsAnsiNulls = false;
};

// The list an object of that kind is filed in; false for kinds without a list.
bool ObjListOf(TDbObject kind, TObjList& out);

}  // namespace updater
