// Events read from INI text or an INI file give the same event XML as the
// model filled in code; the numbered lists and their end markers.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "cte/evento.h"
#include "cte/support/evento_test_support.h"
#include "platform/util/dates/datetime.h"

using namespace cte::evento;
using namespace cte_evento_test;
using dfe::TpcnTpEvento;
namespace pu = platform::util;

namespace {

// Describes one event twice, as INI text and as a function that fills the model; the test requires
// the same XML from both.
struct Caso {
  const char* nome;
  std::string ini;  // sections after [EVENTO001]'s common keys
  TpcnTpEvento tipo;
  std::function<void(TDetEvento&)> preencher;
};

// The text ends inside [EVENTO001], so keys appended directly to it belong to that event. New
// sections have to come after those keys.
std::string Cabecalho(const std::string& tpEvento) {
  return "[EVENTO]\nidLote=7\n[EVENTO001]\nchCTe=" + Chave() +
         "\nCNPJ=12345678000195\ndhEvento=16/12/2026 10:30:00\ntpEvento=" + tpEvento + "\n";
}

// Both sides of the comparison pass through here. Version and environment are set just before
// generation because the INI texts do not give them, so any difference left in the XML comes from
// the event data itself.
std::string XmlDe(TEventoCTe& ev) {
  ev.Versao = "4.00";
  for (int i = 0; i < ev.Evento.Count(); ++i) ev.Evento.Items(i).InfEvento.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  ev.GerarXML();
  return ev.Gerador.ArquivoFormatoXML;
}

// Builds in code the event that `Cabecalho` describes in text. A change to the common keys in one
// has to be repeated in the other, or every case fails.
std::string XmlDoModelo(TpcnTpEvento tipo, const std::function<void(TDetEvento&)>& preencher) {
  TEventoCTe ev;
  auto& i = ev.Evento.New().InfEvento;
  i.chCTe = Chave();
  i.CNPJ = "12345678000195";
  i.dhEvento = pu::EncodeDateTime(2026, 12, 16, 10, 30, 0);
  i.tpEvento = tipo;
  // The INI texts have no sequence number and the reader then uses 1, as the test of the missing
  // section checks, so the model must say 1 as well.
  i.nSeqEvento = 1;
  i.detEvento.SetxCondUso("");
  preencher(i.detEvento);
  return XmlDe(ev);
}

class EventoIni : public ::testing::TestWithParam<Caso> {
protected:
  void SetUp() override { FusoPorUF(); }
  test_support::TempDir tmp;
};

TEST_P(EventoIni, TextoEArquivoDaoOXmlDoModelo) {
  const Caso& c = GetParam();
  const std::string esperado = XmlDoModelo(c.tipo, c.preencher);
  // Guards the comparison below: if generation produced nothing on both sides, two empty texts
  // would count as equal.
  ASSERT_FALSE(esperado.empty());
  const std::string arquivo = tmp.Write("evento.ini", c.ini);
  // `LerFromIni` takes either the INI text or the path of a file, so the same content is passed
  // both ways.
  for (const std::string& entrada : {c.ini, arquivo}) {
    TEventoCTe ev;
    ev.Evento.New();  // anything already queued is dropped
    ASSERT_TRUE(ev.LerFromIni(entrada));
    ASSERT_EQ(ev.Evento.Count(), 1);
    EXPECT_EQ(ev.idLote, 7);
    // The key is absent from the INI texts, and the field reads as 0.
    EXPECT_EQ(ev.Evento.Items(0).InfEvento.cOrgao, 0);
    EXPECT_EQ(ev.Evento.Items(0).InfEvento.detEvento.xCondUso(), kXCondUsoCCe);
    EXPECT_EQ(XmlDe(ev), esperado);
  }
}

// In the correction letter, `grupoAlterado=FIM` in the third section ends the list, so the fourth
// is never read and the model has two corrections. The last argument names each case after `nome`,
// which must therefore be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Tipos, EventoIni,
    ::testing::Values(
        Caso{"Cancelamento", Cabecalho("110111") + "nProt=135260000000001\nxJust=Erro na emissao do documento\n",
             TpcnTpEvento::teCancelamento,
             [](TDetEvento& d) {
               d.nProt = "135260000000001";
               d.xJust = "Erro na emissao do documento";
             }},
        Caso{"CartaCorrecao",
             Cabecalho("110110") +
                 "[DETEVENTO001]\ngrupoAlterado=ide\ncampoAlterado=xObs\nvalorAlterado=Nova obs\n"
                 "[DETEVENTO002]\ngrupoAlterado=compl\ncampoAlterado=xCaracAd\nvalorAlterado=X\nnroItemAlterado=2\n"
                 "[DETEVENTO003]\ngrupoAlterado=FIM\n[DETEVENTO004]\ngrupoAlterado=rem\ncampoAlterado=a\nvalorAlterado=b\n",
             TpcnTpEvento::teCCe,
             [](TDetEvento& d) {
               // This correction has no `nroItemAlterado` in the INI, so the model leaves the
               // field at its default; the second one sets it to 2.
               auto& a = d.infCorrecao.New();
               a.grupoAlterado = "ide";
               a.campoAlterado = "xObs";
               a.valorAlterado = "Nova obs";
               auto& b = d.infCorrecao.New();
               b.grupoAlterado = "compl";
               b.campoAlterado = "xCaracAd";
               b.valorAlterado = "X";
               b.nroItemAlterado = 2;
             }},
        Caso{"EPEC",
             Cabecalho("110113") +
                 "xJust=Sistema da SEFAZ fora do ar\nvICMS=123,45\nvICMSST=1.5\nvTPrest=1000\nvCarga=5000.10\n"
                 "UFIni=SP\nUFFim=RJ\ndhEmi=16/12/2026 09:00:00\n"
                 "[TOMADOR]\nUF=SP\nCNPJCPF=12345678000195\nIE=ISENTO\n",
             TpcnTpEvento::teEPEC,
             [](TDetEvento& d) {
               d.xJust = "Sistema da SEFAZ fora do ar";
               // Raw currency values carry four decimal places: 123,45 is 1234500 and 1.5 is
               // 15000. The INI mixes comma and point on purpose of coverage, and both are read as
               // the decimal separator.
               d.vICMS = pu::Currency::FromRaw(1234500);
               d.vICMSST = pu::Currency::FromRaw(15000);
               d.vTPrest = pu::Currency::FromInt(1000);
               d.vCarga = pu::Currency::FromRaw(50001000);
               // The INI has no key for the modal, so this is the value the reader must arrive at
               // without one.
               d.modal = dfe::TpcteModal::mdRodoviario;
               d.UFIni = "SP";
               d.UFFim = "RJ";
               d.dhEmi = pu::EncodeDateTime(2026, 12, 16, 9, 0, 0);
               d.toma = cte::TpcteTomador::tmExpedidor;  // code "1" when toma is absent
               d.UF = "SP";
               d.CNPJCPF = "12345678000195";
               d.IE = "ISENTO";
             }}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// Sections are read by consecutive number. With 001 and 003 present and 002 missing, reading stops
// at the gap and the valid third section is not loaded.
TEST(EventoIniListas, UmaSecaoFaltandoEncerraOsEventos) {
  TEventoCTe ev;
  const std::string ini = Cabecalho("110111") + "[EVENTO003]\nchCTe=" + Chave() + "\ntpEvento=110111\n";
  ASSERT_TRUE(ev.LerFromIni(ini));
  ASSERT_EQ(ev.Evento.Count(), 1);
  EXPECT_EQ(ev.Evento.Items(0).InfEvento.nSeqEvento, 1);
  EXPECT_EQ(ev.Evento.Items(0).InfEvento.tpEvento, TpcnTpEvento::teCancelamento);
}

// Two end markers are at work. The section [infEspecie001002] has no keys, so the first GTV keeps
// one species. The second GTV has no [rem002]: it is still added, with an empty sender, but it
// closes the list and [infGTV003] is not read.
TEST(EventoIniListas, GTVSemRemetenteEncerraALista) {
  TEventoCTe ev;
  const std::string ini = Cabecalho("110170") +
                          "[infGTV001]\nnDoc=1\nid=A\ndEmi=01/12/2026\nqCarga=2,5\n"
                          "[infEspecie001001]\ntpEspecie=2\nvEspecie=10.5\n[infEspecie001002]\n"
                          "[rem001]\nCNPJCPF=11\n[dest001]\nCNPJCPF=22\n"
                          "[infGTV002]\nnDoc=2\n[infGTV003]\nnDoc=3\n";
  ASSERT_TRUE(ev.LerFromIni(ini));
  const auto& g = ev.Evento.Items(0).InfEvento.detEvento.infGTV;
  ASSERT_EQ(g.Count(), 2);
  EXPECT_EQ(g.Items(0).dEmi, pu::EncodeDate(2026, 12, 1));
  // "2,5" with four decimal places is 25000 in raw units; the species value "10.5" is likewise
  // 105000.
  EXPECT_EQ(g.Items(0).qCarga, pu::Currency::FromRaw(25000));
  ASSERT_EQ(g.Items(0).infEspecie.Count(), 1);
  EXPECT_EQ(g.Items(0).infEspecie.Items(0).vEspecie, pu::Currency::FromRaw(105000));
  EXPECT_EQ(g.Items(0).rem.CNPJCPF, "11");
  EXPECT_EQ(g.Items(0).dest.CNPJCPF, "22");
  EXPECT_EQ(g.Items(1).nDoc, "2");
  EXPECT_TRUE(g.Items(1).rem.CNPJCPF.empty());
}

// The delivery sections are numbered with four digits, unlike the three of the other lists.
// [infEntrega001] is therefore ignored, and the first item is 222, not 111.
TEST(EventoIniListas, ChavesEntreguesUsamQuatroDigitos) {
  TEventoCTe ev;
  const std::string ini = Cabecalho("110180") + "latitude=-23,5\n[infEntrega001]\nchNFe=111\n" +
                          "[infEntrega0001]\nchNFe=222\n[infEntrega0002]\nchNFe=333\n";
  ASSERT_TRUE(ev.LerFromIni(ini));
  const auto& d = ev.Evento.Items(0).InfEvento.detEvento;
  // The comma in "-23,5" is accepted as decimal separator for a floating-point field too, with the
  // sign kept.
  EXPECT_DOUBLE_EQ(d.latitude, -23.5);
  ASSERT_EQ(d.infEntrega.Count(), 2);
  EXPECT_EQ(d.infEntrega.Items(0).chNFe, "222");
}

TEST(EventoIniErros, MensagensDeCarga) {
  test_support::TempDir tmp;
  TEventoCTe ev;
  const std::string faltando = tmp.path + "/nao_existe.ini";
  // One entry is neither INI text nor a file; the other is a path inside the temporary directory
  // where nothing was written. Each has its own message, and the second repeats the path.
  struct {
    std::string entrada, mensagem;
  } casos[] = {{"<nao e INI>", "String INI informada não é válida."},
               {faltando, "Arquivo: " + faltando + " não encontrado."}};
  for (const auto& c : casos) {
    try {
      ev.LerFromIni(c.entrada);
      // Runs only if no exception came. It is non-fatal, so the remaining entry is still tested.
      ADD_FAILURE() << c.entrada;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
}

}  // namespace
