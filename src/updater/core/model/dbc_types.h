/*
 * Defines the enumerations that name databases, object kinds, statements and privileges, and
 * TEnumSet, which packs a choice of them into one 64-bit number. A member's ordinal is its bit
 * position, so the order of an enumeration is part of the meaning of any set built from raw bits.
 * Some code also compares ordinals directly, which makes order matter there too.
 */
#pragma once
// The updater's shared vocabulary: the enumerations, the event types and the
// small helpers every comparer, extractor, executor and connection speaks.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace updater {

// The ordinal is the bit used in TDatabaseSetType, so inserting a member in the middle shifts the
// bits of those after it.
enum class TDatabaseType {
  dbAbstract, dbInterBase, dbSybaseASA, dbMySQL, dbOracle, dbMSSQL, dbPostgreSQL, dbDB2,
  dbSybaseASE, dbPervasiveSQL, dbMSAccess, dbParadox, dbDBASE, dbCustomOLEDB
};
enum class TconnectionType {
  cnAbstract, cnIBX, cnFIB, cnIBO, cnADO, cnZEOS, cnBDE, cnDBX, cnAnyDAC, cnUIB, cnODAC, cnSAVCL,
  cnMyDAC, cnPostgresDAC, cnIBDAC
};
enum class TDBCProtocol { ptTCP, ptSPX, ptNamedPipe, ptLocal };
// Ordinals run from 0 to 22 for coDescription. AllCmpObjects() relies on that count, so a kind
// added at the end is missing from "all" until the width there is raised.
enum class TCmpObjType {
  coDomain, coFunction, coGenerator, coException, coTable, coView, coProcedure, coTrigger, coIndex,
  coRole, coGrant, coRoleGrant, coUserGrant, coObjGrant, coPrimaryKey, coForeignKey, coUnique,
  coCheck, coRule, coDefault, coCtrDefault, coPackage, coDescription
};
enum class TCompareRoleType { crUnknownRole, crMasterRole, crTargetRole };
enum class TExtractFromType { efUnknown, efDatabase, efScript };
// Tells the executor what sort of text it gets. The create walk files procedures as stProcedure,
// triggers as stTrigger and other kinds as stStatement.
enum class TStatType {
  stConnect, stReconnect, stCreateDb, stSet, stSetBlobFile, st_Commit, stStatement, stComment,
  stProcedure, stTrigger, stSetNames, stCharSet, stSqlDialect, stDescription, stSelect, stInsert,
  stUpdate, stDelete, stExecuteBlock, stPackage
};
// Separates real changes from the temporary steps of the walks: odbEmptyCreate marks a procedure
// created with an empty body, and odbEmpty a trigger whose body was emptied so that something it
// uses can be dropped.
enum class TDbOperation {
  odbUnknown, odbCreate, odbAlter, odbDrop, odbEmpty, odbRestore, odbEmptyCreate, odbEmptyDrop,
  odbSet, odbCommit, odbComment, odbDescription, odbInsert, odbUpdate, odbDelete
};
enum class TParamInOutType { ioUnknown, ioIn, ioOut, ioInout, ioVariadic };
enum class TTblOnCommit { tocUnknown, tocDelete, tocPreserve };
// For InterBase/Firebird, udDescribe selects DESCRIBE statements in DescriptionDef(); the other
// two values both give COMMENT ON.
enum class TUpdateDescriptionType { udSysTables, udDescribe, udComment };
enum class TIdentQuoteType { iqAutoQuote, iqNoneQuote, iqSingleQuote, iqDoubleQuote, iqBrackQuote };
enum class TdbcEncode { encDefault, encANSI, encUnicode, encUTF8, encUTF7 };
// ODS_GE10() compares these by position, so versions up to InterBase 5 must stay in front. The
// order is not strictly by age or product: st_InterBase_75 stands last.
enum class TIBSQLServerVersionType {
  st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x, st_Yaffil_1x, st_FireBird_15,
  st_InterBase_7x, st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30, st_InterBase_75
};
using TIBSQLDialectType = int;  // 1 to 3

// Has 66 members, two more than TEnumSet can hold: dboUseInList and dboUseOfList have the ordinals
// 64 and 65. Sets of object kinds for comparing use TCmpObjType instead.
enum class TDbObject {
  dboUnknown, dboTable, dboProcedure, dboTrigger, dboFunction, dboException, dboIndex, dboDomain,
  dboView, dboGenerator, dboEvent, dboField, dboParam, dboDatabase, dboConstraint, dboPKey, dboFKey,
  dboUnique, dboCheck, dboReferences, dboCtrDefault, dboRole, dboGrant, dboRule, dboDefault,
  dboPackage, dboPublication, dboSchema, dboOperator, dboOperatorClass, dboConversion, dboUser,
  dboUserGroup, dboValidation, dboExprIndex, dboCount, dboComputed, dboDepend, dboPrkList,
  dboFrkList, dboUnqList, dboChkList, dboDefList, dboRefList, dboIdxList, dboExcList, dboRolList,
  dboGntList, dboCdfList, dboPrcList, dboTrgList, dboFncList, dboRulList, dboGnrList, dboPkgList,
  dboDmnList, dboViwList, dboFldList, dboTblLIst, dboPblList, dboOprList, dboOpcList, dboCnvList,
  dboEvtList, dboUseInList, dboUseOfList
};

// With 43 members this needs more than 32 bits, one reason the set is kept in a uint64_t.
enum class TGrantPrivilege {
  gntAll, gntInsert, gntUpdate, gntDelete, gntSelect, gntExecute, gntReferences, gntConnect,
  gntAlter, gntCreateDatabaseLink, gntCreateSequence, gntCreateSession, gntCreateTrigger,
  gntCreateProcedure, gntCreateType, gntCreateSynonym, gntCreatePublicSynonym, gntDropSynonym,
  gntDropPublicSynonym, gntCreateTable, gntCreateView, gntCreateIndexType, gntCreateRule,
  gntCreateDefault, gntCreateFunction, gntCreateDatabase, gntBackupDatabase, gntBackupLog,
  gntDumpDatabase, gntDumpTransaction, gntViewAnyDatabase, gntTruncateTable, gntUpdateStatistics,
  gntDeleteStatistics, gntUnlimitedTableSpace, gntDropTable, gntDropView, gntDropTrigger,
  gntDropProcedure, gntDropSequence, gntDropType, gntDropIndexType, gntForceAnyTransaction
};

// A set of the members of an enumeration, one bit per ordinal (at most 64).
template <typename E>
class TEnumSet {
public:
  constexpr TEnumSet() = default;
  // Order and repeats in the list do not matter, since each member just sets its bit.
  constexpr TEnumSet(std::initializer_list<E> members) {
    for (E m : members) Include(m);
  }
  // Takes the bits unchecked. Bits that belong to no member are kept, and they count in Empty()
  // and in comparisons.
  static constexpr TEnumSet FromBits(uint64_t bits) {
    TEnumSet s;
    s.bits_ = bits;
    return s;
  }
  // The ordinal must be below 64, because a shift by the full width or more is undefined. For
  // coDescription, bit 22 is moved to the lowest place and tested.
  constexpr bool Contains(E m) const { return (bits_ >> static_cast<unsigned>(m)) & 1u; }
  // The one must be 64 bits wide before the shift: as a plain int it could not reach ordinal 42,
  // the last privilege.
  constexpr void Include(E m) { bits_ |= uint64_t{1} << static_cast<unsigned>(m); }
  // Clearing a member that is not in the set changes nothing.
  constexpr void Exclude(E m) { bits_ &= ~(uint64_t{1} << static_cast<unsigned>(m)); }
  constexpr uint64_t Bits() const { return bits_; }
  constexpr bool Empty() const { return bits_ == 0; }
  friend constexpr bool operator==(TEnumSet a, TEnumSet b) { return a.bits_ == b.bits_; }

private:
  // A new set is empty until members are included.
  uint64_t bits_ = 0;
};

using TDatabaseSetType = TEnumSet<TDatabaseType>;
using TConnectionSetType = TEnumSet<TconnectionType>;
using TCmpObjSetType = TEnumSet<TCmpObjType>;
using TGrantPrivilegeSet = TEnumSet<TGrantPrivilege>;

// All 23 kinds of a compare set: 8388607.
inline constexpr TCmpObjSetType AllCmpObjects() { return TCmpObjSetType::FromBits((uint64_t{1} << 23) - 1); }

// Event types; the sender is the component that raises the event.
using TProgressUpdateEvent = std::function<void(void* Sender, int Value, int MaxValue)>;
using TProgressUpdateExEvent =
    std::function<void(void* Sender, bool Detailed, const std::string& aText, int Value, int MaxValue)>;
using TLogNextLineEvent = std::function<void(void* Sender, const std::string& LogText)>;
using TErrorMessageEvent = std::function<void(void* Sender, const std::string& ErrText)>;

// The text that ends a statement in a script: ";" and a line break for
// InterBase/Firebird, a line "go" for the Sybase and Microsoft kinds.
std::string StatementTerm(TDatabaseType kind);
// An SQL string literal: single quotes, inner single quotes doubled.
std::string QuoteLiteral(std::string_view text, TDatabaseType kind);
// Joins the parts as given, so "S" and "T" become "S.T" and an empty schema leaves out the dot.
// Nothing is quoted here; names that need quotes must arrive quoted.
std::string QualifiedName(std::string_view schema, std::string_view name);
// The integer value of a text and whether the whole text was a valid integer.
bool StrToIntOk(std::string_view text, int& value);

// Being a string_view, it must be turned into a std::string before it can be joined with one by
// the plus operator.
inline constexpr std::string_view CRLF = "\r\n";

}  // namespace updater
