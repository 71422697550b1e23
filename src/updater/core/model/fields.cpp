/*
 * Turns column, domain and table data into Firebird DDL text, and maps engine type codes to field
 * kinds. The text is built in layers: FieldTypeDef gives the bare type, TypeDef adds the default,
 * null, check and collation clauses, Def puts the quoted name in front, and the table and domain
 * definitions embed the result. A domain-typed field looks its domain up in the object list on
 * demand, so its text depends on that list's current contents and server options.
 * GetCharsetCollation needs the type, body and domain name set beforehand, because it decides from
 * them what to keep.
 */
#include "updater/core/model/fields.h"

#include "platform/util/text/text.h"
#include "updater/core/model/object_lists.h"

namespace updater {

using platform::util::UpperCase;
using T = TDBFieldType;

std::string FieldTypeName(TDBFieldType t) {
  switch (t) {
    case T::iftSmallInt: return "SMALLINT";
    case T::iftInteger: return "INTEGER";
    case T::iftQuad: return "QUAD";
    case T::iftFloat: return "FLOAT";
    case T::iftReal: return "REAL";
    case T::iftDate: return "DATE";
    case T::iftTime: return "TIME";
    case T::iftChar: return "CHAR";
    case T::iftBigInt: return "BIGINT";
    case T::iftBoolean: return "BOOLEAN";
    case T::iftDoublePrecision: return "DOUBLE PRECISION";
    case T::iftTimeStamp: return "TIMESTAMP";
    case T::iftVarchar: return "VARCHAR";
    case T::iftCstring: return "CSTRING";
    case T::iftBlob: return "BLOB";
    case T::iftNumeric: return "NUMERIC";
    case T::iftDecimal: return "DECIMAL";
    case T::iftNChar: return "NCHAR";
    case T::iftNVarChar: return "NVARCHAR";
    default: return "? DataType";
  }
}

TDBFieldType FldTypeFromIbType(int code, int sqlDialect) {
  switch (code) {
    case 7: return T::iftSmallInt;
    case 8: return T::iftInteger;
    case 9: return T::iftQuad;
    case 10: return T::iftFloat;
    case 12: return T::iftDate;
    case 13: return T::iftTime;
    case 14: return T::iftChar;
    case 16: return T::iftBigInt;
    case 17: return T::iftBoolean;
    case 23: return T::iftBoolean;  // Firebird 3's code
    case 27: return T::iftDoublePrecision;
    case 35: return sqlDialect == 3 ? T::iftTimeStamp : T::iftDate;
    case 37: return T::iftVarchar;
    case 40: return T::iftCstring;
    case 261: return T::iftBlob;
    default: return T::iftUnknown;
  }
}

TFldData::TFldData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboField); }

std::string TFldData::DefValue() const {
  // The size test stops a lone quote character from counting as both the opening and the closing
  // quote.
  if (fDefValue.size() >= 2 && fDefValue.front() == '"' && fDefValue.back() == '"')
    return QuoteLiteral(fDefValue.substr(1, fDefValue.size() - 2), TDatabaseType::dbInterBase);
  return fDefValue;
}

// Looks the domain up afresh on each call, so nothing goes stale when the list changes. The result
// is null for a field of another type, a field without a list, or a domain the list doesn't hold;
// callers must test it.
TDmnData* TFldData::DmnData() const {
  if (FieldType != T::iftDomain || !fObjs) return nullptr;
  return dynamic_cast<TDmnData*>(fObjs->Find(TObjList::Dmn, DomainName));
}

bool TFldData::IsCharType() const {
  switch (FieldType) {
    case T::iftVarchar: case T::iftChar: case T::iftNChar: case T::iftCstring: return true;
    case T::iftBlob: return BlobSubType == 1;
    // A domain-typed field answers for the type behind its domain; a domain that can't be found
    // counts as not being text.
    case T::iftDomain:
      if (const TDmnData* d = DmnData()) return d->Data().IsCharType();
      return false;
    default: return false;
  }
}

// Falls back in steps: the field's own character set, then its domain's, then the database's. The
// result is empty for a type that isn't text or when there is no list to ask.
std::string TFldData::DefaultCharSet() const {
  if (!IsCharType()) return {};
  if (!CharSet.empty()) return CharSet;
  if (const TDmnData* d = DmnData(); d && !d->Data().CharSet.empty()) return d->Data().CharSet;
  return fObjs ? fObjs->IBServerOptions().DBCharSet() : std::string();
}

// Stores only what differs from the inherited setting, so that TypeDef doesn't write clauses that
// merely restate a default. Empty names and zero ids mean "inherited".
void TFldData::GetCharsetCollation(int charSetId, const std::string& charSet, int collationId,
                                   const std::string& collation) {
  if (Computed()) {
    CharSet.clear(), CharSetID = 0, Collation.clear(), CollationID = 0;
    return;
  }
  if (!IsCharType()) {
    Collation.clear(), CollationID = 0;
    return;
  }
  CharSet = charSet, CharSetID = charSetId, Collation = collation, CollationID = collationId;
  // A collation equal to the domain's is dropped. Without a domain, the default collation is the
  // one named like the character set, so UTF8 with collation UTF8 keeps no collation, while UTF8
  // with UNICODE_CI keeps it.
  if (const TDmnData* d = DmnData()) {
    if (Collation == d->Data().Collation) Collation.clear(), CollationID = 0;
  } else if (Collation == DefaultCharSet()) {
    Collation.clear(), CollationID = 0;
  }
  const std::string db = fObjs ? fObjs->IBServerOptions().DBCharSet() : std::string();
  // This must come after the collation test, which reads CharSet through DefaultCharSet. With NONE
  // for both and no database set, clearing CharSet first would make DefaultCharSet return an empty
  // string, and the collation NONE would stay.
  if (CharSet == db || (CharSet == "NONE" && db.empty())) CharSet.clear(), CharSetID = 0;
}

std::string TFldData::FieldTypeDef() const {
  // A non-zero FncParameter replaces the whole type: the value 2 gives "PARAMETER 2", and TypeDef
  // then adds no further clause.
  if (FncParameter != 0) return "PARAMETER " + std::to_string(FncParameter);
  if (FieldType == T::iftDomain) {
    std::string s = TypeOf ? "TYPE OF " : "";
    // The column form wins over the domain name when both the table and the field are given.
    if (!TypeOfTbl.empty() && !TypeOfFld.empty())
      return s + "COLUMN " + QuoteIdent(TypeOfTbl) + "." + QuoteIdent(TypeOfFld);
    return s + QuoteIdent(DomainName);
  }
  if (Computed()) return "COMPUTED BY " + fBody;
  std::string s = FieldTypeName(FieldType);
  // A length of 1 is left out because plain CHAR already means one character; the varying types
  // below write any positive length.
  if ((FieldType == T::iftChar || FieldType == T::iftNChar) && CharLength > 1)
    s += "(" + std::to_string(CharLength) + ")";
  if ((FieldType == T::iftVarchar || FieldType == T::iftNVarChar || FieldType == T::iftCstring) && CharLength > 0)
    s += "(" + std::to_string(CharLength) + ")";
  if (!ArrayBounds.empty()) {
    s += " [";
    // Bounds of 1 to 10 and 0 to 4 give " [1:10, 0:4]".
    for (size_t i = 0; i < ArrayBounds.size(); ++i)
      s += (i ? ", " : "") + std::to_string(ArrayBounds[i].LowerBound) + ":" +
           std::to_string(ArrayBounds[i].UpperBound);
    s += "]";
  }
  if (FieldType == T::iftBlob) {
    if (BlobSubType != 0) s += " SUB_TYPE " + std::to_string(BlobSubType);
    const bool ownerIsFunction = fOwnObj && fOwnObj->ObjType() == TDbObject::dboFunction;
    // 80 is the engine's default segment size, so it is left out like 0. The clause is also left
    // out for external functions, which is why their fields need their owner set.
    if (BlobSegSize != 0 && BlobSegSize != 80 && !ownerIsFunction) s += " SEGMENT SIZE " + std::to_string(BlobSegSize);
  }
  if ((FieldType == T::iftNumeric || FieldType == T::iftDecimal) && Precision != 0)
    s += "(" + std::to_string(Precision) + (Scale != 0 ? "," + std::to_string(Scale) : std::string()) + ")";
  const int dialect = fObjs ? fObjs->IBServerOptions().SQLDialect : 3;
  if (dialect != 3 && (FieldType == T::iftTime || FieldType == T::iftTimeStamp)) s = "DATE";
  return s;
}

std::string TFldData::TypeDef() const {
  std::string s = FieldTypeDef();
  if (FncParameter != 0) return s;
  if (FncByDescriptor) s += " BY DESCRIPTOR";
  if (FncByValue) s += " BY VALUE";
  const bool charsetCompare = fObjs && fObjs->IBServerOptions().IBCompareOptions().FldCharsetCompare;
  // The character set is written when it differs from the database's or when a collation follows,
  // since a collation belongs to a particular character set. Domain-typed and computed fields take
  // theirs from elsewhere.
  if (charsetCompare && !CharSet.empty() && DomainName.empty() && !Computed() &&
      (CharSet != fObjs->IBServerOptions().DBCharSet() || !Collation.empty()))
    s += " CHARACTER SET " + CharSet;
  const std::string dv = DefValue();
  if (!dv.empty()) {
    // Procedure parameters write "= value" where columns and domains write "DEFAULT value".
    if (fObjType == TDbObject::dboParam) {
      s += " = " + dv;
    } else {
      const TDmnData* d = DmnData();
      const std::string domainDefault = d ? d->Data().DefValue() : std::string();
      // A default equal to the domain's is inherited and needn't be repeated. With TYPE OF it is
      // written even when equal, since that form takes the domain's type without its default.
      if (dv != domainDefault || TypeOf) s += " DEFAULT " + dv;
    }
  }
  if (!Nullable) s += " NOT NULL";
  // Written with the blank that isql and the engine's own source use, so a
  // domain made by the script reads back as the reference's does.
  if (!CheckDef.empty()) s += " CHECK " + CheckDef;
  if (charsetCompare && !Collation.empty()) s += " COLLATE " + Collation;
  return s;
}

std::string TFldData::Def() const {
  if (fObjName.empty()) return TypeDef();
  return QuoteIdent(fObjName) + " " + TypeDef();
}

std::string TFldData::CreateDef() {
  // The owner's RefObjName is preferred; OwnName serves when there is no owner or that name is
  // empty.
  const std::string table = fOwnObj ? fOwnObj->RefObjName() : OwnName;
  return "ALTER TABLE " + QuoteIdent(table.empty() ? OwnName : table) + " ADD " + Def();
}

std::string TFldData::DropDef() const { return "ALTER TABLE " + QuoteIdent(OwnName) + " DROP " + QuoteIdent(fObjName); }

void TFldData::AssignDataType(const TFldData& o) {
  FieldType = o.FieldType, FieldLength = o.FieldLength, CharLength = o.CharLength, FldType = o.FldType;
  Precision = o.Precision, Scale = o.Scale, DomainName = o.DomainName, CharSet = o.CharSet;
  CharSetID = o.CharSetID, fBody = o.fBody, Collation = o.Collation, CollationID = o.CollationID;
  BlobSubType = o.BlobSubType, BlobSubTypeIdent = o.BlobSubTypeIdent, BlobSegSize = o.BlobSegSize;
  TypeOf = o.TypeOf, TypeOfTbl = o.TypeOfTbl, TypeOfFld = o.TypeOfFld;
}

// The target keeps its own OwnName, owner pointer and object list, so a field copied from another
// structure still belongs to the table it is in.
void TFldData::Assign(const TFldData& o) {
  AssignDataType(o);
  fObjName = o.fObjName, Nullable = o.Nullable, Position = o.Position, fDefValue = o.fDefValue;
  Exists = o.Exists, Compare = o.Compare, CheckDef = o.CheckDef, fDescription = o.fDescription;
  InOut = o.InOut, FncByValue = o.FncByValue, FncByDescriptor = o.FncByDescriptor;
  FncParameter = o.FncParameter, IndexSortType = o.IndexSortType;
}

// Scans in order and compares the names exactly, case included. The pointer is borrowed: it stays
// valid while the list grows, because the list owns the fields through pointers, but not once the
// field is removed.
TFldData* FindFld(const TFldList& l, const std::string& name) {
  for (const auto& [k, f] : l)
    if (k == name) return f.get();
  return nullptr;
}

std::vector<TDbObj*> FldObjs(const TFldList& l) {
  std::vector<TDbObj*> v;
  v.reserve(l.size());
  for (const auto& [k, f] : l) v.push_back(f.get());
  return v;
}

TTblData::TTblData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(TDbObject::dboTable); }

// Takes ownership and ties the field to this table and its list. OwnName and the list key are
// copies made now, so the table and the field must have their names before this call.
TFldData* TTblData::AddFld(std::unique_ptr<TFldData> f) {
  f->OwnName = fObjName;
  f->SetOwnObj(this);
  f->SetObjs(fObjs);
  Flds.emplace_back(f->ObjName(), std::move(f));
  return Flds.back().second.get();
}

bool TTblData::HasComputedColumns() const {
  for (const auto& [k, f] : Flds)
    if (f->Computed()) return true;
  return false;
}

std::string TTblData::Def() const {
  const std::string crlf(CRLF);
  std::string s = std::string("CREATE ") + (GlobalTemporary ? "GLOBAL TEMPORARY " : "") + "TABLE " + QuoteIdent(fObjName);
  if (!ExternalFile.empty())
    s += crlf + "EXTERNAL FILE " + QuoteLiteral(ExternalFile, TDatabaseType::dbInterBase) + crlf;
  std::string cols;
  for (const auto& [k, f] : Flds) {
    if (fSkipComputed && f->Computed()) continue;
    cols += f->Def() + "," + crlf;
  }
  // Cuts the last comma and line break, 1 + crlf.size() characters. With no column left to write,
  // the parentheses are dropped too, and the subtraction is never reached on an empty string.
  if (!cols.empty()) s += "(" + cols.substr(0, cols.size() - 1 - crlf.size()) + ")";
  if (TblOnCommit == TTblOnCommit::tocDelete) s += crlf + " ON COMMIT DELETE ROWS";
  if (TblOnCommit == TTblOnCommit::tocPreserve) s += crlf + " ON COMMIT PRESERVE ROWS";
  return s;
}

TDmnData::TDmnData(TCustomObjs* aObjs) : TDbObj(aObjs), fData(std::make_unique<TFldData>(aObjs)) {
  SetObjType(TDbObject::dboDomain);
  fData->SetOwnObj(this);
}

std::string TDmnData::Def() const {
  // The inner field got its list at construction; passing on the current one makes the type text
  // follow the options of the list the domain is in now.
  fData->SetObjs(fObjs);
  return "CREATE DOMAIN " + QuoteIdent(fObjName) + " AS " + fData->TypeDef();
}

}  // namespace updater
