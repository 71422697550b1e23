// The description an alert gives for a field is that field's own, as the
// layout documents it: a clerk who reads "Código do Município de início da
// prestação" knows which box to correct. Each row spoils one field of a good
// document; the alert's description is compared with the field's documentation
// in the official schema, read by xmllint.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cte/support/writer_fixture.h"
#include "cte/xml/writer.h"
#include "support/pki/pki.h"

namespace {

using namespace cte_test;
using dunel::test::RunCommand;
using dunel::test::ShellQuote;

// The documentation of element `tag` inside element `grupo` of the complex
// type `tipo` of the CT-e's basic types.
std::string DocumentacaoNoEsquema(const std::string& tipo, const std::string& grupo, const std::string& tag) {
  // Matches by local name, so the prefix the schema gives its own elements does not matter, and at
  // any depth below the preceding step.
  auto el = [](const std::string& nome) { return "//*[local-name()='element'][@name='" + nome + "']"; };
  // Narrows the search from the type to the group and then to the field, for example TCTe, ide,
  // cMunEnv. The same tag may occur in several groups, hence the three steps. The parentheses make
  // [1] pick the first match of the whole path and not the first at each level.
  const std::string caminho = "(//*[local-name()='complexType'][@name='" + tipo + "']" + el(grupo) + el(tag) + ")[1]";
  std::string saida;
  // normalize-space joins documentation broken over several lines into one line with single
  // spaces, and yields empty text when the path finds nothing. The expression holds quotes and
  // brackets, so it must be quoted for the shell.
  RunCommand("xmllint --nonet --xpath " +
                 ShellQuote("normalize-space(" + caminho +
                            "/*[local-name()='annotation']/*[local-name()='documentation'])") +
                 " " + ShellQuote(EsquemaCTe("cteTiposBasico_v4.00.xsd")),
             &saida);
  while (!saida.empty() && (saida.back() == '\n' || saida.back() == '\r')) saida.pop_back();
  // The line break xmllint puts after its result is gone by now; left in, it would make the later
  // comparison fail.
  return saida;
}

// The description in the writer's alert for `tag`, or "" without one.
std::string DescricaoNoAlerta(const std::vector<std::string>& alertas, const std::string& tag) {
  // The slash and the parenthesis enclose the whole name: a search for UFFim looks for "/UFFim("
  // and so passes over an alert for vBCUFFim.
  const std::string marca = "/" + tag + "(";
  for (const auto& a : alertas) {
    const size_t i = a.find(marca);
    if (i == std::string::npos) continue;
    const size_t ini = i + marca.size();
    // The description ends at ") - " and not at the first ")", so a parenthesis within it does not
    // cut it short. From "/cUF(Código IBGE da UF) - Conteúdo inválido." the result is "Código IBGE
    // da UF".
    const size_t fim = a.find(") - ", ini);
    if (fim != std::string::npos) return a.substr(ini, fim - ini);
  }
  return {};
}

struct Campo {
  // Serves three ends: the schema lookup, the search in the alerts and the name of the test.
  const char* tag;
  const char* tipo;   // the schema's type and element that hold it
  const char* grupo;
  // Must make this field raise an alert; without one the description found is empty and the test
  // fails.
  std::function<void(cte::TCTe&)> estraga;
};

void PrintTo(const Campo& c, std::ostream* os) { *os << c.tag; }

// Amounts beyond the field's digits, and a rate beyond its own.
const Currency kGrande = Valor(1e14);
const Currency kTaxaGrande = Valor(1000);

// Gives the group good values, with 12 being 12% of 100. A row calls it first and then overwrites
// one field; in the reverse order the bad value would be replaced by a good one.
void ICMS60(cte::TCTe& c) {
  c.imp.ICMS.SituTrib = dfe::TpcnCSTIcms::cst60;
  c.imp.ICMS.ICMS60.CST = dfe::TpcnCSTIcms::cst60;
  c.imp.ICMS.ICMS60.vBCSTRet = Valor(100);
  c.imp.ICMS.ICMS60.vICMSSTRet = Valor(12);
  c.imp.ICMS.ICMS60.pICMSSTRet = Valor(12);
}

// Here the situation and the group's own CST differ, cstICMSOutraUF against cst90, whereas ICMS60
// sets both to the same value.
void OutraUF(cte::TCTe& c) {
  c.imp.ICMS.SituTrib = dfe::TpcnCSTIcms::cstICMSOutraUF;
  c.imp.ICMS.ICMSOutraUF.CST = dfe::TpcnCSTIcms::cst90;
  c.imp.ICMS.ICMSOutraUF.pRedBCOutraUF = Valor(10);
  c.imp.ICMS.ICMSOutraUF.vBCOutraUF = Valor(100);
  c.imp.ICMS.ICMSOutraUF.pICMSOutraUF = Valor(12);
  c.imp.ICMS.ICMSOutraUF.vICMSOutraUF = Valor(12);
}

// The figures agree with each other: on a base of 100, the 18% internal rate less the 12%
// interstate rate leaves 6, all of it for the destination state, so the origin's share is 0. The
// 2% fund gives 2.
void UFFim(cte::TCTe& c) {
  auto& f = c.imp.ICMSUFFim;
  f.vBCUFFim = Valor(100);
  f.pFCPUFFim = Valor(2);
  f.pICMSUFFim = Valor(18);
  f.pICMSInter = Valor(12);
  f.vFCPUFFim = Valor(2);
  f.vICMSUFFim = Valor(6);
  f.vICMSUFIni = Valor(0);
}

// 61 plain letters, so the length is what is wrong with the value and not its characters.
const std::string kLongo(61, 'M');

// The spoiled values are an unknown municipality code, a name that is too long, the state "XX",
// and amounts or rates that are too large. The ICMS groups are looked up in the type TImp, the
// remaining fields in TCTe.
const Campo kCampos[] = {
    {"cMunEnv", "TCTe", "ide", [](cte::TCTe& c) { c.ide.cMunEnv = 1234567; }},
    {"xMunEnv", "TCTe", "ide", [](cte::TCTe& c) { c.ide.xMunEnv = kLongo; }},
    {"UFEnv", "TCTe", "ide", [](cte::TCTe& c) { c.ide.UFEnv = "XX"; }},
    {"cMunIni", "TCTe", "ide", [](cte::TCTe& c) { c.ide.cMunIni = 1234567; }},
    {"xMunIni", "TCTe", "ide", [](cte::TCTe& c) { c.ide.xMunIni = kLongo; }},
    {"UFIni", "TCTe", "ide", [](cte::TCTe& c) { c.ide.UFIni = "XX"; }},
    {"cMunFim", "TCTe", "ide", [](cte::TCTe& c) { c.ide.cMunFim = 1234567; }},
    {"xMunFim", "TCTe", "ide", [](cte::TCTe& c) { c.ide.xMunFim = kLongo; }},
    {"UFFim", "TCTe", "ide", [](cte::TCTe& c) { c.ide.UFFim = "XX"; }},
    {"vTotTrib", "TCTe", "imp", [](cte::TCTe& c) { c.imp.vTotTrib = kGrande; }},
    {"vBCSTRet", "TImp", "ICMS60", [](cte::TCTe& c) { ICMS60(c); c.imp.ICMS.ICMS60.vBCSTRet = kGrande; }},
    {"vICMSSTRet", "TImp", "ICMS60", [](cte::TCTe& c) { ICMS60(c); c.imp.ICMS.ICMS60.vICMSSTRet = kGrande; }},
    {"pICMSSTRet", "TImp", "ICMS60", [](cte::TCTe& c) { ICMS60(c); c.imp.ICMS.ICMS60.pICMSSTRet = kTaxaGrande; }},
    {"pRedBCOutraUF", "TImp", "ICMSOutraUF", [](cte::TCTe& c) { OutraUF(c); c.imp.ICMS.ICMSOutraUF.pRedBCOutraUF = kTaxaGrande; }},
    {"vBCOutraUF", "TImp", "ICMSOutraUF", [](cte::TCTe& c) { OutraUF(c); c.imp.ICMS.ICMSOutraUF.vBCOutraUF = kGrande; }},
    {"pICMSOutraUF", "TImp", "ICMSOutraUF", [](cte::TCTe& c) { OutraUF(c); c.imp.ICMS.ICMSOutraUF.pICMSOutraUF = kTaxaGrande; }},
    {"vICMSOutraUF", "TImp", "ICMSOutraUF", [](cte::TCTe& c) { OutraUF(c); c.imp.ICMS.ICMSOutraUF.vICMSOutraUF = kGrande; }},
    {"vBCUFFim", "TCTe", "ICMSUFFim", [](cte::TCTe& c) { UFFim(c); c.imp.ICMSUFFim.vBCUFFim = kGrande; }},
    {"pFCPUFFim", "TCTe", "ICMSUFFim", [](cte::TCTe& c) { UFFim(c); c.imp.ICMSUFFim.pFCPUFFim = kTaxaGrande; }},
    {"pICMSUFFim", "TCTe", "ICMSUFFim", [](cte::TCTe& c) { UFFim(c); c.imp.ICMSUFFim.pICMSUFFim = kTaxaGrande; }},
    {"pICMSInter", "TCTe", "ICMSUFFim", [](cte::TCTe& c) { UFFim(c); c.imp.ICMSUFFim.pICMSInter = kTaxaGrande; }},
    {"vFCPUFFim", "TCTe", "ICMSUFFim", [](cte::TCTe& c) { UFFim(c); c.imp.ICMSUFFim.vFCPUFFim = kGrande; }},
    {"vICMSUFFim", "TCTe", "ICMSUFFim", [](cte::TCTe& c) { UFFim(c); c.imp.ICMSUFFim.vICMSUFFim = kGrande; }},
    {"vICMSUFIni", "TCTe", "ICMSUFFim", [](cte::TCTe& c) { UFFim(c); c.imp.ICMSUFFim.vICMSUFIni = kGrande; }},
};

class DescricoesTest : public ::testing::TestWithParam<Campo> {};

TEST_P(DescricoesTest, AlertaDescreveOProprioCampo) {
  const Campo& campo = GetParam();
  const std::string esperada = DocumentacaoNoEsquema(campo.tipo, campo.grupo, campo.tag);
  // Needed because DescricaoNoAlerta also returns empty text when there is no alert: with an
  // undocumented field both sides would be empty and the comparison would pass without proving
  // anything.
  ASSERT_FALSE(esperada.empty()) << "the schema documents no " << campo.grupo << "/" << campo.tag;
  cte::TCTe c;
  PreencherCTeRodo(c);
  campo.estraga(c);
  cte::TCTeW w(c);
  // The return value is not used; a missing alert shows in the comparison below.
  w.GerarXml();
  // All the alerts are joined for the failure message, so a failing row shows what the writer did
  // report.
  std::string alertas;
  for (const auto& a : w.Gerador.ListaDeAlertas) alertas += a + "\n";
  EXPECT_EQ(DescricaoNoAlerta(w.Gerador.ListaDeAlertas, campo.tag), esperada) << alertas;
}

// Naming the tests by tag means that a tag can appear in just one row.
INSTANTIATE_TEST_SUITE_P(Campos, DescricoesTest, ::testing::ValuesIn(kCampos),
                         [](const auto& info) { return std::string(info.param.tag); });

}  // namespace
