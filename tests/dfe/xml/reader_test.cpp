/*
 * Runs TLeitor over small XML texts and checks the groups it cuts out and the typed values it
 * reads from them. Text goes into Arquivo, from which rExtrai cuts a group level by level, or
 * straight into Grupo when no cutting is needed; rCampo and rAtributo then read from the current
 * group, so the result of a read depends on the rExtrai before it. Other tests cover loading from
 * files and streams, the global hook that can replace a field's value, and repeated groups
 * compared with what a newly made reader returns.
 */
#include "dfe/xml/reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/util/dates/datetime.h"
#include "support/temp_dir.h"

namespace pu = platform::util;
using namespace dfe;
using T = TpcnTipoCampo;

namespace {

// The tests lean on details of this text: ObsCont quotes its attribute with apostrophes, vTPrest
// has a decimal point and vRec a comma, and protCTe stands outside CTe.
const char* const kCTe =
    "<cteProc versao=\"4.00\"><CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">"
    "<infCte versao=\"4.00\" Id=\"CTe35240311222333000181570010000001231102030401\">"
    "<ide><cUF>35</cUF><cCT>10203040</cCT><natOp>Frete &amp; carreto</natOp>"
    "<dhEmi>2024-03-05T07:08:09-03:00</dhEmi><tpAmb>2</tpAmb></ide>"
    "<compl><ObsCont xCampo='Pedido'><xTexto>123</xTexto></ObsCont>"
    "<ObsCont xCampo='Nota'><xTexto>456</xTexto></ObsCont></compl>"
    "<emit><CNPJ>11222333000181</CNPJ><IE>110042490114</IE><xNome>Transportes</xNome>"
    "<enderEmit><xLgr>Rua</xLgr></enderEmit></emit>"
    "<vPrest><vTPrest>1234.56</vTPrest><vRec>1234,56</vRec></vPrest>"
    "</infCte></CTe><protCTe versao=\"4.00\"><infProt><nProt>135240000000001</nProt></infProt></protCTe></cteProc>";

}  // namespace

TEST(TLeitor, LevelsItemsAndFields) {
  TLeitor l;
  l.Arquivo = kCTe;
  // Level 1 is cut from the whole text and level 2 from what level 1 kept, so infCte has to be
  // extracted before ide, compl, emit or vPrest.
  ASSERT_FALSE(l.rExtrai(1, "infCte").empty());
  EXPECT_EQ(l.rAtributo("Id", "infCte"), "CTe35240311222333000181570010000001231102030401");
  // The attribute name may carry its equals sign, and with no group named the current one is
  // searched.
  EXPECT_EQ(l.rAtributo("versao="), "4.00");
  ASSERT_FALSE(l.rExtrai(2, "ide").empty());
  EXPECT_EQ(l.rCampo(T::tcInt, "cUF").AsInteger(), 35);
  EXPECT_EQ(l.rCampo(T::tcStr, "NATOP").AsString(), "Frete & carreto");  // letter case ignored
  // tcEsp returns the text as it stands in the XML, while tcStr above decodes the entity.
  EXPECT_EQ(l.rCampo(T::tcEsp, "natOp").AsString(), "Frete &amp; carreto");
  // The -03:00 offset is not applied: the clock time comes back as written.
  EXPECT_EQ(l.rCampo(T::tcDatHor, "dhEmi").AsDateTime(), pu::EncodeDateTime(2024, 3, 5, 7, 8, 9));
  // A missing field is no error: it reads as the zero value of the type asked for.
  EXPECT_EQ(l.rCampo(T::tcStr, "ausente").AsString(), "");
  EXPECT_EQ(l.rCampo(T::tcInt, "ausente").AsInteger(), 0);
  EXPECT_EQ(l.rCampo(T::tcDat, "ausente").AsDateTime().Value(), 0.0);

  // Repeated groups by item, each from the level below.
  l.rExtrai(2, "compl");
  // Items count from 1 and come back with their own tags; asking for one past the last gives an
  // empty text, as item 3 does below.
  EXPECT_EQ(l.rExtrai(3, "ObsCont", "", 1), "<ObsCont xCampo='Pedido'><xTexto>123</xTexto></ObsCont>");
  EXPECT_EQ(l.rAtributo("xCampo", "ObsCont"), "Pedido");
  EXPECT_EQ(l.rCampo(T::tcStr, "xTexto").AsString(), "123");
  EXPECT_EQ(l.rExtrai(3, "ObsCont", "", 2), "<ObsCont xCampo='Nota'><xTexto>456</xTexto></ObsCont>");
  EXPECT_EQ(l.rExtrai(3, "ObsCont", "", 3), "");

  l.rExtrai(2, "emit");
  EXPECT_EQ(l.rCampoCNPJCPF(), "11222333000181");
  // A stop tag before the field: the field belongs to a later group.
  EXPECT_EQ(l.rCampo(T::tcStr, "xLgr", "IE").AsString(), "");
  // xNome stands before enderEmit, so the stop tag does not hide it; a stop tag that is absent
  // from the group changes nothing.
  EXPECT_EQ(l.rCampo(T::tcStr, "xNome", "enderEmit").AsString(), "Transportes");
  EXPECT_EQ(l.rCampo(T::tcStr, "xNome", "naoExiste").AsString(), "Transportes");

  l.rExtrai(2, "vPrest");
  // Point and comma are both taken as the decimal separator.
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "vTPrest").AsDouble(), 1234.56);
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "vRec").AsDouble(), 1234.56);

  // A range from one element to the end of another.
  l.rExtrai(1, "CTe", "protCTe");
  // nProt lies after the end of CTe, so it is found only because the range runs on to the end of
  // protCTe.
  EXPECT_EQ(l.rCampo(T::tcStr, "nProt").AsString(), "135240000000001");
  EXPECT_EQ(l.rExtrai(1, "naoExiste"), "");
  EXPECT_EQ(l.rExtrai(1, "cUF", "", 2), "");
}

TEST(TLeitor, FieldForms) {
  TLeitor l;
  // With Grupo set directly, rCampo needs no rExtrai first.
  l.Grupo =
      "<g><a>1</a><a>2</a><neg>-12</neg><x Id=\"9\">com atributo</x><d>05/03/2024 07:08:09</d>"
      "<dt>05/03/2024T10:11:12</dt><dd>2024-03-05</dd><h>07:08:09</h><c>20240305</c><hc>070809</hc>"
      "<v>05/03/2024</v><dhc>20240305070809</dhc><b>05032024</b><i>12345</i><big>-9876543210</big>"
      "<bool>true</bool><bad>2024-13-05</bad><cdata><![CDATA[a &amp; b]]></cdata><hex>&#x41;&#x41;</hex></g>";
  // Of two fields with the same name the first one is read.
  EXPECT_EQ(l.rCampo(T::tcStr, "a").AsString(), "1");
  // The integer types drop the minus sign: -12 reads as 12, and the tcInt64 case below behaves
  // alike.
  EXPECT_EQ(l.rCampo(T::tcInt, "neg").AsInteger(), 12);
  EXPECT_EQ(l.rCampo(T::tcStr, "x").AsString(), "com atributo");
  // tcDatHor takes day-first and year-first dates, with a blank or a T before the time; a date
  // alone, as in dd, means midnight.
  EXPECT_EQ(l.rCampo(T::tcDatHor, "d").AsDateTime(), pu::EncodeDateTime(2024, 3, 5, 7, 8, 9));
  EXPECT_EQ(l.rCampo(T::tcDatHor, "dt").AsDateTime(), pu::EncodeDateTime(2024, 3, 5, 10, 11, 12));
  EXPECT_EQ(l.rCampo(T::tcDatHor, "dd").AsDateTime(), pu::EncodeDate(2024, 3, 5));
  EXPECT_EQ(l.rCampo(T::tcHor, "h").AsDateTime(), pu::EncodeTime(7, 8, 9));
  EXPECT_EQ(l.rCampo(T::tcDatCFe, "c").AsDateTime(), pu::EncodeDate(2024, 3, 5));
  EXPECT_EQ(l.rCampo(T::tcHorCFe, "hc").AsDateTime(), pu::EncodeTime(7, 8, 9));
  EXPECT_EQ(l.rCampo(T::tcDatVcto, "v").AsDateTime(), pu::EncodeDate(2024, 3, 5));
  EXPECT_EQ(l.rCampo(T::tcDatHorCFe, "dhc").AsDateTime(), pu::EncodeDateTime(2024, 3, 5, 7, 8, 9));
  EXPECT_EQ(l.rCampo(T::tcDatBol, "b").AsDateTime(), pu::EncodeDate(2024, 3, 5));
  EXPECT_EQ(l.rCampo(T::tcInt64, "big").AsInt64(), 9876543210LL);
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "i").AsDouble(), 12345.0);
  // With this set, a number without a separator is read as having its decimals at the end: for
  // tcDe2, 12345 becomes 123.45. The option stays on for later reads by the same reader.
  l.FloatIsIntString = true;
  EXPECT_DOUBLE_EQ(l.rCampo(T::tcDe2, "i").AsDouble(), 123.45);
  // Inside CDATA the entity is plain text and stays undecoded.
  EXPECT_EQ(l.rCampo(T::tcStr, "cdata").AsString(), "a &amp; b");
  EXPECT_EQ(l.rCampo(T::tcStr, "hex").AsString(), "AA");

  // Month 13 throws, whereas an absent date only reads as zero.
  EXPECT_THROW(l.rCampo(T::tcDat, "bad"), pu::EConvertError);
  try {
    // tcBoolStr cannot be read back even when the text is a plain "true"; the message names the
    // tag in capitals.
    l.rCampo(T::tcBoolStr, "bool");
    FAIL();
  } catch (const pu::EVAZaException& e) {
    EXPECT_STREQ(e.what(), "Tag <BOOL> com conteúdo inválido. true");
  }
}

TEST(TLeitor, AttributesAndGroupStack) {
  TLeitor l;
  l.Arquivo = "<r/>";
  l.Grupo = "<evento xversao=\"1\" versao=\"2\"><detEvento versaoEvento='3.00' x='&lt;'/></evento>";
  EXPECT_EQ(l.rAtributo("versao"), "1");  // a plain text match: xversao comes first
  EXPECT_EQ(l.rAtributo("versaoEvento", "detEvento"), "3.00");
  EXPECT_EQ(l.rAtributo("x", "detEvento"), "<");
  EXPECT_EQ(l.rAtributo("ausente"), "");
  // A blank name finds nothing rather than matching the blanks between attributes.
  EXPECT_EQ(l.rAtributo(" "), "");

  // GroupRestore(false) brings the stored group back and keeps it stored, so the next
  // GroupRestore() can still use it and then drops it. With nothing left in store, the last call
  // falls back to Arquivo.
  l.GroupStore();
  l.Grupo = "outro";
  l.GroupRestore(false);
  EXPECT_EQ(l.Grupo.substr(0, 7), "<evento");
  l.Grupo = "outro";
  l.GroupRestore();
  EXPECT_EQ(l.Grupo.substr(0, 7), "<evento");
  l.GroupRestore();
  EXPECT_EQ(l.Grupo, "<r/>");

  // Positions count from 1, so the last "b" of "abcb" is at 4, and 0 means not found.
  EXPECT_EQ(TLeitor::PosLast("b", "abcb"), 4);
  EXPECT_EQ(TLeitor::PosLast("z", "abcb"), 0);
}

TEST(TLeitor, LoadsFilesAndStreams) {
  test_support::TempDir tmp;
  // Loading a file drops the byte order mark, turns LF into CRLF and ends the last line with CRLF
  // too.
  std::string utf8 = tmp.Write("utf8.xml", "\xEF\xBB\xBF<a>São</a>\n<b>x</b>");
  // A lone E3 byte is not valid UTF-8, so this file is read as ANSI and converted.
  std::string ansi = tmp.Write("ansi.xml", "<a>S\xE3o</a>");
  TLeitor l;
  ASSERT_TRUE(l.CarregarArquivo(utf8));
  EXPECT_EQ(l.Arquivo, "<a>São</a>\r\n<b>x</b>\r\n");
  ASSERT_TRUE(l.CarregarArquivo(ansi));
  EXPECT_EQ(l.Arquivo, "<a>São</a>\r\n");
  std::istringstream in("<c>1</c>\n");
  ASSERT_TRUE(l.CarregarArquivo(in));
  // A stream is taken as it comes: its LF is not changed.
  EXPECT_EQ(l.Arquivo, "<c>1</c>\n");
}

TEST(TLeitor, HookIsAskedFirst) {
  TLeitor l;
  l.Grupo = "<a>1</a>";
  // The hook is a global, so it is set back to null below; otherwise it would answer in later
  // tests too. It gets the tag in capitals, and its value stands even when it is text and tcInt
  // was asked for.
  OnLeitorLerValorCampo = [](T, const std::string& tag, const std::string& texto, bool& tratado, TValor& v) {
    if (tag == "A") {
      tratado = true;
      v = "hook:" + texto;
    }
  };
  EXPECT_EQ(l.rCampo(T::tcInt, "a").AsString(), "hook:1");
  OnLeitorLerValorCampo = nullptr;
  EXPECT_EQ(l.rCampo(T::tcInt, "a").AsInteger(), 1);
}

namespace {

std::string FixtureDfe(const std::string& nome) {
  // Without the variable the path starts at the current folder, so the tests must then run from
  // the source root.
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(s ? s : ".") + "/tests/fixtures/dfe/" + nome;
}

}  // namespace

TEST(TLeitor, DecimalReferencesReadAsTheHexForm) {
  TLeitor l;
  ASSERT_TRUE(l.CarregarArquivo(FixtureDfe("leitor_referencias_decimais.xml")));
  ASSERT_FALSE(l.rExtrai(1, "obs").empty());
  // "&amp;#233;" is the text "&#233;" itself, and "&#;" is no reference.
  EXPECT_EQ(l.rCampo(T::tcStr, "xObs").AsString(), "Linha 1\r\nLinha 2: café é €100 &#233; &#;");
  EXPECT_EQ(l.rCampo(T::tcStr, "xNome").AsString(), "São José");
}

TEST(TLeitor, FilesWithAUtf16ByteOrderMarkAreReadInTheirEncoding) {
  for (const char* nome : {"leitor_utf16le_bom.xml", "leitor_utf16be_bom.xml"}) {
    SCOPED_TRACE(nome);
    TLeitor l;
    ASSERT_TRUE(l.CarregarArquivo(FixtureDfe(nome)));
    EXPECT_EQ(l.Arquivo.find("UTF-16"), std::string::npos) << "the declaration no longer holds";
    ASSERT_FALSE(l.rExtrai(1, "evento").empty());
    // The last character lies outside the 16-bit range and takes two UTF-16 units, which have to
    // be joined into one four-byte UTF-8 sequence.
    EXPECT_EQ(l.rCampo(T::tcStr, "xJust").AsString(), "Correção do código é \xF0\x9D\x84\x9E");
  }
}

// Items of a list read one after another, out of order, from changed texts
// and with another closing tag give what a fresh reader gives.
TEST(TLeitor, RepeatedGroupsReadInAnyOrderGiveTheSameItems) {
  std::string lista = "<l>";
  for (int i = 1; i <= 5; ++i) lista += "<i><n>" + std::to_string(i) + "</n></i>";
  lista += "</l>";
  // The expected value comes from a reader that has read nothing else, so anything the shared
  // reader carries over from an earlier call shows up as a difference.
  auto fresco = [](const std::string& texto, int nivel, const char* tag, int item) {
    TLeitor f;
    f.Arquivo = texto;
    if (nivel == 2) f.rExtrai(1, "l");
    return f.rExtrai(nivel, tag, "", item);
  };
  TLeitor l;
  l.Arquivo = lista;
  ASSERT_FALSE(l.rExtrai(1, "l").empty());
  // The order goes forward, skips, turns back and starts again; item 6 is past the end of the five
  // and must be empty in both readers.
  for (int item : {1, 2, 3, 5, 6, 4, 1, 2}) {
    SCOPED_TRACE(item);
    EXPECT_EQ(l.rExtrai(2, "i", "", item), fresco(lista, 2, "i", item));
    // Both calls use level 2, so this one searches level 1 again and not the "i" just cut.
    EXPECT_EQ(l.rExtrai(2, "n", "", item), fresco(lista, 2, "n", item));
  }
  EXPECT_EQ(l.rExtrai(2, "i", "", 3), "<i><n>3</n></i>");
  EXPECT_EQ(l.rCampo(T::tcInt, "n").AsInteger(), 3);

  // The same length, other content: nothing of the last text is taken for it.
  std::string outra = lista;
  // Both pieces are 15 characters long. Item 2 is no longer an "i", so the third "i" now holds 4.
  outra.replace(outra.find("<i><n>2</n></i>"), 15, "<x><n>9</n></x>");
  ASSERT_EQ(outra.size(), lista.size());
  l.Arquivo = outra;
  EXPECT_EQ(l.rExtrai(1, "i", "", 2), fresco(outra, 1, "i", 2));
  EXPECT_EQ(l.rExtrai(1, "i", "", 3), "<i><n>4</n></i>");
  l.Arquivo = lista;
  EXPECT_EQ(l.rExtrai(1, "i", "", 3), "<i><n>3</n></i>");
  // Level 0 holds the whole text last assigned to Arquivo.
  EXPECT_EQ(l.Nivel[0], lista);
}
