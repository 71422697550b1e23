// Manifests of each modal against the published schemas, and the reader
// giving back exactly what the writer wrote.
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>

#include "dfe/ssl/facade.h"
#include "mdfe/xml/reader.h"
#include "mdfe/model/protocol.h"
#include "mdfe/support/test_support.h"
#include "support/pki/pki.h"

namespace mdfe_test {
namespace {

struct CasoModal {
  const char* nome;
  std::function<void(TMDFe&)> preencher;
  const char* tagModal;
  const char* xsdModal;
};

const CasoModal kModais[] = {
    {"rodoviario", PreencherRodoviario, "rodo", "mdfeModalRodoviario_v3.00.xsd"},
    {"aereo", PreencherAereo, "aereo", "mdfeModalAereo_v3.00.xsd"},
    {"aquaviario", PreencherAquaviario, "aquav", "mdfeModalAquaviario_v3.00.xsd"},
    {"ferroviario", PreencherFerroviario, "ferrov", "mdfeModalFerroviario_v3.00.xsd"},
};

void PrintTo(const CasoModal& c, std::ostream* os) { *os << c.nome; }

class MDFeModal : public ::testing::TestWithParam<CasoModal> {
protected:
  void SetUp() override {
    if (SchemaDir().empty()) GTEST_SKIP() << "schemas not found";
    FusoFixo();
    GetParam().preencher(m);
    AssinarFicticio(m);
  }
  TMDFe m;
};

std::string Reescrever(const std::string& xml) {
  TMDFe lido;
  TMDFeR r(lido);
  r.Leitor.Arquivo = xml;
  r.LerXml();
  return Gerar(lido);
}

TEST_P(MDFeModal, WritesSchemaValidDocumentWithoutAlerts) {
  std::vector<std::string> alertas;
  std::string xml = Gerar(m, &alertas);
  EXPECT_TRUE(alertas.empty()) << Alertas(alertas);

  std::string saida;
  EXPECT_TRUE(ValidarXSD(xml, "mdfe_v3.00.xsd", saida)) << saida;
  std::string modal = ConteudoModal(xml, GetParam().tagModal);
  ASSERT_FALSE(modal.empty());
  EXPECT_TRUE(ValidarXSD(modal, GetParam().xsdModal, saida)) << saida;
}

TEST_P(MDFeModal, ReadBackWritesTheSameText) {
  std::string xml = Gerar(m);
  EXPECT_EQ(Reescrever(xml), xml);
}

TEST_P(MDFeModal, AuthorisedDocumentIsValidAndReadsBackTheSame) {
  Autorizar(m);
  m.procMDFe.xMotivo = "Autorizado o uso do MDF-e <teste & homologacao>";
  m.procMDFe.cMsg = 210;
  m.procMDFe.xMsg = "Mensagem da SEFAZ";
  std::string xml = Gerar(m);
  ASSERT_EQ(xml.rfind("<mdfeProc ", 0), 0u);

  std::string saida;
  EXPECT_TRUE(ValidarXSD(xml, "procMDFe_v3.00.xsd", saida)) << saida;
  EXPECT_EQ(Reescrever(xml), xml);

  TMDFe lido;
  TMDFeR r(lido);
  r.Leitor.Arquivo = xml;
  r.LerXml();
  EXPECT_EQ(lido.procMDFe.cStat, 100);
  EXPECT_EQ(lido.procMDFe.xMotivo, m.procMDFe.xMotivo);
}

TEST_P(MDFeModal, ProtocolWrapperBuildsValidDistributionDocument) {
  Autorizar(m);
  std::string assinado = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  {
    TMDFe copia;
    TMDFeR r(copia);
    r.Leitor.Arquivo = Gerar(m);
    r.LerXml();
    copia.procMDFe.nProt.clear();  // the signed document alone
    assinado += Gerar(copia);
  }
  TProcMDFe proc;
  proc.Versao = "3.00";
  proc.chMDFe = m.procMDFe.chMDFe;
  proc.tpAmb = m.procMDFe.tpAmb;
  proc.verAplic = m.procMDFe.verAplic;
  proc.dhRecbto = m.procMDFe.dhRecbto;
  proc.nProt = m.procMDFe.nProt;
  proc.digVal = m.procMDFe.digVal;
  proc.cStat = 100;
  proc.xMotivo = m.procMDFe.xMotivo;
  proc.XML_MDFe = assinado;
  proc.XML_Prot = proc.ProtocoloDosCampos(proc.Versao);
  ASSERT_TRUE(proc.GerarXML());
  const std::string& xml = proc.Gerador.ArquivoFormatoXML;

  std::string saida;
  EXPECT_TRUE(ValidarXSD(xml, "procMDFe_v3.00.xsd", saida)) << saida;
  // One declaration: the signed document's own is dropped.
  EXPECT_EQ(xml.find("<?xml", 1), std::string::npos);
  // The reader takes either form to the same document.
  EXPECT_EQ(Reescrever(xml), Gerar(m));
}

// The authority's protocol carries an identifier on infProt: a manifest read
// and written again keeps it, and the result is still a valid mdfeProc.
TEST(MDFeProtocolo, IdDoInfProtVoltaComoVeio) {
  if (SchemaDir().empty()) GTEST_SKIP() << "schemas not found";
  FusoFixo();
  TMDFe m;
  PreencherRodoviario(m);
  AssinarFicticio(m);
  Autorizar(m);
  const std::string xml = pu::ReplaceFirst(Gerar(m), "<infProt>", "<infProt Id=\"MDFe935260000012345\">");
  ASSERT_NE(xml.find("<infProt Id=\"MDFe935260000012345\"><tpAmb>"), std::string::npos);
  std::string saida;
  EXPECT_TRUE(ValidarXSD(xml, "procMDFe_v3.00.xsd", saida)) << saida;
  EXPECT_EQ(Reescrever(xml), xml);
}

// Date-times read with another offset keep their instant: under the fixed
// -03:00 setting, an issue at 10:00-04:00 is 11:00 and is written as 11:00-03:00.
TEST(MDFeFuso, DataHoraComOutroFusoMantemOInstante) {
  FusoFixo();
  TMDFe m;
  PreencherRodoviario(m);
  m.Ide.dhEmi = pu::EncodeDateTime(2026, 12, 16, 23, 30, 0);
  const std::string xml = Gerar(m);
  const std::string lido = pu::ReplaceFirst(xml, "<dhEmi>2026-12-16T23:30:00-03:00</dhEmi>",
                                            "<dhEmi>2026-12-16T23:30:00-04:00</dhEmi>");
  ASSERT_NE(lido, xml);
  TMDFe doc;
  TMDFeR r(doc);
  r.Leitor.Arquivo = lido;
  r.LerXml();
  EXPECT_EQ(pu::DateTimeToIso(doc.Ide.dhEmi), "2026-12-17T00:30:00");
  EXPECT_NE(Gerar(doc).find("<dhEmi>2026-12-17T00:30:00-03:00</dhEmi>"), std::string::npos);
}

// A manifest that breaks its schema (a second emitter group) does not read
// silently: the first group is in the model, the reader names the one left out.
// The writer's own manifests of every modal read clean.
TEST(MDFeLeituraIncompleta, ConteudoSemLugarNaoEhSucesso) {
  FusoFixo();
  for (const auto& modal : kModais) {
    SCOPED_TRACE(modal.nome);
    TMDFe m;
    modal.preencher(m);
    AssinarFicticio(m);
    Autorizar(m);
    TMDFe lido;
    TMDFeR r(lido);
    r.Leitor.Arquivo = Gerar(m);
    EXPECT_TRUE(r.LerXml());
    EXPECT_TRUE(r.Alertas.empty()) << (r.Alertas.empty() ? "" : r.Alertas.front());
  }
  TMDFe m;
  PreencherRodoviario(m);
  std::string xml = Gerar(m);
  const size_t a = xml.find("<emit>"), b = xml.find("</emit>") + 7;
  xml.insert(b, pu::ReplaceFirst(xml.substr(a, b - a), "<xNome>", "<xNome>SEGUNDO "));
  TMDFe lido;
  TMDFeR r(lido);
  r.Leitor.Arquivo = xml;
  EXPECT_TRUE(r.LerXml());
  EXPECT_NE(std::find(r.Alertas.begin(), r.Alertas.end(),
                      "Conteúdo não lido: 1 de 2 ocorrência(s) de <emit> sem lugar no documento"),
            r.Alertas.end());
  EXPECT_EQ(lido.emit.xNome, m.emit.xNome);
}

// The alert says whether what is missing had no place in the model or was
// read and then left out by a rule of the writer: a group of another modal, a
// document the issuer's kind does not take. Both come from the quick check of
// what was read as they do from writing the manifest again.
TEST(MDFeLeituraIncompleta, SemLugarOuDeixadoDeForaPelaEscrita) {
  FusoFixo();
  TMDFe m;
  PreencherRodoviario(m);
  AssinarFicticio(m);
  Autorizar(m);
  const std::string base = Gerar(m);
  auto antes = [](std::string t, const std::string& tag, const std::string& texto) {
    return t.insert(t.find(tag), texto);
  };
  const std::string deFora = " deixada(s) de fora por regra da escrita do documento";
  const std::string verProc = "Conteúdo não lido: 1 de 2 ocorrência(s) de <verProc> sem lugar no documento";
  struct TCaso {
    const char* nome;
    std::string texto;
    std::vector<std::string> alertas;
  };
  const TCaso casos[] = {
      {"verProc duas vezes", antes(base, "<UFIni>", "<verProc>OUTRO</verProc>"), {verProc}},
      {"aereo num manifesto rodoviario", antes(base, "</infModal>", "<aereo><nac>PR</nac><matr>AB1234</matr></aereo>"),
       {"Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <aereo>" + deFora,
        "Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <matr>" + deFora,
        "Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <nac>" + deFora}},
      {"NF-e num manifesto de transportadora",
       antes(antes(base, "</infMunDescarga>", "<infNFe><chNFe>" + ChaveNFe(9) + "</chNFe></infNFe>"), "<UFIni>",
             "<verProc>OUTRO</verProc>"),
       {"Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <chNFe>" + deFora,
        "Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <infNFe>" + deFora, verProc}},
      {"contrato sem valor",
       pu::ReplaceFirst(base, "<vContratoGlobal>250000.00</vContratoGlobal>", ""),
       {"Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <NroContrato>" + deFora,
        "Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <infContrato>" + deFora}},
      {"responsavel tecnico sem CNPJ",
       pu::ReplaceFirst(base, "<infRespTec><CNPJ>" + std::string(kCNPJOutro) + "</CNPJ>", "<infRespTec>"),
       {"Conteúdo lido e não mantido: 1 de 2 ocorrência(s) de <email>" + deFora,
        "Conteúdo lido e não mantido: 1 de 2 ocorrência(s) de <fone>" + deFora,
        "Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <infRespTec>" + deFora,
        "Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <xContato>" + deFora}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TMDFe lido;
    TMDFeR r(lido);
    r.Leitor.Arquivo = caso.texto;
    EXPECT_TRUE(r.LerXml());
    EXPECT_EQ(r.Alertas, caso.alertas);
  }
}

// A manifest read with a key whose check digit is wrong is written again with
// the key it holds, never with a recomputed one.
TEST(MDFeChave, DigitoErradoEscritoComoVeio) {
  FusoFixo();
  TMDFe m;
  PreencherRodoviario(m);
  const std::string certo = Gerar(m);
  const std::string chave = pu::OnlyNumber(m.infMDFe.Id);
  const std::string dv = chave.substr(43);
  const std::string errada = chave.substr(0, 43) + (dv == "9" ? "0" : std::to_string(dv[0] - '0' + 1));
  std::string xml = pu::ReplaceAll(certo, chave, errada);
  xml = pu::ReplaceFirst(xml, "<cDV>" + dv + "</cDV>", "<cDV>" + errada.substr(43) + "</cDV>");
  ASSERT_NE(xml.find("Id=\"MDFe" + errada + "\""), std::string::npos);
  // The CSRT hash is of the key: the writer's is that of the key kept.
  auto semHash = [](const std::string& s) {
    const size_t a = s.find("<hashCSRT>"), b = s.find("</hashCSRT>");
    return a == std::string::npos || b == std::string::npos ? s : s.substr(0, a) + s.substr(b);
  };
  EXPECT_EQ(semHash(Reescrever(xml)), semHash(xml));
}

// A manifest of another issuer whose code is 00000000 while its key carries
// another one (or another number) keeps the key it holds, written once or twice.
TEST(MDFeChave, CodigoZeroMantemAChaveLida) {
  FusoFixo();
  TMDFe m;
  PreencherRodoviario(m);
  AssinarFicticio(m);
  Autorizar(m);
  const std::string certo = Gerar(m);
  const std::string codigo = "<cMDF>" + pu::IntToStrZero(m.Ide.cMDF, 8) + "</cMDF>";
  ASSERT_NE(certo.find(codigo), std::string::npos);
  const std::string zero = pu::ReplaceFirst(certo, codigo, "<cMDF>00000000</cMDF>");
  for (const std::string& xml : {zero, pu::ReplaceFirst(zero, "<nMDF>1234</nMDF>", "<nMDF>1235</nMDF>")}) {
    SCOPED_TRACE(xml.find("<nMDF>1235") == std::string::npos ? "codigo" : "codigo e numero");
    const std::string uma = Reescrever(xml);
    EXPECT_EQ(uma, xml);
    EXPECT_EQ(Reescrever(uma), xml);
  }
}

// The road of a real manifest: the first output is signed by the security
// facade with the test certificate, the signature values and the QR text go
// into the tree, and the final text, written again, verifies with xmlsec1.
TEST_P(MDFeModal, SignedWithTheTestCertificateVerifies) {
  TMDFe doc;
  GetParam().preencher(doc);
  dfe::TDFeSSL ssl;
  ssl.SetSSLCryptLib(dfe::TSSLCryptLib::cryOpenSSL);
  ssl.SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
  ssl.SetArquivoPFX(dunel::test::PkiFile("empresa.pfx"));
  ssl.SetSenha(dunel::test::kPkiPassword);
  std::string assinado = ssl.Assinar(Gerar(doc), "MDFe", "infMDFe");
  {
    TMDFeR r(doc);
    r.Leitor.Arquivo = assinado;
    r.LerXml();
  }
  ASSERT_FALSE(doc.signature.SignatureValue.empty());
  doc.infMDFeSupl.qrCodMDFe = "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" +
                              pu::OnlyNumber(doc.infMDFe.Id) + "&tpAmb=2";
  std::string xml = Gerar(doc);

  std::string saida;
  EXPECT_TRUE(ValidarXSD(xml, "mdfe_v3.00.xsd", saida)) << saida;
  TempDir dir;
  std::string arq = dir.Write("assinado.xml", xml);
  EXPECT_EQ(dunel::test::RunCommand("xmlsec1 --verify --pubkey-cert-pem " +
                                        dunel::test::ShellQuote(dunel::test::PkiFile("empresa.pem")) +
                                        " --id-attr:Id " + std::string(kNameSpaceMDFe) + ":infMDFe " +
                                        dunel::test::ShellQuote(arq),
                                    &saida),
            0)
      << saida;
  // A changed value no longer verifies.
  dir.Write("alterado.xml", pu::ReplaceFirst(xml, "<nMDF>1234</nMDF>", "<nMDF>1235</nMDF>"));
  EXPECT_NE(dunel::test::RunCommand("xmlsec1 --verify --pubkey-cert-pem " +
                                        dunel::test::ShellQuote(dunel::test::PkiFile("empresa.pem")) +
                                        " --id-attr:Id " + std::string(kNameSpaceMDFe) + ":infMDFe " +
                                        dunel::test::ShellQuote(dir.path + "/alterado.xml"),
                                    &saida),
            0);
}

INSTANTIATE_TEST_SUITE_P(Modais, MDFeModal, ::testing::ValuesIn(kModais),
                         [](const auto& info) { return std::string(info.param.nome); });

// An indented document of our own with what other issuers write: the party
// in charge of an insurance of the issuer with its CNPJ, and an insurer
// without one. Read and written again it keeps both and stays valid.
TEST(MDFeDocumentoLido, SeguroVoltaComoFoiLido) {
  if (SchemaDir().empty()) GTEST_SKIP() << "schemas not found";
  FusoFixo();
  const char* src = std::getenv("DUNEL_SOURCE_DIR");
  std::ifstream in(std::string(src ? src : ".") + "/tests/fixtures/mdfe/mdfe_rodo_indentado_v300.xml",
                   std::ios::binary);
  TMDFe lido;
  TMDFeR r(lido);
  r.Leitor.Arquivo.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  r.LerXml();
  ASSERT_EQ(lido.seg.Count(), 1);
  EXPECT_EQ(lido.seg.Items(0).respSeg, TRspSegMDFe::rsEmitente);
  EXPECT_EQ(lido.seg.Items(0).CNPJCPF, "11222333000181");
  EXPECT_TRUE(lido.seg.Items(0).CNPJ.empty());

  AssinarFicticio(lido);
  std::vector<std::string> alertas;
  const std::string xml = Gerar(lido, &alertas);
  EXPECT_TRUE(alertas.empty()) << Alertas(alertas);
  EXPECT_NE(xml.find("<infResp><respSeg>1</respSeg><CNPJ>11222333000181</CNPJ></infResp>"), std::string::npos)
      << xml;
  std::string saida;
  EXPECT_TRUE(ValidarXSD(xml, "mdfe_v3.00.xsd", saida)) << saida;
  EXPECT_TRUE(ValidarXSD(ConteudoModal(xml, "rodo"), "mdfeModalRodoviario_v3.00.xsd", saida)) << saida;
  EXPECT_EQ(Reescrever(xml), xml);

  // A CNPJ of the insurer that is there but wrong still gives its alert.
  lido.seg.Items(0).CNPJ = "11222333000100";
  Gerar(lido, &alertas);
  EXPECT_TRUE(TemAlerta(alertas, "|#125|CNPJ|")) << Alertas(alertas);
}

}  // namespace
}  // namespace mdfe_test
