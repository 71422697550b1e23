// The event message: the correction letter and the cancellation signed and
// judged by the official schemas and xmlsec1, read back and rewritten; the
// other kinds by a table; the writer's alerts.
#include <gtest/gtest.h>

#include <functional>

#include "cte/evento.h"
#include "cte/support/evento_test_support.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"

using namespace cte::evento;
using namespace cte_evento_test;
using dfe::TpcnTpEvento;
namespace pu = platform::util;

namespace {

// Tests derived from this fixture follow one path: Novo adds an event with valid common fields,
// the test fills the detail of its kind, AssinarEValidar writes, signs and checks the message, and
// LerEReescrever proves that reading loses nothing. The validators are run as outside tools
// through helpers, with tmp as their working directory.
class EventoXML : public ::testing::Test {
protected:
  // The expected times depend on this zone setting: Novo gives a time without an offset, and the
  // tests look for -03:00 on a key of state 35.
  void SetUp() override { FusoPorUF(); }

  // One event of the test company on the test key, layout 4.00, homologation.
  TInfEventoCollectionItem& Novo(TEventoCTe& ev, TpcnTpEvento tipo, int seq = 1, const std::string& versao = "4.00") {
    // The version belongs to the whole message, not to the item, so a second call on the same ev
    // would change it for the events already added.
    ev.Versao = versao;
    auto& item = ev.Evento.New();
    auto& i = item.InfEvento;
    i.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
    // The punctuation is deliberate input: the correction letter test reads the author back as the
    // bare digits 12345678000195.
    i.CNPJ = "12.345.678/0001-95";
    i.chCTe = Chave();
    i.dhEvento = pu::EncodeDateTime(2026, 12, 16, 10, 30, 0);
    i.tpEvento = tipo;
    i.nSeqEvento = seq;
    // The reference points into the list held by ev, so it is good only while ev and that item
    // exist.
    return item;
  }

  // Signs, then asks both schemas and xmlsec1; returns the signed text.
  std::string AssinarEValidar(TEventoCTe& ev, const std::string& grupo, const std::string& xsdDetalhe) {
    // The first alert is the useful failure message, but the list may be empty, and indexing an
    // empty list is undefined; hence the test before it.
    EXPECT_TRUE(ev.GerarXML()) << (ev.Gerador.ListaDeAlertas.empty() ? "" : ev.Gerador.ListaDeAlertas[0]);
    // GerarXML leaves its result in Gerador.ArquivoFormatoXML. Signing works on a copy, so ev
    // still holds the unsigned text afterwards.
    const std::string assinado = Assinar(ev.Gerador.ArquivoFormatoXML);
    std::string out;
    EXPECT_EQ(Xmllint(assinado, Schema("eventoCTe_v4.00.xsd"), tmp, &out), 0) << out << assinado;
    // The detail group is cut out and judged on its own, because each kind has its own schema
    // besides the one for the whole message. An empty result means that the group name was not
    // found, which the next check reports before xmllint runs on nothing.
    const std::string det = Detalhe(assinado, grupo);
    EXPECT_FALSE(det.empty()) << assinado;
    EXPECT_EQ(Xmllint(det, Schema(xsdDetalhe), tmp, &out), 0) << out << det;
    EXPECT_EQ(XmlSecVerify(assinado, tmp, &out), 0) << out;
    return assinado;
  }

  // Reading the signed text back and writing it again gives the same text.
  void LerEReescrever(const std::string& assinado) {
    TEventoCTe lido;
    // A failed ASSERT leaves only this helper; the test that called it goes on with its next line.
    ASSERT_TRUE(lido.LerXMLFromString(assinado));
    ASSERT_EQ(lido.Evento.Count(), 1);
    // Without a signature in the model the rewritten text could not carry one, so this is checked
    // before the texts are compared.
    EXPECT_FALSE(lido.Evento.Items(0).signature.URI.empty());
    // The version comes from what was read.
    EXPECT_TRUE(lido.GerarXML()) << lido.Gerador.ListaDeAlertas[0];
    // The signer writes empty elements in full and the signature writer in
    // short form: the texts are compared in canonical form, and the rewritten
    // signature must still hold.
    EXPECT_EQ(Canonico(lido.Gerador.ArquivoFormatoXML, tmp), Canonico(assinado, tmp));
    std::string out;
    // Equal canonical texts are not the whole proof: the signature that was read and written again
    // is verified once more on the new text.
    EXPECT_EQ(XmlSecVerify(lido.Gerador.ArquivoFormatoXML, tmp, &out), 0) << out;
  }

  // Googletest builds a new fixture object for each test, so no test sees the files of another.
  test_support::TempDir tmp;
};

// Looks for a fragment in each alert, since the alerts carry a field path and description around
// the part a test cares about.
bool TemAlerta(const TEventoCTe& ev, const std::string& texto) {
  for (const auto& a : ev.Gerador.ListaDeAlertas)
    if (a.find(texto) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST_F(EventoXML, CorrectionLetterWithTwoItemsIsValidSignedAndRoundTrips) {
  TEventoCTe ev;
  // The batch number shows up again in the file name expected below, 7-cce.xml.
  ev.idLote = 7;
  auto& d = Novo(ev, TpcnTpEvento::teCCe).InfEvento.detEvento;
  auto& c1 = d.infCorrecao.New();
  c1.grupoAlterado = "compl";
  c1.campoAlterado = "xObs";
  c1.valorAlterado = "Entrega no período da manhã";  // accents are written plain
  auto& c2 = d.infCorrecao.New();
  c2.grupoAlterado = "infQ";
  c2.campoAlterado = "qCarga";
  c2.valorAlterado = "120.5000";
  // Only the second item gets a number. 3 is written with two digits as 03, while the first item
  // stays at 0 and its element is left out altogether.
  c2.nroItemAlterado = 3;
  // The argument is ignored and the fixed conditions text is stored; the read-back at the end
  // finds its 572 characters.
  d.SetxCondUso("anything");

  const std::string xml = AssinarEValidar(ev, "evCCeCTe", "evCCeCTe_v4.00.xsd");
  // The identifier is ID, the code 110110, the key and the sequence number, padded to three digits
  // in layout 4.00: sequence 1 gives 001.
  const std::string id = "ID110110" + Chave() + "001";
  // Nobody set the Id on the model: GerarXML filled it in, so it can be read from the event after
  // writing.
  EXPECT_EQ(ev.Evento.Items(0).InfEvento.Id, id);
  EXPECT_NE(xml.find("<infEvento Id=\"" + id + "\">"), std::string::npos);
  EXPECT_NE(xml.find("<dhEvento>2026-12-16T10:30:00-03:00</dhEvento>"), std::string::npos);
  // The accents of the input are gone in the output, and the closing tag right after the value
  // shows that no item number was written for 0.
  EXPECT_NE(xml.find("<valorAlterado>Entrega no periodo da manha</valorAlterado></infCorrecao>"), std::string::npos);
  EXPECT_NE(xml.find("<nroItemAlterado>03</nroItemAlterado></infCorrecao><xCondUso>"), std::string::npos);
  // The correction letter's file is named after the batch, whereas the cancellation's is named
  // after the key.
  EXPECT_EQ(ev.ObterNomeArquivo(TpcnTpEvento::teCCe), "7-cce.xml");
  LerEReescrever(xml);

  TEventoCTe lido;
  lido.LerXMLFromString(xml);
  const auto& i = lido.Evento.Items(0).InfEvento;
  // Novo leaves cOrgao unset, so the 35 found here started as the first two digits of the key.
  EXPECT_EQ(i.cOrgao, 35);
  EXPECT_EQ(i.CNPJ, "12345678000195");
  EXPECT_EQ(i.versaoEvento, "4.00");
  ASSERT_EQ(i.detEvento.infCorrecao.Count(), 2);
  EXPECT_EQ(i.detEvento.infCorrecao.Items(1).nroItemAlterado, 3);
  // The element was absent from the text, and an absent number is read as 0, the same value that
  // leaves it out on writing.
  EXPECT_EQ(i.detEvento.infCorrecao.Items(0).nroItemAlterado, 0);
  EXPECT_EQ(i.detEvento.xCondUso().size(), 572u);
}

// An event signed elsewhere, its time in another zone than the key's state:
// read and written again it keeps its version and offset, so its signature holds.
TEST_F(EventoXML, ReadBackKeepsTheVersionAndTheOffsetOfDhEvento) {
  TEventoCTe ev;
  auto& d = Novo(ev, TpcnTpEvento::teCancelamento).InfEvento.detEvento;
  d.nProt = "135260000012345";
  d.xJust = "Cancelamento por erro de digitacao";
  ASSERT_TRUE(ev.GerarXML());
  std::string xml = ev.Gerador.ArquivoFormatoXML;
  const std::string sp = "<dhEvento>2026-12-16T10:30:00-03:00</dhEvento>";
  // Needed before the replacement: with the text not found, replace would get npos as its position
  // and throw std::out_of_range.
  ASSERT_NE(xml.find(sp), std::string::npos) << xml;
  // The time is changed before signing, so the signature covers the -04:00 form. Both forms name
  // the same instant, 13:30 UTC, and only the written offset tells them apart.
  xml.replace(xml.find(sp), sp.size(), "<dhEvento>2026-12-16T09:30:00-04:00</dhEvento>");
  const std::string assinado = Assinar(xml);

  TEventoCTe lido;
  ASSERT_TRUE(lido.LerXMLFromString(assinado));
  // Versao was not set on this object; reading took it from the message, and the rewriting below
  // depends on it.
  EXPECT_EQ(lido.Versao, "4.00");
  ASSERT_TRUE(lido.GerarXML()) << lido.Gerador.ListaDeAlertas[0];
  const std::string novo = lido.Gerador.ArquivoFormatoXML;
  EXPECT_NE(novo.find("<eventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">"), std::string::npos)
      << novo;
  EXPECT_NE(novo.find("<detEvento versaoEvento=\"4.00\">"), std::string::npos) << novo;
  EXPECT_NE(novo.find("<dhEvento>2026-12-16T09:30:00-04:00</dhEvento>"), std::string::npos) << novo;
  std::string out;
  EXPECT_EQ(Xmllint(novo, Schema("eventoCTe_v4.00.xsd"), tmp, &out), 0) << out << novo;
  // This is the point of the test: had the writer turned the time back to 10:30:00-03:00, the
  // signed content would differ and the verification would fail.
  EXPECT_EQ(XmlSecVerify(novo, tmp, &out), 0) << out;
}

TEST_F(EventoXML, CancellationIsValidSignedAndRoundTrips) {
  TEventoCTe ev;
  auto& d = Novo(ev, TpcnTpEvento::teCancelamento).InfEvento.detEvento;
  d.nProt = "135260000012345";
  d.xJust = "Valor do frete digitado errado";
  const std::string xml = AssinarEValidar(ev, "evCancCTe", "evCancCTe_v4.00.xsd");
  // The match runs over three tags in a row, so it fixes the order of the elements as well as
  // their values.
  EXPECT_NE(xml.find("<evCancCTe><descEvento>Cancelamento</descEvento><nProt>135260000012345</nProt>"),
            std::string::npos);
  EXPECT_EQ(ev.ObterNomeArquivo(TpcnTpEvento::teCancelamento), Chave() + "-can-eve.xml");
  LerEReescrever(xml);
}

namespace {

// One row per event kind. The row holds only what differs between kinds: Novo supplies the common
// fields, preencher the detail, and the texts are the expected results.
struct OutroTipo {
  // Becomes part of the generated test's name, so it must be unique among the rows and made of
  // letters and digits only.
  const char* nome;
  TpcnTpEvento tipo;
  const char* codigo;
  const char* grupo;
  const char* xsd;
  // The text written in descEvento, without accents. titulo is the one for people and may differ
  // from it, as in the Desacordo row.
  const char* descricao;
  const char* titulo;
  const char* arquivo;  // null: no file name for the kind
  std::function<void(TDetEvento&)> preencher;
};

const std::string kProt = "135260000012345";
const std::string kHash = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";

// Fills the part that the delivery proof and the failed delivery have in common. It adds two
// invoices, so the list form of infEntrega is written and judged too.
void Entregas(TDetEvento& d) {
  d.UF = "SP";
  d.nProt = kProt;
  d.latitude = -23.5505;
  d.longitude = -46.6333;
  d.infEntrega.New().chNFe = "35261212345678000195550010000001231000000010";
  d.infEntrega.New().chNFe = "35261212345678000195550010000001241000000015";
}

// The order of the rows matters: later tests pick EPEC as kOutros[0], CancDesacordo as kOutros[3]
// and GTV as kOutros[4]. Add new kinds at the end, or change those indexes as well.
const OutroTipo kOutros[] = {
    {"EPEC", TpcnTpEvento::teEPEC, "110113", "evEPECCTe", "evEPECCTe_v4.00.xsd", "EPEC", "EPEC", "-ped-epec.xml",
     [](TDetEvento& d) {
       d.xJust = "Sistema da SEFAZ fora do ar";
       d.vICMS = pu::Currency::FromDouble(120.5);
       d.vTPrest = pu::Currency::FromInt(1000);
       d.vCarga = pu::Currency::FromInt(50000);
       d.toma = cte::TpcteTomador::tmDestinatario;
       d.UF = "SP";
       d.CNPJCPF = "11222333000181";
       // The registration may be this word or a number; a later test replaces it with a punctuated
       // number.
       d.IE = "ISENTO";
       d.UFIni = "SP";
       d.UFFim = "RJ";
       d.dhEmi = pu::EncodeDateTime(2026, 12, 16, 9, 0, 0);
     }},
    {"Multimodal", TpcnTpEvento::teMultiModal, "110160", "evRegMultimodal", "evRegMultimodal_v4.00.xsd",
     "Registro Multimodal", "REGISTRO MULTIMODAL", nullptr,
     [](TDetEvento& d) { d.xRegistro = "Registro do servico multimodal"; d.nDoc = "123"; }},
    {"Desacordo", TpcnTpEvento::tePrestDesacordo, "610110", "evPrestDesacordo", "evPrestDesacordo_v4.00.xsd",
     "Prestacao do Servico em Desacordo", "Prestação do Serviço em Desacordo", nullptr,
     [](TDetEvento& d) { d.xOBS = "Servico nao contratado pelo tomador"; }},
    {"CancDesacordo", TpcnTpEvento::teCancPrestDesacordo, "610111", "evCancPrestDesacordo",
     "evCancPrestDesacordo_v4.00.xsd", "Cancelamento Prestacao do Servico em Desacordo",
     "Cancelamento Prestacao do Servico em Desacordo", nullptr, [](TDetEvento& d) { d.nProt = kProt; }},
    {"GTV", TpcnTpEvento::teGTV, "110170", "evGTV", "evGTV_v4.00.xsd", "Informacoes da GTV", "Informações da GTV",
     nullptr,
     [](TDetEvento& d) {
       auto& g = d.infGTV.New();
       g.nDoc = "12345678901234567890";
       g.id = "ABCDEFGHIJ0123456789";
       g.dEmi = pu::EncodeDate(2026, 12, 15);
       g.nDV = 7;
       g.qCarga = pu::Currency::FromInt(3);
       g.infEspecie.New().vEspecie = pu::Currency::FromInt(1000);
       // The braces fill the fields by position, the third being UF and the fourth xNome. The
       // read-back test relies on this when it expects SP for the sender and Banco Destino for the
       // recipient.
       g.rem = {"11222333000181", "", "SP", "Banco Remetente"};
       g.dest = {"12345678000195", "", "RJ", "Banco Destino"};
       g.placa = "ABC1D23";
       // MG differs from the sender's SP and the recipient's RJ, so a reader that took the state
       // from the wrong level would be noticed.
       g.UF = "MG";
     }},
    {"Entrega", TpcnTpEvento::teComprEntrega, "110180", "evCECTe", "evCECTe_v4.00.xsd",
     "Comprovante de Entrega do CT-e", "Comprovante de Entrega do CT-e", nullptr,
     [](TDetEvento& d) {
       Entregas(d);
       d.dhEntrega = pu::EncodeDateTime(2026, 12, 16, 8, 0, 0);
       d.nDoc = "12345678909";
       d.xNome = "Recebedor";
       d.hashEntrega = kHash;
       d.dhHashEntrega = pu::EncodeDateTime(2026, 12, 16, 8, 1, 0);
     }},
    {"CancEntrega", TpcnTpEvento::teCancComprEntrega, "110181", "evCancCECTe", "evCancCECTe_v4.00.xsd",
     "Cancelamento do Comprovante de Entrega do CT-e", "Cancelamento do Comprovante de Entrega do CT-e", nullptr,
     [](TDetEvento& d) { d.nProt = kProt; d.nProtCE = kProt; }},
    {"Insucesso", TpcnTpEvento::teInsucessoEntregaCTe, "110190", "evIECTe", "evIECTe_v4.00.xsd",
     "Insucesso na Entrega do CT-e", "Insucesso na Entrega do CT-e", nullptr,
     [](TDetEvento& d) {
       Entregas(d);
       d.dhTentativaEntrega = pu::EncodeDateTime(2026, 12, 16, 8, 0, 0);
       d.nTentativa = 2;
       d.tpMotivo = cte::TtpMotivo::tmRecusa;
       d.hashTentativaEntrega = kHash;
       d.dhHashTentativaEntrega = pu::EncodeDateTime(2026, 12, 16, 8, 1, 0);
     }},
    {"CancInsucesso", TpcnTpEvento::teCancInsucessoEntregaCTe, "110191", "evCancIECTe", "evCancIECTe_v4.00.xsd",
     "Cancelamento do Insucesso de Entrega do CT-e", "Cancelamento do Insucesso de Entrega do CT-e", nullptr,
     [](TDetEvento& d) { d.nProt = kProt; d.nProtIE = kProt; }},
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// OutroTipo. Without it a failure would print the raw bytes of the row.
void PrintTo(const OutroTipo& c, std::ostream* os) { *os << c.nome; }

// EventoXML already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class OutrosTipos : public EventoXML, public ::testing::WithParamInterface<OutroTipo> {};

}  // namespace

TEST_P(OutrosTipos, IdentifierSequenceFileNameDescriptionAndSchemas) {
  const auto& c = GetParam();
  TEventoCTe ev;
  // Sequence 2 instead of the default 1 shows that the number really travels through: padded as
  // 002 in the Id, plain as 2 in nSeqEvento and back as 2 after reading.
  auto& item = Novo(ev, c.tipo, 2);
  c.preencher(item.InfEvento.detEvento);
  EXPECT_EQ(item.InfEvento.DescEvento(), c.descricao);
  EXPECT_EQ(TInfEvento::DescricaoTipoEvento(c.tipo), c.titulo);

  const std::string xml = AssinarEValidar(ev, c.grupo, c.xsd);
  EXPECT_EQ(item.InfEvento.Id, "ID" + std::string(c.codigo) + Chave() + "002");
  EXPECT_NE(xml.find("<tpEvento>" + std::string(c.codigo) + "</tpEvento><nSeqEvento>2</nSeqEvento>"),
            std::string::npos);
  EXPECT_NE(xml.find("<" + std::string(c.grupo) + "><descEvento>" + c.descricao + "</descEvento>"),
            std::string::npos);
  if (c.arquivo) {
    EXPECT_EQ(ev.ObterNomeArquivo(c.tipo), Chave() + c.arquivo);
  } else {
    // The message matters as well as the type, and EXPECT_THROW checks only the type. ADD_FAILURE
    // reports a call that returned normally.
    try {
      ev.ObterNomeArquivo(c.tipo);
      ADD_FAILURE() << "no exception";
    } catch (const EventoCTeException& e) {
      EXPECT_STREQ(e.what(), "Obter nome do arquivo de Evento não Implementado!");
    }
  }
  TEventoCTe lido;
  ASSERT_TRUE(lido.LerXMLFromString(xml));
  EXPECT_EQ(lido.Evento.Items(0).InfEvento.tpEvento, c.tipo);
  EXPECT_EQ(lido.Evento.Items(0).InfEvento.nSeqEvento, 2);
}

INSTANTIATE_TEST_SUITE_P(Tipos, OutrosTipos, ::testing::ValuesIn(kOutros),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(EventoXML, ReadBackKeepsTheDetailOfTheOtherKinds) {
  // GTV: the item's own state is not its sender's; delivery proof: both keys.
  TEventoCTe gtv;
  // The GTV row. Its item, sender and recipient have three different states, which the checks
  // below tell apart after reading.
  kOutros[4].preencher(Novo(gtv, TpcnTpEvento::teGTV).InfEvento.detEvento);
  gtv.GerarXML();
  TEventoCTe lido;
  ASSERT_TRUE(lido.LerXMLFromString(gtv.Gerador.ArquivoFormatoXML));
  const auto& d = lido.Evento.Items(0).InfEvento.detEvento;
  ASSERT_EQ(d.infGTV.Count(), 1);
  EXPECT_EQ(d.infGTV.Items(0).UF, "MG");
  EXPECT_EQ(d.infGTV.Items(0).rem.UF, "SP");
  EXPECT_EQ(d.infGTV.Items(0).dest.xNome, "Banco Destino");
  EXPECT_EQ(d.UF, "SP");  // the detail has no UF of its own: the first one inside it
  EXPECT_EQ(d.infGTV.Items(0).infEspecie.Items(0).vEspecie, pu::Currency::FromInt(1000));

  TEventoCTe canc;
  kOutros[3].preencher(Novo(canc, TpcnTpEvento::teCancPrestDesacordo).InfEvento.detEvento);
  canc.GerarXML();
  // Reads into the object that still holds the GTV event, so the cancellation must turn up as the
  // second item.
  lido.LerXMLFromString(canc.Gerador.ArquivoFormatoXML);
  ASSERT_EQ(lido.Evento.Count(), 2);  // each reading appends one event
  EXPECT_EQ(lido.Evento.Items(1).InfEvento.detEvento.nProt, kProt);
}

TEST_F(EventoXML, AlertsBelongToOneCall) {
  TEventoCTe ev;
  auto& d = Novo(ev, TpcnTpEvento::teCancelamento).InfEvento.detEvento;
  d.nProt = kProt;
  d.xJust = "curta demais";  // 12 characters
  // A broken size rule makes GerarXML return false and leaves an alert, but the message is still
  // completed, as the check for the closing tag shows.
  EXPECT_FALSE(ev.GerarXML());
  EXPECT_TRUE(TemAlerta(ev, "xJust"));
  EXPECT_TRUE(TemAlerta(ev, "Tamanho menor que o mínimo permitido"));
  EXPECT_NE(ev.Gerador.ArquivoFormatoXML.find("</eventoCTe>"), std::string::npos);  // written all the same

  d.xJust = "justificativa longa o bastante";
  // The same object is written a second time after the correction. The alerts of the first call
  // must not linger, or a repaired event would still count as faulty.
  EXPECT_TRUE(ev.GerarXML());
  EXPECT_TRUE(ev.Gerador.ListaDeAlertas.empty());
}

namespace {

// One change to a valid cancellation and its effect on the message. alterar runs after the common
// fields are set, so it needs to touch only what the case is about.
struct CasoAlerta {
  const char* nome;
  std::function<void(TInfEvento&)> alterar;
  const char* versao;
  const char* alerta;     // expected alert text, null: none
  const char* trecho;     // expected in the XML; "{chave}" stands for the key
  const char* ausente;    // not expected in the XML, may be null
};

// The layout decides the form: 3.00 pads the sequence to two digits, so 1 gives 01, while 100 is
// written whole with an alert, and 2.00 writes the time without an offset. An author of 12 digits
// produces neither a CNPJ element nor an alert. ChaveInvalida changes the last digit to 0, or to 1
// if it was 0, so the key always differs from the valid one.
const CasoAlerta kAlertas[] = {
    {"ChaveCurta", [](TInfEvento& i) { i.chCTe = i.chCTe.substr(0, 40); }, "4.00", "ID de Evento inválido",
     "<chCTe>", nullptr},
    {"ChaveInvalida", [](TInfEvento& i) { i.chCTe.back() = i.chCTe.back() == '0' ? '1' : '0'; }, "4.00",
     "Chave de CTe inválida", "<chCTe>", nullptr},
    {"Versao300", [](TInfEvento&) {}, "3.00", nullptr, "\"ID110111{chave}01\">", nullptr},
    {"Versao300Seq100", [](TInfEvento& i) { i.nSeqEvento = 100; }, "3.00", "nSeqEvento",
     "\"ID110111{chave}100\">", nullptr},
    {"Versao200SemFuso", [](TInfEvento&) {}, "2.00", nullptr, "<dhEvento>2026-12-16T10:30:00</dhEvento>", nullptr},
    {"Autor12Digitos", [](TInfEvento& i) { i.CNPJ = "123456789012"; }, "4.00", nullptr, "<chCTe>", "<CNPJ>"},
    {"AutorCPF", [](TInfEvento& i) { i.CNPJ = "123.456.789-09"; }, "4.00", nullptr, "<CPF>12345678909</CPF>",
     nullptr},
    {"CNPJInvalido", [](TInfEvento& i) { i.CNPJ = "12345678000190"; }, "4.00", "ID:HP10/CNPJ", "<CNPJ>", nullptr},
};

void PrintTo(const CasoAlerta& c, std::ostream* os) { *os << c.nome; }

class Alertas : public EventoXML, public ::testing::WithParamInterface<CasoAlerta> {};

}  // namespace

TEST_P(Alertas, CommonFields) {
  const auto& c = GetParam();
  TEventoCTe ev;
  auto& item = Novo(ev, TpcnTpEvento::teCancelamento, 1, c.versao);
  item.InfEvento.detEvento.nProt = kProt;
  item.InfEvento.detEvento.xJust = "justificativa longa o bastante";
  // Must come after the defaults above and before GerarXML; otherwise the change would be
  // overwritten or not written.
  c.alterar(item.InfEvento);
  const bool ok = ev.GerarXML();
  const std::string& xml = ev.Gerador.ArquivoFormatoXML;
  if (c.alerta) {
    EXPECT_FALSE(ok);
    EXPECT_TRUE(TemAlerta(ev, c.alerta)) << (ev.Gerador.ListaDeAlertas.empty() ? "" : ev.Gerador.ListaDeAlertas[0]);
  } else {
    // The alert is indexed only when the check fails, since googletest evaluates the streamed
    // message in that case alone.
    EXPECT_TRUE(ok) << ev.Gerador.ListaDeAlertas[0];
  }
  // Checked with and without an alert, because the text is produced either way. The key is put in
  // at run time, as the table holds only the marker.
  EXPECT_NE(xml.find(pu::ReplaceAll(c.trecho, "{chave}", Chave())), std::string::npos) << xml;
  if (c.ausente) {
    EXPECT_EQ(xml.find(c.ausente), std::string::npos) << xml;
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, Alertas, ::testing::ValuesIn(kAlertas),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(EventoXML, EpecRegistrationIsWrittenAsDigitsOrExempt) {
  TEventoCTe ev;
  auto& d = Novo(ev, TpcnTpEvento::teEPEC).InfEvento.detEvento;
  kOutros[0].preencher(d);
  // Replaces the ISENTO of the row. The dots are dropped on writing, and the closing toma4 tag
  // shows the registration to be the last element of that group.
  d.IE = "110.042.490.114";
  ev.GerarXML();
  EXPECT_NE(ev.Gerador.ArquivoFormatoXML.find("<IE>110042490114</IE></toma4>"), std::string::npos);
}

// The EPEC's states are each described as the schema documents them, so the
// clerk knows which of the three to correct.
TEST_F(EventoXML, EpecStatesAreEachDescribedAsTheirOwn) {
  TEventoCTe ev;
  auto& d = Novo(ev, TpcnTpEvento::teEPEC).InfEvento.detEvento;
  kOutros[0].preencher(d);
  // One invalid value in all three fields raises an alert for each, so the alerts can only be told
  // apart by path and description.
  d.UF = d.UFIni = d.UFFim = "XX";
  ev.GerarXML();
  std::string alertas;
  for (const auto& a : ev.Gerador.ListaDeAlertas) alertas += a + "\n";
  const std::string xsd = dunel::test::ShellQuote(Schema("evEPECCTe_v4.00.xsd"));
  // UF is searched inside toma4 because the bare name could match elsewhere in the schema; the
  // other two names are specific enough.
  for (auto [tag, caminho] : {std::pair{"UF", "//*[@name='toma4']//*[@name='UF']"}, {"UFIni", "//*[@name='UFIni']"},
                              {"UFFim", "//*[@name='UFFim']"}}) {
    std::string doc;
    // The expected description is taken from the schema at run time, not copied here.
    // normalize-space joins wrapped lines, and the index [1] keeps the first match only.
    dunel::test::RunCommand("xmllint --nonet --xpath " +
                                dunel::test::ShellQuote(std::string("normalize-space((") + caminho +
                                                        ")[1]/*[local-name()='annotation']/*[local-name()='documentation'])") +
                                " " + xsd,
                            &doc);
    while (!doc.empty() && doc.back() == '\n') doc.pop_back();
    SCOPED_TRACE(tag);
    // An empty answer means that the path matched nothing in the schema; the comparison below
    // would then look for a description of no text.
    ASSERT_FALSE(doc.empty());
    // The slash before the tag and the bracket after it keep UF from matching the alerts of UFIni
    // and UFFim.
    EXPECT_TRUE(TemAlerta(ev, std::string("/") + tag + "(" + doc + ")")) << doc << "\n" << alertas;
  }
}

TEST_F(EventoXML, LerXMLReadsAFileAndReportsAMissingOne) {
  TEventoCTe ev;
  auto& d = Novo(ev, TpcnTpEvento::teCancelamento).InfEvento.detEvento;
  d.nProt = kProt;
  d.xJust = "justificativa longa o bastante";
  ev.GerarXML();
  const std::string& xml = ev.Gerador.ArquivoFormatoXML;
  std::string utf16 = "\xFF\xFE";  // the XML is ASCII: each character is followed by a zero byte
  // The braces build a string of two characters, the second a zero byte; a plain literal would end
  // at the zero.
  for (char c : xml) utf16 += std::string{c, '\0'};
  TEventoCTe lido;
  // The same message with a UTF-8 mark, as little-endian UTF-16 and plain. Each reading appends to
  // lido, hence Last in the checks.
  for (const std::string& bytes : {"\xEF\xBB\xBF" + xml, utf16, xml}) {
    EXPECT_TRUE(lido.LerXML(tmp.Write("evento.xml", bytes)));
    EXPECT_EQ(lido.Evento.Last().InfEvento.detEvento.xJust, "justificativa longa o bastante");
    EXPECT_EQ(lido.Evento.Last().InfEvento.Id, ev.Evento.Items(0).InfEvento.Id);
  }
  // A missing file throws, unlike text that cannot be used, for which the reader returns false and
  // fills MsgErro.
  EXPECT_THROW(lido.LerXML(tmp.path + "/nao-existe.xml"), std::exception);
}

// A blank or cut text adds no event and says why; a UTF-16 file is read.
TEST_F(EventoXML, TextoVazioOuCortadoNaoAcrescentaEvento) {
  TEventoCTe ev;
  auto& d = Novo(ev, TpcnTpEvento::teCancelamento).InfEvento.detEvento;
  d.nProt = kProt;
  d.xJust = "justificativa longa o bastante";
  ev.GerarXML();
  const std::string xml = ev.Gerador.ArquivoFormatoXML;

  TEventoCTe lido;
  EXPECT_FALSE(lido.LerXMLFromString(""));
  EXPECT_EQ(lido.MsgErro, "XML vazio");
  // Half of the message stands for a file cut off while being written or sent.
  EXPECT_FALSE(lido.LerXMLFromString(xml.substr(0, xml.size() / 2)));
  // rfind with position 0 tests for a prefix; what follows the prefix is not fixed here.
  EXPECT_EQ(lido.MsgErro.rfind("XML incompleto ou mal formado: ", 0), 0u) << lido.MsgErro;
  EXPECT_EQ(lido.Evento.Count(), 0);
  // Well formed but with another root element, so it gets a message of its own and not the one for
  // broken XML.
  EXPECT_FALSE(lido.LerXMLFromString("<outro/>"));
  EXPECT_EQ(lido.MsgErro, "O XML não contém um evento de CT-e");
  EXPECT_TRUE(lido.LerXMLFromString(xml));
  // A successful reading clears the message left by the failed one before it.
  EXPECT_TRUE(lido.MsgErro.empty());
}
