// The writer's documents of layout 4.00, signed with the test certificate,
// judged by xmllint against the official schemas: the whole document and the
// modal part against its own schema.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cte/xml/writer.h"
#include "cte/support/writer_fixture.h"
#include "dfe/ssl/facade.h"
#include "support/pki/pki.h"
#include "support/temp_dir.h"

namespace {

using namespace cte_test;
using dunel::test::RunCommand;
using dunel::test::ShellQuote;


// The offsets of São Paulo come from tzdata, never from the machine's zone.
void FusoDoEstado() {
  pu::TTimeZoneConf tz;
  tz.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzPCN);
  pu::SetProcessTimeZone(tz);
}

// Signs the infCte element of the document with the test company's certificate. The root changes
// with the kind of document, CTe, CTeOS or GTVe, while the signed element keeps its name.
std::string Assinar(const std::string& xml, const std::string& raiz) {
  dfe::TDFeSSL ssl;
  ssl.SetSSLCryptLib(dfe::TSSLCryptLib::cryOpenSSL);
  ssl.SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
  ssl.SetDadosPFX(dunel::test::PkiRead("empresa.pfx"));
  ssl.SetSenha(dunel::test::kPkiPassword);
  return ssl.Assinar(xml, raiz, "infCte");
}

// Returns the exit status of xmllint, 0 for a valid document, and leaves its messages in out for
// the failure text.
int Xmllint(const std::string& xml, const std::string& schema, const test_support::TempDir& dir, std::string* out) {
  const std::string arq = dir.Write("doc.xml", xml);
  return RunCommand("xmllint --noout --nonet --schema " + ShellQuote(EsquemaCTe(schema)) + " " + ShellQuote(arq), out);
}

// The modal element cut out of infModal, carrying the namespace of its own schema.
std::string ParteModal(const std::string& xml) {
  // The tag is matched in full, so a modal group of another version counts as absent.
  const std::string abre = "<infModal versaoModal=\"4.00\">";
  size_t a = xml.find(abre);
  size_t b = xml.find("</infModal>");
  if (a == std::string::npos || b == std::string::npos) return {};
  // Takes what lies between the two infModal tags, without the tags themselves.
  std::string m = xml.substr(a + abre.size(), b - a - abre.size());
  // The first ">" closes the modal's opening tag, and the namespace goes in just before it:
  // "<rodo>" becomes "<rodo xmlns=...>". Inside the document the modal inherits the namespace from
  // the root; cut out without it, the modal schema would not recognise the element.
  size_t fim = m.find('>');
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + m.substr(0, fim) + " xmlns=\"http://www.portalfiscal.inf.br/cte\"" +
         m.substr(fim);
}

struct Documento {
  const char* nome;
  const char* schema;
  // Name of the element that holds the signed infCte, which need not be the outermost one: the
  // processed document is judged by the procCTe schema but signed in its CTe.
  const char* raiz;
  const char* schemaModal;  // empty: no modal part
  // Null for the document that is just the filled road model.
  std::function<void(cte::TCTe&)> ajustar;
};


// Listed without a modal schema, so the test also demands that the writer leaves infModal out for
// this type.
void Complemento(cte::TCTe& c) {
  c.ide.tpCTe = cte::TpcteTipoCTe::tcComplemento;
  c.infCteComp10.New().chCTe = Chave(57, 100, "12345678000195");
}

void Substituto(cte::TCTe& c) {
  c.ide.tpCTe = cte::TpcteTipoCTe::tcSubstituto;
  c.infCTeNorm.infCteSub.chCte = Chave(57, 99, "12345678000195");
  c.infCTeNorm.infCteSub.indAlteraToma = dfe::TIndicador::tiSim;
}

// Replaces the road modal with the air one, for which the date, the handling data and the tariff
// are filled.
void Aereo(cte::TCTe& c) {
  c.ide.modal = dfe::TpcteModal::mdAereo;
  auto& a = c.infCTeNorm.aereo;
  a.nMinu = 123456789;
  a.dPrevAereo = pu::EncodeDate(2024, 3, 12);
  a.natCarga.xDime = "100X100X100";
  a.natCarga.cinfManu.New().nInfManu = cte::TpInfManu{};
  a.tarifa.CL = "G";
  a.tarifa.vTar = Valor(55.5);
  // Dangerous goods hang from infCTeNorm, beside aereo and not inside it.
  auto& p = c.infCTeNorm.peri.New();
  p.nONU = "1203";
  p.qTotEmb = "2 TAMBORES";
  p.qTotProd = "200";
  p.uniAP = cte::TpUniMed::umLitros;
}

void Aquaviario(cte::TCTe& c) {
  c.ide.modal = dfe::TpcteModal::mdAquaviario;
  auto& a = c.infCTeNorm.aquav;
  a.vPrest = Valor(100);
  a.vAFRMM = Valor(25);
  a.xNavio = "NAVIO EXEMPLO";
  a.balsa.New().xBalsa = "BALSA 1";
  a.direc = cte::TpcteDirecao::drNorte;
  a.irin = "PP1234";
  // The container has a seal and an invoice list of its own, apart from the infDoc of infCTeNorm.
  auto& cont = a.detCont.New();
  cont.nCont = "CONT1234567";
  cont.Lacre.New().nLacre = "L1";
  cont.infDoc.infNFe.New().chave = Chave(55, 1);
  a.tpNav = dfe::TTipoNavegacao::tnCabotagem;
}

// Traffic shared between railways: ttMutuo is set together with the trafMut data and a partner
// railway with its full address.
void Ferroviario(cte::TCTe& c) {
  c.ide.modal = dfe::TpcteModal::mdFerroviario;
  auto& f = c.infCTeNorm.ferrov;
  f.tpTraf = cte::TpcteTipoTrafego::ttMutuo;
  f.trafMut.respFat = cte::TpcteTrafegoMutuo::tmOrigem;
  f.trafMut.ferrEmi = cte::TpcteTrafegoMutuo::tmOrigem;
  f.vFrete = Valor(300);
  auto& e = f.ferroEnv.New();
  e.CNPJ = "11444777000161";
  e.xNome = "FERROVIA PARCEIRA SA";
  e.enderFerro.xLgr = "PATIO CENTRAL";
  e.enderFerro.cMun = 3304557;
  e.enderFerro.xMun = "RIO DE JANEIRO";
  e.enderFerro.UF = "RJ";
  e.enderFerro.CEP = 20000000;
  f.fluxo = "FLX001";
}

void Dutoviario(cte::TCTe& c) {
  c.ide.modal = dfe::TpcteModal::mdDutoviario;
  auto& d = c.infCTeNorm.duto;
  // Six decimals, to show that a tariff this fine still gives a document the schema accepts.
  d.vTar = Valor(1.234567);
  d.dIni = pu::EncodeDate(2024, 3, 10);
  d.dFim = pu::EncodeDate(2024, 3, 20);
}

// Changes the service type along with the modal, as both have to say multimodal.
void Multimodal(cte::TCTe& c) {
  c.ide.modal = dfe::TpcteModal::mdMultimodal;
  c.ide.tpServ = cte::TpcteTipoServico::tsMultimodal;
  auto& m = c.infCTeNorm.multimodal;
  m.COTM = "COTM123";
  m.indNegociavel = cte::TpcnindNegociavel::inNegociavel;
  m.xSeg = "SEGURADORA";
  m.CNPJ = "11444777000161";
  m.nApol = "AP1";
  m.nAver = "AV1";
}

// Phones at the edges of the 4.00 type TFone (6 to 14 digits) on the parties,
// the emitter's address and the collection order's emitter.
void TelefonesNosLimites(cte::TCTe& c) {
  // The phones have 14 digits here, 13 for the sender, 6 for the recipient and 14 for the
  // collection order, so both ends of the range are covered.
  c.emit.enderEmit.fone = "11987654321012";
  c.rem.fone = "5511987654321";
  c.dest.fone = "123456";
  auto& o = c.infCTeNorm.rodo.occ.New();
  o.nOcc = 1;
  o.dEmi = pu::EncodeDate(2024, 3, 1);
  // The last value is the phone.
  o.emiOcc = {"11222333000181", "", "222222222222", "SP", "55119876543210"};
}

// Pairs each document with the schema for its root and, where it has a modal, with that modal's
// schema. A new kind of document needs a row here and a function that changes the filled road
// model.
const Documento kDocumentos[] = {
    {"RodoviarioNormal", "cte_v4.00.xsd", "CTe", "cteModalRodoviario_v4.00.xsd", nullptr},
    {"OSPassageiros", "cteOS_v4.00.xsd", "CTeOS", "cteModalRodoviarioOS_v4.00.xsd", OSPassageiros},
    {"Complemento", "cte_v4.00.xsd", "CTe", "", Complemento},
    {"Substituto", "cte_v4.00.xsd", "CTe", "cteModalRodoviario_v4.00.xsd", Substituto},
    {"Aereo", "cte_v4.00.xsd", "CTe", "cteModalAereo_v4.00.xsd", Aereo},
    {"Aquaviario", "cte_v4.00.xsd", "CTe", "cteModalAquaviario_v4.00.xsd", Aquaviario},
    {"Ferroviario", "cte_v4.00.xsd", "CTe", "cteModalFerroviario_v4.00.xsd", Ferroviario},
    {"Dutoviario", "cte_v4.00.xsd", "CTe", "cteModalDutoviario_v4.00.xsd", Dutoviario},
    {"Multimodal", "cte_v4.00.xsd", "CTe", "cteMultiModal_v4.00.xsd", Multimodal},
    {"GTVe", "GTVe_v4.00.xsd", "GTVe", "", GTVe},
    {"Processado", "procCTe_v4.00.xsd", "CTe", "cteModalRodoviario_v4.00.xsd", Processado},
    {"TelefonesNosLimites", "cte_v4.00.xsd", "CTe", "cteModalRodoviario_v4.00.xsd", TelefonesNosLimites},
};

void PrintTo(const Documento& d, std::ostream* os) { *os << d.nome; }

class DocumentoValidoTest : public ::testing::TestWithParam<Documento> {};

// Takes one document through writing, signing, schema validation and signature verification, then
// checks the modal by itself. Most checks are EXPECT, so one run can report faults at several of
// these stages.
TEST_P(DocumentoValidoTest, SignedDocumentAndModalPassTheOfficialSchemas) {
  FusoDoEstado();
  const Documento& d = GetParam();
  cte::TCTe c;
  PreencherCTeRodo(c);
  if (d.ajustar) d.ajustar(c);
  cte::TCTeW w(c);
  // Kept in a variable because the alerts are gathered first, to be shown if the check fails.
  const bool semAlertas = w.GerarXml();
  const std::string xml = w.Gerador.ArquivoFormatoXML;
  std::string alertas;
  for (const auto& a : w.Gerador.ListaDeAlertas) alertas += a + "\n";
  EXPECT_TRUE(semAlertas) << alertas;

  test_support::TempDir dir;
  std::string out;
  // The signed text goes to both xmllint and xmlsec1, so the two tools judge the same document.
  const std::string assinado = Assinar("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml, d.raiz);
  EXPECT_EQ(Xmllint(assinado, d.schema, dir, &out), 0) << out << "\n" << xml;
  // The Id the writer gives infCte is the one the signature refers to.
  EXPECT_EQ(RunCommand("xmlsec1 --verify --trusted-pem " + ShellQuote(dunel::test::PkiFile("ca.pem")) +
                           " --id-attr:Id http://www.portalfiscal.inf.br/cte:infCte " +
                           ShellQuote(dir.Write("assinado.xml", assinado)),
                       &out),
            0)
      << out;
  // An empty schema name selects the opposite check, that no infModal was written at all.
  if (*d.schemaModal) {
    // Cut from the unsigned text, as the modal is judged apart from the signature.
    const std::string modal = ParteModal(xml);
    // Stops here if no modal was found, since validating empty text would give a misleading
    // message.
    ASSERT_FALSE(modal.empty()) << xml;
    EXPECT_EQ(Xmllint(modal, d.schemaModal, dir, &out), 0) << out << "\n" << modal;
  } else {
    EXPECT_EQ(xml.find("<infModal"), std::string::npos) << xml;
  }
}

INSTANTIATE_TEST_SUITE_P(Layout400, DocumentoValidoTest, ::testing::ValuesIn(kDocumentos),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
