// The manifest list of the component: signing with the test certificate,
// validation, file names and saving, business rules and loading texts.
#include <gtest/gtest.h>

#include "dfe/ssl/facade.h"
#include "mdfe/component.h"
#include "mdfe/manifestos.h"
#include "mdfe/support/test_support.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "support/pki/pki.h"

namespace {

using namespace mdfe_test;

constexpr const char* kCNPJCertificado = "12345678000195";

// A component ready to sign, validate and save, with its MDF-e folder inside its own temporary
// folder. The folder is declared before the component, so it is created first and destroyed last.
struct Componente {
  TempDir dir;
  TVAZaMDFe mdfe;
  Componente() {
    FusoFixo();
    auto& cfg = mdfe.Configuracoes();
    cfg.Geral().SetSSLLib(dfe::TSSLLib::libOpenSSL);
    cfg.Geral().SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
    cfg.Certificados().SetArquivoPFX(dunel::test::PkiFile("empresa.pfx"));
    cfg.Certificados().SetSenha(dunel::test::kPkiPassword);
    cfg.Arquivos().SetPathSchemas(SchemaDir());
    cfg.Arquivos().PathMDFe = dir.path + "/mdfe";
    cfg.WebServices().SetUF("SP");
    cfg.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    // Copies the zone FusoFixo() has just made manual at -03:00. Without that earlier call the
    // component would take whatever zone the process had.
    cfg.WebServices().TimeZoneConf = pu::GetProcessTimeZone();
  }
  TManifesto& Rodoviario() {
    auto& m = mdfe.Manifestos().Add();
    PreencherRodoviario(m.MDFe());
    m.MDFe().emit.CNPJCPF = kCNPJCertificado;
    return m;
  }
};

// Binary mode keeps CRLF and UTF-8 bytes as they are on disk. A file that cannot be opened reads
// as an empty string, so a comparison with real content then fails instead of throwing.
std::string Ler(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Fixture(const std::string& nome) {
  const char* src = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/fixtures/mdfe/" + nome;
}

// xmllint's reading of a saved file: the text of the first element of that name.
std::string TextoPeloXmllint(const std::string& arquivo, const std::string& elemento) {
  std::string saida;
  // local-name() matches whatever the namespace, which a plain //xNome would not do in a document
  // with a default xmlns. string() takes the first match in document order and gives empty text
  // when there is none.
  const int rc = dunel::test::RunCommand("xmllint --nonet --xpath " +
                                             dunel::test::ShellQuote("string(//*[local-name()='" + elemento + "'])") +
                                             " " + dunel::test::ShellQuote(arquivo),
                                         &saida);
  if (rc != 0) return "xmllint falhou: " + saida;
  if (!saida.empty() && saida.back() == '\n') saida.pop_back();
  return saida;
}

// Returns xmlsec1's exit status, 0 when the signature verifies against the test CA. --id-attr
// declares Id of infMDFe as an ID attribute; with no DTD loaded xmlsec1 could not otherwise
// resolve the signature's reference to that element.
int XmlSec(const std::string& xml, const TempDir& dir, std::string& saida) {
  const std::string arq = dir.Write("verificar.xml", xml);
  return dunel::test::RunCommand("xmlsec1 --verify --trusted-pem " +
                                     dunel::test::ShellQuote(dunel::test::PkiFile("ca.pem")) + " --id-attr:Id " +
                                     std::string(kNameSpaceMDFe) + ":infMDFe " + dunel::test::ShellQuote(arq),
                                 &saida);
}

// NomeArq() stays empty through Assinar() even though the text is written to disk. GravarXML()
// sets it, and from then on GerarXML() keeps its file name in line with the key.
TEST(Manifestos, AssinaValidaEGravaNoNomeDaChave) {
  Componente c;
  auto& m = c.Rodoviario();
  m.Assinar();
  EXPECT_TRUE(m.NomeArq().empty());  // signing does not move the item's file
  m.Validar();
  const std::string chave = m.NumID();
  ASSERT_EQ(chave.size(), 44u);
  // find() with the key and find() with the bare marker return the same position only when the
  // first chMDFe= is followed by this key and tpAmb=2, the homologation value.
  EXPECT_EQ(m.MDFe().infMDFeSupl.qrCodMDFe.find("chMDFe=" + chave + "&tpAmb=2"), m.MDFe().infMDFeSupl.qrCodMDFe.find("chMDFe="));
  EXPECT_EQ(m.XMLOriginal(), m.XMLAssinado());
  // rfind(text, 0) can match only at position 0, so a result of 0 means the string starts with
  // that text. The tests below use the same idiom.
  EXPECT_EQ(m.XMLOriginal().rfind(std::string(pu::kDeclaracaoUTF8), 0), 0u);

  std::string saida;
  EXPECT_EQ(XmlSec(m.XMLAssinado(), c.dir, saida), 0) << saida;
  EXPECT_TRUE(ValidarXSD(m.XMLAssinado(), "mdfe_v3.00.xsd", saida)) << saida;
  EXPECT_TRUE(m.VerificarAssinatura()) << m.ErroValidacao();

  // Signing saved the signed text under the key's name in the MDF-e folder.
  const std::string esperado = m.CalcularNomeArquivoCompleto();
  EXPECT_EQ(pu::ExtractFileName(esperado), chave + "-mdfe.xml");
  EXPECT_EQ(esperado.rfind(c.dir.path + "/mdfe", 0), 0u) << esperado;
  EXPECT_EQ(Ler(esperado), m.XMLAssinado());

  // Signing again keeps the key.
  m.Assinar();
  EXPECT_EQ(m.NumID(), chave);

  ASSERT_TRUE(m.GravarXML("", c.dir.path + "/outra"));
  EXPECT_EQ(m.NomeArq(), c.dir.path + "/outra/" + chave + "-mdfe.xml");
  EXPECT_EQ(Ler(m.NomeArq()), m.XMLAssinado());

  // A new number gives a new key: the file name follows it in the same folder.
  m.MDFe().Ide.nMDF = 1235;
  m.GerarXML();
  EXPECT_NE(m.NumID(), chave);
  EXPECT_EQ(m.NomeArq(), c.dir.path + "/outra/" + m.NumID() + "-mdfe.xml");
}

// Checking a signature never signs: an unsigned manifest, also one loaded
// where no certificate is configured, is reported as such.
TEST(Manifestos, VerificarAssinaturaNuncaAssina) {
  TempDir dir;
  TVAZaMDFe semCertificado;
  semCertificado.Configuracoes().Geral().SetSSLLib(dfe::TSSLLib::libOpenSSL);
  semCertificado.Configuracoes().Arquivos().PathMDFe = dir.path + "/mdfe";
  auto& lista = semCertificado.Manifestos();
  ASSERT_TRUE(lista.LoadFromFile(Fixture("mdfe_rodo_indentado_v300.xml")));
  auto& lido = lista.Items(0);
  const std::string naoAssinado = "Falha na validação da assinatura do Manifesto: 321\r\nDocumento não assinado";
  EXPECT_FALSE(lido.VerificarAssinatura());
  EXPECT_EQ(lido.ErroValidacao(), naoAssinado);
  std::string erros;
  EXPECT_FALSE(lista.VerificarAssinatura(erros));
  EXPECT_EQ(erros, naoAssinado + "\r\n");
  EXPECT_EQ(lido.XMLOriginal().find("<Signature"), std::string::npos);
  EXPECT_TRUE(lido.MDFe().signature.SignatureValue.empty());
  EXPECT_FALSE(fs::exists(dir.path + "/mdfe"));  // nothing signed, nothing saved

  // Here a certificate is configured and signing would succeed, so the check is seen to leave the
  // text unsigned even when it could sign it.
  Componente c;
  auto& m = c.Rodoviario();
  m.GerarXML();
  EXPECT_FALSE(m.VerificarAssinatura());
  EXPECT_EQ(m.ErroValidacao(), "Falha na validação da assinatura do Manifesto: 1234\r\nDocumento não assinado");
  EXPECT_EQ(m.XMLOriginal().find("<Signature"), std::string::npos);
  m.Assinar();
  ASSERT_TRUE(m.VerificarAssinatura()) << m.ErroValidacao();
  // A signed text changed afterwards fails the check with the checker's reason.
  m.SetXMLAssinado(pu::ReplaceFirst(m.XMLAssinado(), "<nMDF>1234</nMDF>", "<nMDF>1235</nMDF>"));
  // The signature still carries the digest of the text with nMDF 1234, so the altered content no
  // longer matches it. The message goes on naming 1234 although the text now says 1235.
  EXPECT_FALSE(m.VerificarAssinatura());
  EXPECT_EQ(m.ErroValidacao().rfind("Falha na validação da assinatura do Manifesto: 1234\r\n", 0), 0u);
  EXPECT_EQ(m.ErroValidacao().find("Documento não assinado"), std::string::npos) << m.ErroValidacao();
}

// A file declared ISO-8859-1 is read in its code page and saved as UTF-8
// behind a single declaration.
TEST(Manifestos, ArquivoLatin1SalvoComUmaDeclaracao) {
  Componente c;
  auto& lista = c.mdfe.Manifestos();
  ASSERT_TRUE(lista.LoadFromFile(Fixture("mdfe_latin1_v300.xml")));
  auto& m = lista.Items(0);
  EXPECT_EQ(m.MDFe().emit.xNome, "TRANSPORTES SÃO JOSÉ LTDA");
  EXPECT_EQ(m.XMLOriginal().rfind(std::string(pu::kDeclaracaoUTF8), 0), 0u);
  ASSERT_TRUE(m.GravarXML("salvo.xml", c.dir.path));
  const std::string salvo = Ler(c.dir.path + "/salvo.xml");
  EXPECT_EQ(salvo.rfind(std::string(pu::kDeclaracaoUTF8), 0), 0u);
  // Searching from position 1 steps over the declaration at the start, so any hit would be a
  // second one.
  EXPECT_EQ(salvo.find("<?xml", 1), std::string::npos) << salvo.substr(0, 120);
  // Latin-1 bytes left unconverted would show here: Ã is the single byte C3 in that code page, and
  // followed by the O of SÃO it is not valid UTF-8.
  EXPECT_TRUE(pu::IsValidUtf8(salvo));
  EXPECT_EQ(TextoPeloXmllint(c.dir.path + "/salvo.xml", "xNome"), "TRANSPORTES SÃO JOSÉ LTDA");
  EXPECT_EQ(TextoPeloXmllint(c.dir.path + "/salvo.xml", "xMun"), "SÃO PAULO");
}

// Accented letters written as named entities are read as letters and
// written back as letters; escaped text stays text.
TEST(Manifestos, EntidadesDeLetrasAcentuadas) {
  Componente c;
  c.mdfe.Configuracoes().Geral().RetirarAcentos = false;
  auto& lista = c.mdfe.Manifestos();
  ASSERT_TRUE(lista.LoadFromFile(Fixture("mdfe_entidades_v300.xml")));
  auto& m = lista.Items(0);
  EXPECT_EQ(m.MDFe().emit.xNome, "TRANSPORTES SÃO JOSÉ LTDA");
  EXPECT_EQ(m.MDFe().emit.enderEmit.xMun, "SÃO PAULO");
  // The ampersand was escaped in the source, so one decoding gives the entity name as plain
  // characters. A second decoding would turn it into the letter, and writing it back without
  // escaping would make xmllint read an entity.
  EXPECT_EQ(m.MDFe().infAdic.infCpl, "escrito &Atilde; de propósito");
  m.GerarXML();
  ASSERT_TRUE(m.GravarXML("reescrito.xml", c.dir.path));
  const std::string arquivo = c.dir.path + "/reescrito.xml";
  EXPECT_EQ(TextoPeloXmllint(arquivo, "xNome"), "TRANSPORTES SÃO JOSÉ LTDA");
  EXPECT_EQ(TextoPeloXmllint(arquivo, "xMun"), "SÃO PAULO");
  EXPECT_EQ(TextoPeloXmllint(arquivo, "infCpl"), "escrito &Atilde; de propósito");
}

// ExibirErroSchema decides which text the exception carries: the complete one when true, the short
// one when false. The item keeps both either way.
TEST(Manifestos, FalhaDeEsquemaCurtaOuCompleta) {
  for (bool completa : {true, false}) {
    Componente c;
    c.mdfe.Configuracoes().Geral().ExibirErroSchema = completa;
    auto& m = c.Rodoviario();
    m.MDFe().rodo.infANTT.RNTRC = "12";  // the modal schema asks for 8 digits
    // Signing does not check the schema, so the short RNTRC gets through here and fails in
    // Validar().
    m.Assinar();
    try {
      m.Validar();
      ADD_FAILURE() << "validated";
    } catch (const EVAZaMDFeException& e) {
      EXPECT_EQ(m.ErroValidacao().rfind("Falha na validação do Modal do Manifesto: 1234\r\n", 0), 0u)
          << m.ErroValidacao();
      EXPECT_GT(m.ErroValidacaoCompleto().size(), m.ErroValidacao().size());
      EXPECT_EQ(e.what(), completa ? m.ErroValidacaoCompleto() : m.ErroValidacao());
    }
  }
}

TEST(Manifestos, NomesDeArquivo) {
  Componente c;
  auto& m = c.mdfe.Manifestos().Add();
  // With neither a name nor a key there is nothing to build the file name from, so the call throws
  // until GerarXML() has run.
  EXPECT_THROW(m.CalcularNomeArquivoCompleto(), EVAZaMDFeException);
  PreencherRodoviario(m.MDFe());
  m.GerarXML();
  const std::string nome = m.NumID() + "-mdfe.xml";
  // A name that brings its own path wins and the folder argument is ignored. A bare name is joined
  // to the folder, and an empty one falls back to the key's name, without doubling the folder's
  // trailing slash.
  EXPECT_EQ(m.CalcularNomeArquivoCompleto("/x/y/a.xml", "/ignorada"), "/x/y/a.xml");
  EXPECT_EQ(m.CalcularNomeArquivoCompleto("a.xml", "/pasta"), "/pasta/a.xml");
  EXPECT_EQ(m.CalcularNomeArquivoCompleto("", "/pasta/"), "/pasta/" + nome);
  EXPECT_EQ(m.CalcularNomeArquivoCompleto().rfind(c.dir.path + "/mdfe", 0), 0u);
}

// Each case generates a manifest that passes, damages one field and looks for the rejection code
// in the error text. The damage comes after GerarXML(), so the key still describes the undamaged
// data: serie 2 disagrees with a key built for serie 1 and gives 227. In an Id such as
// MDFe352612..., characters 6 and 7 are the year, so 26 becomes 09.
TEST(Manifestos, RegrasDeNegocio) {
  struct Caso { const char* nome; std::function<void(TManifesto&)> estragar; std::string msg; } casos[] = {
      {"codigo sequencial", [](TManifesto& m) { m.MDFe().Ide.cMDF = 12345678; }, "897-Rejeição"},
      {"codigo igual ao numero", [](TManifesto& m) { m.MDFe().Ide.cMDF = m.MDFe().Ide.nMDF; }, "897-Rejeição"},
      {"ambiente", [](TManifesto& m) { m.MDFe().Ide.tpAmb = dfe::TpcnTipoAmbiente::taProducao; }, "252-Rejeição"},
      {"municipio zero", [](TManifesto& m) { m.MDFe().emit.enderEmit.cMun = 0; }, "226-Rejeição"},
      {"sigla", [](TManifesto& m) { m.MDFe().emit.enderEmit.UF = "PR"; }, "247-Rejeição"},
      {"ano 09", [](TManifesto& m) { m.MDFe().infMDFe.Id.replace(6, 2, "09"); }, "666-Rejeição"},
      {"chave", [](TManifesto& m) { m.MDFe().Ide.serie = 2; }, "227-Rejeição"},
      {"tpTransp", [](TManifesto& m) { m.MDFe().Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria; },
       "458-Rejeição"},
  };
  for (const auto& caso : casos) {
    Componente c;
    auto& m = c.Rodoviario();
    m.MDFe().rodo.veicTracao.prop.CNPJCPF.clear();
    m.GerarXML();
    // Establishes that the undamaged manifest passes; otherwise a failure below could come from
    // something other than the planted fault.
    ASSERT_TRUE(m.ValidarRegrasdeNegocios()) << m.ErroRegrasdeNegocios();
    caso.estragar(m);
    EXPECT_FALSE(m.ValidarRegrasdeNegocios()) << caso.nome;
    EXPECT_EQ(m.ErroRegrasdeNegocios().rfind("Erro(s) nas Regras de negócios do Manifesto: ", 0), 0u);
    EXPECT_NE(m.ErroRegrasdeNegocios().find(caso.msg), std::string::npos) << caso.nome << m.ErroRegrasdeNegocios();
  }
  Componente vazio;
  std::string erros;
  // An empty list breaks no business rule and passes, while the signature check counts having
  // nothing to verify as a failure.
  EXPECT_TRUE(vazio.mdfe.Manifestos().ValidarRegrasdeNegocios(erros));
  EXPECT_FALSE(vazio.mdfe.Manifestos().VerificarAssinatura(erros));
  EXPECT_EQ(erros, "Nenhum MDFe carregado");
}

TEST(Manifestos, CarregaVariosDocumentosDeUmTexto) {
  TMDFe a, b;
  PreencherRodoviario(a);
  PreencherRodoviario(b);
  b.Ide.nMDF = 1300;
  // The pieces are joined below, and an XML declaration is allowed only at the very start of a
  // document, so each is stripped of its own.
  const std::string xa = pu::RemoverDeclaracaoXML(Gerar(a));
  Autorizar(b);
  const std::string xb = pu::RemoverDeclaracaoXML(Gerar(b));  // mdfeProc
  ASSERT_NE(xb.find("</mdfeProc>"), std::string::npos);
  const std::string antigo = pu::ReplaceAll(xb, "mdfeProc", "procMDFe");

  struct Caso { std::string texto; std::vector<int> numeros; } casos[] = {
      {xa + "\r\n  " + xa, {1234, 1234}},
      {xb, {1300}},
      {antigo, {1300}},
      {xa + "\n" + xb, {1234, 1300}},  // a bare manifest and a processed one stay apart
      {"<nada/>", {}},
  };
  for (const auto& caso : casos) {
    // Loads add to the list, so a fresh component per case keeps the counts apart.
    Componente c;
    auto& lista = c.mdfe.Manifestos();
    EXPECT_EQ(lista.LoadFromString(caso.texto), !caso.numeros.empty());
    ASSERT_EQ(lista.Count(), static_cast<int>(caso.numeros.size())) << caso.texto.substr(0, 200);
    for (int i = 0; i < lista.Count(); ++i) EXPECT_EQ(lista.Items(i).MDFe().Ide.nMDF, caso.numeros[i]);
  }

  // The first piece ends exactly with the manifest; the processed one keeps its protocol.
  Componente c;
  auto& lista = c.mdfe.Manifestos();
  lista.LoadFromString(xa + "\n" + xb);
  EXPECT_EQ(lista.Items(0).XMLOriginal(), std::string(pu::kDeclaracaoUTF8) + xa);
  EXPECT_EQ(lista.Items(1).cStat(), 100);
  EXPECT_TRUE(lista.Items(1).Confirmado());
  EXPECT_FALSE(lista.Items(0).Confirmado());

  // From a file: only the items it added get its name.
  const std::string arq = c.dir.Write("dois.xml", xa + xb);
  ASSERT_TRUE(lista.LoadFromFile(arq));
  ASSERT_EQ(lista.Count(), 4);
  EXPECT_TRUE(lista.Items(1).NomeArq().empty());
  EXPECT_EQ(lista.Items(2).NomeArq(), arq);
  EXPECT_EQ(lista.Items(3).NomeArq(), arq);
  EXPECT_TRUE(lista.LoadFromString("<nada/>"));  // earlier items count
}

}  // namespace

// A text that adds no manifest says why; a UTF-16 file is read in its encoding.
TEST(Manifestos, TextoSemManifestoDizPorQueEUtf16ELido) {
  TMDFe a;
  PreencherRodoviario(a);
  const std::string xa = Gerar(a);
  Componente c;
  auto& lista = c.mdfe.Manifestos();
  EXPECT_FALSE(lista.LoadFromString(""));
  EXPECT_EQ(lista.MsgErro(), "XML vazio");
  // Half a document fails as malformed, which is reported differently from the well-formed XML
  // without a manifest in the next step.
  EXPECT_FALSE(lista.LoadFromString(xa.substr(0, xa.size() / 2)));
  EXPECT_EQ(lista.MsgErro().rfind("XML incompleto ou mal formado: ", 0), 0u) << lista.MsgErro();
  EXPECT_FALSE(lista.LoadFromString("<nada/>"));
  EXPECT_EQ(lista.MsgErro(), "Nenhum MDF-e encontrado no XML (falta </MDFe>)");
  EXPECT_EQ(lista.Count(), 0);

  std::string utf16 = "\xFE\xFF";  // big-endian; the text's one non-ASCII letter takes one code unit too
  const std::u16string unidades = [&] {
    std::u16string u;
    const std::string t = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + pu::RemoverDeclaracaoXML(xa);
    for (size_t i = 0; i < t.size();) {
      const unsigned char b = static_cast<unsigned char>(t[i]);
      if (b < 0x80) {
        u += static_cast<char16_t>(b);
        ++i;
      } else {  // two-byte UTF-8 only in this fixture
        // Joins the low five bits of the lead byte with the low six of the next: C3 A9 gives 3
        // shifted left by 6, plus 29 hex, which is E9, the letter é. A three-byte sequence would
        // come out wrong.
        u += static_cast<char16_t>(((b & 0x1F) << 6) | (static_cast<unsigned char>(t[i + 1]) & 0x3F));
        i += 2;
      }
    }
    return u;
  }();
  // High byte first, to match the FE FF mark: é becomes 00 E9. Building the pair from a character
  // list keeps the zero byte, which a C string would cut off.
  for (char16_t cu : unidades) utf16 += std::string{static_cast<char>(cu >> 8), static_cast<char>(cu & 0xFF)};
  ASSERT_TRUE(lista.LoadFromFile(c.dir.Write("utf16.xml", utf16)));
  // A successful load clears the message the failed ones left behind.
  EXPECT_TRUE(lista.MsgErro().empty());
  ASSERT_EQ(lista.Count(), 1);
  EXPECT_EQ(lista.Items(0).MDFe().Ide.nMDF, a.Ide.nMDF);
  EXPECT_EQ(lista.Items(0).MDFe().emit.xNome, a.emit.xNome);
}
