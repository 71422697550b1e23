#pragma once
// The object kinds of an InterBase/Firebird structure besides tables, domains
// and triggers: views, generators, exceptions, external functions, stored
// procedures, indices, constraints, roles and grants, each with the texts the
// comparer writes for it.
#include <memory>
#include <string>
#include <vector>

#include "updater/core/model/fields.h"

namespace updater {

class TViwData : public TDbObj {
public:
  explicit TViwData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TViwData"; }
  // "CREATE VIEW " + name + " (" columns ")" + " AS" + CRLF + body.
  std::string Def() const override;
  std::string DropDef() const override { return "DROP VIEW " + QuoteIdent(fObjName); }
  std::vector<TDbObj*> FieldList() const override { return FldObjs(Flds); }
  TFldData* AddFld(std::unique_ptr<TFldData> f);

  TFldList Flds;
  bool ReCreate = false;
};

class TGnrData : public TDbObj {
public:
  explicit TGnrData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TGnrData"; }
  std::string Def() const override { return "CREATE GENERATOR " + QuoteIdent(fObjName); }
  std::string DropDef() const override { return "DROP GENERATOR " + QuoteIdent(fObjName); }

  // The value a script's SET GENERATOR gives; the extraction does not read it.
  long long Value = 0;
  bool HasValue = false;
};

class TExcData : public TDbObj {
public:
  explicit TExcData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TExcData"; }
  std::string Def() const override;
  std::string AlterDef() const override;

  std::string Msg;
};

class TUdfData : public TDbObj {
public:
  explicit TUdfData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TUdfData"; }
  std::string Def() const override;
  std::vector<TDbObj*> Params() const override { return FldObjs(PrmList); }

  std::string EntryPoint, ModuleName;
  bool FreeIt = false;
  TFldData RtnFld;
  TFldList PrmList;
};

class TPrcData : public TDbObj {
public:
  explicit TPrcData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TPrcData"; }
  std::string GetCaption() const override { return ObjKeyDef(); }
  std::string Def() const override;
  std::string AlterDef() const override;
  std::string DropDef() const override;
  std::string EmptyBody() const override;
  std::string EmptyDef() const override;
  std::string AlterEmptyDef() const;
  std::string ParamDef(bool ReturnsDef = true) const;
  void SetRestoreBody(bool v) override;
  bool RestoreBody() const { return fRestoreBody; }
  void AssignEmptyBody(bool GenSQL = true) override;
  void ClearParams();
  bool HasReturnsTable() const { return false; }
  std::vector<TDbObj*> Params() const override { return FldObjs(fParams); }
  std::vector<TDbObj*> Returns() const override { return FldObjs(fReturns); }
  TFldList& ParamList() { return fParams; }
  TFldList& ReturnList() { return fReturns; }
  const TFldList& ParamList() const { return fParams; }
  const TFldList& ReturnList() const { return fReturns; }
  // Appends a parameter (input or output) owned by this procedure.
  TFldData* AddParam(std::unique_ptr<TFldData> f, bool output);

  std::string SourceBody;
  bool ReturnsTable = false, SelectProc = false, Func = false;

private:
  std::string Head(const char* verb) const;
  TFldList fParams, fReturns;
  bool fRestoreBody = false;
};

class TIdxData : public TDbObj {
public:
  explicit TIdxData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TIdxData"; }
  std::string Def() const override;
  std::string GetOwnName() const override { return TblName; }
  std::string FieldsSeq() const;

  std::string TblName;
  bool Unique = false, Active = true, Desc = false;
  int SegmentCount = 0;
  TFldList Flds;
};

enum class TConstraintType { ctPKey, ctFKey, ctUnique, ctCheck, ctNotNull, ctDefault, ctRef, ctUnknown };
enum class TUDAction { udaNoAction, udaRestrict, udaCascade, udaDefault, udaNull };

class TCtrData : public TDbObj {
public:
  explicit TCtrData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TCtrData"; }
  std::string GetCaption() const override;
  // Named: the name; unnamed: the definition in dialect 1, so that server-made
  // names (INTEG_nn) never pair two constraints.
  std::string GetObjKeyDef() const override;
  std::string Def() const override;
  std::string DropDef() const override;
  std::string GetOwnName() const override { return TblName; }
  std::string ConstraintDef() const;
  void SetType(TConstraintType t);
  TConstraintType Type() const { return ctType; }

  TConstraintType ctType = TConstraintType::ctUnknown;
  std::string TblName, RefTblName;
  std::vector<std::string> Flds, RefFlds;
  TUDAction OnUpdate = TUDAction::udaNoAction, OnDelete = TUDAction::udaNoAction;
  std::string UsingIndex;
  bool UsingDescIndex = false;
};

enum class TUsrType { usrRol, usrLgn, usrUsr };

class TRolData : public TDbObj {
public:
  explicit TRolData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TRolData"; }
  std::string GetObjKeyDef() const override { return "Role: " + fObjName; }
  std::string Def() const override { return "CREATE ROLE " + QuoteIdent(fObjName); }
  std::string DropDef() const override { return "DROP ROLE " + QuoteIdent(fObjName); }

  std::string OwnName;
  TUsrType UsrType = TUsrType::usrRol;
};

class TGntData : public TDbObj {
public:
  explicit TGntData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TGntData"; }
  std::string GetObjKeyDef() const override;
  std::string Def() const override;
  std::string DropDef() const override;
  std::string FldsSeq() const;
  // Same grantee, object, kinds, option and columns: a second grant only adds privileges.
  bool SameTarget(const TGntData& o) const;

  TGrantPrivilegeSet Privilege;
  std::string User, GntObjName;
  TDbObject GntUserType = TDbObject::dboUser, GntObjType = TDbObject::dboUnknown;
  int Option = 0;
  std::vector<std::string> Flds;
  TCmpObjType CmpGrantType = TCmpObjType::coGrant;

private:
  std::string PrivilegeList(bool forRevoke) const;
  std::string GranteePrefix() const;
};

// The grant list keeps one grant per target: a grant equal to one filed adds its
// privileges there and is freed; otherwise it is filed.
void AddGrant(TCustomObjs& objs, std::unique_ptr<TGntData> g);
// Re-keys the grant list (a merge may have changed a grant's text).
void SortGrants(TCustomObjs& objs);

}  // namespace updater
