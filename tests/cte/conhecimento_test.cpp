// The document item driven through a small CT-e component with the test
// certificate; xmllint and xmlsec1 judge what it writes.
#include "cte/conhecimento.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cte/model/protocol.h"
#include "cte/xml/protcte.h"
#include "cte/xml/retornos.h"
#include "cte/support/writer_fixture.h"
#include "dfe/exceptions.h"
#include "dfe/ssl/facade.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "support/pki/pki.h"
#include "support/temp_dir.h"

namespace {

using namespace cte;
using dunel::test::RunCommand;
using dunel::test::ShellQuote;
namespace pu = platform::util;

// The same rule as the item's component needs: paths are taken from the source tree, or from the
// current directory when the variable is not set.
std::string Schemas() {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(s ? s : ".") + "/resources/SchemasCTe";
}

// A printer that draws nothing and writes down the calls it gets, with the document's identifier,
// so a test can tell which output was asked for and for which document.
class TDACTETeste : public TVAZaCTeDACTEClass {
public:
  dfe::TpcnTipoImpressao GetTipoDACTE() const override { return dfe::TpcnTipoImpressao::tiPaisagem; }
  std::string GetPathPDF() const override { return "/pdf"; }
  std::string GetArquivoPDF() const override { return {}; }
  void ImprimirDACTe(TCTe* c) override { log += "imprimir:" + c->infCTe.Id + ";"; }
  void ImprimirDACTePDF(TCTe* c) override { log += "pdf:" + c->infCTe.Id + ";"; }
  // Appends instead of assigning, so text left in the string shows whether the caller emptied it
  // first.
  void ImprimirDACTePDF(std::string& s, TCTe*) override { s += "%PDF"; }
  void ImprimirEVENTO(TCTe*) override {}
  void ImprimirEVENTOPDF(TCTe*) override {}
  void ImprimirINUTILIZACAO(TCTe*) override {}
  void ImprimirINUTILIZACAOPDF(TCTe*) override {}
  std::string log;
};

// A mailer that sends nothing. Recipients, attached files and the sending go to one log, which
// keeps their order; attachments passed as data are kept by name, and a repeated name replaces the
// earlier one.
class TMailTeste : public platform::mail::TVAZaMail {
public:
  void Clear() override {}
  void AddAddress(const std::string& a, const std::string&) override { log += "to:" + a + ";"; }
  void AddCC(const std::string&) override {}
  void AddBCC(const std::string&) override {}
  void AddReplyTo(const std::string&) override {}
  void SetSubject(const std::string&) override {}
  void SetBody(const std::string&) override {}
  void SetAltBody(const std::string&) override {}
  void ClearAttachments() override {}
  void AddAttachment(const std::string& data, const std::string& name) override { anexos[name] = data; }
  void AddAttachmentFile(const std::string& p) override { log += "file:" + p + ";"; }
  void Send() override { log += "send;"; }
  std::string log;
  std::map<std::string, std::string> anexos;
};

// The CT-e component as far as the item needs it.
class TComponenteCTeTeste : public dfe::ZEVIrAZa, public TVAZaCTeComponente {
public:
  TComponenteCTeTeste() {
    // Has to run here, not in the base constructor, for the CreateConfiguracoes override to be
    // reached. The settings are filled in afterwards.
    Inicializar();
    auto& conf = ConfiguracoesCTe();
    conf.Geral().SetVersaoDF(TVersaoCTe::ve400);
    conf.Geral().SetSSLLib(dfe::TSSLLib::libOpenSSL);
    conf.Certificados().SetArquivoPFX(dunel::test::PkiFile("empresa.pfx"));
    conf.Certificados().SetSenha(dunel::test::kPkiPassword);
    conf.Arquivos().SetPathSchemas(Schemas());
  }
  // The class has two bases, and this gives the item the general component behind the narrow CT-e
  // interface.
  dfe::ZEVIrAZa& Componente() override { return *this; }
  TConfiguracoesCTe& ConfiguracoesCTe() override { return static_cast<TConfiguracoesCTe&>(Configuracoes()); }
  TVAZaCTeDACTEClass* DACTE() override { return dacte; }
  // State, form of issue and version are ignored: the address depends only on the key's digits and
  // the environment, which is enough for the QR code element the schema asks for.
  std::string GetURLQRCode(int, dfe::TpcnTipoAmbiente TpAmb, dfe::TpcnTipoEmissao, const std::string& AChaveCTe,
                           double) override {
    return "https://qr.example.gov.br/cte?chCTe=" + pu::OnlyNumber(AChaveCTe) + "&tpAmb=" + dfe::TpAmbToStr(TpAmb);
  }
  // The file is found without regard to case, because the name made from the enumeration may
  // differ in case from the one on disk. The version is fixed at 4.00 whatever the caller passes.
  std::string GerarNomeArqSchema(TLayOutCTe l, double) override {
    return pu::FindFileNoCase(Schemas(), SchemaCTeToStr(LayOutToSchema(l)) + "_v4.00.xsd");
  }
  std::string GerarNomeArqSchemaModal(const std::string& xml, double) override {
    std::string nome = SchemaCTeToStr(IdentificaSchemaModal(xml));
    return Schemas() + "/" + nome + "_v4.00.xsd";
  }
  std::string GetNomeModeloDFe() override { return "CTe"; }
  std::string GetNameSpaceURI() override { return std::string(kNameSpaceCTe); }

  // Not owned. While it is null the component has no printer, and printing an item must throw.
  TVAZaCTeDACTEClass* dacte = nullptr;

protected:
  std::unique_ptr<dfe::TConfiguracoes> CreateConfiguracoes() override {
    return std::make_unique<TConfiguracoesCTe>(this);
  }
};

// Its length is also the offset at which the root element must begin in a signed text.
constexpr const char* kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string Ler(const std::string& p) { return cte_test::LerArquivo(p); }

int Xmllint(const std::string& arquivo, const std::string& schema, std::string* out) {
  return RunCommand("xmllint --noout --nonet --schema " + ShellQuote(Schemas() + "/" + schema) + " " +
                        ShellQuote(arquivo),
                    out);
}

// Gives each test a fresh folder, component and filled document. SetUp only fills in the fields:
// no XML, key or signature exists until a test asks for it.
struct ItemTest : ::testing::Test {
  void SetUp() override {
    auto& arq = comp.ConfiguracoesCTe().Arquivos();
    arq.PathCTe = dir.path;
    // These three options together give a folder per CNPJ and, inside it, one per month taken from
    // the date of issue and not from today.
    arq.SepararPorCNPJ = true;
    arq.EmissaoPathCTe = true;
    arq.SetSepararPorMes(true);
    cte_test::PreencherCTeRodo(item.CTe());
  }
  test_support::TempDir dir;
  TComponenteCTeTeste comp;
  // Declared last because it keeps a reference to comp: members are built in this order and
  // destroyed in reverse, so the component outlives the item.
  Conhecimento item{comp};
};

TEST_F(ItemTest, AssinaValidaESalvaNaPastaDaRegra) {
  item.Assinar();
  ASSERT_NO_THROW(item.Validar()) << item.ErroValidacaoCompleto();
  EXPECT_TRUE(item.VerificarAssinatura()) << item.ErroValidacao();

  const std::string arquivo = item.CalcularNomeArquivoCompleto();
  // 202403 is the month of issue of the sample document, so the expected path does not change with
  // the day the test runs.
  EXPECT_EQ(arquivo, dir.path + "/12345678000195/202403/" + item.NumID() + "-cte.xml");
  // GravarXML has not been called, so the file must have been written by the steps above.
  ASSERT_TRUE(pu::FileExists(arquivo));
  std::string salvo = Ler(arquivo);
  EXPECT_NE(salvo.find("<infCTeSupl><qrCodCTe>"), std::string::npos);
  EXPECT_NE(salvo.find("<Signature"), std::string::npos);

  std::string out;
  EXPECT_EQ(Xmllint(arquivo, "cte_v4.00.xsd", &out), 0) << out;
  EXPECT_EQ(RunCommand("xmlsec1 --verify --id-attr:Id infCte --trusted-pem " +
                           ShellQuote(dunel::test::PkiFile("ca.pem")) + " " + ShellQuote(arquivo),
                       &out),
            0)
      << out;

  // The authority's answer seals it: the envelope validates as a processed CT-e.
  TRetConsSitCTe ret;
  TProcCTe prot;
  prot.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  prot.verAplic = "SP-1";
  prot.chCTe = item.NumID();
  prot.dhRecbto = pu::EncodeDateTime(2024, 3, 10, 10, 0, 5);
  prot.nProt = "135240000000001";
  // The protocol repeats the digest of the signed document, so it can only be filled in after
  // Assinar.
  prot.digVal = item.CTe().signature.DigestValue;
  prot.cStat = 150;
  prot.xMotivo = "Autorizado o uso do CT-e, autorizacao fora de prazo";
  // The answer is put together by hand around the generated protocol. The namespace stands on the
  // root, and a protocol element without a declaration of its own inherits it.
  ret.Leitor.Arquivo = "<retConsSitCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP-1</verAplic><cStat>150</cStat><xMotivo>ok</xMotivo><cUF>35</cUF>" +
                       GerarProtCTeXML(prot, "4.00", "2024-03-10T10:00:05-03:00") + "</retConsSitCTe>";
  ASSERT_TRUE(ret.LerXml());
  TProcCTe env;
  // An XML declaration may stand only at the very start of a document; left inside the envelope it
  // would make the whole text malformed.
  env.XML_CTe = pu::RemoverDeclaracaoXML(item.XMLAssinado());
  env.XML_prot = ret.XMLprotCTe;
  env.Versao = "4.00";
  ASSERT_TRUE(env.GerarXML());
  const std::string proc = dir.path + "/proc.xml";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before xmllint opens it.
  std::ofstream(proc, std::ios::binary) << env.Gerador.ArquivoFormatoXML;
  EXPECT_EQ(Xmllint(proc, "procCTe_v4.00.xsd", &out), 0) << out;

  // Reading the envelope back must bring in the protocol with the document: its status 150 counts
  // as both confirmed and processed.
  ASSERT_TRUE(item.LerXML(env.Gerador.ArquivoFormatoXML));
  EXPECT_TRUE(item.Confirmado());
  EXPECT_TRUE(item.Processado());
}

// The CT-e OS configured: signed on CTeOS, validated modal first and whole.
TEST_F(ItemTest, CTeOSAssinaEValida) {
  // The model is set before a new item is made and filled; the fixture's item was prepared as a
  // plain CT-e and is left alone.
  comp.ConfiguracoesCTe().Geral().SetModeloDF(TModeloCTe::moCTeOS);
  Conhecimento os(comp);
  cte_test::PreencherCTeRodo(os.CTe());
  cte_test::OSPassageiros(os.CTe());
  os.Assinar();
  // Finding the root exactly at the declaration's length proves two things at once: the text opens
  // with something of that length, and nothing else stands before the root.
  EXPECT_EQ(os.XMLAssinado().find("<CTeOS xmlns"), std::string(kDeclaracao).size());
  ASSERT_NO_THROW(os.Validar()) << os.ErroValidacaoCompleto();
  EXPECT_TRUE(os.VerificarAssinatura()) << os.ErroValidacao();
  std::string out;
  const std::string arquivo = os.CalcularNomeArquivoCompleto();
  EXPECT_EQ(Xmllint(arquivo, "cteOS_v4.00.xsd", &out), 0) << out;
}

TEST_F(ItemTest, SemAssinaturaAVerificacaoFalha) {
  // GerarXML builds the text without signing it, so verification must fail and the signed text
  // stays empty.
  item.GerarXML();
  EXPECT_FALSE(item.VerificarAssinatura());
  EXPECT_EQ(item.XMLAssinado(), "");
  EXPECT_NE(item.ErroValidacao().find("Falha na validação da assinatura do Conhecimento: 123"), std::string::npos);

  // A signature broken after signing fails too.
  item.Assinar();
  std::string adulterado = pu::ReplaceFirst(item.XMLAssinado(), "<vTPrest>100.00</vTPrest>", "<vTPrest>1.00</vTPrest>");
  // Makes sure the amount was really found and replaced. If the sample data changed, the text
  // would stay as signed and the check below would test nothing.
  ASSERT_NE(adulterado, item.XMLAssinado());
  item.SetXMLOriginal(adulterado);
  EXPECT_FALSE(item.VerificarAssinatura());
}

TEST_F(ItemTest, ValidacaoFalhaComAsMensagensDoConhecimento) {
  // The root is an event, so there is no CTe element to validate and the failure comes before any
  // schema is used.
  item.SetXMLOriginal("<eventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\"/>");
  try {
    item.Validar();
    FAIL();
  } catch (const EVAZaCTeException& e) {
    // rfind with position 0 finds a match only at the start, so this checks how the message begins
    // and lets the rest vary.
    EXPECT_EQ(std::string(e.what()).rfind("Falha na validação dos dados do Conhecimento: 123\r\n", 0), 0u);
    EXPECT_NE(std::string(e.what()).find("CTe não encontrada no XML"), std::string::npos);
  }
  comp.ConfiguracoesCTe().Geral().ExibirErroSchema = false;
  item.CTe().infCTeNorm.rodo.RNTRC = "";  // the modal schema asks for it
  // Validar works on the generated text, so the emptied field has no effect until the XML is built
  // again.
  item.GerarXML();
  try {
    item.Validar();
    FAIL();
  } catch (const EVAZaCTeException& e) {
    // With ExibirErroSchema off, the exception carries only the short message; the detail is kept
    // in ErroValidacaoCompleto, which must therefore be longer.
    EXPECT_EQ(std::string(e.what()), item.ErroValidacao());
    EXPECT_EQ(item.ErroValidacao().rfind("Falha na validação do Modal do Conhecimento: 123\r\n", 0), 0u);
    EXPECT_GT(item.ErroValidacaoCompleto().size(), item.ErroValidacao().size());
  }
}

TEST_F(ItemTest, RegrasDeNegocio) {
  item.GerarXML();
  EXPECT_TRUE(item.ValidarRegrasdeNegocios()) << item.ErroRegrasdeNegocios();
  // The XML is not generated again after these changes, so the key still holds the old series.
  // That adds error 502 to the ones for the environment and the series.
  item.CTe().ide.serie = 890;
  item.CTe().ide.tpAmb = dfe::TpcnTipoAmbiente::taProducao;
  EXPECT_FALSE(item.ValidarRegrasdeNegocios());
  const std::string& e = item.ErroRegrasdeNegocios();
  EXPECT_EQ(e.rfind("Erro(s) nas Regras de negócios do Conhecimento: 123\r\n", 0), 0u);
  size_t p252 = e.find("252-Rejeição"), p503 = e.find("503-Rejeição");
  ASSERT_NE(p252, std::string::npos);
  ASSERT_NE(p503, std::string::npos);
  // The errors are gathered in one text and not cut off at the first; 252 has to come before 503.
  EXPECT_LT(p252, p503);
  EXPECT_NE(e.find("502-Rejeição"), std::string::npos);  // the series is part of the key
}

TEST_F(ItemTest, NomesDeArquivo) {
  // Before GerarXML there is no identifier to name the file after. The inner catch checks the
  // message and throws again, so that EXPECT_THROW can check the type as well.
  EXPECT_THROW(
      {
        try {
          item.CalcularNomeArquivoCompleto();
        } catch (const EVAZaCTeException& e) {
          EXPECT_STREQ(e.what(), "ID Inválido. Impossível Salvar XML");
          throw;
        }
      },
      EVAZaCTeException);
  item.GerarXML();
  // A name that already has a folder is taken as it is and the second argument is ignored; a bare
  // name is joined to that folder.
  EXPECT_EQ(item.CalcularNomeArquivoCompleto("/a/b.xml", "/ignorada"), "/a/b.xml");
  EXPECT_EQ(item.CalcularNomeArquivoCompleto("b.xml", "/pasta"), "/pasta/b.xml");
  ASSERT_TRUE(item.GravarXML("", dir.path));
  EXPECT_EQ(item.NomeArq, dir.path + "/" + item.NumID() + "-cte.xml");

  // A new key keeps the folder and takes the new name.
  item.CTe().ide.nCT = 124;
  // Generating again makes a new key from number 124, and NomeArq, set by the save above, has to
  // follow it.
  item.GerarXML();
  EXPECT_EQ(item.NomeArq, dir.path + "/" + item.NumID() + "-cte.xml");
  EXPECT_NE(item.NumID(), cte_test::kChaveRodo);
}

// Text the user typed with markup characters stays text after a read.
TEST_F(ItemTest, LerXMLDecodificaUmaSoVez) {
  // Mixes entities typed as plain text with bare markup characters. Writing escapes both, and
  // reading must undo that once: a second decoding would turn the typed entities into angle
  // brackets.
  item.CTe().compl_.xObs = "a &lt;b&gt; & <c>";
  std::string xml = item.GerarXML();
  Conhecimento outro(comp);
  ASSERT_TRUE(outro.LerXML(xml));
  EXPECT_EQ(outro.CTe().compl_.xObs, "a &lt;b&gt; & <c>");
  // Writing again must give the same text to the byte, which shows that nothing was lost or
  // escaped twice.
  EXPECT_EQ(outro.GerarXML(), xml);
  Conhecimento porPropriedade(comp);  // writing XML reads it, as LerXML does
  porPropriedade.SetXML(xml);
  EXPECT_EQ(porPropriedade.CTe().compl_.xObs, "a &lt;b&gt; & <c>");
  EXPECT_EQ(porPropriedade.XML(), xml);
}

TEST_F(ItemTest, EmailLevaXMLComDeclaracaoEBytesEmUTF8) {
  TMailTeste mail;
  TDACTETeste dacte;
  // Both calls come before the mailer and the printer are linked, and each must throw for lack of
  // its partner.
  EXPECT_THROW(item.EnviarEmail("a@b", "s", {}, false), EVAZaCTeException);
  EXPECT_THROW(item.Imprimir(), EVAZaCTeException);
  comp.SetMAIL(&mail);
  comp.dacte = &dacte;
  // Accents have to survive into the XML for the checks on the attachment to mean anything. The
  // dash in the text below does not exist in Latin-1, so only real UTF-8 can carry it.
  comp.ConfiguracoesCTe().Geral().RetirarAcentos = false;
  item.CTe().compl_.xObs = "São Paulo — coleção";
  item.GerarXML();
  // The last argument asks for the PDF too: the printer is told to make it, and its path is then
  // attached as a file.
  item.EnviarEmail("a@b", "s", {"corpo"}, true);
  const std::string nome = item.NumID() + "-cte.xml";
  ASSERT_EQ(mail.anexos.count(nome), 1u);
  const std::string& anexo = mail.anexos[nome];
  EXPECT_TRUE(pu::IsValidUtf8(anexo));
  EXPECT_NE(anexo.find("encoding=\"UTF-8\""), std::string::npos);
  EXPECT_NE(anexo.find("São Paulo — coleção"), std::string::npos);
  // The folder comes from the printer's GetPathPDF and the name from the key. Neither double
  // touches the disk, so the file need not exist.
  EXPECT_NE(mail.log.find("file:/pdf/" + item.NumID() + "-cte.pdf;"), std::string::npos);
  EXPECT_EQ(dacte.log, "pdf:" + item.CTe().infCTe.Id + ";");
  std::string pdf = "velho";
  item.ImprimirPDF(pdf);
  // The printer double only appends, so the old text is gone only if ImprimirPDF cleared the
  // string first.
  EXPECT_EQ(pdf, "%PDF");
}

}  // namespace
