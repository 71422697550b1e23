/*
 * Drives TGerador field by field and compares the XML it builds, the alerts it collects and the
 * files it saves. wGrupo opens and closes groups and keeps the path shown in alerts, while wCampo
 * formats a value, checks it against its limits and appends the element; a breach is noted in
 * ListaDeAlertas and does not stop the writing. Text and alerts pile up in the generator, so tests
 * that share one count on the order of their calls. The output is also given to xmllint and read
 * back through TLeitor.
 */
#include "dfe/xml/writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dfe/xml/reader.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "support/command.h"
#include "support/temp_dir.h"

namespace pu = platform::util;
using namespace dfe;
using T = TpcnTipoCampo;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Puts the parts of an alert between bars, so tests can compare path, id, tag, description and
// message exactly.
const char* const kFormatoEmissor = "%TAGNIVEL%|%ID%|%TAG%|%DESCRICAO%|%MSG%";
// Groups whose opening matches one of these pieces are left out of the path. That is why the
// alerts below show "<emit>" alone, though it was opened inside CTe and infCte.
const char* const kIgnorarCTe = "|?xml version|CTe xmlns|infCte versao|ObsCont|ObsFisco|";

// xmllint's verdict: empty when well-formed, its messages otherwise.
std::string Xmllint(const std::string& xml, bool& ok) {
  test_support::TempDir tmp;
  std::string arq = tmp.Write("doc.xml", xml);
  auto r = test_support::RunShell("xmllint --noout '" + arq + "'");
  // Success is judged by the exit status, so xmllint must be installed for the test to pass.
  ok = r.status == 0;
  return r.output;
}

// One field written on its own.
std::string Campo(T tipo, int16_t min, int16_t max, int16_t occ, const TValor& v, TGerador* g = nullptr) {
  // A generator passed in keeps its options and its alerts from one call to the next; only the XML
  // text is cleared. EmptyValues and DecimalOptions rely on this when they check the alerts of
  // several calls together.
  TGerador local;
  TGerador& w = g ? *g : local;
  w.ArquivoFormatoXML.clear();
  w.wCampo(tipo, "#1", "f", min, max, occ, v, "Campo");
  return w.ArquivoFormatoXML;
}

// Starts each test inside an open emit group, under the headings a CT-e has, with the
// bar-separated alert format.
class AlertasCTe : public testing::Test {
protected:
  void SetUp() override {
    g.Opcoes.FormatoAlerta = kFormatoEmissor;
    g.IgnorarTagNivel = kIgnorarCTe;
    g.wGrupo("?xml version=\"1.0\" encoding=\"UTF-8\"?", "", false);
    g.wGrupo("CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"");
    g.wGrupo("infCte versao=\"4.00\" Id=\"CTe1\"", "#001");
    g.wGrupo("emit", "#097");
  }
  TGerador g;
};

}  // namespace

TEST_F(AlertasCTe, IssuerFormatForEachBreach) {
  // Five fields, one breach each: IE is required but empty, xNome has 1 character of at least 2,
  // xFant has 11 of at most 5, fone holds a hyphen, and vTPrest has three decimals where two are
  // allowed.
  g.wCampo(T::tcStr, "#099", "IE", 2, 14, 1, "", "Inscrição Estadual do Emitente");
  g.wCampo(T::tcStr, "#100", "xNome", 2, 60, 1, "A", "Razão social");
  g.wCampo(T::tcStr, "#101", "xFant", 1, 5, 0, "Transportes", "Nome fantasia");
  g.wCampo(T::tcEsp, "#102", "fone", 6, 14, 0, "11-5555", "Telefone");
  g.wCampo(T::tcDe2, "#103", "vTPrest", 1, 15, 1, 10.257, "Valor total");
  g.wGrupo("/emit");
  g.wGrupo("infQ", "#200");
  // wAlerta records a message directly, with no field written; the path is that of the group open
  // at the time, here infQ.
  g.wAlerta("#200", "infQ", "Informações de quantidades da Carga", std::string(kMsgMaiorMaximo) + "10");
  g.wGrupo("/infQ");

  EXPECT_THAT(g.ListaDeAlertas,
              ElementsAre("<emit>|#099|IE|Inscrição Estadual do Emitente|Nenhum valor informado",
                          "<emit>|#100|xNome|Razão social|Tamanho menor que o mínimo permitido [A]",
                          "<emit>|#101|xFant|Nome fantasia|Tamanho maior que o máximo permitido [Transportes]",
                          "<emit>|#102|fone|Telefone|Conteúdo inválido",
                          "<emit>|#103|vTPrest|Valor total|Numero máximo de casas decimais permitidas 2",
                          "<infQ>|#200|infQ|Informações de quantidades da Carga|"
                          "Número de ocorrências maior que o máximo permitido - Máximo 10"));
  // The values are written whatever the alerts say.
  EXPECT_THAT(g.ArquivoFormatoXML, HasSubstr("<IE/><xNome>A</xNome><xFant>Transportes</xFant><fone>11-5555</fone>"
                                             "<vTPrest>10.26</vTPrest></emit><infQ></infQ>"));
}

TEST_F(AlertasCTe, DefaultFormatAndBlankMessages) {
  // Undoes the format chosen in SetUp to see the built-in one; the blanks around the id and the
  // description are trimmed in the alert.
  g.Opcoes.FormatoAlerta = TGeradorOpcoes().FormatoAlerta;
  g.wCampo(T::tcStr, " #099 ", "IE", 2, 14, 1, "", " IE ");
  g.wAlerta("#1", "x", "y", "   ");  // a blank message is no alert
  ASSERT_EQ(g.ListaDeAlertas.size(), 1u);
  EXPECT_EQ(g.ListaDeAlertas[0], "TAG:<emit> ID:#099/IE(IE) - Nenhum valor informado.");
}

TEST(TGerador, WrittenFormOfEachFieldType) {
  // The 600 milliseconds must be cut off, not rounded: the times below end in 09.
  const pu::TDateTime quando = pu::EncodeDateTime(2024, 3, 5, 7, 8, 9, 600);
  // For numbers, min is a width filled with zeros on the left: 7 with min 3 gives 007. The decimal
  // point is not counted, so 1.5 with min 6 gives 0001.50, six digits. Halves round away from
  // zero, and 2.675 gives 2.68 although its binary value lies slightly below the half. Text that
  // is no number is written as zero, with two decimals even for tcDe4.
  struct Caso {
    T tipo;
    int16_t min, max;
    TValor valor;
    const char* esperado;
  } casos[] = {
      {T::tcStr, 1, 60, "  Rua  Um  ", "<f>Rua Um</f>"},
      {T::tcInt, 3, 5, 7, "<f>007</f>"},
      {T::tcInt, 1, 5, "007", "<f>7</f>"},
      {T::tcInt, 1, 5, "sete", "<f>0</f>"},
      {T::tcInt, 1, 5, 7.5, "<f>0</f>"},
      {T::tcInt64, 1, 15, 123456789012LL, "<f>123456789012</f>"},
      {T::tcDat, 10, 10, quando, "<f>2024-03-05</f>"},
      {T::tcDatHor, 19, 19, quando, "<f>2024-03-05T07:08:09</f>"},
      {T::tcEsp, 1, 20, " 0123 ", "<f>0123</f>"},
      {T::tcDe1, 1, 15, 2.25, "<f>2.3</f>"},
      {T::tcDe2, 1, 15, 2.675, "<f>2.68</f>"},
      {T::tcDe2, 1, 15, -2.675, "<f>-2.68</f>"},
      {T::tcDe2, 1, 15, pu::Currency::FromRaw(12345), "<f>1.23</f>"},
      {T::tcDe2, 1, 15, "1,5", "<f>1.50</f>"},
      {T::tcDe3, 1, 15, 1.0, "<f>1.000</f>"},
      {T::tcDe4, 1, 15, 0.00005, "<f>0.0001</f>"},
      {T::tcDe5, 1, 15, 1.5, "<f>1.50000</f>"},
      {T::tcDe6, 1, 15, 1.5, "<f>1.500000</f>"},
      {T::tcDe7, 1, 15, 1.5, "<f>1.5000000</f>"},
      {T::tcDe8, 1, 15, 1.5, "<f>1.50000000</f>"},
      {T::tcDe10, 1, 15, 1.5, "<f>1.5000000000</f>"},
      {T::tcDe2, 6, 15, 1.5, "<f>0001.50</f>"},
      {T::tcDe4, 1, 15, "abc", "<f>0.00</f>"},
      {T::tcHor, 8, 8, quando, "<f>07:08:09</f>"},
      {T::tcDatCFe, 8, 8, quando, "<f>20240305</f>"},
      {T::tcHorCFe, 6, 6, quando, "<f>070809</f>"},
      {T::tcDatVcto, 10, 10, quando, "<f>05/03/2024</f>"},
      {T::tcDatHorCFe, 14, 14, quando, "<f>20240305070809</f>"},
      {T::tcDatBol, 8, 8, quando, "<f>05032024</f>"},
      {T::tcBoolStr, 4, 5, true, "<f>true</f>"},
      {T::tcBoolStr, 4, 5, false, "<f>false</f>"},
      {T::tcStrOrig, 1, 10, " a ", "<f>a</f>"},  // the XML filter trims; the value itself is not
      {T::tcNumStr, 5, 5, " 42 ", "<f>00042</f>"},
      {T::tcDat, 10, 10, "2024-03-05", "<f>2024-03-05</f>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.esperado));
    // One occurrence is required here, so a zero is written instead of being left out.
    EXPECT_EQ(Campo(c.tipo, c.min, c.max, 1, c.valor), c.esperado);
  }
}

TEST(TGerador, DecimalOptions) {
  TGerador g;
  g.Opcoes.DecimalChar = ',';
  // 0.125 rounds up to 0,13, and its third decimal raises the first of the two alerts checked at
  // the end.
  EXPECT_EQ(Campo(T::tcDe2, 1, 15, 0, 0.125, &g), "<f>0,13</f>");
  g.Opcoes.DecimalChar = '.';
  // Only decimals that are all zero are dropped: 15.0 becomes 15, but 15.5 keeps both places.
  g.Opcoes.SuprimirDecimais = true;
  EXPECT_EQ(Campo(T::tcDe2, 1, 15, 0, 15.0, &g), "<f>15</f>");
  EXPECT_EQ(Campo(T::tcDe2, 1, 15, 0, 15.5, &g), "<f>15.50</f>");
  // The sizes are not widened for the separator: 15.50 is five characters.
  EXPECT_EQ(Campo(T::tcDe2, 1, 4, 0, 15.5, &g), "<f>15.50</f>");
  // The length is measured on the written 15.50, while the alert quotes the value as given, 15.5.
  EXPECT_THAT(g.ListaDeAlertas, ElementsAre(HasSubstr("Numero máximo de casas decimais permitidas 2"),
                                            HasSubstr("Tamanho maior que o máximo permitido [15.5]")));
}

TEST(TGerador, EmptyValues) {
  TGerador g;
  // An optional field that is blank leaves neither element nor alert; the same field with one
  // required occurrence leaves both an empty element and an alert.
  EXPECT_EQ(Campo(T::tcStr, 2, 10, 0, "   ", &g), "");
  EXPECT_TRUE(g.ListaDeAlertas.empty());
  EXPECT_EQ(Campo(T::tcStr, 2, 10, 1, "   ", &g), "<f/>");
  EXPECT_THAT(g.ListaDeAlertas, ElementsAre(HasSubstr("Nenhum valor informado.")));
  // Zero is a value for a required number and raises no alert, but it counts as empty when the
  // field is optional.
  EXPECT_EQ(Campo(T::tcDe2, 1, 15, 1, 0.0, &g), "<f>0.00</f>");
  EXPECT_EQ(Campo(T::tcDe2, 1, 15, 0, 0.0, &g), "");
  EXPECT_EQ(Campo(T::tcInt, 1, 5, 0, 0, &g), "");
  EXPECT_EQ(Campo(T::tcInt, 1, 5, 1, 0, &g), "<f>0</f>");
  // A default TDateTime counts as no date.
  EXPECT_EQ(Campo(T::tcDat, 10, 10, 0, pu::TDateTime(), &g), "");
  EXPECT_EQ(Campo(T::tcDat, 10, 10, 1, pu::TDateTime(), &g), "<f/>");
  // Changes only the form of an empty element, from the short one to a pair of tags; the alert is
  // raised either way.
  g.Opcoes.TagVaziaNoFormatoResumido = false;
  EXPECT_EQ(Campo(T::tcDat, 10, 10, 1, pu::TDateTime(), &g), "<f></f>");
  // One from the blank text and two from the empty dates; the zeros added none.
  EXPECT_EQ(g.ListaDeAlertas.size(), 3u);

  g.ArquivoFormatoXML.clear();
  g.wCampo(T::tcStr, "#1", "f", 1, 10, -1, "", "nada");  // below 0: no element, no alert
  EXPECT_EQ(g.ArquivoFormatoXML, "");
  EXPECT_EQ(g.ListaDeAlertas.size(), 3u);

  // Dates and booleans refuse a value they cannot convert, unlike the numeric types, which write
  // zero.
  EXPECT_THROW(Campo(T::tcDat, 10, 10, 1, "ontem"), pu::EConvertError);
  EXPECT_THROW(Campo(T::tcBoolStr, 4, 5, 1, 1.5), pu::EConvertError);
}

TEST(TGerador, TextFilterAttributesAndPrefix) {
  TGerador g;
  // The filter takes off accents and escapes & and the angle brackets.
  g.wCampo(T::tcStr, "#1", "xObs", 1, 60, 1, "Pão & <vinho>", "Obs");
  // The false argument turns the filter off; with it on, the CDATA marks would be escaped as text.
  g.wCampo(T::tcStr, "#2", "xCDATA", 1, 60, 1, "<![CDATA[a&b]]>", "Obs", false);
  // The prefix goes on the opening and the closing tag, and only on fields written from here on.
  g.Prefixo = "ns:";
  // The blanks around the attribute text are trimmed and a single one is put after the name.
  g.wCampo(T::tcStr, "#3", "nome", 1, 60, 1, "X", "Obs", true, " Id=\"a\" ");
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<xObs>Pao &amp; &lt;vinho&gt;</xObs><xCDATA><![CDATA[a&b]]></xCDATA><ns:nome Id=\"a\">X</ns:nome>");
  TGerador comAcento;
  comAcento.Opcoes.RetirarAcentos = false;
  // The CRLF inside the value is replaced by this text.
  comAcento.Opcoes.QuebraLinha = "|";
  comAcento.wCampo(T::tcStr, "#1", "x", 1, 60, 1, "Ação\r\nfim", "Obs");
  EXPECT_EQ(comAcento.ArquivoFormatoXML, "<x>Ação|fim</x>");
}

TEST(TGerador, SomenteValidarWritesOnlyGroups) {
  // One field too long and one required but empty, so both generators have two alerts to agree on.
  auto escrever = [](TGerador& g) {
    g.wGrupo("emit");
    g.wCampo(T::tcStr, "#1", "xNome", 2, 5, 1, "Transportadora", "Nome");
    g.wCampo(T::tcStr, "#2", "IE", 2, 5, 1, "", "IE");
    g.wGrupo("/emit");
  };
  TGerador normal, validar;
  validar.Opcoes.SomenteValidar = true;
  escrever(normal);
  escrever(validar);
  EXPECT_EQ(validar.ListaDeAlertas, normal.ListaDeAlertas);
  EXPECT_EQ(validar.ListaDeAlertas.size(), 2u);
  EXPECT_EQ(validar.ArquivoFormatoXML, "<emit></emit>");
}

TEST(TGerador, CNPJAndCPF) {
  // Punctuation is removed first; then 11 digits make a CPF and 14 a CNPJ. With zeros set, nine
  // digits are padded to 11. An empty number that is required becomes 14 zeros without an alert,
  // and a wrong check digit is written as given with one alert.
  struct Caso {
    const char* numero;
    bool obrigatorio, zeros;
    const char* xml;
    size_t alertas;
  } casos[] = {
      {"123.456.789-09", true, true, "<CPF>12345678909</CPF>", 0},
      {"11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", 0},
      {"", true, true, "<CNPJ>00000000000000</CNPJ>", 0},
      {"", false, false, "", 0},
      {"123456789", false, true, "<CPF>00123456789</CPF>", 1},  // padded, then the CPF check fails
      {"112223330001", true, false, "<CNPJ>112223330001</CNPJ>", 2},
      {"11222333000182", true, true, "<CNPJ>11222333000182</CNPJ>", 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.numero);
    TGerador g;
    g.Opcoes.FormatoAlerta = kFormatoEmissor;
    g.wCampoCNPJCPF("#10", "#11", c.numero, c.obrigatorio, c.zeros);
    EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
    EXPECT_EQ(g.ListaDeAlertas.size(), c.alertas);
  }
  // Shows the two alerts of the 12-digit case: one for the CNPJ itself and one for the pair, under
  // both ids. The path is empty because no group was opened.
  TGerador g;
  g.Opcoes.FormatoAlerta = kFormatoEmissor;
  g.wCampoCNPJCPF("#10", "#11", "112223330001", true, false);
  EXPECT_THAT(g.ListaDeAlertas, ElementsAre("|#10|CNPJ|CNPJ|Conteúdo inválido", "|#10-#11|CNPJ-CPF|CNPJ/CPF|Conteúdo inválido"));

  // The single-number writers take a country code: with 1058 the number is checked and written,
  // with 32 its digits are left out and no alert is raised.
  TGerador p;
  p.Opcoes.FormatoAlerta = kFormatoEmissor;
  p.wCampoCNPJ("#98", "11.222.333/0001-81", 1058, true);
  p.wCampoCNPJ("#98", "11.222.333/0001-80", 1058, true);
  p.wCampoCPF("#99", "123", 1058, true);
  p.wCampoCNPJ("#98", "123", 32, true);  // abroad: an empty element
  EXPECT_EQ(p.ArquivoFormatoXML, "<CNPJ>11222333000181</CNPJ><CNPJ>11222333000180</CNPJ><CPF>123</CPF><CNPJ/>");
  // The first CNPJ passes, the second fails on its last digit. "123" raises two alerts, for its
  // length and for its content, and is written without padding.
  EXPECT_THAT(p.ListaDeAlertas, ElementsAre("|#98|CNPJ|CNPJ(MF)|Conteúdo inválido",
                                            "|#99|CPF|CPF|Tamanho menor que o mínimo permitido [123]",
                                            "|#99|CPF|CPF|Conteúdo inválido"));
}

TEST(TGerador, GroupPathAndIndentation) {
  TGerador g;
  g.Opcoes.IdentarXML = true;
  g.Opcoes.TamanhoIdentacao = 2;
  g.wGrupo("infCTeNorm");
  g.wGrupo("det nItem=\"1\"");
  g.wGrupo("prod");
  // The path keeps the opening tags whole, attributes included, so closing det has to find it by
  // name although nItem follows.
  EXPECT_EQ(g.TagNivel, "<infCTeNorm><det nItem=\"1\"><prod>");
  g.wCampo(T::tcStr, "#1", "x", 1, 5, 1, "a");
  g.wGrupo("/prod");
  g.wGrupo("/det");  // a "det" group is cut with whatever it still holds
  EXPECT_EQ(g.TagNivel, "<infCTeNorm>");
  g.wGrupo("/infCTeNorm");
  EXPECT_EQ(g.TagNivel, "");
  // The depth must be back at zero once the groups are closed, or the next one written would start
  // indented.
  EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
  // Each level adds two blanks, and lines end in CRLF.
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<infCTeNorm>\r\n  <det nItem=\"1\">\r\n    <prod>\r\n      <x>a</x>\r\n    </prod>\r\n  </det>\r\n"
            "</infCTeNorm>\r\n");
}

TEST(TGerador, OutputIsWellFormedForXmllint) {
  // Indentation adds line breaks and blanks between elements, so both layouts are checked.
  for (bool identar : {false, true}) {
    SCOPED_TRACE(identar);
    TGerador g;
    g.Opcoes.IdentarXML = identar;
    g.IgnorarTagNivel = kIgnorarCTe;
    g.wGrupo("?xml version=\"1.0\" encoding=\"UTF-8\"?", "", false);
    g.wGrupo("CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"");
    g.wGrupo("infCte versao=\"4.00\" Id=\"CTe1\"");
    // Quotes, an ampersand, an angle bracket, an accent and a line break in one value: the
    // characters most likely to break the markup.
    g.wCampo(T::tcStr, "#1", "xObs", 1, 200, 1, "Frete \"urgente\" & <frágil> 'sim'\nlinha 2");
    // Required and empty, so this raises an alert; only the form of the XML is judged here.
    g.wCampo(T::tcStr, "#2", "vazio", 1, 10, 1, "");
    g.wCampo(T::tcDatHor, "#3", "dhEmi", 19, 19, 1, pu::EncodeDateTime(2024, 1, 2, 3, 4, 5));
    g.wCampo(T::tcDe2, "#4", "vTPrest", 1, 15, 1, 1234.5);
    g.wCampoCNPJCPF("#5", "#6", "11222333000181");
    g.wGrupo("/infCte");
    g.wGrupo("/CTe");
    bool ok = false;
    std::string msg = Xmllint(g.ArquivoFormatoXML, ok);
    EXPECT_TRUE(ok) << msg << "\n" << g.ArquivoFormatoXML;
  }
}

TEST(TGerador, RoundTripThroughTheReader) {
  const pu::TDateTime quando = pu::EncodeDateTime(2023, 11, 30, 23, 59, 58);
  // Min is 1 for all rows, so no value is padded with zeros and the text read back can be compared
  // with the one given.
  struct Caso {
    T tipo;
    int16_t max;
    TValor valor;
    T lido;  // the types the reader cannot take back are read as text
  } casos[] = {
      {T::tcStr, 60, "Fábrica & Cia <Ltda>", T::tcStr},
      {T::tcInt, 9, 123456, T::tcInt},
      {T::tcDat, 10, pu::DateOf(quando), T::tcDat},
      {T::tcDatHor, 19, quando, T::tcDatHor},
      {T::tcEsp, 44, "00123", T::tcEsp},
      {T::tcDe1, 15, 1.5, T::tcDe1},
      {T::tcDe2, 15, 1234.56, T::tcDe2},
      {T::tcDe3, 15, 0.125, T::tcDe3},
      {T::tcDe4, 15, 9.8765, T::tcDe4},
      {T::tcDe5, 15, 1.23456, T::tcDe5},
      {T::tcDe6, 15, 1.234567, T::tcDe6},
      {T::tcDe7, 15, 1.2345678, T::tcDe7},
      {T::tcDe8, 15, 1.23456789, T::tcDe8},
      {T::tcDe10, 15, 1.0123456789, T::tcDe10},
      {T::tcHor, 8, pu::TimeOf(quando), T::tcHor},
      {T::tcDatCFe, 8, pu::DateOf(quando), T::tcDatCFe},
      {T::tcHorCFe, 6, pu::TimeOf(quando), T::tcHorCFe},
      {T::tcDatVcto, 10, pu::DateOf(quando), T::tcDatVcto},
      {T::tcDatHorCFe, 14, quando, T::tcDatHorCFe},
      {T::tcBoolStr, 5, true, T::tcStr},
      {T::tcStrOrig, 10, "abc", T::tcStr},
      {T::tcNumStr, 10, "77", T::tcStr},
      {T::tcInt64, 15, 9876543210LL, T::tcInt64},
      {T::tcDatBol, 8, pu::DateOf(quando), T::tcDatBol},
  };
  TGerador g;
  // With accents removed, "Fábrica" would come back different from what was written.
  g.Opcoes.RetirarAcentos = false;
  g.wGrupo("r");
  // Numbered names let the reading loop below find a field by its row.
  for (size_t i = 0; i < std::size(casos); ++i)
    g.wCampo(casos[i].tipo, "#", "f" + std::to_string(i), 1, casos[i].max, 1, casos[i].valor);
  g.wGrupo("/r");
  // An alert would mean a value did not fit its limits, and comparing it after that would prove
  // little.
  ASSERT_TRUE(g.ListaDeAlertas.empty()) << g.ListaDeAlertas[0];

  TLeitor l;
  l.Arquivo = g.ArquivoFormatoXML;
  ASSERT_FALSE(l.rExtrai(1, "r").empty());
  for (size_t i = 0; i < std::size(casos); ++i) {
    const auto& c = casos[i];
    SCOPED_TRACE("f" + std::to_string(i));
    TValor lido = l.rCampo(c.lido, "f" + std::to_string(i));
    // The comparison follows the type of the value given, not of the one read. Dates are counted
    // in days, so 1e-9 allows for less than a tenth of a millisecond.
    if (c.valor.IsDateTime()) {
      EXPECT_NEAR(lido.AsDateTime().Value(), c.valor.AsDateTime().Value(), 1e-9);
    } else if (c.valor.IsDouble()) {
      EXPECT_DOUBLE_EQ(lido.AsDouble(), c.valor.AsDouble());
    } else if (c.valor.IsInteger()) {
      EXPECT_EQ(lido.AsInt64(), c.valor.AsInt64());
    } else if (c.valor.IsBoolean()) {
      // Written from a boolean but read as text, hence the word.
      EXPECT_EQ(lido.AsString(), "true");
    } else if (c.tipo == T::tcNumStr) {
      EXPECT_EQ(lido.AsString(), "77");
    } else {
      EXPECT_EQ(lido.AsString(), c.valor.AsString());
    }
  }
}

TEST(TGerador, SavesTheTextInItsEncoding) {
  test_support::TempDir tmp;
  std::filesystem::path pasta = tmp.path;
  TGerador g;
  g.Opcoes.RetirarAcentos = false;
  // wTexto puts the declaration in as it is; as a field it would be escaped.
  g.wTexto("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  g.wCampo(T::tcStr, "#1", "x", 1, 10, 1, "ação");
  // XML is the default format: the text is saved in UTF-8, and a CRLF is added at the end.
  ASSERT_TRUE(g.SalvarArquivo((pasta / "a.xml").string()));
  EXPECT_EQ(*pu::ReadFileBytes((pasta / "a.xml").string()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x>ação</x>\r\n");

  TGerador t;
  t.ArquivoFormatoTXT = "ação";
  // The TXT form is saved in ANSI, one byte for each accented letter: E7 and E3.
  ASSERT_TRUE(t.SalvarArquivo((pasta / "a.txt").string(), TpcnFormatoGravacao::fgTXT));
  EXPECT_EQ(*pu::ReadFileBytes((pasta / "a.txt").string()), "a\xE7\xE3o\r\n");
  // A file where a folder should be.
  EXPECT_FALSE(t.SalvarArquivo((pasta / "a.txt" / "b.txt").string(), TpcnFormatoGravacao::fgTXT));
}
