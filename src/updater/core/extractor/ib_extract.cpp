/*
 * Reads the system tables of an InterBase or Firebird database and fills fStructure with objects
 * for its functions, domains, tables, constraints, grants and so on. ExtractDatabase connects and
 * hands over to ReadDatabase, which first probes which catalogue columns the server has, then runs
 * the readers in a fixed order and parses the bodies last. The order matters because later readers
 * look up domains and tables that earlier ones added. Many readers share the single query fQ, so
 * each use has to be finished before the next begins. Ordinary errors are reported and give false,
 * while a requested stop is passed on to the caller as EInterrompido.
 */
#include "updater/core/extractor/ib_extract.h"

#include <exception>

#include "platform/util/text/text.h"
#include "updater/core/parser/ib_parser.h"
#include "updater/core/model/kinds.h"
#include "updater/core/model/triggers.h"

namespace updater {

using platform::util::ReplaceAll;
using platform::util::StartsText;
using platform::util::Trim;
using platform::util::UpperCase;
using C = TCmpObjType;
using FT = TDBFieldType;

namespace {

// Turns a column into text without trimming. Null gives an empty string, so callers that must tell
// null from empty ask Null() as well. A byte array is copied byte for byte, with no detour through
// QString, which would decode it; other types go through QString and come out as UTF-8.
std::string Raw(const TDBCQuery& q, const char* col) {
  const QVariant v = q.FieldByName(col);
  if (v.isNull()) return {};
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().toStdString();
  return v.toString().toStdString();
}
// System names can come back padded with blanks from fixed-width columns. Trimming makes them
// usable as lookup keys and in prefix tests.
std::string Str(const TDBCQuery& q, const char* col) { return Trim(Raw(q, col)); }
// Null counts as 0. The readers rely on this for flags: a null RDB$NULL_FLAG makes a column
// nullable, and a null RDB$TRIGGER_INACTIVE makes a trigger active.
int Int(const TDBCQuery& q, const char* col) {
  const QVariant v = q.FieldByName(col);
  return v.isNull() ? 0 : v.toInt();
}
bool Null(const TDBCQuery& q, const char* col) { return q.FieldByName(col).isNull(); }

// Line breaks made CR LF, then trimmed: bodies as the comparer compares them.
std::string BodyText(const std::string& s) {
  // CR LF has to be folded first. If single CRs were replaced before it, one CR LF would turn into
  // two line breaks. For example, "a CR LF b CR c" becomes three lines joined by CR LF.
  std::string t = ReplaceAll(s, "\r\n", "\n");
  t = ReplaceAll(t, "\r", "\n");
  return Trim(ReplaceAll(t, "\n", "\r\n"));
}

// The catalogue's object type code is the index into this table, so the order of the entries must
// not change. Code 5 gives dboProcedure, 8 gives dboUser and 13 gives dboRole; a code outside 0 to
// 15 gives dboUnknown instead of reading past the end.
TDbObject ObjectCode(int code) {
  using D = TDbObject;
  static constexpr D kinds[] = {D::dboTable,      D::dboView,     D::dboTrigger,   D::dboComputed,
                                D::dboValidation, D::dboProcedure, D::dboExprIndex, D::dboException,
                                D::dboUser,       D::dboField,    D::dboIndex,     D::dboCount,
                                D::dboUserGroup,  D::dboRole,     D::dboGenerator, D::dboFunction};
  return code >= 0 && code < 16 ? kinds[code] : D::dboUnknown;
}

// Server-given constraint names go to SysName; the constraint itself is then unnamed.
void NameRule(TCtrData& c, const std::string& name) {
  // rfind with start position 0 can match at the very beginning only, so this is a prefix test.
  // INTEG_12 therefore ends up in SysName with an empty object name, while PK_ORDERS stays the
  // object name.
  if (name.rfind("INTEG_", 0) == 0) {
    c.SysName = name;
    c.SetObjName({});
  } else {
    c.SetObjName(name);
  }
}

// Records the index behind a constraint when it says more than the constraint itself does.
// Constraint PK_A on an ascending index PK_A records nothing; the same constraint on index IX_A,
// or on a descending PK_A, records the index. An index named RDB$... is skipped as server-made.
// NameRule must have run before, since the comparison uses the object name it sets.
void IndexRule(TCtrData& c, const std::string& indexName, int indexType) {
  if (indexName.rfind("RDB$", 0) == 0) return;
  if (indexName != c.ObjName() || c.ObjName().empty() || indexType != 0) {
    c.UsingIndex = indexName;
    c.UsingDescIndex = indexType != 0;
  }
}

}  // namespace

std::string CleanDefault(const std::string& source) {
  std::string out;
  for (size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
      const size_t e = source.find("*/", i + 2);
      // A comment that is never closed swallows the rest of the source; what was collected before
      // it is kept.
      if (e == std::string::npos) break;
      i = e + 2;
    } else if (c == '\'' || c == '"') {
      size_t j = i + 1;
      while (j < source.size()) {
        if (source[j] == c) {
          // A doubled quote is an escaped quote inside the literal, so both characters are skipped
          // and the search goes on. In 'it''s' the literal ends at the last quote, not at the
          // third one.
          if (j + 1 < source.size() && source[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // For a literal without a closing quote, j equals the size here. The min keeps the copied
      // length within the text, and i then moves past the end and finishes the loop.
      out.append(source, i, std::min(j + 1, source.size()) - i);
      i = j + 1;
    } else {
      out += c;
      ++i;
    }
  }
  out = Trim(out);
  // DEFAULT is eight characters with its blank, so "DEFAULT 0" leaves "0"; "= 0" loses its sign in
  // the other branch. The final Trim removes blanks that followed either prefix.
  if (out.size() >= 8 && StartsText("DEFAULT ", out.substr(0, 8)))
    out = out.substr(8);
  else if (!out.empty() && out[0] == '=')
    out = out.substr(1);
  return Trim(out);
}

TIBDBExtract::TIBDBExtract() {
  // Sixteen steps: the fifteen rows of the table in ReadDatabase plus the parsing of the bodies. A
  // row added there needs this number raised here and in ExtractDatabase.
  fProgressMaxValue = 16;
  fProgressValue = 0;
  DatabaseType = TDatabaseType::dbInterBase;
}

// Goes through the setter so that the notification registered on the connection is withdrawn, and
// the connection does not later notify a destroyed extractor.
TIBDBExtract::~TIBDBExtract() { SetDBCConnection(nullptr); }

// The connection is borrowed, not owned. Registering for its free notification lets Notification
// clear the pointer when the connection is removed. The old registration is withdrawn before the
// new one is made, and setting the same connection again changes nothing.
void TIBDBExtract::SetDBCConnection(TDBCCustomConnection* c) {
  if (c == fConnection) return;
  if (fConnection) RemoveFreeNotification(fConnection);
  fConnection = c;
  if (c) FreeNotification(c);
}

void TIBDBExtract::Notification(platform::util::TComponent* AComponent, platform::util::TOperation Operation) {
  TCustomExtract::Notification(AComponent, Operation);
  // From here on ExtractDatabase sees a null connection and reports it, instead of using one that
  // has gone.
  if (Operation == platform::util::TOperation::opRemove && AComponent == fConnection) fConnection = nullptr;
}

// Dereferences fStructure and casts without a check. ExtractDatabase makes sure that both the
// structure and its object list exist before a reader runs; code that calls this earlier must do
// the same.
TObjs& TIBDBExtract::Objs() const { return static_cast<TObjs&>(*fStructure->Objs()); }

bool TIBDBExtract::IgnoreIBE() const { return Objs().IBServerOptions().IBCompareOptions().IgnoreIBEObjects; }

// Loads a statement but does not open it, so the caller can bind parameters or prepare it first.
// Closing beforehand lets a query that is still open be reused.
void TIBDBExtract::Run(TDBCQuery& q, const std::vector<std::string>& lines) {
  q.Close();
  q.SetSQL(lines);
}

// Checks its preconditions, connects, fills the structure and disconnects again, returning true
// only if the whole run went through. The old content is cleared only after the checks, so a
// missing connection leaves it untouched. After a later failure the structure may hold part of the
// database, so a caller must go by the return value.
bool TIBDBExtract::ExtractDatabase() {
  TCustomExtract::ExtractDatabase();
  fProgressMaxValue = 16;
  fProgressValue = 0;
  DoProgressUpdate(0, 16);
  DoProgressUpdateEx(false, "Starting", 0, 16);
  if (!fConnection) {
    DoErrorMessage("TIBDBExtract.ExtractDatabase(): Connection property not assigned.");
    return false;
  }
  if (fConnection->ConnectionType() == TconnectionType::cnAbstract) {
    DoErrorMessage("TIBDBExtract.ExtractDatabase(): ConnectionType in Connection not specified.");
    return false;
  }
  if (!fStructure || !fStructure->Objs()) {
    DoErrorMessage("TIBDBExtract.ExtractDatabase(): DBStructure not assigned.");
    return false;
  }
  fStructure->Clear();
  TObjs& objs = Objs();
  objs.ExtractFrom = TExtractFromType::efDatabase;
  fStructure->SetDatabaseType(DatabaseType);
  objs.ConnectionOptions().Assign(fConnection->ConnectionOptions());
  // This query serves the readers for the whole run and is released on each path out of the
  // method. Readers that need nested result sets create further queries of their own.
  fQ = fConnection->CreateQuery();
  bool ok = false;
  try {
    // An open connection is closed first, so that the server options set on the next line are in
    // place before the new connect.
    fConnection->SetConnected(false);
    fConnection->SetIBServerOptions(objs.IBServerOptions());
    fConnection->SetConnected(true);
    if (!fConnection->Connected()) {
      // Failing to connect because a stop was requested is told apart from a real connection
      // failure: the first leaves as EInterrompido, the second ends as an error message and false.
      if (fConnection->StopRequested()) throw EInterrompido();
      throw std::runtime_error("Cannot connect to " + fConnection->DatabaseName());
    }
    // Copied a second time because the values wanted are those the connection holds once it is
    // open. The readers depend on what follows: the dialect decides how type codes are mapped, and
    // the ODS version decides which columns may be queried.
    objs.ConnectionOptions().Assign(fConnection->ConnectionOptions());
    objs.IBServerOptions().SetIBDatabaseOptions(fConnection->IBServerOptions().IBDatabaseOptions());
    objs.IBServerOptions().SetDBCharSet(UpperCase(fConnection->IBServerOptions().DBCharSet()));
    objs.IBServerOptions().SQLDialect = fConnection->IBServerOptions().SQLDialect;
    ReadDatabase();
    fProgressValue = 16;
    DoProgressUpdate(16, 16);
    ok = true;
  } catch (const EInterrompido&) {
    // A stop of the run is no fault of the database: the run hears it.
    fQ.reset();
    // The query is dropped before the connection closes, and the exception then goes on, so no
    // error message is raised for a stop. This handler must stand before the one for
    // std::exception, or a stop derived from that class would be reported as a failure.
    fConnection->SetConnected(false);
    throw;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
  if (fQ) fQ->Close();
  fConnection->SetConnected(false);
  fQ.reset();
  return ok;
}

// Runs the probe, then the readers from top to bottom. A kind that is not selected skips its
// reader but still counts as a step, so progress reaches 16 whatever the selection is.
void TIBDBExtract::ReadDatabase() {
  ProbeCapabilities();
  struct Row {
    const char* label;
    C kind;
    void (TIBDBExtract::*reader)();
  };
  // The row order is a dependency order. Tables look up domains, views look up tables and domains,
  // and primary and foreign keys link to tables; moving one of them up would make those lookups
  // miss.
  static const Row kRows[] = {{"Functions", C::coFunction, &TIBDBExtract::ExtractFunctions},
                              {"Domains", C::coDomain, &TIBDBExtract::ExtractDomains},
                              {"Tables", C::coTable, &TIBDBExtract::ExtractTables},
                              {"Views", C::coView, &TIBDBExtract::ExtractViews},
                              {"Generators", C::coGenerator, &TIBDBExtract::ExtractGenerators},
                              {"Procedures", C::coProcedure, &TIBDBExtract::ExtractProcedures},
                              {"Triggers", C::coTrigger, &TIBDBExtract::ExtractTriggers},
                              {"Indexes", C::coIndex, &TIBDBExtract::ExtractIndices},
                              {"Exceptions", C::coException, &TIBDBExtract::ExtractExceptions},
                              {"Unique's", C::coUnique, &TIBDBExtract::ExtractUniques},
                              {"Primary keys", C::coPrimaryKey, &TIBDBExtract::ExtractPrimaryKeys},
                              {"Foreign keys", C::coForeignKey, &TIBDBExtract::ExtractForeignKeys},
                              {"Checks", C::coCheck, &TIBDBExtract::ExtractChecks},
                              {"Roles", C::coRole, &TIBDBExtract::ExtractRoles},
                              {"Grants", C::coGrant, &TIBDBExtract::ExtractGrants}};
  const TCmpObjSetType set = GetExtractObjects();
  for (const Row& r : kRows) {
    DoProgressUpdateEx(false, r.label, fProgressValue, fProgressMaxValue);
    if (set.Contains(r.kind)) (this->*r.reader)();
    DoProgressUpdate(++fProgressValue, fProgressMaxValue);
  }
  DoProgressUpdateEx(false, "Parsing bodies", fProgressValue, fProgressMaxValue);
  ParseBodies();
  DoProgressUpdate(++fProgressValue, fProgressMaxValue);
  DoProgressUpdateEx(false, "Finished", fProgressValue, fProgressMaxValue);
}

// Finds out what the server's catalogue offers with a single query. Each branch of the union asks
// for one system column or table and carries a number; if the thing exists its row comes back and
// sets the matching flag. A missing row leaves the flag false, and the readers then leave that
// column out of their statements.
void TIBDBExtract::ProbeCapabilities() {
  // Cleared at the start, because the same extractor may run again on another server and must not
  // keep the answers of the previous one.
  fRdbRoles = fRdbFldPrecision = fRdbUdfPrecision = fRdbGnrDescription = fRdbRolDescription = fRdbRolSysFlag =
      fRdbRelationType = fRdbUpdateRule = fRdbDeleteRule = fRdbProcParamParameterMechanism =
          fRdbProcParamDefaultSource = fRdbProcParamCollationID = false;
  // Builds one branch of the union. The casts give the branches the same column types and widths,
  // which a union needs to combine them.
  const auto has = [](int typ, const char* rel, const char* fld) {
    return std::string(" union select cast(") + std::to_string(typ) +
           " as integer), cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as varchar(64)) "
           "from rdb$relation_fields where (rdb$relation_name = '" + rel + "') and (rdb$field_name = '" + fld + "')";
  };
  std::string sql =
      " select cast(1 as integer) Typ, cast(d.rdb$character_set_name as varchar(64)) Val1, "
      "cast(c.rdb$default_collate_name as varchar(64)) Val2  from rdb$database d left join rdb$character_sets c "
      "ON (d.rdb$character_set_name = c.rdb$character_set_name)";
  sql += has(2, "RDB$FIELDS", "RDB$FIELD_PRECISION") + has(6, "RDB$RELATIONS", "RDB$RELATION_TYPE") +
         has(7, "RDB$GENERATORS", "RDB$DESCRIPTION") + has(8, "RDB$ROLES", "RDB$DESCRIPTION") +
         has(9, "RDB$ROLES", "RDB$SYSTEM_FLAG") +
         " union select cast(10 as integer), cast(rdb$relation_name as varchar(64)), cast(' ' as varchar(64)) "
         " from rdb$relations where (rdb$relation_name = 'RDB$ROLES')" +
         has(11, "RDB$REF_CONSTRAINTS", "RDB$UPDATE_RULE") + has(12, "RDB$REF_CONSTRAINTS", "RDB$DELETE_RULE") +
         has(14, "RDB$PROCEDURE_PARAMETERS", "RDB$PARAMETER_MECHANISM") +
         has(15, "RDB$PROCEDURE_PARAMETERS", "RDB$DEFAULT_SOURCE") +
         has(16, "RDB$PROCEDURE_PARAMETERS", "RDB$COLLATION_ID") +
         has(13, "RDB$FUNCTION_ARGUMENTS", "RDB$FIELD_PRECISION");
  Run(*fQ, {sql});
  fQ->Open();
  while (!fQ->Eof()) {
    switch (Int(*fQ, "TYP")) {
      // Row 1 is data, not a capability: the database's own character set replaces the value that
      // ExtractDatabase took from the connection. ExtractExceptions later reads it from there.
      case 1: Objs().IBServerOptions().SetDBCharSet(UpperCase(Str(*fQ, "VAL1"))); break;
      case 2: fRdbFldPrecision = true; break;
      case 6: fRdbRelationType = true; break;
      case 7: fRdbGnrDescription = true; break;
      case 8: fRdbRolDescription = true; break;
      case 9: fRdbRolSysFlag = true; break;
      case 10: fRdbRoles = true; break;
      case 11: fRdbUpdateRule = true; break;
      case 12: fRdbDeleteRule = true; break;
      case 13: fRdbUdfPrecision = true; break;
      case 14: fRdbProcParamParameterMechanism = true; break;
      case 15: fRdbProcParamDefaultSource = true; break;
      case 16: fRdbProcParamCollationID = true; break;
      default: break;
    }
    fQ->Next();
  }
  fQ->Close();
  fQ->ClearSQL();
}

// Decides whether a number is shown as its plain type or as NUMERIC or DECIMAL with precision and
// scale. Scales are stored negative and turned positive here. FieldType must already be set,
// because it is saved in NumericFieldType before being replaced. Callers that may turn the type
// into iftDomain do so after this call, or the storage type would be lost.
void TIBDBExtract::NumericRule(TFldData& f, int type, int subType, const QVariant& precision, bool precisionRead,
                               int scale) {
  const bool ge10 = Objs().IBServerOptions().ODS_GE10();
  // Type 16 counts as a carrier of precision only from ODS 10 on. On an older structure such a
  // field goes to the scale test below instead.
  const bool canCarry = type == 7 || type == 8 || type == 27 || (ge10 && type == 16);
  // The most digits assumed for a type code; a code not listed keeps the precision it came with.
  const auto maxOf = [](int t, int fallback) {
    switch (t) {
      case 7: return 4;
      case 8: return 9;
      case 16: return 18;
      case 27: return 15;
      default: return fallback;
    }
  };
  int p = precision.isNull() ? 0 : precision.toInt();
  if (precisionRead) {
    f.Precision = p;
    if (canCarry && p > 0) {
      // The stored precision is capped by what the type can hold. Type 8 with sub-type 1,
      // precision 12 and scale -2 gives p = 9, so the field becomes NUMERIC with precision 9 and
      // scale 2.
      p = std::min(p, maxOf(type, p));
      f.NumericFieldType = f.FieldType;
      if (subType == 1 || subType == 2) {
        f.FieldType = subType == 1 ? FT::iftNumeric : FT::iftDecimal;
        f.Precision = p;
        f.Scale = -scale;
        return;
      }
    }
  } else {
    f.Precision = 0;
  }
  // Reached when no declared precision settled the matter but the scale says the number has
  // decimals. Type 27 with sub-type 0, no precision and scale -2 becomes NUMERIC with precision 15
  // and scale 2. With another sub-type, precision and scale are set but the field type stays.
  if (scale < 0) {
    f.Precision = maxOf(type, f.Precision);
    f.Scale = -scale;
    if (subType == 0) {
      f.NumericFieldType = f.FieldType;
      f.FieldType = FT::iftNumeric;
    }
  }
}

void TIBDBExtract::ExtractFunctions() {
  DoLogNextLine("Extracting functions...");
  // A second query is needed because the arguments are read while the function list in fQ is still
  // open. Its text is set once, and only the bound name changes from function to function.
  auto args = fConnection->CreateQuery();
  // The null test matters: in SQL a comparison with null is not true, so rows without a system
  // flag would otherwise be dropped. The same pair of conditions appears in other readers for this
  // reason.
  Run(*fQ, {"select * from rdb$Functions where (rdb$system_flag<>1 or rdb$system_flag is null) order by "
            "Rdb$Function_Name "});
  std::vector<std::string> a = {"Select A.Rdb$Field_Type, A.Rdb$Field_Length, A.Rdb$Field_Scale,",
                                "A.Rdb$Field_Sub_Type, A.Rdb$Character_Set_ID, A.Rdb$Mechanism,",
                                "A.Rdb$Argument_Position,"};
  if (fRdbUdfPrecision) a.push_back("A.Rdb$Field_Precision,");
  for (const char* l : {"(Select C.RDB$Character_Set_Name from Rdb$Character_Sets C",
                        "where C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID) RDB$Character_Set_Name,",
                        "(Select C.RDB$Bytes_Per_Character from Rdb$Character_Sets C",
                        "where C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID) RDB$Bytes_Per_Character",
                        "from Rdb$Function_Arguments A", "where A.Rdb$Function_Name = :FNAME",
                        "Order by A.Rdb$Argument_Position"})
    a.push_back(l);
  Run(*args, a);
  fQ->Open();
  const int dialect = Objs().IBServerOptions().SQLDialect;
  while (!fQ->Eof()) {
    // Firebird 3 lists its PSQL functions here too; an external-function
    // object cannot hold one, and declaring it as external would be wrong.
    if (!Null(*fQ, "RDB$LEGACY_FLAG") && Int(*fQ, "RDB$LEGACY_FLAG") == 0) {
      fQ->Next();
      continue;
    }
    auto u = std::make_unique<TUdfData>(&Objs());
    u->SetObjName(Str(*fQ, "RDB$FUNCTION_NAME"));
    u->EntryPoint = Str(*fQ, "RDB$ENTRYPOINT");
    u->ModuleName = Str(*fQ, "RDB$MODULE_NAME");
    u->SetDescription(Raw(*fQ, "RDB$DESCRIPTION"));
    const int ret = Int(*fQ, "RDB$RETURN_ARGUMENT");
    args->ParamByName("FNAME")->Value = QString::fromStdString(Raw(*fQ, "RDB$FUNCTION_NAME"));
    args->Open();
    const auto fill = [&](TFldData& f) {
      f.FldType = Int(*args, "RDB$FIELD_TYPE");
      f.FieldType = FldTypeFromIbType(f.FldType, dialect);
      f.FieldLength = Int(*args, "RDB$FIELD_LENGTH");
      f.CharLength = f.FieldLength;
      // The stored length is in bytes, so text types are divided by the bytes per character: 20
      // bytes at 4 per character give 5. The max guards against division by zero when no character
      // set row was found and the value reads as 0.
      if (f.FieldType == FT::iftVarchar || f.FieldType == FT::iftChar || f.FieldType == FT::iftCstring)
        f.CharLength = f.FieldLength / std::max(1, Int(*args, "RDB$BYTES_PER_CHARACTER"));
      NumericRule(f, f.FldType, Int(*args, "RDB$FIELD_SUB_TYPE"),
                  fRdbUdfPrecision ? args->FieldByName("RDB$FIELD_PRECISION") : QVariant(), fRdbUdfPrecision,
                  Int(*args, "RDB$FIELD_SCALE"));
      f.BlobSubType = Int(*args, "RDB$FIELD_SUB_TYPE");
      f.GetCharsetCollation(Int(*args, "RDB$CHARACTER_SET_ID"), Str(*args, "RDB$CHARACTER_SET_NAME"), 0, {});
      f.OwnName = u->ObjName();
      // The field keeps a plain pointer to its function. Moving the unique_ptr into the structure
      // later does not move the object, so the pointer stays valid.
      f.SetOwnObj(u.get());
    };
    while (!args->Eof()) {
      const int pos = Int(*args, "RDB$ARGUMENT_POSITION");
      const int mech = Int(*args, "RDB$MECHANISM");
      // The argument at position RDB$RETURN_ARGUMENT describes the result. Position 0 is a pure
      // result and is not listed as a parameter. If the return argument is 2, that argument fills
      // RtnFld, sets FncParameter to 2 and also enters PrmList, because it is passed in as well.
      if (pos == ret) {
        fill(u->RtnFld);
        if (mech == -1) u->FreeIt = true;
        if (mech == 0) u->RtnFld.FncByValue = true;
        if (mech == 2) u->RtnFld.FncByDescriptor = true;
        if (ret != 0) u->RtnFld.FncParameter = ret;
      }
      if (pos != 0) {
        auto f = std::make_unique<TFldData>(&Objs());
        fill(*f);
        f->FncByDescriptor = mech == 2;
        u->PrmList.emplace_back(std::string(), std::move(f));
      }
      args->Next();
    }
    args->Close();
    if (ShowFullLog) DoLogNextLine("---" + u->ObjName());
    AddObj(std::move(u));
    fQ->Next();
  }
  fQ->Close();
  fQ->ClearSQL();
}

void TIBDBExtract::ExtractDomains() {
  DoLogNextLine("Extracting domains...");
  // Domains named RDB$... are left out: the server creates them for columns declared with a plain
  // type. ExtractTables reads their properties straight into the column instead.
  Run(*fQ, {"select F.*, (Select C.Rdb$Character_Set_Name from Rdb$Character_Sets C where "
            "C.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) RDB$CHARACTER_SET_NAME, (Select C1.Rdb$Collation_Name "
            "from Rdb$Collations C1 where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID and "
            "C1.Rdb$Collation_ID=F.Rdb$Collation_ID) RDB$COLLATION_NAME from RDB$fields F where (F.rdb$system_flag<>1 "
            "or F.rdb$system_flag is null) and (F.rdb$field_name not like 'RDB$%') order by F.rdb$field_name "});
  fQ->Open();
  const int dialect = Objs().IBServerOptions().SQLDialect;
  while (!fQ->Eof()) {
    auto d = std::make_unique<TDmnData>(&Objs());
    d->SetObjCreated(true);
    d->SetObjName(Str(*fQ, "RDB$FIELD_NAME"));
    TFldData& f = d->Data();
    f.SysName = d->ObjName();
    f.FldType = Int(*fQ, "RDB$FIELD_TYPE");
    f.FieldType = FldTypeFromIbType(f.FldType, dialect);
    f.SetDefValue(CleanDefault(Raw(*fQ, "RDB$DEFAULT_SOURCE")));
    f.FieldLength = Int(*fQ, "RDB$FIELD_LENGTH");
    // Lengths come from two columns here, bytes and characters, so no division by the character
    // size is needed as it is for functions.
    f.CharLength = Int(*fQ, "RDB$CHARACTER_LENGTH");
    f.SetBody(Str(*fQ, "RDB$COMPUTED_SOURCE"));
    f.Nullable = Int(*fQ, "RDB$NULL_FLAG") == 0;
    // On a server without the precision column, a null value and false are passed, and NumericRule
    // derives the precision from type and scale alone.
    NumericRule(f, f.FldType, Int(*fQ, "RDB$FIELD_SUB_TYPE"),
                fRdbFldPrecision ? fQ->FieldByName("RDB$FIELD_PRECISION") : QVariant(), fRdbFldPrecision,
                Int(*fQ, "RDB$FIELD_SCALE"));
    f.BlobSubType = Int(*fQ, "RDB$FIELD_SUB_TYPE");
    if (f.BlobSubType == 1) f.BlobSubTypeIdent = "TEXT";
    if (f.BlobSubType == 2) f.BlobSubTypeIdent = "BLR";
    f.BlobSegSize = Int(*fQ, "RDB$SEGMENT_LENGTH");
    f.GetCharsetCollation(Int(*fQ, "RDB$CHARACTER_SET_ID"), Str(*fQ, "RDB$CHARACTER_SET_NAME"),
                          Int(*fQ, "RDB$COLLATION_ID"), Str(*fQ, "RDB$COLLATION_NAME"));
    std::string check = Str(*fQ, "RDB$VALIDATION_SOURCE");
    if (StartsText("CONSTRAINT", check)) check = Trim(check.substr(10));
    // CheckDef holds the condition without its keyword, so "CHECK (VALUE > 0)" is stored as
    // "(VALUE > 0)".
    if (StartsText("CHECK", check)) check = check.substr(5);
    f.CheckDef = Trim(check);
    d->SetDescription(Raw(*fQ, "RDB$DESCRIPTION"));
    if (ShowFullLog) DoLogNextLine("---" + d->ObjName());
    AddObj(std::move(d));
    fQ->Next();
  }
  fQ->Close();
  fQ->ClearSQL();
}

void TIBDBExtract::ExtractTables() {
  DoLogNextLine("Extracting tables...");
  const bool ibe = IgnoreIBE();
  int count = 0;
  // The total serves the progress display alone, so the extra query is spared when nobody listens.
  // Its conditions have to match those of the listing below, or the shown count would not fit the
  // tables reported.
  if (OnProgressUpdateEx) {
    std::vector<std::string> c = {" select Count(*)", " from rdb$relations ",
                                  " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ",
                                  " and Rdb$View_BLR is null "};
    if (ibe) c.push_back(" and rdb$relation_name not like 'IBE$%' ");
    Run(*fQ, c);
    fQ->Open();
    count = fQ->Field(0).toInt();
    fQ->Close();
    fQ->ClearSQL();
    DoProgressUpdateEx(true, "Tables", 0, count);
  }
  // Three queries, since three result sets are nested: tables, the columns of a table, and the
  // array bounds of a column.
  auto tq = fConnection->CreateQuery();
  auto fq = fConnection->CreateQuery();
  auto dq = fConnection->CreateQuery();
  std::vector<std::string> t = {" select rdb$Relation_Name, Rdb$Description, rdb$External_File,"};
  if (fRdbRelationType) t.push_back(" rdb$Relation_Type, ");
  for (const char* l : {" rdb$System_Flag, rdb$View_BLR", " from rdb$relations ",
                        " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ", " and Rdb$View_BLR is null "})
    t.push_back(l);
  if (ibe) t.push_back(" and rdb$relation_name not like 'IBE$%' ");
  t.push_back(" order by rdb$relation_name ");
  // Joins a column (R) with its field definition (F). Both tables have columns of the same name,
  // so several of F's get an alias starting with F_; reading the unaliased name gives the column's
  // own value.
  std::vector<std::string> f = {"Select R.Rdb$Field_Name, R.rdb$field_position,", "R.Rdb$default_Value,R.Rdb$default_source,",
                                " R.Rdb$null_flag, R.Rdb$collation_ID,", "F.Rdb$Character_Set_ID F_Character_Set_ID,",
                                "R.Rdb$DESCRIPTION,", "F.Rdb$field_name F_Fld_Name,", "F.Rdb$field_type,",
                                "F.Rdb$field_length F_Fld_length,", "F.Rdb$character_length F_chr_length,",
                                "F.Rdb$field_sub_type F_Fld_sub_type,", "F.Rdb$Segment_Length F_Segment_Length,",
                                "F.Rdb$VALIDATION_Source F_VALIDATION_SOURCE,", "F.Rdb$default_Value F_DEFAULT_VALUE,",
                                "F.Rdb$default_Source F_DEFAULT_SOURCE,", "F.Rdb$COMPUTED_Source,"};
  // Added only if the probe found the column, because naming an unknown column would make the
  // server reject the whole statement.
  if (fRdbFldPrecision) f.push_back("F.RDB$FIELD_PRECISION,");
  for (const char* l : {"F.Rdb$Field_Scale F_Field_Scale,", "F.Rdb$Dimensions,",
                        "(Select C1.Rdb$Collation_Name from Rdb$Collations C1", "where C1.Rdb$Collation_ID=R.Rdb$Collation_ID",
                        "and C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Collation_Name,",
                        "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                        "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
                        "from rdb$Relation_Fields R, RDB$FIELDS F",
                        "where R.Rdb$Relation_Name = :NAME and F.rdb$field_name=R.Rdb$field_source",
                        "order by R.rdb$field_position, R.rdb$field_name"})
    f.push_back(l);
  Run(*fq, f);
  // Prepared once before the loop, then opened again for each table with a new name bound.
  fq->Prepare();
  Run(*tq, t);
  tq->Open();
  const int dialect = Objs().IBServerOptions().SQLDialect;
  int n = 0;
  while (!tq->Eof()) {
    auto tbl = std::make_unique<TTblData>(&Objs());
    tbl->SetObjName(Str(*tq, "RDB$RELATION_NAME"));
    if (const std::string d = Raw(*tq, "RDB$DESCRIPTION"); !d.empty()) tbl->SetDescription(d);
    tbl->ExternalFile = Raw(*tq, "RDB$EXTERNAL_FILE");
    if (fRdbRelationType) {
      // Str turns a numeric column into text as well, so the type can be compared both as a word
      // and as a number: "5" is treated like GLOBAL TEMPORARY DELETE and "4" like GLOBAL TEMPORARY
      // PRESERVE. Other values leave an ordinary table.
      const std::string rt = Str(*tq, "RDB$RELATION_TYPE");
      if (rt == "GLOBAL TEMPORARY") tbl->GlobalTemporary = true;
      else if (rt == "GLOBAL TEMPORARY DELETE" || rt == "5") tbl->GlobalTemporary = true, tbl->TblOnCommit = TTblOnCommit::tocDelete;
      else if (rt == "GLOBAL TEMPORARY PRESERVE" || rt == "4") tbl->GlobalTemporary = true, tbl->TblOnCommit = TTblOnCommit::tocPreserve;
    }
    fq->ParamByName("NAME")->Value = QString::fromStdString(tbl->ObjName());
    fq->Open();
    int pos = 0;
    while (!fq->Eof()) {
      auto fld = std::make_unique<TFldData>(&Objs());
      fld->SetObjName(Str(*fq, "RDB$FIELD_NAME"));
      fld->SysName = Str(*fq, "F_FLD_NAME");
      fld->DBPosition = Int(*fq, "RDB$FIELD_POSITION");
      // Position is counted without gaps, while DBPosition keeps the stored number. Stored
      // positions 0, 2 and 5 give 0, 1 and 2, so a dropped column does not show up as a difference
      // in Position.
      fld->Position = pos++;
      fld->FldType = Int(*fq, "RDB$FIELD_TYPE");
      fld->FieldType = FldTypeFromIbType(fld->FldType, dialect);
      fld->SetDescription(Raw(*fq, "RDB$DESCRIPTION"));
      // A column without a default of its own takes the source from its field definition. For a
      // column based on a domain this can be the domain's default, which is removed again further
      // down.
      fld->SetDefValue(CleanDefault(Null(*fq, "RDB$DEFAULT_VALUE") ? Raw(*fq, "F_DEFAULT_SOURCE")
                                                                     : Raw(*fq, "RDB$DEFAULT_SOURCE")));
      fld->Nullable = Int(*fq, "RDB$NULL_FLAG") == 0;
      NumericRule(*fld, fld->FldType, Int(*fq, "F_FLD_SUB_TYPE"),
                  fRdbFldPrecision ? fq->FieldByName("RDB$FIELD_PRECISION") : QVariant(), fRdbFldPrecision,
                  Int(*fq, "F_FIELD_SCALE"));
      std::string check = Str(*fq, "F_VALIDATION_SOURCE");
      // Cuts off the five letters of CHECK. A text of five characters or fewer is left as it is.
      if (check.size() > 5) check = Trim(check.substr(5));
      fld->CheckDef = check;
      fld->SetBody(Str(*fq, "RDB$COMPUTED_SOURCE"));
      fld->BlobSubType = Int(*fq, "F_FLD_SUB_TYPE");
      fld->BlobSegSize = Int(*fq, "F_SEGMENT_LENGTH");
      fld->FieldLength = Int(*fq, "F_FLD_LENGTH");
      const int chr = Int(*fq, "F_CHR_LENGTH");
      // A text column without a stored character count falls back on its byte length; other types
      // keep the count as read, usually 0.
      if (fld->FieldType == FT::iftVarchar || fld->FieldType == FT::iftChar || fld->FieldType == FT::iftCstring)
        fld->CharLength = chr != 0 ? chr : fld->FieldLength;
      else
        fld->CharLength = chr;
      fld->OwnName = tbl->ObjName();
      fld->SetOwnObj(tbl.get());
      // A source that does not start with RDB$ is a named domain. The column then refers to the
      // domain instead of repeating its type and check. A domain that cannot be found is reported,
      // but the column still keeps the reference and the run goes on.
      if (fld->SysName.rfind("RDB$", 0) != 0) {
        fld->DomainName = fld->SysName;
        TDmnData* dm = dynamic_cast<TDmnData*>(Objs().GetDomain(fld->DomainName));
        if (!dm) {
          DoErrorMessage("Domain: " + fld->DomainName + " not found for: " + tbl->ObjName() + "(" + fld->ObjName() + ").");
        } else if (!fld->DefValue().empty() && fld->DefValue() == dm->Data().DefValue()) {
          fld->SetDefValue({});
        }
        fld->FieldType = FT::iftDomain;
        fld->CheckDef.clear();
      }
      // Both ids must be present. RDB$COLLATION_ID is the column's own, so a column that has none
      // gets no character set or collation here.
      if (!Null(*fq, "F_CHARACTER_SET_ID") && !Null(*fq, "RDB$COLLATION_ID"))
        fld->GetCharsetCollation(Int(*fq, "F_CHARACTER_SET_ID"), Str(*fq, "RDB$CHARACTER_SET_NAME"),
                                 Int(*fq, "RDB$COLLATION_ID"), Str(*fq, "RDB$COLLATION_NAME"));
      if (!Null(*fq, "RDB$DIMENSIONS")) {
        fld->ArrayBounds.clear();
        // Array bounds are stored under the name of the field definition, not of the column, hence
        // the lookup by SysName. Sorting by dimension keeps the bounds in declared order: [1:3,
        // 0:9] gives the pairs (1, 3) and (0, 9).
        Run(*dq, {"Select dm.*", "from rdb$field_dimensions dm", "where dm.rdb$field_name = :field_name",
                  "order by dm.rdb$dimension"});
        dq->ParamByName("FIELD_NAME")->Value = QString::fromStdString(fld->SysName);
        dq->Open();
        while (!dq->Eof()) {
          fld->ArrayBounds.push_back({Int(*dq, "RDB$LOWER_BOUND"), Int(*dq, "RDB$UPPER_BOUND")});
          dq->Next();
        }
        dq->Close();
        dq->ClearSQL();
      }
      tbl->AddFld(std::move(fld));
      fq->Next();
    }
    fq->Close();
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, tbl->ObjName(), ++n, count);
    if (ShowFullLog) DoLogNextLine("---" + tbl->ObjName());
    // The test decides whether the table enters the structure; one that fails is destroyed at the
    // end of this pass. Name and progress are reported before this line because tbl is empty after
    // the move.
    if (ObjectTest(tbl.get())) AddObj(std::move(tbl));
    tq->Next();
  }
  tq->Close();
}

void TIBDBExtract::ExtractViews() {
  DoLogNextLine("Extracting views...");
  auto vq = fConnection->CreateQuery();
  auto cq = fConnection->CreateQuery();
  auto sq = fConnection->CreateQuery();
  std::vector<std::string> v = {"select R.Rdb$Relation_Name, R.Rdb$View_Source, R.Rdb$Description ",
                                "from Rdb$Relations R ",
                                "where (R.Rdb$System_Flag <> 1 or R.Rdb$System_Flag is Null) ",
                                "and not R.Rdb$View_BLR is null and R.Rdb$Flags = 1 "};
  if (IgnoreIBE()) v.push_back(" and R.Rdb$relation_name not like 'IBE$%' ");
  v.push_back("Order by R.Rdb$Relation_Name ");
  Run(*cq, {"Select R.Rdb$Field_Name, R.Rdb$Field_Position, R.Rdb$Field_Source, R.Rdb$Description",
            "from Rdb$Relation_Fields R", "where R.Rdb$Relation_Name = :NAME",
            "order by R.Rdb$Field_Position, R.Rdb$Field_Name"});
  // Finds relation columns that use a given field definition. A column that a view takes over
  // unchanged shares the definition of the table column, which is how the origin of a view column
  // is traced.
  Run(*sq, {"Select Rdb$Relation_Name, Rdb$Field_Name", "from Rdb$Relation_Fields",
            "where Rdb$Field_Source = :FIELD_SOURCE"});
  Run(*vq, v);
  vq->Open();
  while (!vq->Eof()) {
    auto view = std::make_unique<TViwData>(&Objs());
    view->SetObjName(Str(*vq, "RDB$RELATION_NAME"));
    view->SetDescription(Raw(*vq, "RDB$DESCRIPTION"));
    std::string body = BodyText(Raw(*vq, "RDB$VIEW_SOURCE"));
    // Completes a source that breaks off after WITH CHECK. The comparison ignores case, and since
    // the phrase is ten characters long, the size is tested first to keep substr in range.
    if (body.size() >= 10 && UpperCase(body.substr(body.size() - 10)) == "WITH CHECK")
      body = body.substr(0, body.size() - 10) + "WITH CHECK OPTION";
    view->SetBody(body);
    if (ShowFullLog) DoLogNextLine("---" + view->ObjName());
    cq->ParamByName("NAME")->Value = QString::fromStdString(view->ObjName());
    cq->Open();
    while (!cq->Eof()) {
      auto col = std::make_unique<TFldData>(&Objs());
      col->SetObjName(Str(*cq, "RDB$FIELD_NAME"));
      col->SetDescription(Raw(*cq, "RDB$DESCRIPTION"));
      const std::string src = Str(*cq, "RDB$FIELD_SOURCE");
      TFldData* c = view->AddFld(std::move(col));
      (void)c;
      // Two ways to a dependency. An RDB$ source is traced to a relation column, using the first
      // row found, and linked if that relation is a known table. Otherwise the source is looked up
      // as a domain and linked to it. If the lookup finds nothing, no link is made.
      if (src.find("RDB$") != std::string::npos) {
        sq->ParamByName("FIELD_SOURCE")->Value = QString::fromStdString(src);
        sq->Open();
        if (!sq->Eof()) {
          const std::string t = Str(*sq, "RDB$RELATION_NAME"), fn = Str(*sq, "RDB$FIELD_NAME");
          if (TDbObj* tbl = Objs().GetTable(t)) Objs().LinkDepend(view.get(), tbl, fn);
        }
        sq->Close();
      } else if (TDbObj* dm = Objs().GetDomain(src)) {
        Objs().LinkDepend(view.get(), dm);
      }
      cq->Next();
    }
    cq->Close();
    AddObj(std::move(view));
    vq->Next();
  }
  vq->Close();
}

void TIBDBExtract::ExtractGenerators() {
  DoLogNextLine("Extracting generators...");
  // fQ runs the count first and the listing afterwards; nothing is nested here, so the shared
  // query is enough. Without a progress listener the count stays 0 and is not used.
  const bool ibe = IgnoreIBE();
  int count = 0, n = 0;
  if (OnProgressUpdateEx) {
    std::vector<std::string> c = {"select Count(*)", "from rdb$generators",
                                  "where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null) "};
    if (ibe) c.push_back(" and rdb$generator_name not like 'IBE$%' ");
    Run(*fQ, c);
    fQ->Open();
    count = fQ->Field(0).toInt();
    fQ->Close();
    DoProgressUpdateEx(true, "Generators", 0, count);
  }
  std::vector<std::string> l = {"select * from rdb$generators ",
                                "where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null) "};
  if (ibe) l.push_back(" and rdb$generator_name not like 'IBE$%' ");
  l.push_back("order by rdb$generator_name ");
  Run(*fQ, l);
  fQ->Open();
  while (!fQ->Eof()) {
    // The generator behind a Firebird 3 identity column belongs to its column.
    if (Str(*fQ, "RDB$GENERATOR_NAME").rfind("RDB$", 0) == 0) {
      fQ->Next();
      continue;
    }
    auto g = std::make_unique<TGnrData>(&Objs());
    g->SetObjName(Str(*fQ, "RDB$GENERATOR_NAME"));
    if (fRdbGnrDescription) g->SetDescription(Raw(*fQ, "RDB$DESCRIPTION"));
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, g->ObjName(), ++n, count);
    if (ShowFullLog) DoLogNextLine("---" + g->ObjName());
    AddObj(std::move(g));
    fQ->Next();
  }
  fQ->Close();
  fQ->ClearSQL();
}

void TIBDBExtract::ExtractProcedures() {
  DoLogNextLine("Extracting procedures...");
  const auto& dbo = Objs().IBServerOptions().IBDatabaseOptions();
  // True from ODS 11.2 on: 11.1 fails, 11.2 and 12.0 pass. It guards the relation and field names
  // of a parameter, which are named in the statement below and read again when the type refers to
  // a table column.
  const bool ods112 = (dbo.ODSMajorVersion == 11 && dbo.ODSMinorVersion > 1) || dbo.ODSMajorVersion > 11;
  auto pq = fConnection->CreateQuery();
  auto aq = fConnection->CreateQuery();
  std::vector<std::string> p = {" Select rdb$Procedure_Name, rdb$System_Flag, rdb$Description, ",
                                " rdb$Procedure_Source, rdb$Procedure_BLR ", " from rdb$procedures ",
                                " where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null) "};
  if (IgnoreIBE()) p.push_back(" and rdb$procedure_name not like 'IBE$%' ");
  p.push_back(" order by rdb$procedure_name ");
  std::vector<std::string> a = {"select P.RDB$PARAMETER_NAME,", "P.RDB$PARAMETER_TYPE,", "P.RDB$PARAMETER_NUMBER,",
                                "P.RDB$DESCRIPTION,", "P.RDB$FIELD_SOURCE,", "F.RDB$FIELD_TYPE F_FLD_TYPE,",
                                "F.RDB$FIELD_LENGTH F_FLD_LENGTH,", "F.RDB$CHARACTER_LENGTH F_CHR_LENGTH,",
                                "F.RDB$FIELD_SUB_TYPE F_FLD_SUB_TYPE,", "F.RDB$SEGMENT_LENGTH F_SEGMENT_LENGTH,",
                                "F.RDB$DEFAULT_SOURCE FLD_DEFAULT_SOURCE,"};
  // The select list is put together from the probed flags. Each optional piece ends with a comma
  // and stands before the character set column, which comes last, so any combination gives a valid
  // statement.
  if (fRdbFldPrecision) a.push_back("F.RDB$FIELD_PRECISION F_FLD_PRECISION,");
  if (fRdbProcParamParameterMechanism) a.push_back("P.Rdb$Parameter_Mechanism,");
  if (fRdbProcParamDefaultSource) a.push_back("P.Rdb$DEFAULT_SOURCE as PROC_DEFAULT_SOURCE,");
  if (fRdbProcParamCollationID) a.push_back("P.Rdb$COLLATION_ID as PROC_COLLATION_ID,");
  for (const char* l : {"F.RDB$FIELD_SCALE F_FLD_SCALE,", "F.RDB$Character_Set_ID,", "F.RDB$Collation_ID, F.RDB$DEFAULT_SOURCE,",
                        "(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                        "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID",
                        "and C1.Rdb$Collation_ID=F.Rdb$Collation_ID) Rdb$Collation_Name,"})
    a.push_back(l);
  if (fRdbProcParamCollationID) {
    a.push_back("(Select C1.Rdb$Collation_Name from Rdb$Collations C1");
    a.push_back("where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID");
    a.push_back("and C1.Rdb$Collation_ID=P.Rdb$Collation_ID) as Proc_Collation_Name,");
  }
  if (ods112) a.push_back("P.RDB$RELATION_NAME, P.RDB$FIELD_NAME,");
  for (const char* l : {"(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                        "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
                        "from rdb$procedure_parameters P, rdb$fields F",
                        "where P.rdb$procedure_name = :PROCEDURE_NAME and F.rdb$field_name = P.rdb$field_source",
                        "Order by P.rdb$parameter_type, P.rdb$parameter_number"})
    a.push_back(l);
  Run(*aq, a);
  Run(*pq, p);
  pq->Open();
  const int dialect = Objs().IBServerOptions().SQLDialect;
  while (!pq->Eof()) {
    auto pr = std::make_unique<TPrcData>(&Objs());
    pr->SetObjName(Str(*pq, "RDB$PROCEDURE_NAME"));
    pr->SetDescription(Raw(*pq, "RDB$DESCRIPTION"));
    pr->SetBody(BodyText(Raw(*pq, "RDB$PROCEDURE_SOURCE")));
    // Keeps the source with its line breaks normalized, taken before ParseBodies hands the
    // procedure to the parser.
    pr->SourceBody = pr->Body();
    aq->ParamByName("PROCEDURE_NAME")->Value = QString::fromStdString(Raw(*pq, "RDB$PROCEDURE_NAME"));
    aq->Open();
    while (!aq->Eof()) {
      auto f = std::make_unique<TFldData>(&Objs());
      f->SetObjName(Str(*aq, "RDB$PARAMETER_NAME"));
      f->SetDescription(Raw(*aq, "RDB$DESCRIPTION"));
      f->FldType = Int(*aq, "F_FLD_TYPE");
      f->FieldType = FldTypeFromIbType(f->FldType, dialect);
      f->FieldLength = Int(*aq, "F_FLD_LENGTH");
      f->CharLength = Int(*aq, "F_CHR_LENGTH");
      f->BlobSubType = Int(*aq, "F_FLD_SUB_TYPE");
      f->BlobSegSize = Int(*aq, "F_SEGMENT_LENGTH");
      // At first the default of the field definition. For a parameter based on a named domain it
      // is replaced below.
      f->SetDefValue(CleanDefault(Raw(*aq, "FLD_DEFAULT_SOURCE")));
      NumericRule(*f, f->FldType, f->BlobSubType, fRdbFldPrecision ? aq->FieldByName("F_FLD_PRECISION") : QVariant(),
                  fRdbFldPrecision, Int(*aq, "F_FLD_SCALE"));
      const std::string src = Str(*aq, "RDB$FIELD_SOURCE");
      // A named domain is the parameter's type. Its default must then be the parameter's own: if
      // that is null the value is emptied, so the domain's default is not shown as if it were
      // declared on the parameter. Without the probed column the definition's default stays.
      if (src.rfind("RDB$", 0) != 0) {
        f->FieldType = FT::iftDomain;
        f->DomainName = src;
        if (fRdbProcParamDefaultSource)
          f->SetDefValue(Null(*aq, "PROC_DEFAULT_SOURCE") ? std::string() : CleanDefault(Raw(*aq, "PROC_DEFAULT_SOURCE")));
      }
      f->SetObjs(&Objs());
      f->GetCharsetCollation(Int(*aq, "RDB$CHARACTER_SET_ID"), Str(*aq, "RDB$CHARACTER_SET_NAME"), 0, {});
      // Cleared after GetCharsetCollation, which was given 0 and an empty name, so the parameter
      // carries a character set but no collation.
      f->Collation.clear();
      f->CollationID = 0;
      // A mechanism other than 0 marks a TYPE OF parameter. With both a relation and a field name
      // the type follows that table column; otherwise it follows the domain in DomainName, if one
      // was set above.
      if (fRdbProcParamParameterMechanism && Int(*aq, "RDB$PARAMETER_MECHANISM") != 0) {
        f->TypeOf = true;
        f->FieldType = FT::iftDomain;
        if (ods112) {
          const std::string rt = Str(*aq, "RDB$RELATION_NAME"), rf = Str(*aq, "RDB$FIELD_NAME");
          if (!rt.empty() && !rf.empty()) f->TypeOfTbl = rt, f->TypeOfFld = rf;
        }
      }
      const int type = Int(*aq, "RDB$PARAMETER_TYPE");
      // Type 1 is passed on as true, type 0 as false, and rows of another type are dropped. The
      // query sorts by type and number, so parameters are added in their declared order.
      if (type == 0 || type == 1) pr->AddParam(std::move(f), type == 1);
      aq->Next();
    }
    aq->Close();
    if (ShowFullLog) DoLogNextLine("---" + pr->ObjName());
    AddObj(std::move(pr));
    pq->Next();
  }
  pq->Close();
}

void TIBDBExtract::ExtractTriggers() {
  DoLogNextLine("Extracting triggers...");
  const bool ibe = IgnoreIBE();
  // Shared by the count and the listing. It leaves out the triggers behind check constraints,
  // which ExtractChecks reads as constraints, and the sourceless CHECK_ triggers on views, which
  // the server makes itself.
  const std::vector<std::string> cond = {" where (R.rdb$system_flag <> 1 or R.rdb$system_flag is Null) ",
                                         " and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE ",
                                         " T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME) ",
                                         " and not (R.rdb$view_blr is not null",
                                         " and T.rdb$trigger_name like 'CHECK_%' ", " and T.rdb$trigger_source is null)"};
  int count = 0, n = 0;
  if (OnProgressUpdateEx) {
    std::vector<std::string> c = {" select Count(*)", " from rdb$triggers T ",
                                  " join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name"};
    c.insert(c.end(), cond.begin(), cond.end());
    if (ibe) c.push_back(" and T.rdb$trigger_name not like 'IBE$%' ");
    Run(*fQ, c);
    fQ->Open();
    count = fQ->Field(0).toInt();
    fQ->Close();
    DoProgressUpdateEx(true, "Triggers", 0, count);
  }
  std::vector<std::string> l = {
      " select T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_SOURCE, T.RDB$DESCRIPTION,",
      " T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_BLR, T.RDB$TRIGGER_SEQUENCE, T.RDB$TRIGGER_INACTIVE,",
      " T.RDB$SYSTEM_FLAG ", " from rdb$triggers T ",
      " left join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name"};
  // The listing uses a left join, so triggers that belong to no relation, such as database
  // triggers, are kept. Their relation columns are null, and the "is Null" test in the condition
  // lets them pass.
  l.insert(l.end(), cond.begin(), cond.end());
  if (ibe) l.push_back(" and T.rdb$trigger_name not like 'IBE$%' ");
  l.push_back(" order by T.rdb$trigger_name ");
  Run(*fQ, l);
  fQ->Open();
  while (!fQ->Eof()) {
    auto t = std::make_unique<TTrgData>(&Objs());
    t->SetObjName(Str(*fQ, "RDB$TRIGGER_NAME"));
    t->SetOwnName(Str(*fQ, "RDB$RELATION_NAME"));
    t->Position = Int(*fQ, "RDB$TRIGGER_SEQUENCE");
    t->SetBody(BodyText(Raw(*fQ, "RDB$TRIGGER_SOURCE")));
    t->SourceBody = t->Body();
    t->Active = Int(*fQ, "RDB$TRIGGER_INACTIVE") == 0;
    t->SetDescription(Raw(*fQ, "RDB$DESCRIPTION"));
    t->Typ = Int(*fQ, "RDB$TRIGGER_TYPE");
    // Types from 8192 up are database triggers and get DATABASE as owner in place of a table.
    // Types 8192 to 8196 index the event names: 8194 gives entry 2, TRANSACTION START. Higher
    // types have no entry, and the bound keeps the lookup inside the array.
    if (t->Typ > 8191) {
      t->SetOwnName("DATABASE");
      static const char* kEvents[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                      "TRANSACTION ROLLBACK"};
      if (t->Typ <= 8196) t->EventType = kEvents[t->Typ - 8192];
    }
    using BA = TBefAftType;
    using IUD = TInsUpdDel;
    // Odd types fire before and even ones after, in pairs for insert, update and delete. Type 4 is
    // therefore an after-update trigger. Types outside 1 to 6 leave both fields as they were
    // constructed.
    if (t->Typ >= 1 && t->Typ <= 6) {
      t->BefAft = t->Typ % 2 == 1 ? BA::baBefore : BA::baAfter;
      t->InsUpdDel = {t->Typ <= 2 ? IUD::iudInsert : t->Typ <= 4 ? IUD::iudUpdate : IUD::iudDelete};
    }
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, t->ObjName(), ++n, count);
    if (ShowFullLog) DoLogNextLine("---" + t->ObjName());
    AddObj(std::move(t));
    fQ->Next();
  }
  fQ->Close();
  fQ->ClearSQL();
}

void TIBDBExtract::ExtractIndices() {
  DoLogNextLine("Extracting indices...");
  auto iq = fConnection->CreateQuery();
  auto sq = fConnection->CreateQuery();
  // Indexes that back a constraint are excluded, because IndexRule notes them on the constraint
  // where needed; listing them here too would give the same index twice.
  std::vector<std::string> l = {"Select I.* from RDB$Indices I ", "where Not Exists ",
                                "(select RC.Rdb$Constraint_Name from Rdb$Relation_Constraints RC ",
                                "where RC.Rdb$Index_Name=I.Rdb$Index_Name) ", "and I.rdb$index_name not like 'RDB$%' "};
  if (IgnoreIBE()) l.push_back(" and I.rdb$index_name not like 'IBE$%' ");
  l.push_back("Order By I.rdb$index_name ");
  Run(*sq, {"select * from rdb$index_segments", "where rdb$index_name=:INDEX_NAME", "order by rdb$field_position"});
  Run(*iq, l);
  iq->Open();
  while (!iq->Eof()) {
    auto x = std::make_unique<TIdxData>(&Objs());
    x->SetObjName(Str(*iq, "RDB$INDEX_NAME"));
    x->Unique = Int(*iq, "RDB$UNIQUE_FLAG") != 0;
    x->TblName = Str(*iq, "RDB$RELATION_NAME");
    x->SetDescription(Raw(*iq, "RDB$DESCRIPTION"));
    x->Active = Int(*iq, "RDB$INDEX_INACTIVE") == 0;
    x->Desc = Int(*iq, "RDB$INDEX_TYPE") == 1;
    x->SetBody(Str(*iq, "RDB$EXPRESSION_SOURCE"));
    x->SegmentCount = Int(*iq, "RDB$SEGMENT_COUNT");
    // An index without segments, such as one on an expression, has no field rows to read; the
    // expression itself is in the body.
    if (x->SegmentCount > 0) {
      sq->ParamByName("INDEX_NAME")->Value = QString::fromStdString(Raw(*iq, "RDB$INDEX_NAME"));
      sq->Open();
      while (!sq->Eof()) {
        auto f = std::make_unique<TFldData>(&Objs());
        f->SetObjName(Str(*sq, "RDB$FIELD_NAME"));
        // std::move is only a cast here. The pointer leaves f inside emplace_back, so the name can
        // still be read through f in the same call.
        x->Flds.emplace_back(f->ObjName(), std::move(f));
        sq->Next();
      }
      sq->Close();
    }
    if (ShowFullLog) DoLogNextLine("---" + x->ObjName());
    if (NameTest(x->ObjName(), TDbObject::dboIndex)) AddObj(std::move(x));
    iq->Next();
  }
  iq->Close();
}

void TIBDBExtract::ExtractExceptions() {
  DoLogNextLine("Extracting exceptions...");
  auto& so = Objs().IBServerOptions();
  // A copy, because the value is needed again at the end to put the connection back.
  const std::string cs = so.DBCharSet();
  // Servers before Firebird 2.1 are read over a connection with character set NONE, where the
  // server does not convert text to a connection character set. Nothing is switched if the set is
  // unknown or already NONE.
  const bool reconnect = so.SQLServerVersion < TIBSQLServerVersionType::st_Firebird_21 && !cs.empty() && cs != "NONE";
  if (reconnect) fConnection->ReConnect("NONE");
  Run(*fQ, {"select * from rdb$exceptions", "where (rdb$system_flag = 0 or rdb$system_flag is null)",
            "order by rdb$exception_name"});
  fQ->Open();
  while (!fQ->Eof()) {
    auto e = std::make_unique<TExcData>(&Objs());
    e->SetObjName(Str(*fQ, "RDB$EXCEPTION_NAME"));
    e->Msg = Raw(*fQ, "RDB$MESSAGE");
    e->SetDescription(Raw(*fQ, "RDB$DESCRIPTION"));
    if (ShowFullLog) DoLogNextLine("---" + e->ObjName());
    AddObj(std::move(e));
    fQ->Next();
  }
  fQ->Close();
  fQ->ClearSQL();
  // The query is closed before the connection is switched back. Readers that come later rely on
  // the original character set, so this must stay the last step.
  if (reconnect) fConnection->ReConnect(cs);
}

void TIBDBExtract::ExtractUniques() {
  DoLogNextLine("Extracting unique constraints...");
  // Here the outer list has its own query and fQ reads the index segments, the reverse of
  // ExtractPrimaryKeys. fQ gets its statement anew for each constraint.
  auto uq = fConnection->CreateQuery();
  std::vector<std::string> l = {"Select C.Rdb$Constraint_Name, C.Rdb$Relation_Name, C.Rdb$Index_Name, ",
                                "I.Rdb$Index_Type ", "from Rdb$Relation_Constraints C ",
                                "left Join rdb$indices I on I.Rdb$Index_Name = C.Rdb$Index_Name ",
                                "where C.Rdb$Constraint_Type = 'UNIQUE' ",
                                // Firebird 3 keeps unique constraints of its own system tables.
                                "and not exists (select 1 from rdb$relations S where S.rdb$relation_name = "
                                "C.rdb$relation_name and S.rdb$system_flag = 1) "};
  if (IgnoreIBE()) l.push_back(" and C.rdb$constraint_name not like 'IBE$%' ");
  l.push_back("order by C.Rdb$Constraint_Name");
  Run(*uq, l);
  uq->Open();
  while (!uq->Eof()) {
    auto c = std::make_unique<TCtrData>(&Objs());
    c->SetType(TConstraintType::ctUnique);
    c->TblName = Str(*uq, "RDB$RELATION_NAME");
    // NameRule comes first because IndexRule compares the index name with the object name set
    // here. A server-named constraint is unnamed by then, so an index with a name of its own is
    // always recorded.
    NameRule(*c, Str(*uq, "RDB$CONSTRAINT_NAME"));
    IndexRule(*c, Str(*uq, "RDB$INDEX_NAME"), Int(*uq, "RDB$INDEX_TYPE"));
    Run(*fQ, {"select * from Rdb$Index_Segments", "where Rdb$Index_Name = :INDEX_NAME", "Order By Rdb$Field_Position"});
    fQ->ParamByName("INDEX_NAME")->Value = QString::fromStdString(Str(*uq, "RDB$INDEX_NAME"));
    fQ->Open();
    while (!fQ->Eof()) {
      c->Flds.push_back(Str(*fQ, "RDB$FIELD_NAME"));
      fQ->Next();
    }
    fQ->Close();
    fQ->ClearSQL();
    if (ShowFullLog) DoLogNextLine(c->Def());
    // A constraint without a name of its own cannot be tested by name, so the name of its table
    // decides whether it is taken.
    const bool pass = c->ObjName().empty() ? NameTest(c->TblName, TDbObject::dboTable)
                                           : NameTest(c->ObjName(), TDbObject::dboUnique);
    if (pass) Objs().AddObj(std::move(c));
    uq->Next();
  }
  uq->Close();
}

void TIBDBExtract::ExtractPrimaryKeys() {
  DoLogNextLine("Extracting primary keys...");
  const bool ibe = IgnoreIBE();
  // One condition list serves both the count and the listing, which keeps the total in step with
  // the rows.
  std::vector<std::string> cond = {"from Rdb$Relation_Constraints C",
                                   "Left Join Rdb$Indices I on I.RDB$Index_Name = C.Rdb$Index_Name",
                                   "where C.Rdb$Constraint_Type='PRIMARY KEY'"};
  if (ibe) {
    cond.push_back(" and C.rdb$constraint_name not like 'IBE$%' ");
    cond.push_back(" and C.rdb$Relation_Name not like 'IBE$%' ");
  }
  int count = 0, n = 0;
  if (OnProgressUpdateEx) {
    std::vector<std::string> c = {"Select Count(*)"};
    c.insert(c.end(), cond.begin(), cond.end());
    Run(*fQ, c);
    fQ->Open();
    count = fQ->Field(0).toInt();
    fQ->Close();
    DoProgressUpdateEx(true, "Primary keys", 0, count);
  }
  std::vector<std::string> l = {"Select C.*, I.Rdb$Index_Type"};
  l.insert(l.end(), cond.begin(), cond.end());
  l.push_back("Order by C.rdb$relation_name");
  auto sq = fConnection->CreateQuery();
  Run(*sq, {"Select * from Rdb$index_segments", "where rdb$index_name=:INDEX", "Order By rdb$field_position"});
  Run(*fQ, l);
  fQ->Open();
  while (!fQ->Eof()) {
    auto c = std::make_unique<TCtrData>(&Objs());
    c->SetType(TConstraintType::ctPKey);
    c->TblName = Str(*fQ, "RDB$RELATION_NAME");
    // Null if the table was not taken into the structure. The constraint is still read, but
    // without links to the table and its fields.
    TDbObj* tbl = Objs().GetTable(c->TblName);
    if (tbl) Objs().LinkDepend(c.get(), tbl);
    sq->ParamByName("INDEX")->Value = QString::fromStdString(Str(*fQ, "RDB$INDEX_NAME"));
    sq->Open();
    while (!sq->Eof()) {
      c->Flds.push_back(Str(*sq, "RDB$FIELD_NAME"));
      // Links the key to each of its columns as well as to the table, so a dependency can be
      // followed down to the field.
      if (tbl) Objs().LinkDepend(c.get(), tbl, c->Flds.back());
      sq->Next();
    }
    sq->Close();
    NameRule(*c, Str(*fQ, "RDB$CONSTRAINT_NAME"));
    IndexRule(*c, Str(*fQ, "RDB$INDEX_NAME"), Int(*fQ, "RDB$INDEX_TYPE"));
    DoProgressUpdateEx(true, c->Caption(), ++n, count);
    if (ShowFullLog) DoLogNextLine("---" + c->Def());
    const bool pass = c->ObjName().empty() ? NameTest(c->TblName, TDbObject::dboTable)
                                           : NameTest(c->ObjName(), TDbObject::dboPKey);
    if (pass) Objs().AddObj(std::move(c));
    fQ->Next();
  }
  fQ->Close();
  fQ->ClearSQL();
}

void TIBDBExtract::ExtractForeignKeys() {
  DoLogNextLine("Extracting foreign keys...");
  const bool ibe = IgnoreIBE();
  auto kq = fConnection->CreateQuery();
  auto cq = fConnection->CreateQuery();
  auto rq = fConnection->CreateQuery();
  int count = 0, n = 0;
  if (OnProgressUpdateEx) {
    std::vector<std::string> c = {"Select Count(*)", "from Rdb$Relation_Constraints C, rdb$ref_constraints R, ",
                                  "rdb$indices I1, rdb$indices I2 ", "where C.Rdb$Constraint_Type='FOREIGN KEY' ",
                                  "and I1.Rdb$index_name = C.Rdb$index_name ", "and I2.Rdb$index_name=I1.Rdb$foreign_key ",
                                  "and R.rdb$constraint_name=C.rdb$constraint_name "};
    if (ibe) c.push_back(" and C.rdb$constraint_name not like 'IBE$%' ");
    Run(*kq, c);
    kq->Open();
    count = kq->Field(0).toInt();
    kq->Close();
    DoProgressUpdateEx(true, "Foreign keys", 0, count);
  }
  // I1 is the index of the foreign key itself, and its RDB$FOREIGN_KEY names I2, the index of the
  // key referred to. The referenced table is therefore the relation of I2; the rule columns are
  // added only if the probe found them.
  std::string s = "Select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name FK_RELATION_NAME, "
                  "C.rdb$index_name FK_INDEX_NAME, ";
  if (fRdbUpdateRule) s += "R.rdb$UPDATE_RULE, ";
  if (fRdbDeleteRule) s += "R.rdb$DELETE_RULE, ";
  s += "I2.rdb$relation_name PK_RELATION_NAME, I2.RDB$Index_Name PK_INDEX_NAME, I1.RDB$Index_Type FK_INDEX_TYPE, "
       "I2.RDB$Index_Type PK_INDEX_TYPE from Rdb$Relation_Constraints C, rdb$ref_constraints R, rdb$indices I1, "
       "rdb$indices I2 where C.Rdb$Constraint_Type='FOREIGN KEY' and I1.Rdb$index_name = C.Rdb$index_name and "
       "I2.Rdb$index_name=I1.Rdb$foreign_key and R.rdb$constraint_name=C.rdb$constraint_name ";
  if (ibe) s += " and C.rdb$constraint_name not like 'IBE$%' ";
  s += "Order by C.rdb$relation_name, C.rdb$constraint_name ";
  Run(*cq, {"Select * from Rdb$index_segments", "where rdb$index_name = :INDEX_NAME", "Order By rdb$field_position"});
  cq->Prepare();
  // Starts from the foreign key's own index and steps over to the referenced index, so the same
  // parameter value serves both segment queries.
  Run(*rq, {"Select S.Rdb$field_name", "from rdb$indices I1, Rdb$indices I2, Rdb$index_segments S",
            "where I1.rdb$Index_name = :INDEX_NAME", "and I2.rdb$Index_name=I1.rdb$foreign_key",
            "and S.rdb$Index_name=I2.rdb$Index_name", "order by S.rdb$field_position"});
  rq->Prepare();
  Run(*kq, {s});
  kq->Open();
  // Changes the action for the three listed rules only. For another text, such as RESTRICT, it
  // keeps the value the constraint was created with.
  const auto rule = [](const std::string& r, TUDAction& a) {
    if (r == "CASCADE") a = TUDAction::udaCascade;
    else if (r == "SET DEFAULT") a = TUDAction::udaDefault;
    else if (r == "SET NULL") a = TUDAction::udaNull;
  };
  while (!kq->Eof()) {
    auto c = std::make_unique<TCtrData>(&Objs());
    c->SetType(TConstraintType::ctFKey);
    c->TblName = Str(*kq, "FK_RELATION_NAME");
    c->RefTblName = Str(*kq, "PK_RELATION_NAME");
    TDbObj* tbl = Objs().GetTable(c->TblName);
    TDbObj* ref = Objs().GetTable(c->RefTblName);
    if (tbl) Objs().LinkDepend(c.get(), tbl);
    if (ref) Objs().LinkDepend(c.get(), ref);
    NameRule(*c, Str(*kq, "RDB$CONSTRAINT_NAME"));
    IndexRule(*c, Str(*kq, "FK_INDEX_NAME"), Int(*kq, "FK_INDEX_TYPE"));
    const QString ix = QString::fromStdString(Raw(*kq, "FK_INDEX_NAME"));
    cq->ParamByName("INDEX_NAME")->Value = ix;
    cq->Open();
    while (!cq->Eof()) {
      c->Flds.push_back(Str(*cq, "RDB$FIELD_NAME"));
      if (tbl) Objs().LinkDepend(c.get(), tbl, c->Flds.back());
      cq->Next();
    }
    cq->Close();
    rq->ParamByName("INDEX_NAME")->Value = ix;
    rq->Open();
    // Both field lists are sorted by segment position, so Flds[i] refers to RefFlds[i]. With
    // fields A, B and referenced fields X, Y, A points to X and B to Y.
    while (!rq->Eof()) {
      c->RefFlds.push_back(Str(*rq, "RDB$FIELD_NAME"));
      if (ref) Objs().LinkDepend(c.get(), ref, c->RefFlds.back());
      rq->Next();
    }
    rq->Close();
    if (fRdbUpdateRule) rule(Str(*kq, "RDB$UPDATE_RULE"), c->OnUpdate);
    if (fRdbDeleteRule) rule(Str(*kq, "RDB$DELETE_RULE"), c->OnDelete);
    if (OnProgressUpdateEx) DoProgressUpdateEx(true, c->Caption(), ++n, count);
    if (ShowFullLog) DoLogNextLine("---" + c->Def());
    const bool pass = c->ObjName().empty() ? NameTest(c->TblName, TDbObject::dboTable)
                                           : NameTest(c->ObjName(), TDbObject::dboFKey);
    if (pass) Objs().AddObj(std::move(c));
    kq->Next();
  }
  kq->Close();
}

void TIBDBExtract::ExtractChecks() {
  DoLogNextLine("Extracting check constraints...");
  // A check constraint is kept by more than one trigger. Asking for type 1 alone, the
  // before-insert trigger, gives one row per constraint instead of repeating it.
  std::vector<std::string> l = {"select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, ",
                                "T.Rdb$Trigger_Source, T.Rdb$Relation_Name ", "from Rdb$Check_Constraints C, ",
                                "Rdb$Triggers T ", "where T.Rdb$Trigger_Name = C.Rdb$Trigger_Name ",
                                "and T.Rdb$Trigger_Type = 1 ", "and T.Rdb$Trigger_Name like 'CHECK_%' "};
  if (IgnoreIBE()) {
    l.push_back(" and C.rdb$constraint_name not like 'IBE$%' ");
    l.push_back(" and T.rdb$Relation_name not like 'IBE$%' ");
  }
  l.push_back("Order by C.Rdb$Constraint_Name ");
  Run(*fQ, l);
  fQ->Open();
  while (!fQ->Eof()) {
    auto c = std::make_unique<TCtrData>(&Objs());
    c->SetType(TConstraintType::ctCheck);
    c->TblName = Str(*fQ, "RDB$RELATION_NAME");
    std::string body = Str(*fQ, "RDB$TRIGGER_SOURCE");
    // Drops the word CHECK, and BodyText trims the rest: "CHECK (A > 0)" becomes "(A > 0)". A
    // source of five characters or fewer gives an empty body, which ParseBodies skips.
    c->SetBody(BodyText(body.size() > 5 ? body.substr(5) : std::string()));
    NameRule(*c, Str(*fQ, "RDB$CONSTRAINT_NAME"));
    if (ShowFullLog) DoLogNextLine(c->Def());
    Objs().AddObj(std::move(c));
    fQ->Next();
  }
  fQ->Close();
  fQ->ClearSQL();
}

void TIBDBExtract::ExtractRoles() {
  // The probe found no RDB$ROLES table, so a query on it would fail; the step ends without a log
  // line.
  if (!fRdbRoles) return;
  DoLogNextLine("Extracting roles...");
  std::vector<std::string> l = {"Select R.* from RDB$Roles R"};
  if (fRdbRolSysFlag) l.push_back("where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null)");
  l.push_back("Order By R.Rdb$Role_Name");
  Run(*fQ, l);
  fQ->Open();
  while (!fQ->Eof()) {
    auto r = std::make_unique<TRolData>(&Objs());
    r->SetObjName(Str(*fQ, "RDB$ROLE_NAME"));
    r->OwnName = Str(*fQ, "RDB$OWNER_NAME");
    if (fRdbRolDescription) r->SetDescription(Raw(*fQ, "RDB$DESCRIPTION"));
    // Copied now, because r no longer holds the role after the move and the log line still needs
    // the name.
    const std::string name = r->ObjName();
    Objs().AddObj(std::move(r));
    if (ShowFullLog) DoLogNextLine("--- " + name);
    fQ->Next();
  }
  fQ->Close();
  fQ->ClearSQL();
}

void TIBDBExtract::ExtractGrants() {
  DoLogNextLine("Extracting grants...");
  const bool ibe = IgnoreIBE();
  const char* sel = " SELECT PRV.RDB$USER, PRV.RDB$GRANTOR, PRV.RDB$PRIVILEGE,\n"
                    " PRV.RDB$GRANT_OPTION, PRV.RDB$RELATION_NAME, PRV.RDB$FIELD_NAME,\n"
                    " PRV.RDB$USER_TYPE, PRV.RDB$OBJECT_TYPE, Cast(0 as integer) SRT";
  const char* ibeLine = " and PRV.RDB$RELATION_NAME not like 'IBE$%' ";
  // Three sources in one union: role memberships (privilege M), privileges on relations, and
  // execute rights on procedures. The last two leave out what an owner holds on his own object. A
  // union needs matching columns, so the branches share the select list in sel.
  std::vector<std::string> l = {sel, " FROM RDB$USER_PRIVILEGES PRV", " WHERE ", "  PRV.RDB$OBJECT_TYPE = 13 AND ",
                                "  PRV.RDB$USER_TYPE = 8 AND ", "  PRV.RDB$PRIVILEGE = 'M' "};
  if (ibe) l.push_back(ibeLine);
  for (const char* s : {" UNION", sel, " FROM RDB$USER_PRIVILEGES PRV, RDB$RELATIONS REL", " WHERE",
                        "  PRV.RDB$RELATION_NAME = REL.RDB$RELATION_NAME and", "  PRV.RDB$PRIVILEGE <> 'M' AND",
                        "  REL.RDB$OWNER_NAME <> PRV.RDB$USER AND", "  REL.RDB$SECURITY_CLASS STARTING WITH 'SQL$' ",
                        // Firebird 3 grants its system tables to PUBLIC.
                        "  and (REL.RDB$SYSTEM_FLAG = 0 or REL.RDB$SYSTEM_FLAG is null) "})
    l.push_back(s);
  if (ibe) l.push_back(ibeLine);
  for (const char* s : {" UNION", sel, " FROM RDB$USER_PRIVILEGES PRV, RDB$PROCEDURES PRC", " WHERE",
                        "  PRV.RDB$OBJECT_TYPE = 5 AND ", "  PRV.RDB$RELATION_NAME = PRC.RDB$PROCEDURE_NAME AND ",
                        "  PRV.RDB$PRIVILEGE = 'X' AND ", "  PRC.RDB$OWNER_NAME <> PRV.RDB$USER "})
    l.push_back(s);
  if (ibe) l.push_back(ibeLine);
  // Numbers refer to the columns of sel: SRT, user, field name and grant option. The order matters
  // because the loop below merges a row only with the grant it is building at that moment.
  l.push_back(" ORDER BY  9, 1, 6, 4");
  Run(*fQ, l);
  fQ->Open();
  TObjs& objs = Objs();
  std::unique_ptr<TGntData> cur;
  // Passes the finished grant on and leaves cur empty. A grant without a user name is dropped
  // here, and a call with nothing pending does nothing.
  const auto handOver = [&] {
    if (cur && !cur->User.empty()) AddGrant(objs, std::move(cur));
    cur.reset();
  };
  using P = TGrantPrivilege;
  while (!fQ->Eof()) {
    const std::string user = Str(*fQ, "RDB$USER"), obj = Str(*fQ, "RDB$RELATION_NAME");
    const std::string priv = Str(*fQ, "RDB$PRIVILEGE"), col = Str(*fQ, "RDB$FIELD_NAME");
    const int userType = Int(*fQ, "RDB$USER_TYPE"), objType = Int(*fQ, "RDB$OBJECT_TYPE");
    // Firebird 3 writes 2 for a role granted WITH ADMIN OPTION.
    const int option = Int(*fQ, "RDB$GRANT_OPTION") != 0 ? 1 : 0;
    TGrantPrivilegeSet ps;
    // An empty privilege is mapped to a blank, so priv[0] is not needed for it. Role memberships
    // with M fall to the default and keep an empty set; their kind shows in the object types
    // instead.
    switch (priv.empty() ? ' ' : priv[0]) {
      case 'D': ps = {P::gntDelete}; break;
      case 'I': ps = {P::gntInsert}; break;
      case 'R': ps = {P::gntReferences}; break;
      case 'S': ps = {P::gntSelect}; break;
      case 'U': ps = {P::gntUpdate}; break;
      case 'X': ps = {P::gntExecute}; break;
      default: break;
    }
    const bool same = cur && cur->User == user && cur->GntObjName == obj && cur->Option == option;
    if (same && col.empty() && cur->Flds.empty()) {
      cur->Privilege = TGrantPrivilegeSet::FromBits(cur->Privilege.Bits() | ps.Bits());
    } else if (same && !col.empty() && ps == cur->Privilege) {
      // Column rows join only if the privilege is the same, because one column list applies to the
      // whole privilege set. UPDATE on C1 and on C2 gives one grant with both columns; REFERENCES
      // on C1 starts a new one. A column listed twice, say by two grantors, is entered once.
      if (std::find(cur->Flds.begin(), cur->Flds.end(), col) == cur->Flds.end()) cur->Flds.push_back(col);
    } else {
      handOver();
      cur = std::make_unique<TGntData>(&objs);
      cur->User = user;
      cur->GntObjName = obj;
      cur->GntUserType = ObjectCode(userType);
      cur->GntObjType = ObjectCode(objType);
      cur->CmpGrantType = userType == 8 ? C::coUserGrant : userType == 13 ? C::coRoleGrant : C::coObjGrant;
      cur->Option = option;
      if (!col.empty()) cur->Flds.push_back(col);
      cur->Privilege = ps;
    }
    fQ->Next();
  }
  // The loop hands a grant over only when the next one begins, so the last one is still pending
  // here. Sorting has to wait until it has been added.
  handOver();
  SortGrants(objs);
  fQ->Close();
  fQ->ClearSQL();
}

// Runs the parser over the bodies once everything has been read, so that the objects they mention
// are already in the structure. ReadDatabase counts the whole phase as a single step.
void TIBDBExtract::ParseBodies() {
  DoLogNextLine("Parsing bodies...");
  TObjs& objs = Objs();
  TIbExParser p(this);
  p.IBServerOptions().Assign(objs.IBServerOptions());
  p.OnErrorMessage = fOnErrorMessage;
  p.OnLogNextLine = fOnLogNextLine;
  p.UpdateProgress = false;
  // The parser works directly on the objects of this structure and does not own them. It is a
  // local object and is gone before they are.
  p.Objs = &objs;
  // Reading the bodies of a large database takes a while: a stop is heard between bodies.
  const auto checkStop = [this] {
    // The exception leaves through ReadDatabase to ExtractDatabase, which closes the connection
    // and passes it on.
    if (fConnection->StopRequested()) throw EInterrompido();
  };
  for (TObjList k : {TObjList::Dmn, TObjList::Prc, TObjList::Trg, TObjList::Viw, TObjList::Idx})
    for (auto& [key, o] : objs.List(k)) {
      checkStop();
      p.ParseObjBody(o.get());
    }
  for (auto& [key, o] : objs.List(TObjList::Tbl)) {
    checkStop();
    // Tables have no body to parse themselves; what counts is a column with a computed expression,
    // so columns without a body are passed over.
    for (auto& [n, f] : static_cast<TTblData&>(*o).Flds)
      if (!f->Body().empty()) p.ParseObjBody(f.get());
  }
  for (auto& [key, o] : objs.List(TObjList::Ctr)) {
    auto* c = dynamic_cast<TCtrData*>(o.get());
    // Among the constraints only checks carry an expression. The list holds keys as well, hence
    // the type test, and the dynamic_cast gives null for an object of another class.
    if (c && c->ctType == TConstraintType::ctCheck && !c->Body().empty()) p.ParseObjBody(c);
  }
  DoLogNextLine("Linking dependencies...");
  // Linking comes after the last body, since it works on what the parser gathered from all of
  // them.
  p.Link_Depend();
  // The parser's messages would be lost with p at the end of this method, so they are copied to
  // the extractor's own manager.
  fMsgMngr.CopyFrom(&p.MsgManager());
}

}  // namespace updater
