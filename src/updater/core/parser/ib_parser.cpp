/*
 * Parses an InterBase/Firebird SQL script statement by statement, updating an in-memory object
 * model and a list of statements. ParseText reads the first symbol and hands each statement to
 * ParseStatement, which picks a handler by the leading word. Handlers look up or build objects in
 * Objs, record the statement through Raise, and consume the terminator themselves. The scanner
 * reads fIBServerOptions for every symbol, so a script that changes the dialect or the terminator
 * changes how the text after it is split. This makes the order of option changes and NextSym calls
 * significant.
 */
#include "updater/core/parser/ib_parser.h"

#include <cstring>

#include "platform/util/text/text.h"
#include "updater/core/model/db_object.h"
#include "updater/core/model/ident_quote.h"
#include "updater/core/model/kinds.h"
#include "updater/core/model/triggers.h"
#include "updater/core/model/object_lists.h"
#include "updater/core/executor/statements.h"

namespace updater {

using platform::util::Trim;
using platform::util::UpperCase;
using V = TIBSQLServerVersionType;

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Valid only for characters that pass IsHex. Setting bit 0x20 folds upper case to lower, so 'F'
// (0x46) becomes 'f' (0x66) and gives 5 + 10 = 15.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Words that share the code of the word before them in the table.
const char* SynonymOf(std::string_view w) {
  if (w == "INT") return "INTEGER";
  if (w == "CHARACTER") return "CHAR";
  if (w == "DEC") return "DECIMAL";
  if (w == "ASCENDING") return "ASC";
  if (w == "DESCENDING") return "DESC";
  return nullptr;
}

}  // namespace

TIbParser::TIbParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {
  SetDatabaseType(TDatabaseType::dbInterBase);
  InitResWords();
  fIBServerOptions.SQLDialect = 1;
}

// Hands out consecutive symbol codes from kFirstKeywordSy upwards. Codes are stored as uint8_t, so
// the running number has to stay within 255, or two words would end up with the same code.
void TIbParser::InitResWords() {
  TCustomSQLParser::InitResWords();
  int code = kFirstKeywordSy;
  for (std::string_view w : KeywordTable()) {
    // A synonym takes the code its base word already has, so the base must stand earlier in
    // KeywordTable.
    if (const char* base = SynonymOf(w)) {
      fResWordList.AddResWord(std::string(w), fResWordList.GetSymbolByWord(base));
      continue;
    }
    // Words the base class has registered, and repeats in the table, keep their first code and use
    // up no new one.
    if (fResWordList.GetSymbolByWord(std::string(w)) != 0) continue;
    fResWordList.AddResWord(std::string(w), static_cast<uint8_t>(code++));
  }
}

// Demotes a keyword to a plain identifier when the configured server version does not have it, so
// that it can serve as an object name there. The two versions tested below skip this filter and
// accept the whole table. Symbols under kFirstKeywordSy belong to the base parser and pass
// unchanged.
uint8_t TIbParser::FindResWord() {
  const uint8_t s = TCustomParser::FindResWord();
  if (s < kFirstKeywordSy) return s;
  const V v = fIBServerOptions.SQLServerVersion;
  if (v == V::st_Firebird_30 || v == V::st_InterBase_75) return s;
  return IsKeywordOf(Ident, v) ? s : sy::Ident;
}

std::string TIbParser::QuoteIdent(const std::string& aIdent) const {
  return updater::QuoteIdent(aIdent, TDatabaseType::dbInterBase, fIBServerOptions.SQLServerVersion,
                             fIBServerOptions.SQLDialect);
}

void TIbParser::ScanSymbol() {
  // The terminator is tested before anything else, since it can be any text set by SET TERM,
  // including characters that would otherwise start another symbol.
  if (CheckTerm()) return;
  const V v = fIBServerOptions.SQLServerVersion;
  const bool hexForms = v == V::st_Firebird_25 || v == V::st_Firebird_30;
  // A character set introducer such as _UTF8 becomes one symbol with a code of its own, and Ident
  // keeps the underscore. ReadDefault relies on that code to know that a literal follows.
  if (ch == '_') {
    SyBegPos = ix - 1;
    NextChar();
    ReadIdent();
    Ident = "_" + Ident;
    Sy = fResWordList.GetSymbolByWord("_<charset>");
    return;
  }
  // The third character must be a hex digit too, so 0x followed by something else falls through to
  // the base scanner.
  if (hexForms && ch == '0' && (PeekChar() == 'x' || PeekChar() == 'X') && IsHex(PeekChar2())) {
    SyBegPos = ix - 1;
    NextChar();
    NextChar();
    StrVal.clear();
    while (!AtEnd() && IsHex(ch)) {
      StrVal += ch;
      NextChar();
    }
    Sy = sy::Integer;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(StrVal.c_str(), &end, 16);
    // Up to eight digits are taken as a 32-bit pattern: 0x1F gives 31 and 0xFFFFFFFF gives -1.
    // Longer literals leave IntVal at 0, and only StrVal, which holds the digits without the 0x
    // prefix, carries the value.
    IntVal = StrVal.size() <= 8 ? static_cast<int>(static_cast<uint32_t>(n)) : 0;
    return;
  }
  if (hexForms && (ch == 'x' || ch == 'X') && PeekChar() == '\'') {
    SyBegPos = ix - 1;
    NextChar();
    std::string digits;
    ReadString(digits);
    StrVal.clear();
    // Each pair of hex digits becomes one byte, so x'4142' gives 4*16+1 = 65 and 4*16+2 = 66, the
    // string AB.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
      if (IsHex(digits[i]) && IsHex(digits[i + 1]))
        StrVal += static_cast<char>(HexValue(digits[i]) * 16 + HexValue(digits[i + 1]));
    StrQuoteCh = '\'';
    Sy = sy::String;
    return;
  }
  TCustomSQLParser::ScanSymbol();
  // In dialect 3 double quotes delimit names, while in other dialects the text stays a string
  // literal. IdentQuoted records the quoting so that W does not take a quoted "TABLE" for the
  // keyword. An empty pair of quotes stays a string.
  if (Sy == sy::String && StrQuoteCh == '"' && fIBServerOptions.SQLDialect == 3 && !StrVal.empty()) {
    Sy = sy::Ident;
    Ident = StrVal;
    IdentQuoted = true;
  }
}

void TIbParser::MustBe(const char* word) {
  if (!W(word)) ErrMsg(std::string("Must be: ") + word);
}

// Compares by spelling and not by symbol code, so it also finds words that FindResWord has demoted
// to identifiers for the current version. The argument must be in upper case, because only the
// scanned text is folded. Quoted names do not match.
bool TIbParser::W(const char* word) const {
  if (Sy == sy::Ident) return !IdentQuoted && UpperCase(Ident) == word;
  return Sy >= kFirstKeywordSy && UpperCase(Ident) == word;
}

std::string TIbParser::ReadName() {
  // The copy is taken first because NextSym overwrites Ident.
  std::string n = Ident;
  CheckSy(sy::Ident);
  NextSym();
  return n;
}

void TIbParser::Raise(TStatType aTyp, const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation,
                      const std::string& aOwnName) {
  AddStatement(aTyp, aObjName, aObjType, aOperation, aOwnName, fStatement);
}

// Drops the rest of the statement without recording it. SkipAndRaise does the same skip but
// records the statement.
void TIbParser::SkipStatement() {
  SkipTo({sy::Eof, sy::Term});
  if (Sy == sy::Term) NextSym();
}

void TIbParser::SkipAndRaise(TStatType aTyp, const std::string& aObjName, TDbObject aObjType,
                             TDbOperation aOperation, const std::string& aOwnName) {
  SkipTo({sy::Eof, sy::Term});
  // Recorded while the reader still stands on the terminator, before NextSym moves into the
  // following statement.
  Raise(aTyp, aObjName, aObjType, aOperation, aOwnName);
  if (Sy == sy::Term) NextSym();
}

// The strict counterpart of SkipAndRaise: the caller must have parsed everything up to the
// terminator, and leftover symbols are checked for instead of being skipped.
void TIbParser::EndAndRaise(TStatType aTyp, const std::string& aObjName, TDbObject aObjType,
                            TDbOperation aOperation, const std::string& aOwnName) {
  CheckSy(sy::Term);
  Raise(aTyp, aObjName, aObjType, aOperation, aOwnName);
  if (Sy == sy::Term) NextSym();
}

void TIbParser::EndStatement() {
  CheckSy(sy::Term);
  if (Sy == sy::Term) NextSym();
}

void TIbParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  // Both settings can be changed by SET statements, so they are put back to their defaults to keep
  // one script from affecting the next.
  AutoDDL = true;
  fIBServerOptions.SQLDialect = 1;
  TCustomSQLParser::ParseScript(aScript, aObjs);
  // The options are copied only after parsing, because CONNECT and SET statements modify them
  // along the way.
  if (Objs) Objs->IBServerOptions().Assign(fIBServerOptions);
}

// Each pass expects the reader on the first symbol of a statement. After an error the next pass
// starts wherever the handler stopped: CREATE FOO reports an error at FOO, and FOO is then tried
// as a statement of its own.
void TIbParser::ParseText() {
  NextSym();
  while (Sy != sy::Eof) {
    StBegPos = SyBegPos;
    const int before = SyBegPos;
    ParseStatement();
    if (Sy != sy::Eof && SyBegPos == before) NextSym();  // never stand still
  }
}

void TIbParser::ParseStatement() {
  if (W("CONNECT")) {
    NextSym();
    if (W("DATABASE")) NextSym();
    ParseDatabase(TStatType::stConnect);
  } else if (W("CREATE")) {
    ParseCreate();
  } else if (W("RECONNECT")) {
    NextSym();
    EndAndRaise(TStatType::stReconnect, {}, TDbObject::dboUnknown, TDbOperation::odbUnknown);
  } else if (W("SET")) {
    ParseSet();
  } else if (W("COMMIT")) {
    NextSym();
    if (W("WORK")) NextSym();
    EndStatement();
  } else if (W("DESCRIBE")) {
    ParseDescribe();
  } else if (W("COMMENT")) {
    ParseCommentOn();
  } else if (W("REINSERT")) {
    SkipStatement();
  } else if (W("INSERT")) {
    NextSym();
    if (W("INTO")) NextSym();
    const std::string t = Ident;
    SkipAndRaise(TStatType::stInsert, t, TDbObject::dboTable, TDbOperation::odbInsert);
  } else if (W("UPDATE")) {
    NextSym();
    const std::string t = Ident;
    SkipAndRaise(TStatType::stUpdate, t, TDbObject::dboTable, TDbOperation::odbUpdate);
  } else if (W("DELETE")) {
    NextSym();
    if (W("FROM")) NextSym();
    const std::string t = Ident;
    SkipAndRaise(TStatType::stDelete, t, TDbObject::dboTable, TDbOperation::odbDelete);
  } else if (W("SELECT") || W("WITH")) {
    SkipAndRaise(TStatType::stSelect, {}, TDbObject::dboUnknown, TDbOperation::odbUnknown);
  } else if (W("EXECUTE")) {
    NextSym();
    if (W("BLOCK")) {
      NextSym();
      while (Sy != sy::Eof && Sy != sy::Term && !W("AS")) NextSym();
      // With no object to fill, ReadBody only moves to the terminator. A body containing
      // semicolons therefore depends on an earlier SET TERM, or it would end at the first of them.
      if (W("AS")) ReadBody(nullptr, -1);
      SkipAndRaise(TStatType::stExecuteBlock, {}, TDbObject::dboUnknown, TDbOperation::odbUnknown);
    } else {
      SkipStatement();
    }
  } else if (W("GRANT")) {
    ParseGrant();
  } else if (W("REVOKE")) {
    SkipAndRaise(TStatType::stStatement, {}, TDbObject::dboGrant, TDbOperation::odbDrop);
  } else if (W("DROP")) {
    ParseDrop();
  } else if (W("ALTER")) {
    ParseAlter();
  } else if (W("DECLARE")) {
    ParseDeclareFunction();
  } else if (Sy == sy::Ident) {
    ErrMsg("Unknown statement: " + SymbolName(sy::Ident));
    NextSym();
  } else {
    ErrMsg("Missing/unknown: DDL-statement: " + SymbolName(Sy));
    NextSym();
  }
}

void TIbParser::ParseDatabase(TStatType aTyp) {
  CheckSy(sy::String);
  const std::string file = StrVal;
  fConnectionOptions.DatabaseName = file;
  DoLogNextLine("Database connect: " + file);
  NextSym();
  // The clauses may come in any order, and each branch leaves the reader on the first symbol after
  // its clause. An unknown token abandons the statement without recording it.
  while (Sy != sy::Term && Sy != sy::Eof) {
    if (W("PAGE_SIZE")) {
      NextSym();
      if (Sy == sy::Eq) NextSym();
      fIBServerOptions.IBDatabaseOptions().PageSize = IntVal;
      NextSym();
    } else if (W("DEFAULT")) {
      NextSym();
      if (W("CHARACTER")) NextSym();
      if (W("SET")) NextSym();
      fIBServerOptions.SetDBCharSet(UpperCase(Ident));
      NextSym();
    } else if (W("COLLATION")) {
      NextSym();
      NextSym();
    } else if (W("USER") || W("PASSWORD") || W("ROLE")) {
      // The keyword is saved because the next NextSym replaces Ident, and the target field is
      // chosen only once a string literal has been seen. Any other symbol is passed over and
      // leaves the option as it was.
      const std::string what = UpperCase(Ident);
      NextSym();
      if (Sy == sy::String) {
        std::string& target = what == "USER" ? fConnectionOptions.UserName
                              : what == "PASSWORD" ? fConnectionOptions.Password
                                                   : fConnectionOptions.RoleName;
        target = StrVal;
      }
      NextSym();
    } else {
      ErrMsg("Unknown token in DB-declaration.");
      SkipStatement();
      return;
    }
  }
  EndAndRaise(aTyp, file, TDbObject::dboUnknown, TDbOperation::odbSet);
}

void TIbParser::ParseSet() {
  NextSym();
  if (W("AUTODDL")) {
    NextSym();
    if (W("ON")) AutoDDL = true;
    else if (W("OFF")) AutoDDL = false;
    else ErrMsg("Missing: ON/OFF in \"SET AUTODDL...\"");
    NextSym();
    EndAndRaise(TStatType::stSet, {}, TDbObject::dboUnknown, TDbOperation::odbSet);
  } else if (W("SQL")) {
    NextSym();
    CheckIdent("DIALECT");
    NextSym();
    if (Sy == sy::Eq) NextSym();
    const std::string n = StrVal;
    const int d = IntVal;
    CheckSy(sy::Integer);
    NextSym();
    CheckSy(sy::Term);
    // The order here matters: the statement is recorded first, then the dialect changes, and only
    // then does NextSym read on. If NextSym ran before the change, the first symbol of the next
    // statement would still be scanned under the old dialect.
    Raise(TStatType::stSqlDialect, n, TDbObject::dboUnknown, TDbOperation::odbSet);
    fIBServerOptions.SQLDialect = d;  // from the next symbol on
    if (Sy == sy::Term) NextSym();
  } else if (W("BLOBFILE")) {
    NextSym();
    const std::string f = StrVal;
    CheckSy(sy::String);
    NextSym();
    EndAndRaise(TStatType::stSetBlobFile, f, TDbObject::dboUnknown, TDbOperation::odbSet);
  } else if (W("TERM")) {
    ParseSetTerm();
  } else if (W("NAMES")) {
    NextSym();
    const std::string cs = Ident;
    fIBServerOptions.SetDBCharSet(cs);
    NextSym();
    EndAndRaise(TStatType::stSetNames, cs, TDbObject::dboUnknown, TDbOperation::odbSet);
  } else if (W("GENERATOR")) {
    NextSym();
    const std::string g = Ident;
    DoLogNextLine("Generator: " + g);
    NextSym();
    if (W("TO")) {
      NextSym();
      bool negative = false;
      if (Sy == sy::Minus) negative = true, NextSym();
      // The value is stored only if the generator is already in the model, but the statement is
      // recorded either way. The number is built from the source text in a long long: for -25 the
      // minus sets the flag, the digits give 2, then 2*10+5 = 25, and -25 is stored.
      if (auto* gen = dynamic_cast<TGnrData*>(FindObject(TDbObject::dboGenerator, g)); gen && Sy == sy::Integer) {
        long long v = 0;
        for (char c : Trim(Slice(SyBegPos, SymbolEnd())))
          if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
        gen->Value = negative ? -v : v;
        gen->HasValue = true;
      }
    }
    SkipAndRaise(TStatType::stStatement, g, TDbObject::dboGenerator, TDbOperation::odbAlter);
  } else if (W("STATISTICS")) {
    NextSym();
    MustBe("INDEX");
    if (W("INDEX")) NextSym();
    const std::string i = Ident;
    SkipAndRaise(TStatType::stStatement, i, TDbObject::dboIndex, TDbOperation::odbSet);
  } else {
    SkipAndRaise(TStatType::stSet, {}, TDbObject::dboUnknown, TDbOperation::odbSet);
  }
}

// Reads raw characters instead of symbols, since a terminator need not be a valid symbol. ParseSet
// must therefore not call NextSym after seeing TERM. With ; in force, SET TERM ^ ; collects ^ and
// stops at the blank.
void TIbParser::ParseSetTerm() {
  // The reader stands on the first character after TERM.
  while (!AtEnd() && (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')) NextChar();
  std::string term;
  while (!AtEnd() && ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n' && ch != fTermStr[0]) {
    term += ch;
    NextChar();
  }
  NextSym();
  CheckSy(sy::Term);
  // The statement itself still ends with the old terminator, so the new one is set only after that
  // symbol has been scanned, and before NextSym reads the next statement. An empty term keeps the
  // current one.
  if (!term.empty()) SetTerm(term);
  if (Sy == sy::Term) NextSym();
}

// Returns null when there is no model, when the kind has no list of its own, or when the name is
// not found, so callers have to test the result.
TDbObj* TIbParser::FindObject(TDbObject kind, const std::string& name) const {
  TObjList l;
  if (!Objs || !ObjListOf(kind, l)) return nullptr;
  return Objs->Find(l, name);
}

void TIbParser::ParseDescribe() {
  NextSym();
  TDbObject kind = TDbObject::dboUnknown;
  std::string name, owner;
  TDbObj* obj = nullptr;
  static constexpr std::pair<const char*, TDbObject> kKinds[] = {
      {"DOMAIN", TDbObject::dboDomain},       {"EXCEPTION", TDbObject::dboException},
      {"FUNCTION", TDbObject::dboFunction},   {"GENERATOR", TDbObject::dboGenerator},
      {"SEQUENCE", TDbObject::dboGenerator},  {"INDEX", TDbObject::dboIndex},
      {"PROCEDURE", TDbObject::dboProcedure}, {"ROLE", TDbObject::dboRole},
      {"TABLE", TDbObject::dboTable},         {"TRIGGER", TDbObject::dboTrigger},
      {"VIEW", TDbObject::dboView}};
  if (W("FIELD")) {
    kind = TDbObject::dboField;
    NextSym();
    name = ReadName();
    if (W("TABLE") || W("VIEW")) {
      NextSym();
      owner = ReadName();
      // The statement may name either a table or a view here, so tables are searched first and
      // views only if no table has that name.
      TDbObj* rel = FindObject(TDbObject::dboTable, owner);
      if (!rel) rel = FindObject(TDbObject::dboView, owner);
      if (rel) obj = rel->FindField(name);
    } else {
      ErrMsg("Unknown DESCRIBE statement.");
    }
  } else if (W("PARAMETER")) {
    kind = TDbObject::dboParam;
    NextSym();
    name = ReadName();
    if (W("PROCEDURE")) NextSym();
    owner = ReadName();
    if (TDbObj* pr = FindObject(TDbObject::dboProcedure, owner)) {
      // Input parameters are searched before output ones, and the test on obj keeps the first
      // match.
      for (TDbObj* p : pr->Params())
        if (!obj && p && p->ObjName() == name) obj = p;
      for (TDbObj* p : pr->Returns())
        if (!obj && p && p->ObjName() == name) obj = p;
    }
  } else {
    bool known = false;
    for (const auto& [w, k] : kKinds)
      if (W(w)) {
        kind = k;
        known = true;
      }
    if (known) {
      NextSym();
      name = ReadName();
      obj = FindObject(kind, name);
    } else {
      ErrMsg("Unknown DESCRIBE statement.");
    }
  }
  std::string text;
  if (Sy == sy::String) {
    text = StrVal;
    NextSym();
  } else {
    CheckSy(sy::String);
  }
  if (obj) obj->SetDescription(text);
  SkipTo({sy::Eof, sy::Term});
  Raise(TStatType::stDescription, name, kind, TDbOperation::odbDescription, owner);
  // Set after Raise, because fStatement refers to the statement just recorded only from then on.
  // The text is kept here even if the object was not found in the model.
  if (fStatement) fStatement->Description = text;
  if (Sy == sy::Term) NextSym();
}

// Unlike ParseDescribe, this records no statement. Its lasting effect is the description set on an
// object already in the model, and unknown objects are passed over.
void TIbParser::ParseCommentOn() {
  NextSym();
  MustBe("ON");
  if (W("ON")) NextSym();
  TDbObj* obj = nullptr;
  bool known = true;
  // Reads a name of the form a.b and finds the column or the procedure parameter it stands for.
  // Without a dot, b stays empty.
  const auto qualified = [&](bool column) {
    const std::string a = ReadName();
    std::string b;
    if (Sy == sy::Dot) {
      NextSym();
      b = ReadName();
    }
    if (column) {
      TDbObj* rel = FindObject(TDbObject::dboTable, a);
      // Views are also tried when a table of that name exists but lacks the column.
      if (!rel || !rel->FindField(b)) rel = FindObject(TDbObject::dboView, a);
      return rel ? rel->FindField(b) : nullptr;
    }
    TDbObj* pr = FindObject(TDbObject::dboProcedure, a);
    // The cast is needed because all returns of the lambda must deduce the same type, and a bare
    // nullptr would not be TDbObj*.
    if (!pr) return static_cast<TDbObj*>(nullptr);
    for (TDbObj* p : pr->Params())
      if (p && p->ObjName() == b) return p;
    for (TDbObj* p : pr->Returns())
      if (p && p->ObjName() == b) return p;
    return static_cast<TDbObj*>(nullptr);
  };
  static constexpr std::pair<const char*, TDbObject> kKinds[] = {
      {"DOMAIN", TDbObject::dboDomain},       {"EXCEPTION", TDbObject::dboException},
      {"GENERATOR", TDbObject::dboGenerator}, {"SEQUENCE", TDbObject::dboGenerator},
      {"INDEX", TDbObject::dboIndex},         {"PROCEDURE", TDbObject::dboProcedure},
      {"ROLE", TDbObject::dboRole},           {"TABLE", TDbObject::dboTable},
      {"TRIGGER", TDbObject::dboTrigger},     {"VIEW", TDbObject::dboView}};
  if (W("COLUMN")) {
    NextSym();
    obj = qualified(true);
  } else if (W("PARAMETER")) {
    NextSym();
    obj = qualified(false);
  } else if (W("EXTERNAL")) {
    NextSym();
    if (W("FUNCTION")) NextSym();
    obj = FindObject(TDbObject::dboFunction, ReadName());
  } else {
    known = false;
    for (const auto& [w, k] : kKinds)
      if (!known && W(w)) {
        known = true;
        NextSym();
        obj = FindObject(k, ReadName());
      }
    if (!known) ErrMsg("Unknown Comment-statement");
  }
  if (known) {
    if (W("IS")) NextSym();
    if (Sy == sy::String) {
      if (obj) obj->SetDescription(StrVal);
      NextSym();
    } else if (W("NULL")) {
      // IS NULL clears the description.
      if (obj) obj->SetDescription({});
      NextSym();
    } else {
      ErrMsg("Invalid comment text");
    }
  }
  SkipStatement();
}

void TIbParser::ParseDrop() {
  NextSym();
  TDbObject kind = TDbObject::dboUnknown;
  static constexpr std::pair<const char*, TDbObject> kKinds[] = {
      {"DOMAIN", TDbObject::dboDomain},       {"EXCEPTION", TDbObject::dboException},
      {"INDEX", TDbObject::dboIndex},         {"PROCEDURE", TDbObject::dboProcedure},
      {"ROLE", TDbObject::dboRole},           {"TABLE", TDbObject::dboTable},
      {"TRIGGER", TDbObject::dboTrigger},     {"VIEW", TDbObject::dboView},
      {"GENERATOR", TDbObject::dboGenerator}, {"SEQUENCE", TDbObject::dboGenerator}};
  if (W("EXTERNAL")) {
    NextSym();
    if (W("FUNCTION")) kind = TDbObject::dboFunction;
  } else {
    // The loop only notes the kind and leaves the reader on the keyword. The single NextSym after
    // it serves both this branch and EXTERNAL FUNCTION.
    for (const auto& [w, k] : kKinds)
      if (W(w)) kind = k;
  }
  if (kind == TDbObject::dboUnknown) ErrMsg("Unknown DROP statement");
  NextSym();
  const std::string name = ReadName();
  EndAndRaise(TStatType::stStatement, name, kind, TDbOperation::odbDrop);
}

void TIbParser::ParseRoutine(TDbObject kind, bool isCreate) {
  if (kind == TDbObject::dboProcedure) return ParseProcedure(isCreate);
  ParseTrigger(isCreate);
}

void TIbParser::ParseCreate() {
  NextSym();
  bool orAlter = false;
  if (W("OR")) {
    NextSym();
    MustBe("ALTER");
    if (W("ALTER")) NextSym();
    orAlter = true;
  }
  // CREATE OR ALTER passes isCreate as false, just as ParseAlter does for a plain ALTER.
  if (W("PROCEDURE")) return ParseRoutine(TDbObject::dboProcedure, !orAlter);
  if (W("TRIGGER")) return ParseRoutine(TDbObject::dboTrigger, !orAlter);
  if (W("VIEW")) return ParseView();
  bool global = false;
  if (W("GLOBAL")) {
    NextSym();
    if (!W("TEMPORARY")) ErrMsg("TEMPORARY expected, but " + UpperCase(Ident) + " found.");
    NextSym();
    global = true;
  }
  bool unique = false, desc = false;
  if (W("UNIQUE")) unique = true, NextSym();
  // The comma runs its left side first, so desc is taken from the current word before NextSym
  // replaces it.
  if (W("ASC") || W("DESC")) desc = W("DESC"), NextSym();
  if (W("TABLE")) return ParseCreateTable(global);
  if (W("INDEX")) return ParseCreateIndex(unique, desc);
  if (W("DOMAIN")) return ParseCreateDomain();
  if (W("EXCEPTION")) return ParseException(true);
  if (W("GENERATOR") || W("SEQUENCE") || W("ROLE")) {
    const bool role = W("ROLE");
    NextSym();
    const std::string name = Ident;
    // The object is owned here until its statement has been recorded, and then AddObj takes it
    // over.
    std::unique_ptr<TDbObj> o;
    if (role) {
      o = std::make_unique<TRolData>(Objs);
    } else {
      DoLogNextLine("Generator: " + name);
      o = std::make_unique<TGnrData>(Objs);
    }
    o->SetObjName(name);
    SkipAndRaise(TStatType::stStatement, name, role ? TDbObject::dboRole : TDbObject::dboGenerator,
                 TDbOperation::odbCreate);
    AddObj(std::move(o));
    return;
  }
  ErrMsg(Sy == sy::Ident ? "Unknown CREATE statement." : "Unknown CREATE-statement");
}

void TIbParser::ParseAlterTable(const std::string& t) {
  if (W("ADD")) {
    NextSym();
    // ADD introduces either a constraint or a column, and these words decide for a constraint.
    // Without a CONSTRAINT clause the name stays empty.
    if (W("CHECK") || W("FOREIGN") || W("PRIMARY") || W("UNIQUE") || W("CONSTRAINT")) {
      std::string name;
      if (W("CONSTRAINT")) {
        NextSym();
        name = ReadName();
      }
      ReadConstraint(name, nullptr, t, true);
      return EndStatement();
    }
    const std::string c = Ident;
    auto* tbl = dynamic_cast<TTblData*>(FindObject(TDbObject::dboTable, t));
    auto f = std::make_unique<TFldData>(Objs);
    f->SetObjName(c);
    f->FieldName = c;
    f->OwnName = t;
    f->SetOwnObj(tbl);
    NextSym();
    ReadDataType(*f, tbl, false);
    // The position is the field count before adding, so it counts from zero: a table with three
    // fields gives the new one position 3. If the table is not in the model, the field is parsed
    // and then freed, but the statement is still recorded.
    if (tbl) {
      f->Position = static_cast<int>(tbl->Flds.size());
      tbl->AddFld(std::move(f));
    }
    return SkipAndRaise(TStatType::stStatement, c, TDbObject::dboField, TDbOperation::odbCreate, t);
  }
  if (W("ALTER")) {
    NextSym();
    if (W("COLUMN")) NextSym();
    // The new column definition is skipped and not applied to the model here. The recorded
    // statement carries the change.
    const std::string c = Ident;
    return SkipAndRaise(TStatType::stStatement, c, TDbObject::dboField, TDbOperation::odbAlter, t);
  }
  if (W("DROP")) {
    NextSym();
    if (W("CONSTRAINT")) {
      NextSym();
      const std::string k = ReadName();
      return EndAndRaise(TStatType::stStatement, k, TDbObject::dboConstraint, TDbOperation::odbDrop, t);
    }
    if (Sy != sy::Ident) {
      ErrMsg("Unknown ALTER TABLE " + t + " DROP statement");
      return SkipStatement();
    }
    const std::string c = ReadName();
    return EndAndRaise(TStatType::stStatement, c, TDbObject::dboField, TDbOperation::odbDrop, t);
  }
  ErrMsg("Unknown symbol");
  SkipStatement();
}

void TIbParser::ParseAlter() {
  NextSym();
  if (W("TABLE")) {
    NextSym();
    const std::string t = ReadName();
    return ParseAlterTable(t);
  }
  if (W("INDEX")) {
    NextSym();
    // The index may be missing from the model, so x is tested before each use. The Active flag is
    // changed directly and no statement is recorded here.
    auto* x = dynamic_cast<TIdxData*>(FindObject(TDbObject::dboIndex, ReadName()));
    if (!W("ACTIVE") && !W("INACTIVE")) ErrMsg("Must be: ACTIVE/INACTIVE (ALTER INDEX... declaration)");
    else if (x) x->Active = W("ACTIVE");
    if (x) DoLogNextLine("Alter index: " + x->Def());
    NextSym();
    return EndStatement();
  }
  if (W("EXCEPTION")) return ParseException(false);
  if (W("PROCEDURE")) return ParseRoutine(TDbObject::dboProcedure, false);
  if (W("TRIGGER")) return ParseRoutine(TDbObject::dboTrigger, false);
  static constexpr std::tuple<const char*, TDbObject, TDbOperation> kKinds[] = {
      {"DOMAIN", TDbObject::dboDomain, TDbOperation::odbAlter},
      {"SEQUENCE", TDbObject::dboGenerator, TDbOperation::odbAlter}};
  for (const auto& [w, k, op] : kKinds)
    if (W(w)) {
      NextSym();
      const std::string name = Ident;
      // Returning at the first match keeps the loop from testing further entries after NextSym has
      // moved on.
      return SkipAndRaise(TStatType::stStatement, name, k, op);
    }
  ErrMsg(Sy == sy::Ident ? "Unknown ALTER-statement." : "Unknown ALTER statement.");
}

// For a field or index that stands on an opening parenthesis, the body is just the parenthesised
// text, and clauses after it are left to the caller. In the other cases it runs up to the
// terminator, which is not consumed, so the caller can still record the statement. A negative
// startPos means the current symbol, and a null obj only skips.
void TIbParser::ReadBody(TDbObj* obj, int startPos) {
  if (obj && (obj->ObjType() == TDbObject::dboField || obj->ObjType() == TDbObject::dboIndex) &&
      Sy == sy::LParen) {
    obj->SetBody(ReadParenText());
    return;
  }
  const int from = startPos < 0 ? SyBegPos : startPos;
  SkipTo({sy::Eof, sy::Term});
  if (obj) obj->SetBody(TextFrom(from));
}

// Takes the default's source text, and the closing NextSym leaves the reader on the symbol after
// it.
void TIbParser::ReadDefault(TDbObj* /*obj*/, std::string& text) {
  text.clear();
  const int from = SyBegPos;
  if (Sy == sy::Ident || Sy == sy::Integer || Sy == sy::Float || Sy == sy::String || W("CURRENT_DATE") ||
      W("NULL") || W("USER") || W("TRUE") || W("FALSE") || W("UNKNOWN") || W("CURRENT_USER") || W("CURRENT_ROLE")) {
    text = Trim(Slice(from, SymbolEnd()));
  } else if (Sy == sy::Minus || Sy == sy::Plus || Sy == fResWordList.GetSymbolByWord("_<charset>")) {
    // A sign or character set introducer is joined with the symbol after it. As from still marks
    // the first symbol, the slice for -5 covers both the minus and the 5.
    NextSym();
    text = Trim(Slice(from, SymbolEnd()));
  } else if (W("CURRENT_TIME") || W("CURRENT_TIMESTAMP")) {
    text = Ident;
    while (!AtEnd() && (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')) NextChar();
    // Looks at the raw character so that an optional precision, as in CURRENT_TIMESTAMP(3), is
    // found without scanning the next symbol, which may already belong to another clause.
    if (ch == '(') {
      std::string b;
      ReadBracketText(b);
      text += b;
    }
  } else {
    ErrMsg("DEFAUT <value> error...");
  }
  NextSym();
}

}  // namespace updater
