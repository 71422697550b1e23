/*
 * Checks the text helpers on UTF-8 strings and the conversions between UTF-8 and Windows-1252.
 * Case, padding and length work on characters, so an accented letter counts as one although it
 * takes two bytes. The later tests cover escaping, line breaks and XML declarations, mostly with
 * inputs that must come back unchanged beside those that must be converted.
 */
#include "platform/util/text/text.h"

#include <gtest/gtest.h>

#include "platform/util/text/encoding.h"

using namespace platform::util;

TEST(Text, TrimRemovesBlanksAndControlCharacters) {
  EXPECT_EQ(Trim(" \t\r\n abc \x01"), "abc");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a \n"), "  a");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("   "), "");
}

TEST(Text, CaseMappingCoversAccentedLetters) {
  EXPECT_EQ(UpperCase("ação são joão"), "AÇÃO SÃO JOÃO");
  EXPECT_EQ(LowerCase("ÁÉÍÓÚ Ç"), "áéíóú ç");
  EXPECT_TRUE(SameText("Coração", "CORAÇÃO"));
  EXPECT_FALSE(SameText("a", "b"));
  // The result is a zero-based position, found without regard to case.
  EXPECT_EQ(FindText("abcDEF", "def"), 3u);
  // The last argument turns on matching without case; left out, the capital X stays.
  EXPECT_EQ(ReplaceAll("aXbxc", "x", "-", true), "a-b-c");
  EXPECT_EQ(ReplaceAll("aXbxc", "x", "-"), "aXb-c");
  EXPECT_EQ(ReplaceFirst("a.b.c", ".", "/"), "a/b.c");
}

TEST(Text, PaddingCountsCharactersNotBytes) {
  // A text longer than the width is cut to its first characters by both functions. "ção" has three
  // characters in five bytes, so it still receives two blanks.
  struct Case { const char* in; size_t len; char ch; const char* left; const char* right; } cases[] = {
      {"12", 5, '0', "00012", "12000"},
      {"ção", 5, ' ', "  ção", "ção  "},
      {"123456", 3, '0', "123", "123"},
      {"", 2, 'x', "xx", "xx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadLeft(c.in, c.len, c.ch), c.left) << c.in;
    EXPECT_EQ(PadRight(c.in, c.len, c.ch), c.right) << c.in;
  }
  EXPECT_EQ(Utf8Length("ação"), 4u);
  // The start counts characters from zero: skipping "a", the next three are "ção".
  EXPECT_EQ(Utf8Copy("ação!", 1, 3), "ção");
}

TEST(Text, DigitsAndAccents) {
  EXPECT_EQ(OnlyNumber("12.345.678/0001-95"), "12345678000195");
  EXPECT_TRUE(IsAllDigits("0123"));
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_FALSE(IsAllDigits(" 1"));
  EXPECT_EQ(TiraAcentos("ÁÀÂÃÄ áàâãä ÉÊ éê ÍÎ íî ÓÔÕÖ óôõö ÚÜ úü Ç ç Ñ ñ nº ª"),
            "AAAAA aaaaa EE ee II ii OOOO oooo UU uu C c N n no a");
  // Characters without a plain equivalent, such as the euro sign, pass through.
  EXPECT_EQ(TiraAcentos("plain ASCII & €"), "plain ASCII & €");
}

TEST(Text, XmlEscapingRoundTrips) {
  const std::string raw = "a&b<c>d\"e'f";
  EXPECT_EQ(EscapeXml(raw), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
  EXPECT_EQ(UnescapeXml(EscapeXml(raw)), raw);
  EXPECT_EQ(UnescapeXml("&amp;lt;"), "&lt;");  // decoded once
  EXPECT_EQ(UnescapeXml("&#233;&#xE9;&apos;"), "éé'");
  // Unknown names, a bare ampersand and malformed numbers stay as written instead of being
  // dropped.
  EXPECT_EQ(UnescapeXml("&unknown; & &#xZZ;"), "&unknown; & &#xZZ;");
}

// Only the accented letters: the XML entities, escaped text and unknown names stay.
TEST(Text, LatinLetterEntities) {
  EXPECT_EQ(DecodeLatinLetterEntities("S&Atilde;O JOS&Eacute; &ccedil;&ocirc;&Uuml;&yuml;&szlig;"), "SÃO JOSÉ çôÜÿß");
  // Names are case-sensitive and need their semicolon, so "&ATILDE;" and "&Atilde" stay. The
  // escaped "&amp;Atilde;" must not turn into a letter either.
  EXPECT_EQ(DecodeLatinLetterEntities("a &amp;Atilde; &lt;b&gt; &times; &ATILDE; &Atilde &nbsp;"),
            "a &amp;Atilde; &lt;b&gt; &times; &ATILDE; &Atilde &nbsp;");
  EXPECT_EQ(DecodeLatinLetterEntities("fim &"), "fim &");
}

TEST(Text, LineBreaksAndPieces) {
  // CRLF is a single break, so "a" and "b" end up with one bar between them.
  EXPECT_EQ(ChangeLineBreak("a\r\nb\rc\nd", "|"), "a|b|c|d");
  EXPECT_EQ(ChangeLineBreak("a\r\n", ""), "a");
  EXPECT_EQ(IntToStrZero(7, 3), "007");
  // A number too long for the width keeps its last digits, unlike PadLeft, which keeps the first
  // characters.
  EXPECT_EQ(IntToStrZero(12345, 3), "345");
  EXPECT_EQ(IntToStrZero(5, 0), "");
  EXPECT_EQ(RetornarConteudoEntre("<a><b>x</b></a>", "<b>", "</b>"), "x");
  EXPECT_EQ(RetornarConteudoEntre("<a>", "<b>", "</b>"), "");
  EXPECT_EQ(Split("a;b;;c", ';'), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(StripHTML("<p>Olá <b>mundo</b></p>"), "Olá mundo");
}

TEST(Encoding, Windows1252RoundTrip) {
  const std::string text = "Ação € “aspas” – ™ œ Ÿ";
  std::string bytes = Utf8ToWin1252(text);
  // The literal is split after \x93 because the "a" that follows is a hex digit and would be read
  // as part of the escape.
  EXPECT_EQ(bytes, "A\xE7\xE3o \x80 \x93" "aspas\x94 \x96 \x99 \x9C \x9F");
  EXPECT_EQ(Win1252ToUtf8(bytes), text);
  // One question mark stands for one character, not for one of its three bytes.
  EXPECT_EQ(Utf8ToWin1252("日本"), "??");
  EXPECT_EQ(NarrowToWin1252("a日b"), "a?b");
  EXPECT_TRUE(IsValidUtf8("ação"));
  EXPECT_FALSE(IsValidUtf8("a\xE7\xE3o"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));  // overlong "/"
  // Bytes that are not valid UTF-8 are taken as Windows-1252.
  EXPECT_EQ(AnyToUtf8("a\xE7\xE3o"), "ação");
}

TEST(Encoding, XmlDeclaration) {
  EXPECT_TRUE(XmlEhUTF8("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"));
  EXPECT_TRUE(XmlEhUTF8("\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><a/>"));
  EXPECT_FALSE(XmlEhUTF8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"));
  // The answer depends on the declaration: without one it is false, even for plain ASCII.
  EXPECT_FALSE(XmlEhUTF8("<a/>"));
  const std::string utf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>é</a>";
  EXPECT_EQ(ConverteXMLtoUTF8(utf), utf);
  // Text that is already UTF-8 gains a declaration and its "é" is not encoded a second time; the
  // next case has both the bytes and the declared encoding changed.
  EXPECT_EQ(ConverteXMLtoUTF8("<a>é</a>"), utf);
  EXPECT_EQ(ConverteXMLtoUTF8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>"), utf);
  EXPECT_EQ(RemoverDeclaracaoXML("<?xml version=\"1.0\"?><a/>"), "<a/>");
}
