// Bad inputs and the alert lines the writer gives for them. The document is
// written in every case; the base model raises no alert at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cte/xml/writer.h"
#include "cte/support/writer_fixture.h"

namespace {

using namespace cte_test;

// Starts from a filled road CT-e, lets each row spoil it, runs the writer and compares its whole
// alert list, in order, with the lines the row expects. A row therefore has to leave everything
// else in the model valid, since one additional alert fails it. GerarXml must return false and the
// text must still hold the closing root tag. The rows cover exceeded occurrence limits, bad keys
// and codes, missing values and wrong sizes. kMaximo is the common part of the limit messages,
// completed by Maximo.
constexpr const char* kMaximo = "Número de ocorrências maior que o máximo permitido - Máximo ";

struct Caso {
  const char* nome;
  // Receives the writer as well as the model because a row may need to change one of the writer's
  // options, as the SUFRAMA row does.
  std::function<void(cte::TCTe&, cte::TCTeW&)> ajustar;
  // The complete list in the order the writer raises it, not a sample of it.
  std::vector<std::string> alertas;
};

// Found by GoogleTest through the type's namespace; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

// Builds the full line for an exceeded limit. With "<compl>", "#091/ObsCont" and "10" it starts
// "TAG:<compl> ID:#091/ObsCont(" and ends "- Máximo 10.".
std::string Maximo(const std::string& nivel, const std::string& idTag, const std::string& desc, const std::string& n) {
  return "TAG:" + nivel + " ID:" + idTag + "(" + desc + ") - " + kMaximo + n + ".";
}

// Turns the road model into a passenger CT-e OS: model 67, sender and recipient emptied, the
// customer moved to toma. The service description and TAF are filled as well, so that the row
// using it gets the route limit alert and no other.
void ParaOS(cte::TCTe& c) {
  c.ide.modelo = 67;
  c.ide.tpServ = cte::TpcteTipoServico::tsTranspPessoas;
  c.rem = {};
  c.dest = {};
  c.toma.CNPJCPF = "11222333000181";
  c.toma.IE = "222222222222";
  c.toma.xNome = "TOMADOR";
  Endereco(c.toma.enderToma, "AV PAULISTA", 3550308, "SAO PAULO", "SP");
  c.infCTeNorm.infServico.xDescServ = "PASSAGEIROS";
  c.infCTeNorm.rodoOS.TAF = "123456789012";
}

// The level text is the field writer's: a group opened with attributes (the
// CT-e OS root, infModal) stays in it, as the closing tag does not match it.
const Caso kCasos[] = {
    {"ObsContAcimaDe10",
     [](cte::TCTe& c, cte::TCTeW&) {
       // Ten additions pass a limit of ten because the filled model already has an ObsCont. The
       // other limit rows add one more than the limit themselves.
       for (int i = 0; i < 10; ++i) c.compl_.ObsCont.New() = {"Campo", "Texto"};
     },
     {Maximo("<compl>", "#091/ObsCont", "Observações de interesse do Contribuite", "10")}},
    {"PassagensAcimaDe990",
     [](cte::TCTe& c, cte::TCTeW&) {
       // One above the limit of 990, with each entry given a name so that the count is all that is
       // wrong.
       for (int i = 0; i < 991; ++i) c.compl_.fluxo.pass.New().xPass = "P";
     },
     {Maximo("<compl><fluxo>", "#065/pass", "Passagens", "990")}},
    {"OrdensDeColetaAcimaDe10",
     [](cte::TCTe& c, cte::TCTeW&) {
       // Each order is filled in full, with nOcc running from 1 to 11, so the excess over ten is
       // the sole alert.
       for (int i = 0; i < 11; ++i) {
         auto& o = c.infCTeNorm.rodo.occ.New();
         o.nOcc = i + 1;
         o.dEmi = pu::EncodeDate(2024, 3, 1);
         o.emiOcc = {"11222333000181", "", "222222222222", "SP", ""};
       }
     },
     {Maximo("<infCTeNorm><infModal versaoModal=\"4.00\"><rodo>", "#06/occ", "Ordens de Coleta associados", "10")}},
    {"PercursoAcimaDe25",
     [](cte::TCTe& c, cte::TCTeW&) {
       ParaOS(c);
       // 26 entries against a limit of 25. This group has no description, so the expected line
       // reads "#023/infPercurso() - ".
       for (int i = 0; i < 26; ++i) c.ide.infPercurso.New().UFPer = "MG";
     },
     {Maximo("<CTeOS xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><ide>", "#023/infPercurso", "", "25")}},
    {"AutorizadosAcimaDe10",
     [](cte::TCTe& c, cte::TCTeW&) {
       // The same CNPJ is repeated eleven times; the repetition raises no alert, just the count
       // does.
       for (int i = 0; i < 11; ++i) c.autXML.New().CNPJCPF = "12345678000195";
     },
     {Maximo("<infModal versaoModal=\"4.00\">", "#415/autXML", "Autorizados para download do XML do DF-e", "10")}},
    {"ChaveDeNFeInvalida",
     [](cte::TCTe& c, cte::TCTeW&) { c.infCTeNorm.infDoc.infNFe[0].chave = "35240311222333000181550010000000011000000010"; },
     {"TAG:<infCTeNorm><infDoc><infNFe> ID:#298/chave(Chave de acesso das NF-e referenciadas) - Conteúdo inválido."}},
    {"ChaveComplementadaInvalida",
     [](cte::TCTe& c, cte::TCTeW&) {
       c.ide.tpCTe = cte::TpcteTipoCTe::tcComplemento;
       // This key has 34 digits where an access key has 44. Both the size check and the key check
       // report it, in that order and each with its own description, so a wrong size does not end
       // the checking.
       c.infCteComp10.New().chCTe = "3524031234567800019557001000000100";
     },
     {"TAG:<infCteComp> ID:#383/chCTe(Chave do DFe) - Tamanho menor que o mínimo permitido "
      "[3524031234567800019557001000000100].",
      "TAG:<infCteComp> ID:#383/chCTe(Chave de acesso do CT-e referenciado) - Conteúdo inválido."}},
    {"NaturezaDaOperacaoAusente", [](cte::TCTe& c, cte::TCTeW&) { c.ide.natOp = "  "; },
     {"TAG:<ide> ID:#008/natOp(Descrição da Natureza da Operação) - Nenhum valor informado."}},
    {"CodigoDaUFInvalido",
     [](cte::TCTe& c, cte::TCTeW&) { c.ide.cUF = 99; },
     {"TAG:<ide> ID:#005/cUF(Código IBGE da UF) - Conteúdo inválido."}},
    {"RNTRCIsentoComBrancoNaoEIsento", [](cte::TCTe& c, cte::TCTeW&) { c.infCTeNorm.rodo.RNTRC = " ISENTO"; },
     {"TAG:<infCTeNorm><infModal versaoModal=\"4.00\"><rodo> ID:#02/RNTRC(Registro Nacional de Transportadores Rodoviários de Carga) - "
      "Nenhum valor informado."}},
    {"SUFRAMACurtaEInvalida",
     [](cte::TCTe& c, cte::TCTeW& w) {
       // With registration checks switched on, the state registrations of the three parties are
       // set to values that pass, one of them with punctuation. What remains to report is the ISUF
       // of the recipient.
       w.Opcoes.ValidarInscricoes = true;
       c.emit.IE = "110.042.490.114";
       c.rem.IE = "110042490114";
       c.dest.IE = "ISENTO";
       // Three digits raise two alerts, first for the size and then for the content.
       c.dest.ISUF = "123";
     },
     {"TAG:<dest> ID:#184/ISUF(Inscrição na SUFRAMA) - Tamanho menor que o mínimo permitido [123].",
      "TAG:<dest> ID:#184/ISUF(Inscrição na SUFRAMA) - Conteúdo inválido."}},
    {"DesoneracaoSemBeneficio",
     [](cte::TCTe& c, cte::TCTeW&) {
       c.imp.ICMS.SituTrib = dfe::TpcnCSTIcms::cst20;
       c.imp.ICMS.ICMS20.CST = dfe::TpcnCSTIcms::cst20;
       c.imp.ICMS.ICMS20.vBC = Valor(100);
       c.imp.ICMS.ICMS20.pRedBC = Valor(10);
       c.imp.ICMS.ICMS20.pICMS = Valor(12);
       // Agrees with the fields above: 100 less 10% is 90, and 12% of 90 is 10.8.
       c.imp.ICMS.ICMS20.vICMS = Valor(10.8);
       // A relieved amount makes the benefit code necessary. cBenef is left unset, which gives the
       // alert for a missing value.
       c.imp.ICMS.ICMS20.vICMSDeson = 12.5;
     },
     {"TAG:<imp><ICMS><ICMS20> ID:#228/cBenef(Código do Benefício Fiscal) - Nenhum valor informado."}},
    // The cargo unit inside a transport unit has a field number of its own,
    // apart from the transport unit's quantity after it.
    {"QuantidadesRateadasDaUnidadeEDaCargaDentroDela",
     [](cte::TCTe& c, cte::TCTeW&) {
       auto& t = c.infCTeNorm.infDoc.infNFe[0].infUnidTransp.New();
       t.tpUnidTransp = dfe::TpcnUnidTransp::utRodoReboque;
       t.idUnidTransp = "REB1";
       // The two quantities differ, 2345.5 here and 1234.5 in the cargo unit, so the value in
       // brackets shows which one an alert is about. The inner unit is reported first.
       t.qtdRat = 2345.5;
       auto& u = t.infUnidCarga.New();
       u.tpUnidCarga = dfe::TpcnUnidCarga::ucPallet;
       u.idUnidCarga = "PAL2";
       u.qtdRat = 1234.5;
     },
     {"TAG:<infCTeNorm><infDoc><infNFe><infUnidTransp><infUnidCarga> ID:#311/qtdRat(Quantidade Rateada) - "
      "Tamanho maior que o máximo permitido [1234.5].",
      "TAG:<infCTeNorm><infDoc><infNFe><infUnidTransp> ID:#312/qtdRat(Quantidade Rateada) - "
      "Tamanho maior que o máximo permitido [2345.5]."}},
    {"MunicipioDoRemetenteInvalido", [](cte::TCTe& c, cte::TCTeW&) { c.rem.enderReme.cMun = 1234567; },
     {"TAG:<rem><enderReme> ID:#124/cMun(Código IBGE do município) - Conteúdo inválido."}},
};

class AlertasTest : public ::testing::TestWithParam<Caso> {};

TEST_P(AlertasTest, GivesTheExpectedAlertLines) {
  pu::TTimeZoneConf tz;
  tz.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzPCN);
  // The setting holds for the whole process, so it is made before the writer formats any date.
  pu::SetProcessTimeZone(tz);
  cte::TCTe c;
  PreencherCTeRodo(c);
  cte::TCTeW w(c);
  // The model is changed after the writer was built on it, so the writer has to see the model as
  // it stands when GerarXml runs.
  GetParam().ajustar(c, w);
  EXPECT_FALSE(w.GerarXml());
  EXPECT_EQ(w.Gerador.ListaDeAlertas, GetParam().alertas);
  // The tag is searched without its final ">" so that it matches both "</CTe>" and "</CTeOS>".
  EXPECT_NE(w.Gerador.ArquivoFormatoXML.find("</CTe"), std::string::npos);
}

// The row's nome becomes the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Entradas, AlertasTest, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
