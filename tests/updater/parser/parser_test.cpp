// The SQL tokenizer: symbols, identifiers, keywords, numbers, strings,
// terminators, comments, positions and the dependency helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updater/core/parser/dbc_parser.h"
#include "updater/core/model/object_lists.h"
#include "updater/test_kinds.h"

using namespace updater;

namespace {

// A symbol reduced to its code and text, so that the symbols of a text can be compared as a
// vector.
struct Tok {
  int sy;
  std::string text;  // Ident, StrVal or empty
  bool operator==(const Tok& o) const { return sy == o.sy && text == o.text; }
};

// Lets the test framework print a symbol as {code,'text'} when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Tok& t) { return os << "{" << t.sy << ",'" << t.text << "'}"; }

// Reads text up to the end symbol, which is not part of the result. Names and keywords give Ident,
// strings and numbers StrVal as written, and other symbols an empty text.
template <typename P>
std::vector<Tok> Tokens(P& p, const std::string& text) {
  p.SetText(text);
  std::vector<Tok> out;
  // The limit ends the test with a wrong result instead of a hang should the tokenizer never reach
  // the end of the text.
  for (int guard = 0; guard < 100; ++guard) {
    p.NextSym();
    if (p.Sy == sy::Eof) break;
    std::string t;
    if (p.Sy == sy::Ident || p.Sy >= kFirstKeywordSy) t = p.Ident;
    else if (p.Sy == sy::String || p.Sy == sy::Integer || p.Sy == sy::Float) t = p.StrVal;
    out.push_back({p.Sy, t});
  }
  return out;
}

// A plain SQL reader with one keyword, as the script parsers fill their tables.
class TTestParser : public TCustomSQLParser {
public:
  // The base table is set up first and the extra word added to it.
  void InitResWords() override {
    TCustomSQLParser::InitResWords();
    fResWordList.AddResWord("SELECT", 30);
  }
  // A virtual call in a constructor runs the version of the class under construction, so the call
  // here is what brings SELECT into the table.
  TTestParser() {
    InitResWords();
    OnErrorMessage = [this](void*, const std::string& t) { errors.push_back(t); };
  }
  std::vector<std::string> errors;
};

}  // namespace

// Plain names come out in upper case, while keywords keep their spelling: "abc" gives ABC,
// "Select" stays Select.
TEST(UpdaterTokenizer, SymbolTable) {
  struct Case {
    std::string text;
    std::vector<Tok> want;
  };
  // It is the point, not the exponent, that makes a number a float: "1E5" is an integer, "2.5e-3"
  // a float. In "1..2" the first point stands alone, as the second starts ".2". An unclosed string
  // or comment runs to the end of the text without an extra symbol.
  const std::vector<Case> cases = {
      {"a<=b", {{1, "A"}, {sy::Le, ""}, {1, "B"}}},
      {"a <> b", {{1, "A"}, {sy::Ne, ""}, {1, "B"}}},
      {"a != b", {{1, "A"}, {sy::Ne, ""}, {1, "B"}}},
      {"a==b>=c<d>e", {{1, "A"}, {sy::EqEq, ""}, {1, "B"}, {sy::Ge, ""}, {1, "C"}, {sy::Lt, ""}, {1, "D"},
                       {sy::Gt, ""}, {1, "E"}}},
      {"'it''s'", {{sy::String, "it's"}}},
      {"''", {{sy::String, ""}}},
      {"\"x\"", {{sy::String, "x"}}},
      {"'open", {{sy::String, "open"}}},
      {"abc", {{1, "ABC"}}},
      {"rdb$relation_name", {{1, "RDB$RELATION_NAME"}}},
      {"Select", {{30, "Select"}}},
      {".5", {{sy::Float, ".5"}}},
      {"1.5", {{sy::Float, "1.5"}}},
      {"15", {{sy::Integer, "15"}}},
      {"1..2", {{sy::Integer, "1"}, {sy::Dot, ""}, {sy::Float, ".2"}}},
      {"1E5", {{sy::Integer, "1E5"}}},
      {"2.5e-3", {{sy::Float, "2.5e-3"}}},
      {"t.c", {{1, "T"}, {sy::Dot, ""}, {1, "C"}}},
      {"a||b", {{1, "A"}, {sy::Concat, ""}, {1, "B"}}},
      {"(),-+*/:;@[\\]%&", {{5, ""}, {6, ""}, {7, ""}, {8, ""}, {9, ""}, {10, ""}, {11, ""}, {16, ""},
                             {sy::Term, ""}, {26, ""}, {24, ""}, {27, ""}, {25, ""}, {28, ""}, {29, ""}}},
      {"a /* note */ b -- rest\r\nc", {{1, "A"}, {1, "B"}, {1, "C"}}},
      {"a /* open", {{1, "A"}}},
      {"a ! b", {{1, "A"}}},  // a lone "!" ends the text
  };
  for (const Case& c : cases) {
    TTestParser p;
    EXPECT_EQ(Tokens(p, c.text), c.want) << c.text;
  }
}

TEST(UpdaterTokenizer, IdentifiersAndKeywords) {
  TTestParser p;
  p.SetText("select abc");
  p.NextSym();
  EXPECT_EQ(p.Sy, 30);
  EXPECT_EQ(p.Ident, "select");
  EXPECT_EQ(p.SyResWord, "SELECT");
  p.NextSym();
  EXPECT_TRUE(p.IsIdent("abc"));
  EXPECT_EQ(p.Ident, "ABC");
  // The current name is ABC, so the check fails. It records a message, with the expected name in
  // upper case, and does not throw.
  p.CheckIdent("xyz");
  EXPECT_EQ(p.MsgManager().Messages().back()->Msg, "Must be: XYZ");
}

TEST(UpdaterTokenizer, TerminatorFollowsSetTerm) {
  TTestParser p;
  p.SetTerm("^");
  // While "^" is the terminator, ";" is an ordinary symbol with a code of its own. Once ";" is set
  // again it gives Term.
  EXPECT_EQ(Tokens(p, "a;b^"), (std::vector<Tok>{{1, "A"}, {sy::Semicolon, ""}, {1, "B"}, {sy::Term, ""}}));
  p.SetTerm(";");
  EXPECT_EQ(Tokens(p, "a;"), (std::vector<Tok>{{1, "A"}, {sy::Term, ""}}));
  p.SetTerm("!!");
  EXPECT_EQ(Tokens(p, "a !!"), (std::vector<Tok>{{1, "A"}, {sy::Term, ""}}));
}

// The text runs from StBegPos to the end of the last symbol before the terminator, so the blanks
// in front and the comment behind X drop out.
TEST(UpdaterTokenizer, StatementTextStopsBeforeCommentsAndTerminator) {
  TTestParser p;
  std::vector<std::string> texts;
  p.OnAddStatement = [&](void*, const std::string& t, TStatType, const std::string&, TDbObject, TDbOperation,
                         const std::string&, TStatement*& st) {
    st = nullptr;
    texts.push_back(t);
  };
  p.SetText("  DROP TABLE X /* gone */ ;");
  p.NextSym();
  // Has to be taken after the first NextSym, when SyBegPos stands at DROP and not at the leading
  // blanks.
  p.StBegPos = p.SyBegPos;
  while (p.Sy != sy::Term && p.Sy != sy::Eof) p.NextSym();
  TStatement* st = nullptr;
  p.AddStatement(TStatType::stStatement, "X", TDbObject::dboTable, TDbOperation::odbDrop, {}, st);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "DROP TABLE X");
}

TEST(UpdaterTokenizer, LinesAndColumns) {
  TTestParser p;
  p.SetText("a\rb\r\n  c");
  p.NextSym();
  EXPECT_EQ(p.Line, 1);
  p.NextSym();  // a CR alone is no new line
  EXPECT_EQ(p.Line, 1);
  p.NextSym();
  EXPECT_EQ(p.Ident, "C");
  EXPECT_EQ(p.Line, 2);
  EXPECT_EQ(p.GetScriptInfo(), "\r\nScript:  Line:2 Pos:4\r\n");
}

// Each failed check is stored in the message manager, but the callback hears only of the first. A
// failed CheckSy does not move on either: the NextSym after it still reads 12, which the second
// message names as an integer value.
TEST(UpdaterTokenizer, MissingSymbolErrorsOnlyTheFirstIsRaised) {
  TTestParser p;
  p.SetScriptFileName("v.sql");
  p.SetText("abc 12");
  p.NextSym();
  p.CheckSy(sy::Term);
  p.NextSym();
  p.CheckSy(sy::LParen);
  ASSERT_EQ(p.MsgManager().ErrCount(), 2);
  EXPECT_EQ(p.MsgManager().Messages()[0]->Msg, "Missing: <TERM> (<Ident>: ABC)");
  EXPECT_EQ(p.MsgManager().Messages()[1]->Msg, "Missing: <(> (<Integer value>)");
  EXPECT_EQ(p.MsgManager().Messages()[0]->FileName, "v.sql");
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(p.errors[0], "Missing: <TERM> (<Ident>: ABC)\r\nScript: v.sql Line:1 Pos:5\r\n");
}

// The invalid character acts as the end of the text, so b is not read, and a single error is left
// behind.
TEST(UpdaterTokenizer, InvalidCharacterEndsTheText) {
  TTestParser p;
  EXPECT_EQ(Tokens(p, "a # b"), (std::vector<Tok>{{1, "A"}}));
  ASSERT_EQ(p.MsgManager().ErrCount(), 1);
  EXPECT_EQ(p.MsgManager().Messages()[0]->Msg, "Invalid char in source text: \"#\".");
}

// Words are found without regard to case, and several may share a code. The way back from a code
// gives the word added first, so 40 is INTEGER and not INT. An unknown word gives 0.
TEST(UpdaterTokenizer, WordTable) {
  TResWordList w;
  w.AddResWord("INTEGER", 40);
  w.AddResWord("INT", 40);
  w.AddResWord("integer", 41);  // present already: the first entry stays
  EXPECT_EQ(w.GetSymbolByWord("Integer"), 40);
  EXPECT_EQ(w.GetSymbolByWord("BIGINT"), 0);
  EXPECT_EQ(w.GetWordBySymbol(40), "INTEGER");
  EXPECT_EQ(w.GetWordBySymbol(99), "<\?\?\?>");
  EXPECT_EQ(w.Count(), 2);
}

// Brackets are counted to find the matching end: the depth goes to 2 at "(b", the quoted ")" does
// not count, and the last one brings it to 0. Leading blanks and the text behind are left out.
TEST(UpdaterTokenizer, BracketText) {
  TTestParser p;
  p.SetText("  (a * (b + ')')) rest");
  std::string t;
  p.ReadBracketText(t);
  EXPECT_EQ(t, "(a * (b + ')')");
}

namespace {

// Counts the recorded uses of an object by name. With an empty field only entries without a field
// name match, and entries without an object are skipped.
int Uses(TDbObj* o, const std::string& name, const std::string& field = {}) {
  int n = 0;
  for (const auto& [k, d] : o->UseOf())
    if (d->Obj && d->Obj->ObjName() == name && d->ObjField == field) ++n;
  return n;
}

}  // namespace

TEST(UpdaterDependencies, BareNamesLinkOnlyGeneratorsAndNeverSystemObjects) {
  TObjs objs;
  objs.AddObj(std::make_unique<updater_test::Kind>(&objs, TDbObject::dboGenerator, "G", "TGnrData"));
  objs.AddObj(std::make_unique<updater_test::Kind>(&objs, TDbObject::dboGenerator, "V", "TGnrData"));
  objs.AddObj(std::make_unique<updater_test::Table>(&objs, "T"));
  objs.AddObj(std::make_unique<updater_test::Kind>(&objs, TDbObject::dboProcedure, "P", "TPrcData"));
  TDbObj* p = objs.GetProcedure("P");
  TTestParser parser;
  parser.Objs = &objs;
  // Written in lower case on purpose of the comparison: it must still hide the generator V from
  // the link below.
  parser.LocalVariables = {"v"};
  parser.LinkColumn(p, {}, "G");
  parser.LinkColumn(p, {}, "G");  // once only
  parser.LinkColumn(p, {}, "V");  // a declared variable
  parser.LinkColumn(p, {}, "T");  // no generator of that name
  parser.LinkByName(p, "RDB$DATABASE", {TDbObject::dboTable});
  parser.LinkByName(p, "P", {TDbObject::dboProcedure});  // never itself
  EXPECT_EQ(Uses(p, "G"), 1);
  // The total shows that none of the other calls added a link, without naming each of them.
  EXPECT_EQ(p->UseOf().size(), 1u);
}

TEST(UpdaterDependencies, ColumnsResolveThroughSelectContexts) {
  TObjs objs;
  auto t = std::make_unique<updater_test::Table>(&objs, "CLIENTES");
  t->AddField("ID");
  t->AddField("ATIVO");
  auto u = std::make_unique<updater_test::Table>(&objs, "PEDIDOS");
  u->AddField("NUMERO");
  objs.AddObj(std::move(t));
  objs.AddObj(std::move(u));
  objs.AddObj(std::make_unique<updater_test::Kind>(&objs, TDbObject::dboProcedure, "P", "TPrcData"));
  TDbObj* p = objs.GetProcedure("P");
  TTestParser parser;
  parser.Objs = &objs;
  TSelectContext* outer = parser.PushSelect();
  // Tables and aliases correspond by index, so P1 stands for PEDIDOS here and C for CLIENTES in
  // the inner select.
  outer->SelectTables = {"PEDIDOS"};
  outer->SelectAliases = {"P1"};
  outer->SecondPass = true;
  TSelectContext* inner = parser.PushSelect();
  inner->SelectTables = {"CLIENTES"};
  inner->SelectAliases = {"C"};
  inner->SecondPass = true;
  parser.LinkColumn(p, "C", "ID");
  parser.LinkColumn(p, {}, "ATIVO");
  // CLIENTES has no such field, so the search goes on from the inner select to PEDIDOS in the
  // outer one.
  parser.LinkColumn(p, {}, "NUMERO");  // found in the outer select
  parser.LinkColumn(p, "X", "ID");     // an unknown qualifier links nothing
  // One pop for each push, the inner select first.
  parser.PopSelect();
  parser.PopSelect();
  // A column of a table is recorded as a use of that field.
  EXPECT_EQ(Uses(p, "ID"), 1);
  EXPECT_EQ(Uses(p, "ATIVO"), 1);
  EXPECT_EQ(Uses(p, "NUMERO"), 1);
  // ID, ATIVO and NUMERO make three; a link for the unknown qualifier X would be the fourth.
  EXPECT_EQ(p->UseOf().size(), 3u);
}
