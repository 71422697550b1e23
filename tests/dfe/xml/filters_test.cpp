/*
 * Table tests for the text helpers around XML: escaping free text for a document, undoing that,
 * resolving numeric references, and small number and position checks. FiltrarTextoXML and
 * ReverterFiltroTextoXML are a pair, and one test sends text through both.
 */
#include "dfe/xml/filters.h"

#include <gtest/gtest.h>

using namespace dfe;

TEST(XmlFilters, FiltrarTextoXML) {
  // The fields stand in another order than the parameters: the text is the function's second
  // argument. With quebras on, CR LF, CR and LF each count as one break and become quebra, so
  // "a\r\nb\rc" gives two. With espacos on, runs of blanks shrink to one and the ends are trimmed,
  // breaks included.
  struct Case { bool espacos, acentos, quebras; const char* quebra; const char* in; const char* out; } cases[] = {
      {true, true, true, "|", "  Transporte  de   Ação & Cia\r\nLinha 2  ", "Transporte de Acao &amp; Cia|Linha 2"},
      {false, false, false, "", "Ação  <b>", "Ação  &lt;b&gt;"},
      {true, true, true, "", "a\r\nb\rc\nd", "abcd"},
      {true, true, true, "\n", "a\r\nb\rc", "a\nb\nc"},
      {true, true, false, ";", "a\nb", "a\nb"},
      {true, true, true, ";", "  \r\n  ", ""},
      {true, false, true, ";", "já tem &amp;", "já tem &amp;amp;"},
      {true, false, true, ";", "aspas \"x\" e 'y'", "aspas &quot;x&quot; e &#39;y&#39;"},
      {true, false, true, ";", "日本 e €", "?? e €"},  // narrowed to the single-byte code page
  };
  for (const auto& c : cases)
    EXPECT_EQ(FiltrarTextoXML(c.espacos, c.in, c.acentos, c.quebras, c.quebra), c.out) << c.in;
}

TEST(XmlFilters, ReverterFiltroTextoXML) {
  // Hex digits are read in pairs, one byte each, so "&#x4142;" gives "AB" and not a single
  // character. Digits that are not hex stay as text, and a missing semicolon does not stop the
  // decoding.
  struct Case { const char* in; const char* out; } cases[] = {
      {"a &lt;b&gt; &quot;c&quot; &#39;d&#39; &amp; e", "a <b> \"c\" 'd' & e"},
      {"&amp;lt;", "&lt;"},                      // decoded once
      {"&amp;#x41;", "&#x41;"},                  // a decoded ampersand starts nothing
      {"<![CDATA[ x &amp; y ]]>", "x &amp; y"},  // CDATA: only the markers go
      {"&#x41;&#x41;", "AA"},
      {"&#x4142;", "AB"},
      {"&#xE9;", "é"},
      {"&#xZZ;fim", "ZZfim"},
      {"fim &#x41", "fim A"},
      {"  texto  ", "texto"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReverterFiltroTextoXML(c.in), c.out) << c.in;
}

TEST(XmlFilters, FilterThenRevertGivesTheNarrowedText) {
  // Comes back unchanged because it has single spaces, no outer blanks and only characters of the
  // code page, and because accent removal is off.
  const std::string original = "Frete <urgente> & \"frágil\" 'ok'";
  EXPECT_EQ(ReverterFiltroTextoXML(FiltrarTextoXML(true, original, false, true, ";")), original);
}

TEST(XmlFilters, BasicChecks) {
  EXPECT_EQ(IntToStrZero(7, 3), "007");
  // A number wider than the field loses its leading digits.
  EXPECT_EQ(IntToStrZero(12345, 3), "345");
  EXPECT_EQ(IntToStrZero(5, 0), "");
  // Positions count from 1 and 0 means not found; a start beyond the end also gives 0.
  EXPECT_EQ(RetornarPosEx("b", "abcb", 1), 2u);
  EXPECT_EQ(RetornarPosEx("b", "abcb", 3), 4u);
  EXPECT_EQ(RetornarPosEx("b", "abcb", 5), 0u);
  EXPECT_EQ(RetornarPosEx("x", "abcb", 1), 0u);
  EXPECT_FALSE(ValidarNumeros(""));
  EXPECT_FALSE(ValidarNumeros(" 1"));
  EXPECT_TRUE(ValidarNumeros("0123"));
  EXPECT_TRUE(ValidarCNPJ("11222333000181"));
  // Only the last check digit differs from the valid number above.
  EXPECT_FALSE(ValidarCNPJ("11222333000180"));
  EXPECT_TRUE(ValidarCPF("52998224725"));
  EXPECT_FALSE(ValidarCPF("52998224720"));
  // Punctuation is not stripped, so callers pass digits only.
  EXPECT_FALSE(ValidarCPF("529.982.247-25"));
}

TEST(XmlFilters, ResolverReferencias) {
  // Valid decimal and hex references become UTF-8. Zero, values above 10FFFF and incomplete
  // references stay exactly as written.
  struct Case { const char* in; const char* out; } cases[] = {
      {"A&#231;&#xE3;o &#X20AC;", "Ação €"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&amp; &lt;x&gt;", "&amp; &lt;x&gt;"},  // named entities stay
      {"&#0; &#x110000; &#; &#12 &#xZ;", "&#0; &#x110000; &#; &#12 &#xZ;"},
      {"&#123456789;", "&#123456789;"},  // more than eight digits
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolverReferencias(c.in), c.out) << c.in;
}
