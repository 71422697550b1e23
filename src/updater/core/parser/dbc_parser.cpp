/*
 * Turns SQL script text into symbols and gives derived parsers the helpers to file objects and
 * record what depends on what. ParseScript joins the lines into one buffer, SetText loads the
 * first character, and ParseText pulls symbols through NextSym, which relies on SkipSpace and
 * ScanSymbol; the SQL layer extends these two for comments, the terminator and "||". The cursor is
 * shared by all readers: ch is the current character and ix, counted from one, points just past
 * it, so ch stands at ix - 1. Link_Depend works on lists that are already filled.
 */
#include "updater/core/parser/dbc_parser.h"

#include <algorithm>
#include <cstdlib>

#include "platform/util/text/text.h"
#include "updater/core/model/bases.h"
#include "updater/core/model/db_object.h"
#include "updater/core/model/fields.h"
#include "updater/core/model/kinds.h"
#include "updater/core/model/object_lists.h"

namespace updater {

using platform::util::SameText;
using platform::util::Trim;
using platform::util::UpperCase;

namespace {

// The position in this table is the symbol code under which InitResWords files the entry, so the
// order has to follow the sy codes.
constexpr const char* kBaseSymbols[kFirstKeywordSy] = {
    "<EOF>", "<Ident>", "<Float value>", "<String value>", "<Integer value>", "<(>", "<)>", "<,>",
    "<->", "<+>", "<*>", "</>", "<Terminator>", "<;>", "<=>", "<.>", "<:>", "<||>", "\"<\"", "\">\"",
    "\"<=\"", "\">=\"", "[<>]", "<==>", "<[>", "<]>", "<@>", "\\", "%", "<&>"};

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// ---- word table ----

int TResWordList::AddResWord(const std::string& aResWord, uint8_t aSy) {
  // Keys are kept sorted in upper case for the binary search, while words_ holds the original
  // spelling at the same index; both inserts must stay in step. A word that is already present
  // keeps its first code.
  const std::string key = UpperCase(aResWord);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const auto& e, const std::string& k) { return e.first < k; });
  const int index = static_cast<int>(it - entries_.begin());
  if (it != entries_.end() && it->first == key) return index;
  entries_.insert(it, {key, aSy});
  words_.insert(words_.begin() + index, aResWord);
  return index;
}

// Zero means that the word is unknown, which FindResWord turns into a plain identifier.
uint8_t TResWordList::GetSymbolByWord(const std::string& aWord) const {
  const std::string key = UpperCase(aWord);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const auto& e, const std::string& k) { return e.first < k; });
  return it != entries_.end() && it->first == key ? it->second : 0;
}

std::string TResWordList::GetWordBySymbol(uint8_t aSy) const {
  // Scans from the end, so if several words share a code, the one that sorts last is returned.
  for (size_t i = entries_.size(); i-- > 0;)
    if (entries_[i].second == aSy) return words_[i];
  // The escaped question marks keep the compiler from reading a trigraph in older language modes.
  return "<?\?\?>";
}

// ---- reader and tokenizer ----

TCustomParser::TCustomParser(TCustomExtract* aExtractor) : fExtractor(aExtractor) {
  if (fExtractor && fExtractor->DBStructure()) Objs = fExtractor->DBStructure()->Objs();
  InitResWords();
  SetTerm(";");
}

TCustomParser::~TCustomParser() { fResWordList.Clear(); }

void TCustomParser::InitResWords() {
  for (uint8_t i = 0; i < kFirstKeywordSy; ++i) fResWordList.AddResWord(kBaseSymbols[i], i);
}

void TCustomParser::SetDatabaseType(TDatabaseType Value) {
  fDatabaseType = Value;
  if (Objs) Objs->SetDatabaseType(Value);
}

// The length is stored for CheckTerm; an empty terminator switches its recognition off.
void TCustomParser::SetTerm(const std::string& text) {
  fTermStr = text;
  fTermStrLen = static_cast<int>(text.size());
}

void TCustomParser::SetText(const std::string& text) {
  fStringBuffer = text;
  ix = 1;
  Line = 1;
  ChPos = 1;
  fAtEnd = false;
  ch = 0;
  NextChar();
}

// Takes one-based positions and leaves out the character at to: on "SELECT", Slice(1, 4) gives
// "SEL". Both ends are clamped, so reversed or outlying positions give a shorter or empty text
// instead of an exception.
std::string TCustomParser::Slice(int from, int to) const {
  const int n = static_cast<int>(fStringBuffer.size());
  from = std::clamp(from, 1, n + 1);
  to = std::clamp(to, from, n + 1);
  return fStringBuffer.substr(from - 1, to - from);
}

std::string TCustomParser::db_prefix() const { return Objs ? Objs->db_prefix() : std::string(); }

char TCustomParser::NextChar() {
  // The end is noticed only on the read after the last character. While that last character is
  // current, ix is already size + 1 but fAtEnd is still false, so loops must test fAtEnd and not
  // ix.
  if (ix > static_cast<int>(fStringBuffer.size())) {
    ch = 0;
    fAtEnd = true;
    return ch;
  }
  char c = fStringBuffer[ix - 1];
  if (c == '\n') {
    ++Line;
    ChPos = 0;
    DoProgressUpdate(Line, fLinesCount);
  }
  // The Ctrl-Z end mark of old DOS text files counts as a blank.
  if (c == '\x1a') c = ' ';
  ++ix;
  ++ChPos;
  ch = c;
  return ch;
}

char TCustomParser::PeekChar() const {
  return ix <= static_cast<int>(fStringBuffer.size()) ? fStringBuffer[ix - 1] : '\0';
}

// Looks two characters past ch, where PeekChar looks one past it; neither moves the cursor.
char TCustomParser::PeekChar2() const {
  return ix + 1 <= static_cast<int>(fStringBuffer.size()) ? fStringBuffer[ix] : '\0';
}

bool TCustomParser::IsIdentChar(char c) { return IsLetter(c) || IsDigit(c) || c == '$' || c == '_'; }

bool TCustomParser::CheckTerm() {
  if (fTermStrLen == 0 || fAtEnd) return false;
  // ix - 2 is the zero-based index of ch. The comparison is case-sensitive, and near the end of
  // the buffer a shorter remainder simply does not match.
  if (fStringBuffer.compare(ix - 2, fTermStrLen, fTermStr) != 0) return false;
  Sy = sy::Term;
  for (int i = 0; i < fTermStrLen; ++i) NextChar();
  return true;
}

void TCustomParser::SkipBlanks() {
  Ident.clear();
  while (!fAtEnd && IsBlank(ch)) NextChar();
}

bool TCustomParser::SkipSpace() {
  bool skipped = false;
  while (!fAtEnd && IsBlank(ch)) {
    NextChar();
    skipped = true;
  }
  return skipped;
}

// Reads the next symbol into Sy. At the end of the text it gives Eof however often it is called.
void TCustomParser::NextSym() {
  Sy = sy::Eof;
  IdentQuoted = false;
  SyBegPos = ix - 1;
  if (!fAtEnd) {
    // One SkipSpace call may stop between a comment and the blanks after it, so it is repeated
    // until nothing more is skipped.
    while (SkipSpace()) {
    }
  }
  if (fAtEnd) {
    // Past the end there is no current character, so the position is ix itself. For a
    // five-character text that is 6, and Slice(1, 6) still includes the last character, which ix -
    // 1 would cut off.
    SyBegPos = ix;
    Ident.clear();
  } else {
    // The blanks are gone by now; what counts is that this clears Ident, so that no name from the
    // previous symbol remains beside a symbol without one.
    SkipBlanks();
    const int before = ix;
    ScanSymbol();
    AfterSymbol();
    // If a scan consumed nothing, one character is dropped; otherwise a loop over NextSym would
    // meet the same place forever.
    if (ix == before && !fAtEnd) {
      DoErrorMessage("Parser " + ClassName() + " deadlock.");
      NextChar();
    }
  }
  SyResWord = SymbolName(Sy);
}

void TCustomParser::ScanSymbol() {
  SyBegPos = ix - 1;
  const auto one = [&](uint8_t s) {
    Sy = s;
    NextChar();
  };
  const char c = ch;
  if (c == '"' || c == '\'' || c == '`') {
    Sy = sy::String;
    StrQuoteCh = c;
    ReadString(StrVal);
  } else if (IsLetter(c)) {
    ReadIdent();
    Sy = FindResWord();
    // Only plain identifiers are folded to upper case; for a reserved word Ident keeps the
    // spelling of the script.
    if (Sy == sy::Ident) Ident = UpperCase(Ident);
  } else if (IsDigit(c)) {
    Sy = sy::Integer;
    ReadNumber();
  } else if (c == '.') {
    // A dot followed by a digit starts a number such as .5; any other dot is a separator, as
    // between a table and its column.
    if (IsDigit(PeekChar()))
      ReadNumber();
    else
      one(sy::Dot);
  } else if (c == '<') {
    NextChar();
    if (ch == '=') one(sy::Le);
    else if (ch == '>') one(sy::Ne);
    else Sy = sy::Lt;
  } else if (c == '>') {
    NextChar();
    if (ch == '=') one(sy::Ge);
    else Sy = sy::Gt;
  } else if (c == '=') {
    NextChar();
    if (ch == '=') one(sy::EqEq);
    else Sy = sy::Eq;
  } else if (c == '!') {
    NextChar();
    if (ch == '=') one(sy::Ne);
    else Sy = sy::Eof;
  } else {
    switch (c) {
      case '(': one(sy::LParen); break;
      case ')': one(sy::RParen); break;
      case '*': one(sy::Star); break;
      case '+': one(sy::Plus); break;
      case ',': one(sy::Comma); break;
      case '-': one(sy::Minus); break;
      case '/': one(sy::Slash); break;
      case ':': one(sy::Colon); break;
      case ';': one(sy::Semicolon); break;
      case '@': one(sy::At); break;
      case '[': one(sy::LBrack); break;
      case '\\': one(sy::Backslash); break;
      case ']': one(sy::RBrack); break;
      case '%': one(sy::Percent); break;
      case '&': one(sy::Amp); break;
      default:
        // An unknown character is reported and then returned as Eof, so a loop that runs until
        // Eof, such as ParseText, stops here.
        ErrMsg(std::string("Invalid char in source text: \"") + c + "\".");
        one(sy::Eof);
    }
  }
}

void TCustomParser::ReadIdent() {
  Ident.clear();
  while (!fAtEnd && IsIdentChar(ch)) {
    Ident += ch;
    NextChar();
  }
}

// Collects the number in StrVal and sets Sy itself, to Float once a dot was seen and to Integer
// otherwise. "1.5e-3" is read whole as a Float.
int TCustomParser::ReadNumber() {
  StrVal.clear();
  bool dotSeen = false, expSeen = false, signSeen = false;
  if (fAtEnd) {
    ErrMsg("Missing: Integer(Float) value...");
    return 0;
  }
  if (ch == '.') dotSeen = true;
  StrVal += ch;
  NextChar();
  while (!fAtEnd) {
    const char c = ch;
    if (IsDigit(c)) {
    } else if (c == '.' && !dotSeen && !expSeen && PeekChar() != '.') {
      dotSeen = true;
    } else if ((c == 'E' || c == 'e') && !expSeen) {
      expSeen = true;
    } else if ((c == '+' || c == '-') && expSeen && !signSeen) {
      signSeen = true;
    } else {
      break;
    }
    StrVal += c;
    NextChar();
  }
  if (dotSeen) {
    Sy = sy::Float;
    FloatVal = std::strtod(StrVal.c_str(), nullptr);
  } else {
    Sy = sy::Integer;
    // When the conversion is refused IntVal becomes 0, while StrVal still holds the characters
    // read.
    if (!StrToIntOk(StrVal, IntVal)) IntVal = 0;
  }
  return IntVal;
}

// Expects ch on the opening quote and leaves it on the character after the closing one. A doubled
// quote stands for one, so 'it''s' yields it's; a string that is never closed takes the rest of
// the text.
void TCustomParser::ReadString(std::string& text) {
  const char quote = ch;
  text.clear();
  NextChar();
  while (!fAtEnd) {
    if (ch == quote) {
      if (PeekChar() == quote) {
        text += quote;
        NextChar();
        NextChar();
        continue;
      }
      NextChar();
      break;
    }
    text += ch;
    NextChar();
  }
}

// Reads raw characters instead of symbols, outer brackets included. For "(a(b)c)" the depth goes
// 1, 2, 1, 0 and reading ends there. If the text does not begin with a bracket, the depth stays at
// 0 and just one character is taken. Sy is not updated, so NextSym has to follow.
void TCustomParser::ReadBracketText(std::string& text) {
  text.clear();
  while (!fAtEnd && (IsBlank(ch) || ch == '\0')) NextChar();
  int depth = 0;
  while (!fAtEnd) {
    if (ch == '(') ++depth;
    else if (ch == ')') --depth;
    text += ch;
    NextChar();
    if (depth <= 0) break;
  }
}

bool TCustomParser::IsIdent(const std::string& word) const {
  return Sy == sy::Ident && UpperCase(Ident) == UpperCase(word);
}

// Reports a mismatch without moving on; the caller decides how to continue.
void TCustomParser::CheckIdent(const std::string& word) {
  if (!IsIdent(word)) ErrMsg("Must be: " + UpperCase(word));
}

uint8_t TCustomParser::FindResWord() {
  const uint8_t s = fResWordList.GetSymbolByWord(UpperCase(Ident));
  return s == 0 ? sy::Ident : s;
}

void TCustomParser::CheckSy(uint8_t aSy) {
  if (Sy == aSy) return;
  const std::string want = aSy == sy::Term ? "<TERM>" : SymbolName(aSy);
  const std::string got = Sy == sy::Ident ? "<Ident>: " + Ident : SymbolName(Sy);
  ErrMsg("Missing: " + want + " (" + got + ")");
}

// Checks the current symbol and then moves on, even after a mismatch. NextCheckSy works the other
// way round: it moves first and checks the symbol it arrives at.
void TCustomParser::AcceptSy(uint8_t aSy) {
  CheckSy(aSy);
  NextSym();
}

void TCustomParser::NextCheckSy(uint8_t aSy) {
  NextSym();
  CheckSy(aSy);
}

// Builds one buffer with uniform line ends, so that positions and sliced statement texts do not
// depend on how the script was split. The lines "a\nb" and "c" become a, b and c, each parted by
// CR LF.
void TCustomParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  Objs = aObjs;
  std::string text;
  for (size_t i = 0; i < aScript.size(); ++i) {
    if (i) text += "\r\n";
    // Every line break inside a line becomes CR LF as well.
    const std::string& l = aScript[i];
    for (size_t k = 0; k < l.size(); ++k) {
      if (l[k] == '\r' && k + 1 < l.size() && l[k + 1] == '\n') {
        text += "\r\n";
        // Skips the LF of a pair, which would otherwise add a second line break.
        ++k;
      } else if (l[k] == '\r' || l[k] == '\n') {
        text += "\r\n";
      } else {
        text += l[k];
      }
    }
  }
  SetText(text);
  fLinesCount = static_cast<int>(aScript.size());
  DoProgressUpdate(0, fLinesCount);
  DoLogNextLine("Parse Script: " + fScriptFileName);
  ParseText();
}

void TCustomParser::ParseText() {
  NextSym();
  while (Sy != sy::Eof) NextSym();
}

// Both arguments are ignored; the current Line and fLinesCount are reported. A handler set on the
// parser takes precedence over the extractor.
void TCustomParser::DoProgressUpdate(int /*Value*/, int /*MaxValue*/) {
  if (!UpdateProgress) return;
  if (OnProgressUpdate) {
    OnProgressUpdate(this, Line, fLinesCount);
    return;
  }
  TCustomDBStructure* s = Objs ? Objs->DBStructure() : nullptr;
  if (s && s->Extractor()) s->Extractor()->DoProgressUpdate(Line, fLinesCount);
}

void TCustomParser::DoLogNextLine(const std::string& text) {
  if (OnLogNextLine) {
    OnLogNextLine(this, text);
    return;
  }
  TCustomDBStructure* s = Objs ? Objs->DBStructure() : nullptr;
  if (s && s->Extractor()) s->Extractor()->DoLogNextLine(text);
}

void TCustomParser::DoErrorMessage(const std::string& text) {
  if (OnErrorMessage)
    OnErrorMessage(this, text);
  else
    DoShowMessage("Error: " + text);
}

void TCustomParser::DoDebugMessage(const std::string& text) {
  if (OnDebugMessage) OnDebugMessage(this, text);
}

void TCustomParser::AddStatement(TStatType aTyp, const std::string& aObjName, TDbObject aObjType,
                                 TDbOperation aOperation, const std::string& aOwnName, TStatement*& Statement) {
  // The caller's pointer is cleared first, so it stays null unless a handler fills it. The
  // statement text ends before the current symbol, which keeps the terminator out of it.
  Statement = nullptr;
  if (OnAddStatement)
    OnAddStatement(this, Trim(Slice(StBegPos, SyBegPos)), aTyp, aObjName, aObjType, aOperation, aOwnName,
                   Statement);
}

void UnlinkDepends(TDbObj& obj) {
  // Drops the records that other objects keep of this one, and its own.
  const auto drop = [&](TDependList& l) {
    // Removes every matching record, since LinkObj may have made several for the same pair, one
    // per field.
    l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& e) { return e.second->Obj == &obj; }), l.end());
  };
  for (auto& [n, d] : obj.UseOf())
    if (d->Obj) drop(d->Obj->UseIn());
  for (auto& [n, d] : obj.UseIn())
    if (d->Obj) drop(d->Obj->UseOf());
  obj.UseOf().clear();
  obj.UseIn().clear();
  // Parameters, return values and table fields are objects with links of their own, so they have
  // to be released in the same way.
  for (TDbObj* p : obj.Params())
    if (p) UnlinkDepends(*p);
  for (TDbObj* p : obj.Returns())
    if (p) UnlinkDepends(*p);
  if (auto* t = dynamic_cast<TTblData*>(&obj))
    for (auto& [k, f] : t->Flds) UnlinkDepends(*f);
}

void TCustomParser::AddObj(std::unique_ptr<TDbObj> aObj) {
  // An object that cannot be filed is freed here, after the objects it was
  // linked with have forgotten it.
  if (!aObj) return;
  // The extractor takes precedence over the list. In both cases ownership leaves the caller, so a
  // plain pointer kept from before must not be relied on afterwards.
  if (fExtractor) {
    fExtractor->AddObj(std::move(aObj));
  } else if (Objs) {
    std::unique_ptr<TDbObj> rejected;
    Objs->AddObj(std::move(aObj), false, &rejected);
    if (rejected) UnlinkDepends(*rejected);
  }
}

std::string TCustomParser::GetScriptInfo() const {
  return "\r\nScript: " + fScriptFileName + " Line:" + std::to_string(Line) + " Pos:" + std::to_string(ChPos) +
         "\r\n";
}

void TCustomParser::ErrMsg(const std::string& msg) {
  // The test comes before the new entry is added, so that an error is not silenced by its own
  // entry. Later errors are only collected.
  if (!fMsgMngr.IsErr()) DoErrorMessage(msg + GetScriptInfo());
  fMsgMngr.AddScriptMsg(msg, fScriptFileName, PosX(), PosY(), TMsgType::mt_Err);
}

void TCustomParser::WrnMsg(const std::string& WrnStr) {
  fMsgMngr.AddScriptMsg(WrnStr, fScriptFileName, PosX(), PosY(), TMsgType::mt_Wrn);
}

// ---- SQL layer ----

TCustomSQLParser::TCustomSQLParser(TCustomExtract* aExtractor) : TCustomParser(aExtractor) {}

void TCustomSQLParser::ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) {
  TCustomParser::ParseScript(aScript, aObjs);
  // Runs after the base method, which sets Objs and parses, so that options gathered from the
  // script reach the list it filled.
  if (Objs) Objs->ConnectionOptions().Assign(fConnectionOptions);
}

// Skips one run of blanks and at most one comment per call; NextSym repeats it for longer
// sequences.
bool TCustomSQLParser::SkipSpace() {
  bool skipped = TCustomParser::SkipSpace();
  if (!fAtEnd && ReadComment()) skipped = true;
  return skipped;
}

// Keeps the text of the latest comment without its markers. Block comments do not nest: the first
// closing mark ends them. A line comment stops at the LF and leaves it to the blank skipping, so
// with CR LF line ends the kept text ends in CR.
bool TCustomSQLParser::ReadComment() {
  if (ch == '/' && PeekChar() == '*') {
    Comment.clear();
    NextChar();
    NextChar();
    while (!fAtEnd && !(ch == '*' && PeekChar() == '/')) {
      Comment += ch;
      NextChar();
    }
    if (!fAtEnd) {
      NextChar();
      NextChar();
    }
    return true;
  }
  if (ch == '-' && PeekChar() == '-') {
    Comment.clear();
    NextChar();
    NextChar();
    while (!fAtEnd && ch != '\n') {
      Comment += ch;
      NextChar();
    }
    return true;
  }
  return false;
}

void TCustomSQLParser::ScanSymbol() {
  // The terminator is tried before any other symbol. With ";" set, a semicolon comes back as Term;
  // with "^" set, it comes back as Semicolon, so a procedure body can contain semicolons without
  // ending the statement. SyBegPos then still has the value taken before blanks and comments were
  // skipped.
  if (CheckTerm()) return;
  if (ch == '|' && PeekChar() == '|') {
    SyBegPos = ix - 1;
    Sy = sy::Concat;
    NextChar();
    NextChar();
    return;
  }
  TCustomParser::ScanSymbol();
}

// Does not move if the current symbol is already listed. The list has to include sy::Eof, because
// at the end of the text NextSym returns nothing else and the loop would not finish.
void TCustomSQLParser::SkipTo(std::initializer_list<uint8_t> syms) {
  while (std::find(syms.begin(), syms.end(), Sy) == syms.end()) NextSym();
}

std::string TCustomSQLParser::TextFrom(int pos) const { return Trim(Slice(pos, SyBegPos)); }

// Accepts null on either side, so callers can pass the result of a search directly. A pair is
// recorded once per field name.
void TCustomSQLParser::LinkObj(TDbObj* obj, TDbObj* dependObj, const std::string& fieldName) {
  if (!obj || !dependObj || !Objs) return;
  bool known = false;
  for (const auto& [n, d] : obj->UseOf())
    if (d->Obj == dependObj && d->ObjField == fieldName) known = true;
  if (!known) Objs->LinkDepend(obj, dependObj, fieldName, PosX(), PosY());
  // A view that reads a table's column also rests on the domains of that table's fields.
  if (obj->ObjType() == TDbObject::dboView && dependObj->ObjType() == TDbObject::dboTable && !fieldName.empty())
    for (TDbObj* f : dependObj->FieldList())
      if (auto* fld = dynamic_cast<TFldData*>(f); fld && !fld->DomainName.empty())
        LinkObj(obj, Objs->Find(TObjList::Dmn, fld->DomainName));
}

void TCustomSQLParser::LinkByName(TDbObj* obj, const std::string& name, TEnumSet<TDbObject> kinds) {
  if (!Objs || !obj) return;
  // Names with this prefix are system objects of InterBase and Firebird and take no part in the
  // dependencies.
  if (UpperCase(name.substr(0, 4)) == "RDB$") return;
  // Keeps an object from being linked to itself when its own name occurs in its text; an object of
  // another kind with that name can still match.
  if (kinds.Contains(obj->ObjType()) && obj->ObjName() == name) kinds.Exclude(obj->ObjType());
  static constexpr std::pair<TDbObject, TObjList> kOrder[] = {
      {TDbObject::dboTable, TObjList::Tbl},     {TDbObject::dboView, TObjList::Viw},
      {TDbObject::dboProcedure, TObjList::Prc}, {TDbObject::dboTrigger, TObjList::Trg},
      {TDbObject::dboGenerator, TObjList::Gnr}, {TDbObject::dboIndex, TObjList::Idx},
      {TDbObject::dboException, TObjList::Exc}, {TDbObject::dboDomain, TObjList::Dmn},
      {TDbObject::dboFunction, TObjList::Udf}};
  // The first kind in this order that knows the name wins, and only that one link is made.
  for (const auto& [kind, list] : kOrder) {
    if (!kinds.Contains(kind)) continue;
    if (TDbObj* o = Objs->Find(list, name)) {
      LinkObj(obj, o);
      return;
    }
  }
}

bool TCustomSQLParser::IsLocalVariable(const std::string& name) const {
  return std::any_of(LocalVariables.begin(), LocalVariables.end(),
                     [&](const std::string& v) { return SameText(v, name); });
}

// Procedures are searched too, because a selectable procedure can stand in a FROM clause like a
// table.
TDbObj* TCustomSQLParser::FindRelation(const std::string& name) const {
  if (!Objs || name.empty()) return nullptr;
  for (TObjList l : {TObjList::Tbl, TObjList::Viw, TObjList::Prc})
    if (TDbObj* o = Objs->Find(l, name)) return o;
  return nullptr;
}

// Searches from the innermost select outwards, and in each one aliases before table names. The two
// lists run in parallel: for "FROM ORDERS O" the alias O at index 0 leads to ORDERS. An unknown
// qualifier gives an empty name, for which FindRelation returns null.
std::string TCustomSQLParser::ResolveQualifier(const std::string& qualifier) const {
  for (size_t c = SelectCtx.size(); c-- > 0;) {
    const TSelectContext& ctx = *SelectCtx[c];
    for (const auto* names : {&ctx.SelectAliases, &ctx.SelectTables})
      for (size_t i = 0; i < names->size(); ++i)
        if (SameText((*names)[i], qualifier)) return ctx.SelectTables[i];
  }
  return {};
}

void TCustomSQLParser::LinkColumn(TDbObj* obj, const std::string& qualifier, const std::string& column) {
  if (!Objs) return;
  TSelectContext* ctx = SelectCtx.empty() ? nullptr : SelectCtx.back().get();
  // Without tables to search, the name can only be a generator here, unless a local variable has
  // that name.
  if (!ctx || (ctx->SecondPass && ctx->SelectTables.empty())) {
    if (!IsLocalVariable(column)) LinkByName(obj, column, {TDbObject::dboGenerator});
    return;
  }
  // Columns stand before the FROM clause, so on the first pass the tables may not be known yet;
  // linking waits for the second.
  if (!ctx->SecondPass || column.empty()) return;
  if (column != "*") {
    if (!qualifier.empty()) {
      LinkObj(obj, FindRelation(ResolveQualifier(qualifier)), column);
      return;
    }
    // An unqualified column belongs to the nearest select with a relation that has it, so a
    // subquery can also reach columns of the selects around it.
    for (size_t c = SelectCtx.size(); c-- > 0;) {
      for (const std::string& t : SelectCtx[c]->SelectTables) {
        TDbObj* rel = FindRelation(t);
        if (!rel) continue;
        const std::vector<TDbObj*> params = rel->Params();  // a copy: both ends of one list
        const bool has = rel->ObjType() == TDbObject::dboProcedure
                             ? std::any_of(params.begin(), params.end(),
                                           [&](TDbObj* p) { return p && p->ObjName() == column; })
                             : rel->FindField(column) != nullptr;
        if (has) {
          LinkObj(obj, rel, column);
          return;
        }
      }
    }
    return;
  }
  if (!qualifier.empty()) {
    LinkObj(obj, FindRelation(ResolveQualifier(qualifier)));
    return;
  }
  // A bare star covers the tables of the innermost select only, and each is linked without a field
  // name.
  for (const std::string& t : ctx->SelectTables) LinkObj(obj, FindRelation(t));
}

// Finds its partners by name, so it should run once all objects are filed. Names that are not
// found are passed over.
void TCustomSQLParser::Link_Depend() {
  if (!Objs) return;
  SortGrants(*Objs);
  const auto table = [&](const std::string& name) { return Objs->Find(TObjList::Tbl, name); };
  for (auto& [k, o] : Objs->List(TObjList::Idx)) {
    auto* x = dynamic_cast<TIdxData*>(o.get());
    TDbObj* t = x ? table(x->TblName) : nullptr;
    if (!t) continue;
    LinkObj(x, t);
    for (auto& [n, f] : x->Flds) LinkObj(x, t->FindField(n));
  }
  // Keys and foreign keys are collected first and paired afterwards, because a foreign key may
  // come before the key it refers to. A pair needs the same table and an equal column list.
  std::vector<TCtrData*> keys, foreign;
  for (auto& [k, o] : Objs->List(TObjList::Ctr)) {
    auto* c = dynamic_cast<TCtrData*>(o.get());
    if (!c) continue;
    if (TDbObj* t = table(c->TblName)) {
      LinkObj(c, t);
      for (const std::string& n : c->Flds) LinkObj(c, t->FindField(n));
    }
    const bool fk = c->ctType == TConstraintType::ctFKey || c->ctType == TConstraintType::ctRef;
    if (fk) {
      foreign.push_back(c);
      if (TDbObj* r = table(c->RefTblName)) {
        LinkObj(c, r);
        for (const std::string& n : c->RefFlds) LinkObj(c, r->FindField(n));
      }
    } else if (c->ctType == TConstraintType::ctPKey || c->ctType == TConstraintType::ctUnique) {
      keys.push_back(c);
    }
  }
  for (TCtrData* f : foreign)
    for (TCtrData* key : keys)
      if (key->TblName == f->RefTblName && key->Flds == f->RefFlds) LinkObj(f, key);
  // Grants: the granted object and the grantee, where the list holds them.
  const auto find = [&](TDbObject kind, const std::string& name) -> TDbObj* {
    switch (kind) {
      case TDbObject::dboTable: {
        // Firebird files privileges on a view as on a relation, the same code as a table's.
        TDbObj* t = Objs->Find(TObjList::Tbl, name);
        return t ? t : Objs->Find(TObjList::Viw, name);
      }
      case TDbObject::dboView: return Objs->Find(TObjList::Viw, name);
      case TDbObject::dboProcedure: return Objs->Find(TObjList::Prc, name);
      case TDbObject::dboTrigger: return Objs->Find(TObjList::Trg, name);
      // Roles are filed under a key with this prefix, unlike the other kinds, which are found by
      // their bare name.
      case TDbObject::dboRole: return Objs->Find(TObjList::Rol, "Role: " + name);
      default: return nullptr;
    }
  };
  for (auto& [k, o] : Objs->List(TObjList::Gnt)) {
    auto* g = dynamic_cast<TGntData*>(o.get());
    if (!g) continue;
    LinkObj(g, find(g->GntObjType, g->GntObjName));
    LinkObj(g, find(g->GntUserType, g->User));
  }
}

// Records the cursor and the current symbol so that a select can be read a second time. String and
// number values are not included; after RestoreContext they hold what was read last.
void TCustomSQLParser::SaveContext(TSelectContext& ctx) const {
  ctx.SaveLine = Line;
  ctx.SaveChPos = ChPos;
  ctx.SaveIx = ix;
  ctx.SaveCh = ch;
  ctx.SaveSy = Sy;
  ctx.SaveSyBegPos = SyBegPos;
  ctx.SaveIdent = Ident;
}

void TCustomSQLParser::RestoreContext(const TSelectContext& ctx) {
  Line = ctx.SaveLine;
  ChPos = ctx.SaveChPos;
  ix = ctx.SaveIx;
  ch = ctx.SaveCh;
  Sy = ctx.SaveSy;
  SyBegPos = ctx.SaveSyBegPos;
  Ident = ctx.SaveIdent;
  // The end state is derived instead of stored. ix alone does not settle it: in a three-character
  // text ix is 4 both on the last character and past the end, and only ch tells them apart.
  fAtEnd = ix > static_cast<int>(fStringBuffer.size()) && ch == '\0';
}

// SelectCtx owns the context. Each one is allocated separately, so the returned pointer survives
// further pushes and is valid until its own context is popped.
TSelectContext* TCustomSQLParser::PushSelect() {
  SelectCtx.push_back(std::make_unique<TSelectContext>());
  return SelectCtx.back().get();
}

void TCustomSQLParser::PopSelect() {
  if (!SelectCtx.empty()) SelectCtx.pop_back();
}

}  // namespace updater
