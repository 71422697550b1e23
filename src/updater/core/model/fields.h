/*
 * Declares one field class that serves several roles, told apart by its object kind, its owner and
 * which members are filled, rather than by subclasses. Tables own their fields through an ordered
 * list, and a domain owns a single unnamed field that holds its data type. Fields point back to
 * their owner and object list without owning them, so those must outlive the field wherever the
 * pointers are still used.
 */
#pragma once
// Fields and tables of a structure, and domains: a field carries the data type
// of a table column, a view column, a domain, a procedure parameter or an
// external-function argument, and writes its type and definition texts.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "updater/core/model/db_object.h"

namespace updater {

// With iftDomain the real type is not in the field itself: it comes from DomainName, or from
// TypeOfTbl and TypeOfFld.
enum class TDBFieldType {
  iftUnknown, iftInteger, iftBigInt, iftFloat, iftDoublePrecision, iftFloat4, iftFloat8, iftTinyInt, iftReal,
  iftDouble, iftNumber, iftLong, iftLongRaw, iftVarchar, iftChar, iftLongVarchar, iftVarChar2, iftDate, iftTime,
  iftTimeStamp, iftTimeTZ, iftTimeStampTZ, iftSmallDateTime, iftGraphic, iftVarGraphic, iftGeometry, iftPoint,
  iftCurve, iftLineString, iftSurface, iftPolygon, iftGeometryCollection, iftMultiPoint, iftMultiCurve,
  iftMultiLineString, iftMultiSurface, iftMultiPolygon, iftBlob, iftClob, iftDbClob, iftBinary, iftLongBinary,
  iftNumeric, iftDecimal, iftText, iftNChar, iftNVarChar, iftNVarChar2, iftNText, iftNClob, iftSmallInt, iftQuad,
  iftCstring, iftNationalChar, iftRaw, iftRowID, iftURowID, iftMediumInt, iftYear, iftDateTime, iftTinyBlob,
  iftMediumBlob, iftLongBlob, iftTinyText, iftMediumText, iftLongText, iftEnum, iftSet, iftBit, iftVarBit,
  iftMoney, iftSmallMoney, iftGuid, iftVarBinary, iftImage, iftBFile, iftUniqueIdent, iftSysName, iftSqlVariant,
  iftCursor, iftCursorVarying, iftTable, iftXml, iftIntervalYearToMonth, iftIntervalDayToSecond, iftSerial,
  iftBigSerial, iftByteA, iftInterval, iftInt2, iftInt4, iftInt8, iftOID, iftBoolean, iftDomain
};

// The SQL name of a kind, "? DataType" for the kinds Firebird has no name for.
std::string FieldTypeName(TDBFieldType t);
// An RDB$FIELD_TYPE code as a kind; code 35 is DATE outside dialect 3.
TDBFieldType FldTypeFromIbType(int code, int sqlDialect = 3);

// One dimension of an array column, written as "lower:upper".
struct TDbArrayBound {
  int LowerBound = 0, UpperBound = 0;
};

class TDmnData;

class TFldData : public TDbObj {
public:
  explicit TFldData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TFldData"; }
  std::string GetCaption() const override { return fObjName; }
  std::string Def() const override;
  std::string CreateDef() override;
  std::string DropDef() const override;
  std::string GetOwnName() const override { return OwnName; }
  TDbObj* OwnObj() const override { return fOwnObj; }

  std::string FieldTypeDef() const;
  std::string TypeDef() const;
  // The default as written; a double-quoted value reads as a string literal.
  std::string DefValue() const;
  // The stored text without the quote conversion that DefValue applies.
  const std::string& RawDefValue() const { return fDefValue; }
  void SetDefValue(const std::string& v) { fDefValue = v; }
  // Borrowed pointer. The owner's kind affects the text: a function owner suppresses the blob
  // segment size.
  void SetOwnObj(TDbObj* o) { fOwnObj = o; }
  // Procedures use this to turn a field into a parameter, which changes how its default is
  // written.
  void SetKind(TDbObject t) { SetObjType(t); }
  TDmnData* DmnData() const;
  // There is no separate flag: a non-empty body is what makes a field computed.
  bool Computed() const { return !fBody.empty(); }
  bool IsCharType() const;
  std::string DefaultCharSet() const;
  void GetCharsetCollation(int charSetId, const std::string& charSet, int collationId, const std::string& collation);
  void Assign(const TFldData& o);
  // Copies the type-related members alone; Assign calls it first and then copies the name, default
  // and other attributes.
  void AssignDataType(const TFldData& o);

  TDBFieldType FieldType = TDBFieldType::iftUnknown;
  TDBFieldType NumericFieldType = TDBFieldType::iftUnknown;
  int FieldLength = 0, CharLength = 0, FldType = 0, Precision = 0, Scale = 0;
  bool Nullable = true;
  int Position = 0, PositionTarget = -1, DBPosition = 0;
  bool Exists = false, Compare = false;
  std::string DomainName, OwnName, FieldName;
  // Empty means inherited from the domain or the database, as GetCharsetCollation leaves them.
  std::string CharSet, Collation;
  int CharSetID = 0, CollationID = 0;
  // The text after the word CHECK, which TypeDef adds itself.
  std::string CheckDef;
  // Subtype 1 is text, the one blob subtype that IsCharType accepts.
  int BlobSubType = 0;
  std::string BlobSubTypeIdent;
  // 0 means not given.
  int BlobSegSize = 0;
  // Writes "TYPE OF" in front of the domain or column reference; it is read only when FieldType is
  // iftDomain.
  bool TypeOf = false;
  std::string TypeOfTbl, TypeOfFld;
  // One entry per dimension; empty for a plain column.
  std::vector<TDbArrayBound> ArrayBounds;
  TParamInOutType InOut = TParamInOutType::ioUnknown;
  bool FncByValue = false, FncByDescriptor = false;
  // Non-zero makes the whole type text "PARAMETER n"; used where a function returns its result
  // through an argument.
  int FncParameter = 0;
  int IndexSortType = 0;

private:
  std::string fDefValue;
  TDbObj* fOwnObj = nullptr;
};

// Fields in order, keyed by name; owned.
using TFldList = std::vector<std::pair<std::string, std::unique_ptr<TFldData>>>;
// Null when no field has that name; the list keeps ownership.
TFldData* FindFld(const TFldList& l, const std::string& name);
// Borrowed pointers in list order, valid while the list keeps its fields.
std::vector<TDbObj*> FldObjs(const TFldList& l);

class TTblData : public TDbObj {
public:
  explicit TTblData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TTblData"; }
  std::string Def() const override;
  // An excluded table yields empty text here, while Def still describes it in full.
  std::string CreateDef() override { return CompExclude ? std::string() : Def(); }
  std::string DropDef() const override { return "DROP TABLE " + QuoteIdent(fObjName); }
  std::vector<TDbObj*> FieldList() const override { return FldObjs(Flds); }
  bool SkipComputedDef() const override { return fSkipComputed; }
  // While set, Def leaves computed columns out, so the table can be created before whatever their
  // expressions need.
  void SetSkipComputedDef(bool v) override { fSkipComputed = v; }

  TFldData* AddFld(std::unique_ptr<TFldData> f);
  bool HasComputedColumns() const;

  // The order here is the column order in Def. Add through AddFld, which also sets the owner, list
  // and key.
  TFldList Flds;
  bool Exists = false, Compare = false;
  std::string ExternalFile;
  bool GlobalTemporary = false;
  TTblOnCommit TblOnCommit = TTblOnCommit::tocUnknown;
  bool UpdateFieldPosition = false;

private:
  bool fSkipComputed = false;
};

class TDmnData : public TDbObj {
public:
  explicit TDmnData(TCustomObjs* aObjs);
  std::string ClassName() const override { return "TDmnData"; }
  // "CREATE DOMAIN " + name + " AS " + the data type's definition.
  std::string Def() const override;
  TFldData& Data() { return *fData; }
  const TFldData& Data() const { return *fData; }

private:
  // Set by the constructor and never null, so Data can dereference it without a test.
  std::unique_ptr<TFldData> fData;
};

}  // namespace updater
