// The parser the updater creates: reads procedural SQL (procedure and
// trigger bodies, views, computed columns, expression indices, checks and
// domain texts) by its grammar, records every object the text uses, and
// reports a malformed text.
#include <algorithm>
#include <cstring>

#include "platform/util/text/text.h"
#include "updater/core/parser/ib_parser.h"
#include "updater/core/model/kinds.h"
#include "updater/core/model/object_lists.h"
#include "updater/core/model/triggers.h"

namespace updater {

using platform::util::Trim;
using platform::util::UpperCase;
using D = TDbObject;
using V = TIBSQLServerVersionType;

namespace {

// Words the grammar gives a meaning of its own: they end a list, a relation
// or an expression, so they are never taken for an alias or a column.
constexpr const char* kStructural[] = {
    "ALL", "AND", "AS", "ASC", "ASCENDING", "BEGIN", "BETWEEN", "BY", "COLLATE", "CONTAINING", "CROSS",
    "DEFAULT", "DESC", "DESCENDING", "DISTINCT", "DO", "ELSE", "END", "ESCAPE", "FETCH", "FOR", "FROM", "FULL",
    "GROUP", "HAVING", "IN", "INNER", "INTO", "IS", "JOIN", "LEFT", "LIKE", "MATCHING", "NATURAL", "NOT",
    "NULLS", "OFFSET", "ON", "OR", "ORDER", "OUTER", "PLAN", "RETURNING", "RETURNING_VALUES", "RIGHT", "ROWS",
    "SELECT", "SET", "SIMILAR", "STARTING", "THEN", "UNION", "USING", "VALUES", "WHEN", "WHERE", "WITH"};

// The comparison is exact, so callers pass a word already put in upper case, as ParseDateTimePart
// does with UpperCase(Ident).
bool OneOf(const std::string& word, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

}  // namespace

TIbExParser::TIbExParser(TCustomExtract* aExtractor) : TIbParser(aExtractor) { UpdateProgress = true; }

// ---- helpers ----

bool TIbExParser::IsStructuralWord() const {
  // Double quotes take away a word's grammatical meaning: "ORDER" in quotes is a plain name, while
  // ORDER without them ends the list before it. This test has to come first, since the comparison
  // below looks at the spelling alone.
  if (Sy == sy::Ident && IdentQuoted) return false;
  // Numbers, strings and punctuation lie below kFirstKeywordSy and leave here, so whatever Ident
  // still holds from an earlier symbol is not compared.
  if (Sy != sy::Ident && Sy < kFirstKeywordSy) return false;
  const std::string w = UpperCase(Ident);
  return std::any_of(std::begin(kStructural), std::end(kStructural), [&](const char* s) { return w == s; });
}

// Keywords count as names too unless they are structural, which lets a column share its spelling
// with a function such as COUNT. The character set introducer is shut out because ParseFactor must
// read it together with the value behind it. As most statement words pass this test as well,
// callers check for the words they know before they ask for a name.
bool TIbExParser::IsName() const {
  if (Sy == sy::Ident) return IdentQuoted || !IsStructuralWord();
  return Sy >= kFirstKeywordSy && Sy != fResWordList.GetSymbolByWord("_<charset>") && !IsStructuralWord();
}

// When the symbol is no name, the result is empty and no NextSym follows, so a loop built on this
// needs its own way of getting ahead. An identifier comes back as the reader left it in Ident, a
// keyword in upper case, so first and FIRST give the same name.
std::string TIbExParser::TakeName() {
  if (!IsName()) {
    CheckSy(sy::Ident);
    return {};
  }
  std::string n = Sy == sy::Ident ? Ident : UpperCase(Ident);
  NextSym();
  return n;
}

// On a mismatch CheckSy is left to deal with it and the symbol stays where it is, so the caller
// goes on from the same place and a missing bracket does not swallow the symbol after it.
void TIbExParser::Expect(uint8_t s) {
  CheckSy(s);
  if (Sy == s) NextSym();
}

// A missing word is reported and the current symbol stays unread. ExpectWord("THEN") standing on
// the identifier X gives "Missing: THEN (<Ident>: X)", and the caller then goes on with X.
void TIbExParser::ExpectWord(const char* word) {
  if (W(word)) {
    NextSym();
    return;
  }
  ErrMsg(std::string("Missing: ") + word + " (" + (Sy == sy::Ident ? "<Ident>: " + Ident : SymbolName(Sy)) + ")");
}

// Looks ahead without touching the reader's state. With the current symbol CAST at the start of
// "CAST (A", ix is 6, so the scan starts at offset 4, the blank, and returns the bracket.
// ParseFactor uses this to tell a function call from a column of the same name before it gives up
// the current symbol.
char TIbExParser::NextVisibleChar() const {
  // The reader stands on the character after the current symbol.
  for (size_t i = ix >= 2 ? static_cast<size_t>(ix - 2) : 0; i < fStringBuffer.size(); ++i)
    if (fStringBuffer[i] != ' ' && fStringBuffer[i] != '\t' && fStringBuffer[i] != '\r' && fStringBuffer[i] != '\n')
      return fStringBuffer[i];
  return '\0';
}

bool TIbExParser::InTrigger() const { return ParsedObj && ParsedObj->ObjType() == D::dboTrigger; }

// A trigger or column prefers the object it is directly attached to. Without one, and for the
// other kinds, the owner is looked up by name, which can find nothing, so the result may be null.
TDbObj* TIbExParser::OwnerTable(TDbObj* obj) const {
  if (!obj) return nullptr;
  if (obj->ObjType() == D::dboTrigger || obj->ObjType() == D::dboField)
    if (TDbObj* o = obj->OwnObj()) return o;
  return FindRelation(obj->GetOwnName());
}

// ---- bodies ----

void TIbExParser::ReadBody(TDbObj* obj, int startPos) {
  // Columns and expression indices stand at their bracket already.
  const bool field = obj && (obj->ObjType() == D::dboField || obj->ObjType() == D::dboIndex);
  // A negative startPos means the body begins right behind the current symbol, at ix - 1. This has
  // to be taken before the NextSym below moves the reader on.
  const int from = startPos < 0 ? ix - 1 : startPos;
  const std::string saved = fTermStr;
  const bool semicolon = saved == ";";
  // Statements inside a body end in semicolons. With ";" as the terminator the first of them would
  // read as the end of the whole text, so another terminator stands in while the body is parsed.
  if (semicolon) SetTerm("^");
  // The other kinds still stand on the word before the body and must step onto its first symbol.
  if (!field) NextSym();
  if (obj) {
    ParseObjTxt(obj);
  } else {
    // A block of a script (EXECUTE BLOCK): read by the grammar into a scratch
    // procedure that records nothing, since it is freed at once.
    TPrcData scratch(nullptr);
    scratch.SetObjName("EXECUTE BLOCK");
    TCustomObjs* keep = Objs;
    // The list is put aside so that the scratch procedure, which dies at the end of this branch,
    // is not tied to objects that live on. It is put back at once because the rest of the script
    // needs it.
    Objs = nullptr;
    ParseObjTxt(&scratch);
    Objs = keep;
  }
  if (semicolon) {
    SetTerm(saved);
    // The semicolon behind the body was read while "^" was the terminator, so it came in as an
    // ordinary semicolon. With ";" in force again it is turned into the terminator that the caller
    // waits for.
    if (Sy == sy::Semicolon) Sy = sy::Term;
  }
  // The text is taken after the parse, because it is the grammar that finds where the body ends.
  if (obj) obj->SetBody(TextFrom(from));
}

void TIbExParser::ReadDefault(TDbObj* obj, std::string& text) {
  // The start is noted before a symbol is consumed, so the text kept below includes the opening
  // bracket or the first word.
  const int from = SyBegPos;
  if (Sy == sy::LParen) {
    NextSym();
    ParseCondition(ParsedObj ? ParsedObj : obj);
    CheckSy(sy::RParen);
    // The slice is cut while the reader still stands on the closing bracket, so SymbolEnd lies
    // just behind it and "(A + 1)" keeps both brackets. Stepping on first would move that end into
    // the next symbol.
    text = Trim(Slice(from, SymbolEnd()));
    if (Sy == sy::RParen) NextSym();
    return;
  }
  // fDeclaring points at the temporary field of ParseDeclarations. Comparing it with obj keeps
  // other fields, such as the one ParseCast reads its type into, out of this branch even while a
  // declaration is being read.
  if (fDeclaring && obj == fDeclaring) {
    // A local variable's initial value is any expression.
    ParseExpression(ParsedObj);
    text = TextFrom(from);
    return;
  }
  TIbParser::ReadDefault(obj, text);
}

// Outside an object's text the base class reports. Inside it, the message is led by the kind and
// name of the object, so a trigger T1 yields "Trigger T1: Missing: ...", and a column is shown
// with its owner as "Field OWNER/NAME: ".
void TIbExParser::ErrMsg(const std::string& Msg) {
  if (!ParsedObj) return TIbParser::ErrMsg(Msg);
  std::string prefix;
  switch (ParsedObj->ObjType()) {
    case D::dboProcedure: prefix = "Procedure "; break;
    case D::dboTrigger: prefix = "Trigger "; break;
    case D::dboView: prefix = "View "; break;
    case D::dboIndex: prefix = "Index "; break;
    case D::dboCheck: prefix = "Check-constraint "; break;
    case D::dboField: prefix = "Field " + ParsedObj->GetOwnName() + "/"; break;
    default: break;
  }
  prefix += ParsedObj->ObjName() + ": ";
  // The event is raised while no error has been recorded yet, so the test must precede the Add
  // calls below. Later errors are still filed with the message manager, without raising the event
  // again.
  if (!fMsgMngr.IsErr()) DoErrorMessage(prefix + Msg + GetScriptInfo());
  // With a script file the position refers to that file; without one it refers to the object's own
  // text, and the message is filed under the object.
  if (!fScriptFileName.empty())
    fMsgMngr.AddScriptMsg(prefix + Msg, fScriptFileName, PosX(), PosY(), TMsgType::mt_Err);
  else
    fMsgMngr.AddObjMsg(prefix + Msg, ParsedObj, PosX(), PosY(), TMsgType::mt_Err);
}

void TIbExParser::ParseObjBody(TDbObj* aObj) {
  if (!aObj) return ErrMsg("Expression / body parsing not implemented.");
  std::string text;
  auto* dmn = dynamic_cast<TDmnData*>(aObj);
  auto* ctr = dynamic_cast<TCtrData*>(aObj);
  if (dmn) {
    // A domain holds two separate texts, its check and its default. They are parsed one after the
    // other, each with its own SetText, and an empty one is skipped.
    text = dmn->Data().CheckDef;
  } else if ((ctr && ctr->ctType == TConstraintType::ctCheck) || dynamic_cast<TPrcData*>(aObj) ||
             dynamic_cast<TTrgData*>(aObj) || dynamic_cast<TIdxData*>(aObj) || dynamic_cast<TFldData*>(aObj) ||
             dynamic_cast<TViwData*>(aObj)) {
    text = aObj->Body();
  } else {
    return ErrMsg("Body parsing for DB-Obj: (" + aObj->ClassName() + ") not implemented.");
  }
  // The stored text may contain semicolons between statements, so the terminator must be something
  // else before the first symbol is read. It stays "^" when this method returns.
  SetTerm("^");
  if (!text.empty()) {
    SetText(text);
    // ParseObjTxt expects the reader to stand on the first symbol already, so SetText is followed
    // by one NextSym.
    NextSym();
    ParseObjTxt(aObj);
  }
  if (dmn && !dmn->Data().DefValue().empty()) {
    SetText(dmn->Data().DefValue());
    NextSym();
    ParseObjTxt(aObj);
  }
}

void TIbExParser::ParseObjTxt(TDbObj* aObj) {
  LocalVariables.clear();
  // The previous object is kept and put back at the end, because ErrMsg, InTrigger and the tests
  // for VALUE and NEW/OLD depend on ParsedObj. LocalVariables are simply cleared on the way in and
  // out, so names declared in one body do not reach the next.
  TDbObj* const outer = ParsedObj;
  ParsedObj = aObj;
  switch (aObj->ObjType()) {
    case D::dboTrigger:
      // The AS of a trigger may or may not be part of the text. From here on a trigger reads like
      // a procedure: declarations, then one block.
      if (W("AS")) NextSym();
      [[fallthrough]];
    case D::dboProcedure:
      ParseDeclarations(aObj);
      ParseBlock(aObj);
      break;
    case D::dboView:
      if (W("SELECT") || W("WITH")) ParseSelect(aObj);
      else ExpectWord("SELECT");
      break;
    case D::dboDomain:
      // The leading word is optional, so the same branch reads a check written with CHECK, a
      // default written with DEFAULT and a bare expression. ParsedObj being a domain is what lets
      // ParseFactor accept VALUE here.
      if (W("CHECK") || W("DEFAULT")) NextSym();
      ParseCondition(aObj);
      break;
    default: {
      // A computed column, an expression index or a check: one bracketed
      // condition over the columns of its table.
      TSelectContext* ctx = PushSelect();
      TDbObj* t = OwnerTable(aObj);
      // If the table is not found, its name still goes in, so the context holds one relation
      // either way. The empty alias on the next line keeps the two lists the same length, as they
      // are matched by position.
      ctx->SelectTables.push_back(t ? t->ObjName() : aObj->GetOwnName());
      ctx->SelectAliases.emplace_back();
      // A select learns its relations from FROM and needs two passes. Here the single relation is
      // known from the start, so names can be resolved on the first reading.
      ctx->SecondPass = true;
      if (W("CHECK")) NextSym();
      Expect(sy::LParen);
      ParseCondition(aObj);
      Expect(sy::RParen);
      PopSelect();
      break;
    }
  }
  ParsedObj = outer;
  LocalVariables.clear();
}

// ---- declarations and statements ----

void TIbExParser::ParseDeclarations(TDbObj* obj) {
  // Reads declarations until another word turns up. Cursor names go into LocalVariables along with
  // the variables, and the cursor's select is parsed under obj, so the objects it uses are
  // recorded for the body.
  while (W("DECLARE")) {
    NextSym();
    if (W("VARIABLE")) NextSym();
    const std::string name = TakeName();
    if (!name.empty()) LocalVariables.push_back(name);
    if (W("CURSOR")) {
      NextSym();
      ExpectWord("FOR");
      Expect(sy::LParen);
      ParseSelect(obj);
      Expect(sy::RParen);
    } else {
      // The field is a throwaway that gives ReadDataType somewhere to put the type. It lives for
      // this one declaration.
      TFldData var(Objs);
      var.SetObjName(name);
      // Set around the call so that ReadDefault knows it is reading a variable's initial value. It
      // must be cleared right after, since var goes out of scope and the pointer would be left
      // dangling.
      fDeclaring = &var;
      ReadDataType(var, nullptr, false);
      fDeclaring = nullptr;
    }
    Expect(sy::Semicolon);
  }
}

void TIbExParser::ParseBlock(TDbObj* obj) {
  ExpectWord("BEGIN");
  while (!Stop() && !W("END")) {
    // TakeName and Expect leave a symbol they cannot use, so a malformed statement may return
    // without having moved. Comparing the start of the symbol before and after finds this and
    // steps on, without which the loop would not end.
    const int before = SyBegPos;
    ParsePsqlStatement(obj);
    if (SyBegPos == before && !Stop() && !W("END")) NextSym();  // never stand still
  }
  // If the text runs out first, the loop stops and this reports the missing END.
  ExpectWord("END");
}

// Entered on the first word of a statement and left behind its semicolon. Branches that end in a
// nested statement return early, because that statement has already taken the semicolon.
void TIbExParser::ParsePsqlStatement(TDbObj* obj) {
  if (Sy == sy::Semicolon) return NextSym();
  if (W("BEGIN")) {
    ParseBlock(obj);
  } else if (W("IF")) {
    NextSym();
    Expect(sy::LParen);
    ParseCondition(obj);
    Expect(sy::RParen);
    ExpectWord("THEN");
    ParsePsqlStatement(obj);
    // In "IF (A) THEN X = 1; ELSE X = 2;" the inner call has consumed the semicolon before ELSE,
    // so ELSE can be tested directly. With nested IFs the inner one gets here first and claims the
    // ELSE.
    if (W("ELSE")) {
      NextSym();
      ParsePsqlStatement(obj);
    }
    return;
  } else if (W("WHILE")) {
    NextSym();
    Expect(sy::LParen);
    ParseCondition(obj);
    Expect(sy::RParen);
    ExpectWord("DO");
    return ParsePsqlStatement(obj);
  } else if (W("FOR")) {
    return ParseFor(obj);
  } else if (W("WHEN")) {
    return ParseWhen(obj);
  } else if (W("SELECT") || W("WITH")) {
    ParseSelect(obj);
    if (W("INTO")) ParseIntoList(obj);
  } else if (W("INSERT")) {
    NextSym();
    ParseInsert(obj, false);
  } else if (W("UPDATE")) {
    NextSym();
    // UPDATE OR INSERT has the shape of an INSERT with an optional MATCHING list, so ParseInsert
    // reads it.
    if (W("OR")) {
      NextSym();
      ExpectWord("INSERT");
      ParseInsert(obj, true);
    } else {
      ParseUpdate(obj);
    }
  } else if (W("DELETE")) {
    ParseDelete(obj);
  } else if (W("MERGE")) {
    ParseMerge(obj);
  } else if (W("EXECUTE")) {
    ParseExecute(obj);
  } else if (W("EXCEPTION")) {
    NextSym();
    // The name is optional: a bare EXCEPTION is accepted. After a name comes either a USING list
    // or a single expression, and END is tested too because the last statement may lack its
    // semicolon.
    if (IsName()) LinkByName(obj, TakeName(), {D::dboException});
    if (W("USING")) {
      NextSym();
      Expect(sy::LParen);
      ParseExprList(obj);
      Expect(sy::RParen);
    } else if (!Stop() && Sy != sy::Semicolon && !W("END")) {
      ParseExpression(obj);
    }
  } else if (W("POST_EVENT")) {
    NextSym();
    ParseExpression(obj);
  } else if (W("SET")) {
    NextSym();
    if (W("GENERATOR")) {
      NextSym();
      LinkByName(obj, TakeName(), {D::dboGenerator});
      ExpectWord("TO");
      ParseExpression(obj);
    } else if (W("STATISTICS")) {
      NextSym();
      ExpectWord("INDEX");
      LinkByName(obj, TakeName(), {D::dboIndex});
    } else {
      // An unknown form is reported once and then skipped up to its semicolon, so that the words
      // after it do not each raise a message of their own.
      ErrMsg("Unknown SET-statement");
      while (!Stop() && Sy != sy::Semicolon) NextSym();
    }
  } else if (W("ALTER")) {
    NextSym();
    if (W("SEQUENCE")) {
      NextSym();
      LinkByName(obj, TakeName(), {D::dboGenerator});
      ExpectWord("RESTART");
      ExpectWord("WITH");
      ParseExpression(obj);
    } else {
      ErrMsg("Unknown ALTER-statement");
      while (!Stop() && Sy != sy::Semicolon) NextSym();
    }
  } else if (W("IN")) {
    NextSym();
    if (!W("AUTONOMOUS")) ErrMsg("AUTONOMOUS expected, but " + UpperCase(Ident) + " found.");
    // The reader moves on even if the word was wrong, so one misspelt word costs one message and
    // the statement after DO is still parsed.
    NextSym();
    if (!W("TRANSACTION")) ErrMsg("TRANSACTION expected, but " + UpperCase(Ident) + " found.");
    NextSym();
    ExpectWord("DO");
    return ParsePsqlStatement(obj);
  } else if (W("EXIT") || W("SUSPEND") || W("CONTINUE")) {
    NextSym();
  } else if (W("RETURN")) {
    NextSym();
    if (!Stop() && Sy != sy::Semicolon) ParseCondition(obj);
  } else if (W("FETCH")) {
    NextSym();
    // Cursor names are read past and not recorded, as a cursor is local to the body.
    TakeName();
    if (W("INTO")) ParseIntoList(obj);
  } else if (W("OPEN") || W("CLOSE")) {
    NextSym();
    TakeName();
  } else if (W("BREAK") || W("LEAVE")) {
    NextSym();
    if (IsName()) TakeName();
  } else if (IsName()) {
    ParseAssignment(obj);
  } else {
    ErrMsg("Invalid statement (? assignment)");
    // Steps over the unusable symbol, but leaves END for ParseBlock, which would otherwise run
    // past the end of its block.
    if (!Stop() && !W("END")) NextSym();
  }
  if (Sy == sy::Semicolon) NextSym();
}

void TIbExParser::ParseAssignment(TDbObj* obj) {
  // Taken before TakeName moves the reader. A quoted name leaves word empty, so a relation written
  // "NEW" in quotes is not mistaken for the context variable.
  const bool quoted = Sy == sy::Ident && IdentQuoted;
  const std::string word = quoted ? std::string() : UpperCase(Ident);
  const std::string name = TakeName();
  // A label ends here; the statement it marks is read as the next one.
  if (Sy == sy::Colon) return NextSym();  // a label
  if (Sy == sy::LParen) {
    LinkByName(obj, name, {D::dboFunction});
    NextSym();
    if (Sy != sy::RParen) ParseExprList(obj);
    return Expect(sy::RParen);
  }
  if (Sy == sy::Dot) {
    NextSym();
    // RDB$DB_KEY belongs to the row and not to a column, so the column name stays empty. The comma
    // expression makes sure the reader has moved past the word.
    std::string column = W("RDB$DB_KEY") ? (NextSym(), std::string()) : TakeName();
    if (word == "NEW" || word == "OLD") {
      if (InTrigger()) LinkObj(obj, OwnerTable(obj), column);
      else ErrMsg("NEW./OLD. context variable is not into trigger body.");
    } else {
      LinkColumn(obj, name, column);
    }
  } else if (!SelectCtx.empty()) {
    LinkColumn(obj, {}, name);
  }
  if (Sy == sy::LBrack) ParseSubscripts(obj);
  if (Sy != sy::Eq) {
    ErrMsg("Invalid statement (? assignment)");
    return;
  }
  NextSym();
  // The right side is read as a condition, which covers plain values and also comparisons, as in B
  // = (X > 1).
  ParseCondition(obj);
}

void TIbExParser::ParseFor(TDbObj* obj) {
  NextSym();
  if (W("SELECT") || W("WITH")) {
    ParseSelect(obj);
    // For a select the INTO is required, while the EXECUTE STATEMENT form below takes it if it is
    // there.
    if (W("INTO")) ParseIntoList(obj);
    else ExpectWord("INTO");
  } else if (W("EXECUTE")) {
    NextSym();
    ExpectWord("STATEMENT");
    ParseExpression(obj);
    ParseExecuteStatementOptions(obj);
    if (W("INTO")) ParseIntoList(obj);
  } else {
    ErrMsg("Must be: SELECT / EXECUTE / WITH");
  }
  ExpectWord("DO");
  ParsePsqlStatement(obj);
}

void TIbExParser::ParseIntoList(TDbObj* obj) {
  NextSym();  // INTO
  for (;;) {
    // Reading targets as factors accepts both :NAME and NAME. ParseFactor stops at the comma, so
    // the loop here controls the list.
    ParseFactor(obj);
    if (Sy != sy::Comma) break;
    NextSym();
  }
  if (W("AS")) {
    NextSym();
    ExpectWord("CURSOR");
    TakeName();
  }
}

// Records the target and opens a context for it that stays on the stack; the caller must see that
// PopSelect runs. SelectCtx owns the context, and since it holds unique_ptrs the returned pointer
// survives further pushes and is good until that pop.
TSelectContext* TIbExParser::OpenRelation(TDbObj* obj, bool allowAs) {
  const std::string t = TakeName();
  LinkByName(obj, t, {D::dboTable, D::dboView});
  TSelectContext* ctx = PushSelect();
  ctx->SelectTables.push_back(t);
  std::string alias;
  if (allowAs && W("AS")) {
    NextSym();
    alias = TakeName();
  } else if (IsName()) {
    alias = TakeName();
  }
  // Pushed even when empty, so that table and alias stay at the same position in both lists.
  ctx->SelectAliases.push_back(alias);
  ctx->SecondPass = true;
  return ctx;
}

void TIbExParser::ParseReturning(TDbObj* obj) {
  NextSym();  // RETURNING
  // INTO is structural, so the list stops in front of it instead of taking it as an alias. This
  // has to run before the caller pops the context, because the returned columns belong to the
  // target.
  ParseSelectList(obj, false);
  if (W("INTO")) ParseIntoList(obj);
}

void TIbExParser::ParseInsert(TDbObj* obj, bool /*orUpdate*/) {
  ExpectWord("INTO");
  OpenRelation(obj, true);
  if (Sy == sy::LParen) {
    NextSym();
    // Column names are read as expressions, which sends them through LinkColumn with the target's
    // context open and so records them against it.
    ParseExprList(obj);
    Expect(sy::RParen);
  }
  if (W("VALUES")) {
    NextSym();
    Expect(sy::LParen);
    ParseExprList(obj);
    Expect(sy::RParen);
  } else if (W("SELECT") || W("WITH")) {
    ParseSelect(obj);
  } else if (W("DEFAULT")) {
    NextSym();
    ExpectWord("VALUES");
  } else {
    ExpectWord("VALUES");
  }
  if (W("MATCHING")) {
    NextSym();
    Expect(sy::LParen);
    ParseExprList(obj);
    Expect(sy::RParen);
  }
  if (W("RETURNING")) ParseReturning(obj);
  PopSelect();
}

void TIbExParser::ParseUpdate(TDbObj* obj) {
  TSelectContext* ctx = OpenRelation(obj, true);
  // Found once for the whole SET list. The front entry is the target that OpenRelation has just
  // pushed.
  TDbObj* rel = FindRelation(ctx->SelectTables.front());
  const auto assignments = [&] {
    for (;;) {
      std::string c = TakeName();
      // A qualifier can only stand for the updated relation, so in "A.C = 1" the first name is
      // dropped and C is linked to rel.
      if (Sy == sy::Dot) {
        NextSym();
        c = TakeName();
      }
      LinkObj(obj, rel, c);
      Expect(sy::Eq);
      ParseCondition(obj);
      if (Sy != sy::Comma) break;
      NextSym();
    }
  };
  ExpectWord("SET");
  assignments();
  // The context opened above is closed inside this call, not here.
  ParseSearchedTail(obj);
}

// What UPDATE and DELETE share after their target: WHERE (or WHERE CURRENT
// OF a cursor), PLAN, ORDER BY, ROWS and RETURNING.
void TIbExParser::ParseSearchedTail(TDbObj* obj) {
  // The clauses are tried in this fixed order, and the context opened by the caller has to stay on
  // the stack for them, as their columns refer to the target. The pop at the end belongs to the
  // caller's OpenRelation, so this must be called exactly once after it.
  if (W("WHERE")) {
    NextSym();
    if (W("CURRENT")) {
      NextSym();
      ExpectWord("OF");
      TakeName();
    } else {
      ParseCondition(obj);
    }
  }
  if (W("PLAN")) ParsePlan(obj);
  if (W("ORDER")) {
    NextSym();
    ExpectWord("BY");
    ParseSelectList(obj, true);
  }
  if (W("ROWS")) {
    NextSym();
    ParseExpression(obj);
    if (W("TO")) NextSym(), ParseExpression(obj);
  }
  if (W("RETURNING")) ParseReturning(obj);
  PopSelect();
}

void TIbExParser::ParseDelete(TDbObj* obj) {
  NextSym();
  ExpectWord("FROM");
  OpenRelation(obj, true);
  ParseSearchedTail(obj);
}

void TIbExParser::ParseMerge(TDbObj* obj) {
  NextSym();
  ExpectWord("INTO");
  TSelectContext* ctx = OpenRelation(obj, true);
  // Looked up while the target is the only entry. The assignments and their links below refer to
  // the target, not to the source.
  TDbObj* rel = FindRelation(ctx->SelectTables.front());
  ExpectWord("USING");
  std::string source, alias;
  if (Sy == sy::LParen) {
    NextSym();
    ParseSelect(obj);
    Expect(sy::RParen);
  } else {
    source = TakeName();
    LinkByName(obj, source, {D::dboTable, D::dboView, D::dboProcedure});
  }
  if (W("AS")) NextSym(), alias = TakeName();
  else if (IsName()) alias = TakeName();
  // Added once the source has been read, so a subselect used as source does not see itself. ON and
  // the WHEN branches then have both relations in scope, the target at position 0. For a subselect
  // the table name is empty and the alias alone identifies it.
  ctx->SelectTables.push_back(source);
  ctx->SelectAliases.push_back(alias);
  ExpectWord("ON");
  ParseCondition(obj);
  while (W("WHEN")) {
    NextSym();
    if (W("NOT")) NextSym();
    ExpectWord("MATCHED");
    if (W("AND")) NextSym(), ParseCondition(obj);
    ExpectWord("THEN");
    if (W("UPDATE")) {
      NextSym();
      ExpectWord("SET");
      for (;;) {
        std::string c = TakeName();
        if (Sy == sy::Dot) NextSym(), c = TakeName();
        LinkObj(obj, rel, c);
        Expect(sy::Eq);
        ParseCondition(obj);
        if (Sy != sy::Comma) break;
        NextSym();
      }
    } else if (W("DELETE")) {
      NextSym();
    } else {
      ExpectWord("INSERT");
      if (Sy == sy::LParen) {
        NextSym();
        ParseExprList(obj);
        Expect(sy::RParen);
      }
      if (W("VALUES")) {
        NextSym();
        Expect(sy::LParen);
        ParseExprList(obj);
        Expect(sy::RParen);
      }
    }
  }
  PopSelect();
}

void TIbExParser::ParseExecute(TDbObj* obj) {
  NextSym();
  if (W("PROCEDURE")) {
    NextSym();
    LinkByName(obj, TakeName(), {D::dboProcedure});
    if (Sy == sy::LParen) {
      NextSym();
      if (Sy != sy::RParen) ParseExprList(obj);
      // Arguments may also come without brackets. The test keeps a call with no arguments from
      // being read as the start of an expression.
      Expect(sy::RParen);
    } else if (!Stop() && Sy != sy::Semicolon && !W("RETURNING_VALUES")) {
      ParseExprList(obj);
    }
    if (W("RETURNING_VALUES")) {
      NextSym();
      // The brackets around the targets are optional, and the closing one is demanded only if an
      // opening one was there.
      const bool paren = Sy == sy::LParen;
      if (paren) NextSym();
      for (;;) {
        ParseFactor(obj);
        if (Sy != sy::Comma) break;
        NextSym();
      }
      if (paren) Expect(sy::RParen);
    }
  } else if (W("STATEMENT")) {
    NextSym();
    ParseExpression(obj);
    ParseExecuteStatementOptions(obj);
    if (W("INTO")) ParseIntoList(obj);
  } else if (W("BLOCK")) {
    NextSym();
    // The parameter lists are stepped over as raw text. What is parsed is the declarations and the
    // block, recorded under the enclosing object, and the block's variables join those already in
    // LocalVariables.
    std::string skipped;
    if (Sy == sy::LParen) skipped = ReadParenText();
    if (W("RETURNS")) {
      NextSym();
      if (Sy == sy::LParen) skipped = ReadParenText();
    }
    ExpectWord("AS");
    ParseDeclarations(obj);
    ParseBlock(obj);
  } else {
    ErrMsg("Must be: PROCEDURE / STATEMENT / BLOCK");
  }
}

void TIbExParser::ParseExecuteStatementOptions(TDbObj* obj) {
  if (Sy == sy::LParen) {
    while (!Stop() && Sy != sy::RParen) NextSym();
    Expect(sy::RParen);
  }
  // The options may come in any order; the loop ends at the first word that starts none of them,
  // which leaves INTO or DO for the caller.
  for (;;) {
    if (W("WITH")) {
      NextSym();
      if (W("AUTONOMOUS") || W("COMMON")) {
        NextSym();
        ExpectWord("TRANSACTION");
      } else {
        ExpectWord("CALLER");
        ExpectWord("PRIVILEGES");
      }
    } else if (W("AS")) {
      NextSym();
      ExpectWord("USER");
      ParseExpression(obj);
    } else if (W("PASSWORD") || W("ROLE")) {
      NextSym();
      ParseExpression(obj);
    } else if (W("ON")) {
      NextSym();
      ExpectWord("EXTERNAL");
      if (W("DATA")) {
        NextSym();
        ExpectWord("SOURCE");
      }
      ParseExpression(obj);
    } else {
      return;
    }
  }
}

void TIbExParser::ParseWhen(TDbObj* obj) {
  NextSym();
  if (W("ANY")) {
    NextSym();
  } else {
    for (;;) {
      if (W("EXCEPTION")) {
        NextSym();
        LinkByName(obj, TakeName(), {D::dboException});
      } else if (W("GDSCODE") || W("SQLCODE") || W("SQLSTATE")) {
        NextSym();
        // An expression, so that a negative code such as SQLCODE -803 is read with its sign.
        ParseExpression(obj);
      } else {
        ErrMsg("Must be: EXCEPTION / GDSCODE / SQLCODE");
        // Leaves the list without moving, so the search for DO starts at the offending word.
        break;
      }
      if (Sy != sy::Comma) break;
      NextSym();
    }
  }
  ExpectWord("DO");
  ParsePsqlStatement(obj);
}

// ---- selects ----

void TIbExParser::ParseSelect(TDbObj* obj) {
  // Used for whole selects, subselects and the right side of a UNION. A leading WITH is finished
  // before the main select begins.
  if (W("WITH")) ParseWith(obj);
  ParseSelectExpr(obj);
}

void TIbExParser::ParseWith(TDbObj* obj) {
  NextSym();
  if (W("RECURSIVE")) NextSym();
  for (;;) {
    // The name given to the subquery is read past, as it is no object of the database; the objects
    // its select uses are recorded by ParseSelect below.
    TakeName();
    if (Sy == sy::LParen) {
      std::vector<std::string> cols;
      ReadColumnList(cols);
    }
    ExpectWord("AS");
    Expect(sy::LParen);
    ParseSelect(obj);
    Expect(sy::RParen);
    if (Sy != sy::Comma) break;
    NextSym();
  }
}

void TIbExParser::ParseSelectExpr(TDbObj* obj) {
  if (!W("SELECT")) return ExpectWord("SELECT");
  NextSym();
  // The quantifier is accepted here and again behind FIRST and SKIP, so both orders can be read.
  if (W("DISTINCT") || W("ALL")) NextSym();
  while (fIBServerOptions.SQLServerVersion >= V::st_FireBird_1x && (W("FIRST") || W("SKIP"))) {
    NextSym();
    if (Sy == sy::LParen) {
      NextSym();
      ParseExpression(obj);
      Expect(sy::RParen);
    } else {
      // A factor and not an expression: in "FIRST 10 * FROM T" an expression would take the star
      // as a multiplication sign and FROM as its right side.
      ParseFactor(obj);
    }
  }
  if (W("DISTINCT") || W("ALL")) NextSym();
  TSelectContext* ctx = PushSelect();
  // The state is saved on the first symbol of the select list, where the second pass starts again.
  SaveContext(*ctx);
  // These four describe the current symbol too but have no place in TSelectContext. Without them a
  // list that starts with a quoted name or a literal would be reread with the values of a later
  // symbol.
  const TSymbolExtra extra{IdentQuoted, IntVal, StrVal, StrQuoteCh};
  const auto listAndFrom = [&] {
    ParseSelectList(obj, false);
    if (W("FROM")) {
      NextSym();
      ParseFromList(obj);
    }
  };
  listAndFrom();
  // The list comes before FROM, so a column can be met before its relation is known. The first
  // pass collects relations and the second one reads the same text again to resolve names. After
  // an error the second pass is left out, which also keeps the same error from being reported
  // twice.
  if (!fMsgMngr.IsErr()) {
    // Now that the relations in scope are known, the columns are resolved.
    RestoreContext(*ctx);
    IdentQuoted = extra.IdentQuoted, IntVal = extra.IntVal, StrVal = extra.StrVal, StrQuoteCh = extra.StrQuoteCh;
    SyResWord = SymbolName(Sy);
    // Besides switching on resolving, this stops ParseFromItem from adding the relations to the
    // context a second time.
    ctx->SecondPass = true;
    listAndFrom();
  }
  // From here on the text is read once, since the relations are already known.
  if (W("WHERE")) NextSym(), ParseCondition(obj);
  if (W("GROUP")) {
    NextSym();
    ExpectWord("BY");
    ParseExprList(obj);
  }
  if (W("HAVING")) NextSym(), ParseCondition(obj);
  if (W("PLAN")) ParsePlan(obj);
  if (W("UNION")) {
    NextSym();
    if (W("DISTINCT") || W("ALL")) NextSym();
    // The recursion reads the remainder of the statement, so an ORDER BY behind the last select of
    // a UNION is taken by that select. This select's context stays open until it returns.
    ParseSelect(obj);
  }
  if (W("ORDER")) {
    NextSym();
    ExpectWord("BY");
    ParseSelectList(obj, true);
  }
  if (W("ROWS")) {
    NextSym();
    ParseExpression(obj);
    if (W("TO")) NextSym(), ParseExpression(obj);
    if (W("BY")) NextSym(), ParseExpression(obj);
    if (W("PERCENT")) NextSym();
    if (W("WITH")) {
      NextSym();
      ExpectWord("TIES");
    }
  }
  if (W("OFFSET")) {
    NextSym();
    ParseExpression(obj);
    if (W("ROW") || W("ROWS")) NextSym();
  }
  if (W("FETCH")) {
    NextSym();
    if (W("FIRST") || W("NEXT")) NextSym();
    // The count may be left out, as in FETCH FIRST ROW ONLY.
    if (!W("ROW") && !W("ROWS")) ParseExpression(obj);
    if (W("ROW") || W("ROWS")) NextSym();
    ExpectWord("ONLY");
  }
  if (W("FOR")) {
    NextSym();
    ExpectWord("UPDATE");
    if (W("OF")) NextSym(), ParseExprList(obj);
  }
  if (W("WITH")) {
    NextSym();
    if (W("LOCK")) {
      NextSym();
    } else if (W("CHECK")) {
      NextSym();
      ExpectWord("OPTION");
    } else {
      ErrMsg("Must be: WITH LOCK / WITH CHECK OPTION");
    }
  }
  PopSelect();
}

void TIbExParser::ParseSelectList(TDbObj* obj, bool orderBy) {
  for (;;) {
    // Serves select lists, ORDER BY and RETURNING alike. A star gets through as a factor, and a
    // comparison is accepted as an item.
    ParseCondition(obj);
    if (W("AS")) {
      NextSym();
      TakeName();
    } else if (IsName() && !W("NULLS")) {
      TakeName();
    }
    if (orderBy) {
      if (W("ASC") || W("DESC") || W("ASCENDING") || W("DESCENDING")) NextSym();
      if (W("NULLS")) {
        NextSym();
        if (W("FIRST") || W("LAST")) NextSym();
        else ErrMsg("Must be: NULLS FIRST / NULLS LAST (order by clause).");
      }
    }
    if (Sy != sy::Comma) break;
    NextSym();
  }
}

void TIbExParser::ParseFromList(TDbObj* obj) {
  for (;;) {
    ParseFromItem(obj);
    while (W("FULL") || W("INNER") || W("LEFT") || W("RIGHT") || W("CROSS") || W("JOIN") || W("NATURAL")) {
      while (W("FULL") || W("INNER") || W("LEFT") || W("RIGHT") || W("CROSS") || W("OUTER") || W("NATURAL")) NextSym();
      ExpectWord("JOIN");
      ParseFromItem(obj);
      if (W("ON")) {
        NextSym();
        // During the first pass this condition may name relations that stand further to the right;
        // the second pass reads it again with the full list.
        ParseCondition(obj);
      } else if (W("USING")) {
        NextSym();
        std::vector<std::string> cols;
        // The columns of USING are read past and not recorded.
        ReadColumnList(cols);
      }
    }
    if (Sy != sy::Comma) break;
    NextSym();
  }
}

// Leaves *alias as it was when no alias follows, so the caller starts with an empty string.
void TIbExParser::ParseAlias(std::string* alias) {
  if (W("AS")) {
    NextSym();
    *alias = TakeName();
  } else if (IsName()) {
    *alias = TakeName();
  }
}

void TIbExParser::ParseFromItem(TDbObj* obj) {
  std::string alias;
  if (Sy == sy::LParen) {
    NextSym();
    if (W("SELECT") || W("WITH")) {
      ParseSelect(obj);
      Expect(sy::RParen);
      ParseAlias(&alias);
      if (Sy == sy::LParen) {
        std::vector<std::string> cols;
        ReadColumnList(cols);
      }
    } else {
      // A bracketed join is one more FROM list, and its relations land in the same context as
      // those outside the brackets.
      ParseFromList(obj);
      Expect(sy::RParen);
    }
    return;
  }
  const std::string n = TakeName();
  LinkByName(obj, n, {D::dboTable, D::dboProcedure, D::dboView});
  // A procedure in FROM may have arguments, which come before the alias.
  if (Sy == sy::LParen) {
    NextSym();
    if (Sy != sy::RParen) ParseExprList(obj);
    Expect(sy::RParen);
  }
  ParseAlias(&alias);
  TSelectContext* ctx = SelectCtx.empty() ? nullptr : SelectCtx.back().get();
  // An entry is made in the first pass alone; the second would list each relation twice. By now
  // the selects nested in the arguments have closed their contexts, so the last one belongs to the
  // select that owns this FROM.
  if (ctx && !ctx->SecondPass && !n.empty()) {
    ctx->SelectTables.push_back(n);
    ctx->SelectAliases.push_back(alias);
  }
}

void TIbExParser::ParsePlan(TDbObj* obj) {
  NextSym();  // PLAN
  ParsePlanExpr(obj);
}

void TIbExParser::ParsePlanExpr(TDbObj* obj) {
  if (W("JOIN") || W("SORT") || W("MERGE")) {
    NextSym();
    // Covers the two-word form SORT MERGE.
    if (W("MERGE")) NextSym();
  }
  Expect(sy::LParen);
  const auto indices = [&] {
    Expect(sy::LParen);
    for (;;) {
      LinkByName(obj, TakeName(), {D::dboIndex});
      if (Sy != sy::Comma) break;
      NextSym();
    }
    Expect(sy::RParen);
  };
  while (!Stop()) {
    // A nested join or a bare bracket is a plan of its own, so "JOIN (A NATURAL, SORT (B INDEX
    // (I1)))" is read by recursion and I1 is recorded as an index.
    if (W("JOIN") || W("SORT") || W("MERGE") || Sy == sy::LParen) {
      ParsePlanExpr(obj);
    } else if (IsName() && !W("NATURAL") && !W("INDEX") && !W("ORDER")) {
      // The relation is read past here, as FROM has already recorded it. What a plan adds is the
      // indices it names. A second name is accepted in front of the access method.
      TakeName();
      if (IsName() && !W("NATURAL") && !W("INDEX") && !W("ORDER")) TakeName();
      if (W("NATURAL")) {
        NextSym();
      } else if (W("INDEX")) {
        NextSym();
        indices();
      } else if (W("ORDER")) {
        NextSym();
        LinkByName(obj, TakeName(), {D::dboIndex});
        if (W("INDEX")) NextSym(), indices();
      } else {
        ErrMsg("Invalid symbol in PLAN-expression: " + SymbolName(Sy));
        // A bracket or comma is left in place, because the loop and the closing Expect still need
        // it.
        if (Sy != sy::RParen && Sy != sy::Comma) NextSym();
      }
    } else {
      ErrMsg("Invalid symbol in PLAN-expression: " + SymbolName(Sy));
      if (Sy == sy::RParen) break;
      NextSym();
    }
    if (Sy != sy::Comma) break;
    NextSym();
  }
  Expect(sy::RParen);
}

// ---- conditions and expressions ----

void TIbExParser::ParseCondition(TDbObj* obj) {
  // AND and OR are read as one flat chain without precedence. No tree is built and no value
  // computed; the parser is after the names used and the form, and both are the same however the
  // operators bind.
  for (;;) {
    if (W("NOT")) NextSym();
    ParsePredicate(obj);
    if (!W("AND") && !W("OR")) return;
    NextSym();
  }
}

void TIbExParser::ParsePredicate(TDbObj* obj) {
  // One operand, followed by as many tests as there are. With no test behind it the operand alone
  // is accepted, which is why select lists and arguments can use ParseCondition.
  ParseOperand(obj);
  for (;;) {
    bool negated = false;
    if (W("NOT")) {
      NextSym();
      negated = true;
    }
    if (Sy == sy::Eq || Sy == sy::Lt || Sy == sy::Gt || Sy == sy::Le || Sy == sy::Ge || Sy == sy::Ne ||
        Sy == sy::EqEq) {
      NextSym();
      // An operand and not a plain expression, so that "= ANY (SELECT ...)" can be read.
      ParseOperand(obj);
    } else if (W("BETWEEN")) {
      NextSym();
      ParseExpression(obj);
      // The AND belongs to BETWEEN. In "A BETWEEN 1 AND 5 AND B = 2" the expression 1 stops at the
      // first AND, which is taken here, and the second is left for ParseCondition to join the next
      // predicate.
      ExpectWord("AND");
      ParseExpression(obj);
    } else if (W("CONTAINING")) {
      NextSym();
      ParseExpression(obj);
    } else if (W("IN")) {
      NextSym();
      Expect(sy::LParen);
      if (W("SELECT") || W("WITH")) ParseSelect(obj);
      else ParseExprList(obj);
      Expect(sy::RParen);
    } else if (W("IS")) {
      NextSym();
      if (W("NOT")) NextSym();
      if (W("DISTINCT")) {
        NextSym();
        ExpectWord("FROM");
        ParseExpression(obj);
      } else if (W("NULL") || W("TRUE") || W("FALSE") || W("UNKNOWN")) {
        NextSym();
      } else {
        ExpectWord("NULL");
      }
    } else if (W("LIKE")) {
      NextSym();
      ParseExpression(obj);
      if (W("ESCAPE")) NextSym(), ParseExpression(obj);
    } else if (W("SIMILAR")) {
      NextSym();
      ExpectWord("TO");
      ParseExpression(obj);
      if (W("ESCAPE")) NextSym(), ParseExpression(obj);
    } else if (W("STARTING") || W("STARTS")) {
      NextSym();
      if (W("WITH")) NextSym();
      ParseExpression(obj);
    } else if (W("SINGULAR") || W("EXISTS")) {
      NextSym();
    } else if (negated) {
      // NOT was consumed but none of the tests followed, so what stands there is read as an
      // operand.
      ParseOperand(obj);
    } else {
      return;
    }
  }
}

void TIbExParser::ParseOperand(TDbObj* obj) {
  if (W("INSERTING") || W("UPDATING") || W("DELETING")) {
    NextSym();
  } else if (W("NOT")) {
    NextSym();
    // Reads the rest of the chain, including further AND and OR parts.
    ParseCondition(obj);
  } else if (W("ALL") || W("ANY") || W("EXISTS") || W("IN") || W("SINGULAR") || W("SOME")) {
    NextSym();
    Expect(sy::LParen);
    if (W("SELECT") || W("WITH")) ParseSelect(obj);
    else ParseExprList(obj);
    Expect(sy::RParen);
  } else {
    ParseExpression(obj);
  }
}

void TIbExParser::ParseExpression(TDbObj* obj) {
  // One sign is taken here; a further one is dealt with by ParseFactor. Concatenation ranks with
  // plus and minus, and "-A + B * 2" reads as the term A followed by the term B * 2.
  if (Sy == sy::Minus || Sy == sy::Plus) NextSym();
  ParseTerm(obj);
  while (Sy == sy::Plus || Sy == sy::Minus || Sy == sy::Concat) {
    NextSym();
    ParseTerm(obj);
  }
}

void TIbExParser::ParseTerm(TDbObj* obj) {
  ParseFactor(obj);
  while (Sy == sy::Star || Sy == sy::Slash) {
    NextSym();
    ParseFactor(obj);
  }
}

void TIbExParser::ParseExprList(TDbObj* obj) {
  for (;;) {
    // At least one item is required, so callers that allow an empty list test for the closing
    // bracket first.
    ParseCondition(obj);
    if (Sy != sy::Comma) return;
    NextSym();
  }
}

void TIbExParser::ParseSubscripts(TDbObj* obj) {
  NextSym();  // [
  for (;;) {
    ParseExpression(obj);
    // A subscript may be a range, as in [1:5, 2].
    if (Sy == sy::Colon) NextSym(), ParseExpression(obj);
    if (Sy != sy::Comma) break;
    NextSym();
  }
  Expect(sy::RBrack);
}

void TIbExParser::ParseCast(TDbObj* obj) {
  NextSym();  // CAST
  Expect(sy::LParen);
  ParseExpression(obj);
  ExpectWord("AS");
  // The type is read into a temporary field that is dropped with this call; what matters is that
  // the reader gets past it.
  TFldData type(Objs);
  ReadDataType(type, nullptr, false);
  Expect(sy::RParen);
}

void TIbExParser::ParseDateTimePart(const char* function, bool diff) {
  const std::string part = UpperCase(Ident);
  const V v = fIBServerOptions.SQLServerVersion;
  // WEEK and MILLISECOND are accepted in EXTRACT for these three versions alone: EXTRACT(WEEK FROM
  // D) is reported for the others.
  const bool fb21 = v == V::st_Firebird_21 || v == V::st_Firebird_25 || v == V::st_Firebird_30;
  bool known = OneOf(part, {"SECOND", "MINUTE", "HOUR", "DAY", "MONTH", "YEAR"}) ||
               (diff ? OneOf(part, {"MILLISECOND", "WEEKDAY"})
                     : OneOf(part, {"WEEKDAY", "YEARDAY"}) || (fb21 && OneOf(part, {"WEEK", "MILLISECOND"})));
  if (!known)
    ErrMsg(diff ? std::string("Invalid timestamp part in DATEDIFF function.")
                : std::string("Invalid <part> in ") + function + "(part FROM value) function.");
  // Moves on even after an unknown part, so the caller finds FROM or the comma where it expects it
  // and reports nothing further.
  if (!Stop()) NextSym();
}

void TIbExParser::ParseFactor(TDbObj* obj) {
  const uint8_t introducer = fResWordList.GetSymbolByWord("_<charset>");
  const V v = fIBServerOptions.SQLServerVersion;
  if (Sy == sy::Minus || Sy == sy::Plus) {
    NextSym();
    // Takes the rest of the sum and not just one factor: in "A * -B + C" the part B + C is read
    // here. The names found are the same either way.
    ParseExpression(obj);
  } else if (Sy == sy::Colon) {
    NextSym();
    // A colon marks a variable, so the name is not looked up as a column.
    TakeName();
  } else if (Sy == sy::LParen) {
    NextSym();
    if (W("SELECT") || W("WITH")) ParseSelect(obj);
    else ParseCondition(obj);
    Expect(sy::RParen);
  } else if (W("VALUE") && ParsedObj && ParsedObj->ObjType() == D::dboDomain) {
    NextSym();
  } else if (W("CAST") && NextVisibleChar() == '(') {
    ParseCast(obj);
  } else if (W("GEN_ID")) {
    NextSym();
    Expect(sy::LParen);
    LinkByName(obj, TakeName(), {D::dboGenerator});
    if (Sy == sy::Comma) NextSym(), ParseExpression(obj);
    Expect(sy::RParen);
  } else if ((W("UPPER") || W("AVG") || W("COUNT") || W("MAX") || W("MIN") || W("SUM")) && NextVisibleChar() == '(') {
    NextSym();
    Expect(sy::LParen);
    if (W("DISTINCT") || W("ALL")) NextSym();
    // The star of COUNT(*) gets through as a factor, by the branch for sy::Star below.
    ParseExpression(obj);
    Expect(sy::RParen);
    if (W("OVER")) {
      NextSym();
      // The window definition is stepped over as raw text.
      if (Sy == sy::LParen) ReadParenText();
    }
  } else if (Sy == introducer || W("DISTINCT")) {
    NextSym();
    ParseExpression(obj);
  } else if ((W("LEFT") || W("RIGHT")) && v >= V::st_Yaffil_1x) {
    NextSym();
    Expect(sy::LParen);
    ParseExpression(obj);
    Expect(sy::Comma);
    ParseExpression(obj);
    Expect(sy::RParen);
  } else if (W("POSITION") && NextVisibleChar() == '(') {
    NextSym();
    Expect(sy::LParen);
    ParseExpression(obj);
    // ParseExpression stops at IN, which leaves the word for this test. ParseCondition would have
    // taken it as the IN predicate and asked for a bracketed list.
    if (W("IN")) {
      NextSym();
      ParseExpression(obj);
    } else {
      Expect(sy::Comma);
      ParseExpression(obj);
      if (Sy == sy::Comma) NextSym(), ParseExpression(obj);
    }
    Expect(sy::RParen);
  } else if (W("CURRENT_TIME") || W("CURRENT_TIMESTAMP")) {
    NextSym();
    if (Sy == sy::LParen) {
      NextSym();
      ParseExpression(obj);
      Expect(sy::RParen);
    }
  } else if (W("DATE") || W("TIME") || W("TIMESTAMP")) {
    NextSym();
    if (Sy == sy::String) NextSym();
  } else if (W("EXTRACT") && NextVisibleChar() == '(') {
    NextSym();
    Expect(sy::LParen);
    ParseDateTimePart("EXTRACT", false);
    ExpectWord("FROM");
    ParseExpression(obj);
    Expect(sy::RParen);
  } else if (W("SELECT")) {
    ParseSelect(obj);
  } else if (W("CASE")) {
    NextSym();
    // Without WHEN directly behind CASE, the value to compare comes first. Both forms then share
    // the loop.
    if (!W("WHEN")) ParseExpression(obj);
    while (W("WHEN")) {
      NextSym();
      ParseCondition(obj);
      ExpectWord("THEN");
      ParseCondition(obj);
    }
    if (W("ELSE")) NextSym(), ParseCondition(obj);
    ExpectWord("END");
  } else if (Sy == sy::Star) {
    LinkColumn(obj, {}, "*");
    NextSym();
  } else if (Sy == sy::Integer || Sy == sy::Float || Sy == sy::String || W("CURRENT_DATE") || W("GDSCODE") ||
             W("NULL") || W("RDB$DB_KEY") || W("SQLCODE") || W("SQLSTATE") || W("USER") || W("TRUE") ||
             W("FALSE") || W("UNKNOWN") || W("ROW_COUNT") || W("CURRENT_USER") || W("CURRENT_ROLE") ||
             W("CURRENT_CONNECTION") || W("CURRENT_TRANSACTION")) {
    // Literals and built-in values use no database object, so they are read past.
    NextSym();
  } else if (IsName()) {
    ParseIdentFactor(obj);
  } else {
    ErrMsg("Invalid factor in expression (" + SymbolName(Sy) + ")");
    // The symbols that close an enclosing construct are kept for the callers that wait for them;
    // other symbols are skipped so that parsing gets ahead.
    if (!Stop() && Sy != sy::RParen && Sy != sy::Semicolon && !W("END")) NextSym();
  }
  if (W("COLLATE")) {
    NextSym();
    TakeName();
  }
}

void TIbExParser::ParseIdentFactor(TDbObj* obj) {
  const bool quoted = Sy == sy::Ident && IdentQuoted;
  // Kept apart from name: word decides about grammar and is empty for a quoted identifier, while
  // name keeps the spelling used for linking.
  const std::string word = quoted ? std::string() : UpperCase(Ident);
  const std::string name = TakeName();
  const V v = fIBServerOptions.SQLServerVersion;
  const bool fb2 = v == V::st_Firebird_20 || v == V::st_Firebird_21 || v == V::st_Firebird_25 ||
                   v == V::st_Firebird_30 || v == V::st_Yaffil_1x;
  if (Sy == sy::LParen && !quoted) {
    NextSym();
    // These functions separate their arguments with words, so they cannot be read as a plain list.
    // The SUBSTRING branch takes both "(S FROM 2 FOR 3)" and "(S, 2, 3)".
    if (word == "SUBSTRING") {
      ParseExpression(obj);
      if (W("FROM")) NextSym(), ParseExpression(obj);
      if (W("FOR")) NextSym(), ParseExpression(obj);
      if (Sy == sy::Comma) {  // the form with commas
        NextSym();
        ParseExpression(obj);
        if (Sy == sy::Comma) NextSym(), ParseExpression(obj);
      }
    } else if (word == "EXTRACT") {
      ParseDateTimePart("EXTRACT", false);
      ExpectWord("FROM");
      ParseExpression(obj);
    } else if (fb2 && word == "TRIM") {
      if (W("LEADING") || W("TRAILING") || W("BOTH")) NextSym();
      // The text to strip may be missing, as in TRIM(LEADING FROM S), and TRIM(S) has no FROM at
      // all. The two tests cover these forms.
      if (!W("FROM") && Sy != sy::RParen) ParseExpression(obj);
      if (W("FROM")) NextSym(), ParseExpression(obj);
    } else if (fb2 && word == "OVERLAY") {
      ParseExpression(obj);
      ExpectWord("PLACING");
      ParseExpression(obj);
      ExpectWord("FROM");
      ParseExpression(obj);
      if (W("FOR")) NextSym(), ParseExpression(obj);
    } else if (fb2 && word == "DATEDIFF") {
      ParseDateTimePart("DATEDIFF", true);
      // Takes DATEDIFF(DAY FROM A TO B) as well as DATEDIFF(DAY, A, B).
      if (W("FROM") || Sy == sy::Comma) NextSym();
      ParseExpression(obj);
      if (W("TO") || Sy == sy::Comma) NextSym();
      ParseExpression(obj);
    } else if (fb2 && word == "DATEADD") {
      const std::string part = UpperCase(Ident);
      // The comma tells the two forms apart: DATEADD(DAY, 5, D) begins with the part, DATEADD(5
      // DAY TO D) with the amount. It also lets the second form begin with a column that is called
      // DAY.
      if (OneOf(part, {"MILLISECOND", "SECOND", "MINUTE", "HOUR", "DAY", "WEEK", "MONTH", "YEAR", "WEEKDAY",
                       "YEARDAY"}) &&
          NextVisibleChar() == ',') {
        NextSym();
        Expect(sy::Comma);
        ParseExpression(obj);
        Expect(sy::Comma);
        ParseExpression(obj);
      } else {
        ParseExpression(obj);
        ParseDateTimePart("DATEADD", true);
        ExpectWord("TO");
        ParseExpression(obj);
      }
    } else {
      // COALESCE, NULLIF, IIF and any other function: a list of arguments.
      if (Sy != sy::RParen) ParseExprList(obj);
      if (word != "COALESCE" && word != "NULLIF" && word != "IIF" && Objs)
        if (TDbObj* udf = Objs->Find(TObjList::Udf, name)) {
          if (obj && obj->ObjType() == D::dboField) LinkObj(OwnerTable(obj), udf, obj->ObjName());
          LinkObj(obj, udf);
        }
    }
    Expect(sy::RParen);
    if (W("OVER")) {
      NextSym();
      if (Sy == sy::LParen) ReadParenText();
    }
    return;
  }
  // NEW and OLD have this meaning in triggers and checks; elsewhere they are handled below like
  // any other qualifier.
  if ((word == "NEW" || word == "OLD") && Sy == sy::Dot &&
      (InTrigger() || (ParsedObj && ParsedObj->ObjType() == D::dboCheck))) {
    NextSym();
    const std::string column = W("RDB$DB_KEY") ? std::string() : (Sy == sy::Ident ? Ident : UpperCase(Ident));
    TDbObj* table = OwnerTable(ParsedObj);
    if (InTrigger()) LinkObj(obj, table, column);
    NextSym();
    if (Sy == sy::LBrack) ParseSubscripts(obj);
    LinkObj(obj, table, Sy == sy::Ident ? Ident : std::string());
    return;
  }
  // These words are built-in values, so they must leave before they are taken for columns. A
  // quoted one has an empty word and goes on.
  if (OneOf(word, {"CURRENT_USER", "CURRENT_ROLE", "CURRENT_DATE", "TRANSACTION_ID", "CONNECTION_ID",
                   "ROWS_AFFECTED"}))
    return;
  if (Sy == sy::Dot) {
    NextSym();
    if (Sy == sy::Star) {
      LinkColumn(obj, name, "*");
      NextSym();
    } else if (W("RDB$DB_KEY")) {
      NextSym();
    } else {
      LinkColumn(obj, name, TakeName());
      if (Sy == sy::LBrack) ParseSubscripts(obj);
    }
  } else if (Sy == sy::LBrack) {
    ParseSubscripts(obj);
  } else if (word == "NEXT" && W("VALUE")) {
    NextSym();
    ExpectWord("FOR");
    // The generator is named here, whatever relations the statement has in scope.
    if (IsName()) LinkByName(obj, TakeName(), {D::dboGenerator});
    else ParseExpression(obj);
    if (W("STEP")) NextSym(), ParseExpression(obj);
  } else {
    // A name with nothing behind it is handed over without a qualifier, to be matched against the
    // relations of the open contexts.
    LinkColumn(obj, {}, name);
  }
}

}  // namespace updater
