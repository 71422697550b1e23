// The event request: identifier, issuer, detail groups per type, payment
// groups, reading back from XML and INI, and the file names.
#include <gtest/gtest.h>

#include "mdfe/model/conversions.h"
#include "mdfe/evento.h"
#include "mdfe/xml/evento_ret.h"
#include "mdfe/support/test_support.h"

namespace {

using namespace mdfe_test;
using dfe::TpcnTpEvento;

// Only the series varies, so two calls with the same series give the same key. Tests rely on that
// when they rebuild the key for an expected file name or an answer.
std::string ChaveMDFe(int serie = 1) {
  return dfe::GerarChaveAcesso(35, pu::EncodeDate(2026, 12, 16), kCNPJEmitente, serie, 1234, 1, 31415926, 58);
}

// Returns a reference into e.Evento, so e must outlive it. Id is not set here: GerarXML() builds
// it from type, key and sequence, so tests change those fields before the call and read Id after
// it.
TInfEvento& NovoEvento(TEventoMDFe& e, TpcnTpEvento tipo, int seq = 1) {
  TInfEvento& ev = e.Evento.New().InfEvento;
  ev.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  ev.CNPJCPF = kCNPJEmitente;
  ev.chMDFe = ChaveMDFe();
  ev.dhEvento = pu::EncodeDateTime(2024, 1, 31, 10, 20, 30);
  ev.tpEvento = tipo;
  ev.nSeqEvento = seq;
  ev.detEvento.nProt = "935260000012345";
  return ev;
}

// One term payment whose sums agree: 100 in advance plus an instalment of 1400 makes the
// contract's 1500.
void Pagamento(TDetEvento& det, bool pix) {
  auto& p = det.infPag.New();
  p.xNome = "CONTRATANTE LTDA";
  p.CNPJCPF = kCNPJOutro;
  auto& c = p.Comp.New();
  c.tpComp = TComp::tcValePedagio;
  c.vComp = 150.5;
  p.vContrato = 1500;
  p.indPag = TIndPag::ipPrazo;
  p.vAdiant = 100;
  auto& pz = p.infPrazo.New();
  pz.nParcela = 1;
  pz.dVenc = pu::EncodeDate(2026, 12, 30);
  pz.vParcela = 1400;
  // Filled even when pix is true, so the PIX test can show that the writer then leaves bank and
  // agency out.
  p.infBanc.codBanco = "001";
  p.infBanc.codAgencia = "1234";
  if (pix) p.infBanc.PIX = "pix@dunel.com.br";
}

// A schema-valid stand-in; the real signature is made by the event service.
void AssinaturaFicticia(TEventoMDFe& e) {
  // Run this after a first GerarXML(), since the URI needs the Id made there, and call GerarXML()
  // again to get the signature into the text. Only the first event is signed.
  auto& s = e.Evento.Items(0).signature;
  s.URI = "#" + e.Evento.Items(0).InfEvento.Id;
  s.DigestValue = "3q2+7w==";
  s.SignatureValue = "c2lnbmF0dXJl";
  s.X509Certificate = "Y2VydGlmaWNhZG8=";
}

// Cuts from the first opening tag through the first closing one, both included. The closing tag is
// tag.size() + 3 long: 13 for the 10 letters of evCancMDFe. The opening search leaves off the
// final bracket so that a tag with attributes is found too. If either end is missing, the result
// is empty.
std::string Entre(const std::string& xml, const std::string& tag) {
  auto ini = xml.find("<" + tag);
  auto fim = xml.find("</" + tag + ">");
  if (ini == std::string::npos || fim == std::string::npos) return {};
  return xml.substr(ini, fim + tag.size() + 3 - ini);
}

// The detail group alone, in the MDF-e namespace, for its own schema.
std::string Detalhe(const std::string& xml, const std::string& tag) {
  // Cut out of the event, the group no longer inherits the namespace, so it is declared on its own
  // opening tag; substr() skips the bracket and the name. If the writer left the group out, s is
  // empty and substr() throws std::out_of_range, which fails the test.
  std::string s = Entre(xml, tag);
  return "<" + tag + " xmlns=\"" + kNameSpaceMDFe + "\"" + s.substr(tag.size() + 1);
}

TEST(EventoMDFe, IdentificadorPelaSequencia) {
  FusoFixo();
  // An Id is "ID", the six-digit event code, the 44-digit key and the sequence: 2 + 6 + 44 + 2 =
  // 54. Sequences up to 98 take two digits, but 99 already takes three, giving "099" and a length
  // of 55.
  struct Caso { int seq; std::string fim; size_t tamanho; } casos[] = {
      {1, "01", 54}, {98, "98", 54}, {99, "099", 55}, {100, "100", 55}, {0, "00", 54}};
  for (const auto& c : casos) {
    TEventoMDFe e;
    NovoEvento(e, TpcnTpEvento::teCancelamento, c.seq).detEvento.xJust = "Justificativa de teste";
    e.GerarXML();
    const std::string id = e.Evento.Items(0).InfEvento.Id;
    EXPECT_EQ(id.size(), c.tamanho) << c.seq;
    EXPECT_EQ(id.substr(0, 8), "ID110111") << c.seq;
    EXPECT_EQ(id.substr(id.size() - c.fim.size()), c.fim) << c.seq;
    EXPECT_FALSE(TemAlerta(e.Gerador.ListaDeAlertas, "ID de Evento inválido")) << c.seq;
  }
  // A four-digit key also makes the Id too short, so both are reported and GerarXML() returns
  // false.
  TEventoMDFe curto;
  NovoEvento(curto, TpcnTpEvento::teCancelamento).chMDFe = "3526";
  EXPECT_FALSE(curto.GerarXML());
  EXPECT_TRUE(TemAlerta(curto.Gerador.ListaDeAlertas, "ID de Evento inválido"));
  EXPECT_TRUE(TemAlerta(curto.Gerador.ListaDeAlertas, "Chave de MDFe inválida"));
}

// Every type that has a detail group, checked by the event schema and by the
// detail's own schema.
TEST(EventoMDFe, DetalhesValidamNosSeusEsquemas) {
  FusoFixo();
  // The schema has a column of its own because its name does not always follow the group:
  // evIncDFeMDFe goes with evInclusaoDFeMDFe_v3.00.xsd.
  struct Caso { TpcnTpEvento tipo; std::string grupo; std::string xsd; } casos[] = {
      {TpcnTpEvento::teCancelamento, "evCancMDFe", "evCancMDFe_v3.00.xsd"},
      {TpcnTpEvento::teEncerramento, "evEncMDFe", "evEncMDFe_v3.00.xsd"},
      {TpcnTpEvento::teInclusaoCondutor, "evIncCondutorMDFe", "evIncCondutorMDFe_v3.00.xsd"},
      {TpcnTpEvento::teInclusaoDFe, "evIncDFeMDFe", "evInclusaoDFeMDFe_v3.00.xsd"},
      {TpcnTpEvento::tePagamentoOperacao, "evPagtoOperMDFe", "evPagtoOperMDFe_v3.00.xsd"},
      {TpcnTpEvento::teConfirmaServMDFe, "evConfirmaServMDFe", "evConfirmaServMDFe_v3.00.xsd"},
      {TpcnTpEvento::teAlteracaoPagtoServMDFe, "evAlteracaoPagtoServMDFe", "evAlteracaoPagtoServMDFe_v3.00.xsd"},
  };
  for (const auto& c : casos) {
    TEventoMDFe e;
    auto& ev = NovoEvento(e, c.tipo);
    auto& det = ev.detEvento;
    // Each type gets the same full set of fields, and tpEvento decides which of them are written.
    // A field that ends up in the wrong group shows as a schema error below.
    det.xJust = "Manifesto emitido com erro";
    det.dtEnc = pu::EncodeDate(2026, 12, 17);
    det.cUF = 41;
    det.cMun = 4106902;
    det.xNome = "JOSE DA SILVA";
    det.CPF = kCPF;
    det.cMunCarrega = 3550308;
    det.xMunCarrega = "SAO PAULO";
    auto& doc = det.infDoc.New();
    doc.cMunDescarga = 4106902;
    doc.xMunDescarga = "CURITIBA";
    doc.chNFe = ChaveNFe(7);
    det.infViagens.qtdViagens = 1;
    det.infViagens.nroViagem = 1;
    Pagamento(det, false);
    e.Gerador.Opcoes.FormatoAlerta = kFormatoAlerta;
    // The first write has to succeed unsigned, as it creates the Id the signature refers to. The
    // second puts the signature into the text that the schemas then check.
    EXPECT_TRUE(e.GerarXML()) << c.grupo << "\n" << Alertas(e.Gerador.ListaDeAlertas);
    AssinaturaFicticia(e);
    e.GerarXML();
    const std::string xml = e.Gerador.ArquivoFormatoXML;
    std::string saida;
    EXPECT_TRUE(ValidarXSD(xml, "eventoMDFe_v3.00.xsd", saida)) << c.grupo << "\n" << saida << xml;
    EXPECT_TRUE(ValidarXSD(Detalhe(xml, c.grupo), c.xsd, saida)) << c.grupo << "\n" << saida << xml;
  }
}

TEST(EventoMDFe, EncerramentoCamposEIndicadorDeTerceiro) {
  FusoFixo();
  for (bool terceiro : {false, true}) {
    TEventoMDFe e;
    auto& det = NovoEvento(e, TpcnTpEvento::teEncerramento).detEvento;
    det.dtEnc = pu::EncodeDate(2026, 12, 17);
    // Has to come out as 05: the writer pads cUF to two digits.
    det.cUF = 5;
    det.cMun = 3550308;
    det.indEncPorTerceiro = terceiro ? dfe::TIndicador::tiSim : dfe::TIndicador::tiNao;
    e.GerarXML();
    const std::string xml = e.Gerador.ArquivoFormatoXML;
    EXPECT_NE(xml.find("<dtEnc>2026-12-17</dtEnc><cUF>05</cUF><cMun>3550308</cMun>"), std::string::npos) << xml;
    // Comparing with terceiro covers both passes: for tiSim the tag ends the group with value 1,
    // for tiNao it is absent, not written as 0.
    EXPECT_EQ(xml.find("<indEncPorTerceiro>1</indEncPorTerceiro></evEncMDFe>") != std::string::npos, terceiro);
    EXPECT_EQ(xml.find("indEncPorTerceiro") != std::string::npos, terceiro);
    EXPECT_NE(xml.find("<dhEvento>2024-01-31T10:20:30-03:00</dhEvento>"), std::string::npos) << xml;
  }
}

TEST(EventoMDFe, EmitentePelaSerieDaChave) {
  FusoFixo();
  // Length and series together pick the tag. With series 920, 14 digits hold a CPF behind three
  // extra digits: 12345678910111 drops 123 and gives 45678910111. With series 1, 14 digits are a
  // CNPJ and 11 a CPF; 12 digits fit neither, and no tag is written.
  struct Caso { std::string doc; int serie; std::string esperado; } casos[] = {
      {"12345678910111", 920, "<CPF>45678910111</CPF>"},
      {kCNPJEmitente, 1, std::string("<CNPJ>") + kCNPJEmitente + "</CNPJ>"},
      {kCPF, 1, std::string("<CPF>") + kCPF + "</CPF>"},
      {"123456789012", 1, ""},
  };
  for (const auto& c : casos) {
    TEventoMDFe e;
    auto& ev = NovoEvento(e, TpcnTpEvento::teCancelamento);
    ev.CNPJCPF = c.doc;
    // The series reaches the writer through the key, so the key from NovoEvento() is replaced
    // here.
    ev.chMDFe = ChaveMDFe(c.serie);
    e.GerarXML();
    const std::string xml = e.Gerador.ArquivoFormatoXML;
    if (c.esperado.empty()) {
      EXPECT_EQ(xml.find("<CPF>"), std::string::npos) << xml;
      EXPECT_EQ(xml.find("<CNPJ>"), std::string::npos) << xml;
    } else {
      EXPECT_NE(xml.find("</tpAmb>" + c.esperado + "<chMDFe>"), std::string::npos) << xml;
    }
  }
}

TEST(EventoMDFe, PagamentoComPixSoEscrevePix) {
  FusoFixo();
  TEventoMDFe e;
  Pagamento(NovoEvento(e, TpcnTpEvento::teAlteracaoPagtoServMDFe).detEvento, true);
  e.GerarXML();
  EXPECT_NE(e.Gerador.ArquivoFormatoXML.find("<infBanc><PIX>pix@dunel.com.br</PIX></infBanc>"), std::string::npos)
      << e.Gerador.ArquivoFormatoXML;
}

// What the writer writes, the reader gives back.
TEST(EventoMDFe, LeDeVoltaOQueEscreveu) {
  FusoFixo();
  TEventoMDFe e;
  auto& ev = NovoEvento(e, TpcnTpEvento::tePagamentoOperacao, 3);
  ev.detEvento.infViagens.qtdViagens = 2;
  ev.detEvento.infViagens.nroViagem = 1;
  Pagamento(ev.detEvento, false);
  e.GerarXML();
  AssinaturaFicticia(e);
  e.GerarXML();

  TEventoMDFe lido;
  ASSERT_TRUE(lido.LerXMLFromString(e.Gerador.ArquivoFormatoXML));
  ASSERT_EQ(lido.Evento.Count(), 1);
  const auto& item = lido.Evento.Items(0);
  const auto& r = item.InfEvento;
  EXPECT_EQ(r.Id, ev.Id);
  EXPECT_EQ(r.cOrgao(), 35);
  EXPECT_EQ(r.chMDFe, ev.chMDFe);
  EXPECT_EQ(r.CNPJCPF, kCNPJEmitente);
  EXPECT_EQ(r.tpEvento, TpcnTpEvento::tePagamentoOperacao);
  EXPECT_EQ(r.nSeqEvento, 3);
  EXPECT_EQ(r.versaoEvento, "3.00");
  EXPECT_EQ(r.dhEvento, ev.dhEvento);
  EXPECT_EQ(r.detEvento.infViagens.qtdViagens, 2);
  ASSERT_EQ(r.detEvento.infPag.Count(), 1);
  const auto& p = r.detEvento.infPag.Items(0);
  EXPECT_EQ(p.CNPJCPF, kCNPJOutro);
  EXPECT_DOUBLE_EQ(p.vContrato, 1500);
  ASSERT_EQ(p.infPrazo.Count(), 1);
  EXPECT_EQ(p.infPrazo.Items(0).dVenc, pu::EncodeDate(2026, 12, 30));
  EXPECT_EQ(p.infBanc.codBanco, "001");
  EXPECT_EQ(item.signature.URI, "#" + ev.Id);
  EXPECT_EQ(item.signature.DigestValue, "3q2+7w==");

  // Written again, the read event gives the same text, signature included.
  lido.GerarXML();
  EXPECT_EQ(lido.Gerador.ArquivoFormatoXML, e.Gerador.ArquivoFormatoXML);
}

TEST(EventoMDFe, TextoQueNaoEEventoAcrescentaItemVazio) {
  TEventoMDFe e;
  // The read fails, yet an empty item stays in the list, so a caller has to go by the returned
  // bool and not by Count().
  EXPECT_FALSE(e.LerXMLFromString("<outro/>"));
  EXPECT_EQ(e.Evento.Count(), 1);
}

TEST(EventoMDFe, IniComDoisEventosCompartilhaDocumentos) {
  const std::string chave = ChaveMDFe();
  // The document and payment sections carry no event number, so both events are given them. The
  // digits after Comp and infPrazo are payment, then item: Comp001001 is the first component of
  // payment 1. Decimals come with a comma (1500,50) and with a point (150.5), and both must be
  // read.
  const std::string ini = "[EVENTO]\nidLote=42\n"
                          "[EVENTO001]\nchMDFe=" + chave + "\ncOrgao=35\nCNPJCPF=" + kCNPJEmitente +
                          "\ndhEvento=31/01/2024 10:20:30\ntpEvento=110115\nnProt=935260000012345\n"
                          "cMunCarrega=3550308\nxMunCarrega=SAO PAULO\n"
                          "[EVENTO002]\nchMDFe=" + chave + "\ntpEvento=110112\nnSeqEvento=2\ndtEnc=17/12/2026\n"
                          "cUF=41\ncMun=4106902\nindEncPorTerceiro=1\n"
                          "[infDoc0001]\ncMunDescarga=4106902\nxMunDescarga=CURITIBA\nchNFe=" + ChaveNFe(7) + "\n"
                          "[infPag001]\nCNPJCPF=" + kCNPJOutro + "\nvContrato=1500,50\nindPag=1\n"
                          "[Comp001001]\ntpComp=01\nvComp=150.5\n"
                          "[infPrazo001001]\nnParcela=1\ndVenc=30/12/2026\nvParcela=1400\n"
                          "[infBanc001]\nCNPJIPEF=" + kCNPJTerceiro + "\n";
  TEventoMDFe e;
  e.Evento.New();  // replaced by the INI's events
  ASSERT_TRUE(e.LerFromIni(ini));
  EXPECT_EQ(e.idLote, 42);
  ASSERT_EQ(e.Evento.Count(), 2);
  const auto& a = e.Evento.Items(0).InfEvento;
  const auto& b = e.Evento.Items(1).InfEvento;
  EXPECT_EQ(a.tpEvento, TpcnTpEvento::teInclusaoDFe);
  // Not in the INI: a missing sequence is read as 1.
  EXPECT_EQ(a.nSeqEvento, 1);
  EXPECT_EQ(a.dhEvento, pu::EncodeDateTime(2024, 1, 31, 10, 20, 30));
  EXPECT_EQ(b.tpEvento, TpcnTpEvento::teEncerramento);
  EXPECT_EQ(b.nSeqEvento, 2);
  EXPECT_EQ(b.cOrgao(), 35);  // from the key
  EXPECT_EQ(b.detEvento.dtEnc, pu::EncodeDate(2026, 12, 17));
  EXPECT_EQ(b.detEvento.indEncPorTerceiro, dfe::TIndicador::tiSim);
  for (const auto* ev : {&a, &b}) {
    ASSERT_EQ(ev->detEvento.infDoc.Count(), 1);
    EXPECT_EQ(ev->detEvento.infDoc.Items(0).xMunDescarga, "CURITIBA");
    ASSERT_EQ(ev->detEvento.infPag.Count(), 1);
    const auto& p = ev->detEvento.infPag.Items(0);
    EXPECT_DOUBLE_EQ(p.vContrato, 1500.5);
    EXPECT_EQ(p.indPag, TIndPag::ipPrazo);
    ASSERT_EQ(p.Comp.Count(), 1);
    EXPECT_DOUBLE_EQ(p.Comp.Items(0).vComp, 150.5);
    ASSERT_EQ(p.infPrazo.Count(), 1);
    EXPECT_EQ(p.infPrazo.Items(0).dVenc, pu::EncodeDate(2026, 12, 30));
    EXPECT_EQ(p.infBanc.CNPJIPEF, kCNPJTerceiro);
  }
}

TEST(EventoMDFe, NomesDeArquivoEDescricoes) {
  TEventoMDFe e;
  NovoEvento(e, TpcnTpEvento::teCancelamento);
  const std::string chave = ChaveMDFe();
  // The key comes from the event in the list, but the suffix follows the argument: the event is a
  // cancellation, and asking for teEncerramento still gives -ped-eve.
  EXPECT_EQ(e.ObterNomeArquivo(TpcnTpEvento::teCancelamento), chave + "-can-eve.xml");
  EXPECT_EQ(e.ObterNomeArquivo(TpcnTpEvento::teEncerramento), chave + "-ped-eve.xml");
  EXPECT_EQ(e.ObterNomeArquivo(TpcnTpEvento::teInclusaoDFe), chave + "-inc-eve.xml");
  try {
    e.ObterNomeArquivo(TpcnTpEvento::tePagamentoOperacao);
    // ADD_FAILURE() records the missing exception and goes on, so the description checks below
    // still run; FAIL() would leave the test.
    ADD_FAILURE();
  } catch (const EventoException& ex) {
    EXPECT_STREQ(ex.what(), "Obter nome do arquivo de Evento não Implementado!");
  }
  EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::teCancelamento), "CANCELAMENTO DO MDF-e");
  EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::teConfirmaServMDFe), "Confirmacao Servico Transporte");
  EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::teGTV), "Não Definido");
}

// ---- The answer ------------------------------------------------------------------------

std::string Resposta(const std::string& itens) {
  return std::string("<retEventoMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe + "\">" + itens + "</retEventoMDFe>";
}
// The key is that of ChaveMDFe(), so the item answers an event made by NovoEvento(). The type is
// fixed to 110112, a closing, and nProt also goes into the Id.
std::string ItemResposta(int cStat, const std::string& nProt) {
  return "<infEvento Id=\"ID" + nProt + "\"><tpAmb>2</tpAmb><verAplic>SVRS1</verAplic><cOrgao>35</cOrgao><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>Evento registrado e vinculado a MDF-e</xMotivo><chMDFe>" +
         ChaveMDFe() + "</chMDFe><tpEvento>110112</tpEvento><xEvento>Encerramento</xEvento>"
         "<nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-17T09:00:01-03:00</dhRegEvento><nProt>" +
         nProt + "</nProt></infEvento>";
}

TEST(RetEventoMDFe, ProcEventoEnchePedidoAssinaturaEResposta) {
  FusoFixo();
  TEventoMDFe e;
  NovoEvento(e, TpcnTpEvento::teEncerramento).detEvento.dtEnc = pu::EncodeDate(2026, 12, 17);
  e.GerarXML();
  AssinaturaFicticia(e);
  e.GerarXML();
  // Request first, answer second, each with its own infEvento. InfEvento and signature must be
  // filled from the former, retEvento from the latter.
  const std::string proc = std::string("<procEventoMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe + "\">" +
                           e.Gerador.ArquivoFormatoXML + Resposta(ItemResposta(135, "935260000000777")) +
                           "</procEventoMDFe>";
  TRetEventoMDFe r;
  r.Leitor.Arquivo = proc;
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.InfEvento.tpEvento, TpcnTpEvento::teEncerramento);
  EXPECT_EQ(r.InfEvento.detEvento.indEncPorTerceiro, dfe::TIndicador::tiNao);
  EXPECT_EQ(r.InfEvento.detEvento.dtEnc, pu::EncodeDate(2026, 12, 17));
  EXPECT_EQ(r.signature.SignatureValue, "c2lnbmF0dXJl");
  EXPECT_EQ(r.versao, "3.00");
  ASSERT_EQ(r.retEvento.Count(), 1);
  EXPECT_EQ(r.cStat, 135);
  const auto& ri = r.retEvento.Items(0).RetInfEvento;
  EXPECT_EQ(ri.nProt, "935260000000777");
  EXPECT_EQ(ri.tpEvento, TpcnTpEvento::teEncerramento);
  EXPECT_EQ(ri.dhRegEvento, pu::EncodeDateTime(2026, 12, 17, 9, 0, 1));
  EXPECT_EQ(ri.XML.substr(0, 11), "<infEvento ");

  // The event object takes the answer along, file name aside.
  TEventoMDFe lido;
  ASSERT_TRUE(lido.LerXMLFromString(proc));
  EXPECT_EQ(lido.Evento.Items(0).RetInfEvento.cStat, 135);
}

TEST(RetEventoMDFe, ItensDaResposta) {
  // Rows in order: with two items the top-level cStat is that of the last, 136; an answer without
  // items still yields one item, with cStat 0, and counts as read; retEnvEvento is accepted as a
  // root like retEventoMDFe; an unknown root gives false and no items.
  struct Caso { std::string xml; int itens; int cStat; bool ok; } casos[] = {
      {Resposta(ItemResposta(135, "935260000000001") + ItemResposta(136, "935260000000002")), 2, 136, true},
      {Resposta(""), 1, 0, true},
      {"<retEnvEvento versao=\"3.00\">" + ItemResposta(135, "935260000000003") + "</retEnvEvento>", 1, 135, true},
      {"<nada/>", 0, 0, false},
  };
  for (const auto& c : casos) {
    TRetEventoMDFe r;
    r.Leitor.Arquivo = c.xml;
    EXPECT_EQ(r.LerXml(), c.ok) << c.xml;
    EXPECT_EQ(r.retEvento.Count(), c.itens) << c.xml;
    EXPECT_EQ(r.cStat, c.cStat) << c.xml;
  }
}

TEST(RetEventoMDFe, DataIlegivelDaFalso) {
  std::string xml = ItemResposta(135, "935260000000001");
  // Searching through T09 makes sure the registration time is hit. 13 characters give way to 11
  // and leave xx-yy-zzTaa:00:01-03:00, which LerXml() must turn into false without letting an
  // exception out.
  xml.replace(xml.find("2026-12-17T09"), 13, "xx-yy-zzTaa");
  TRetEventoMDFe r;
  r.Leitor.Arquivo = Resposta(xml);
  EXPECT_FALSE(r.LerXml());
}

}  // namespace
