/*
 * Drives the document component through a small CT-e subclass that supplies the model name and the
 * service-to-schema names the base class asks for. Lookup tests fill a temporary schema folder
 * first, because the version handed back depends on the schema files present as well as on the
 * service table. Saving XML, reporting failures through the log callback and mailing through a
 * linked recorder are checked on the same subclass. Error messages are compared in full, so
 * rewording one breaks its test.
 */
#include "dfe/component.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/exceptions.h"
#include "dfe/resources.h"
#include "dfe/ssl/facade.h"
#include "platform/util/files/files.h"
#include "platform/util/ini/ini.h"
#include "support/temp_dir.h"

using namespace dfe;
namespace u = platform::util;
using test_support::TempDir;

namespace {

// A document component with the CT-e's service and schema names.
class TComponenteCTe : public ZEVIrAZa {
public:
  // Inicializar runs in this body because virtual calls reach this class's overrides only once the
  // base part is built. ResourceName is set afterwards, so whatever Inicializar derived from the
  // earlier name keeps it.
  TComponenteCTe() {
    Inicializar();
    Configuracoes().WebServices().ResourceName = "VAZaCTeServicos";
  }
  std::string GetNomeModeloDFe() override { return "CTe"; }
  // The result is the part of a schema file name before "_v". Services not listed give an empty
  // name, as happens for URL-QRCode in the lookup cases.
  std::string NomeServicoToNomeSchema(const std::string& s) override {
    if (s == "CTeStatusServico") return "consStatServCTe";
    if (s == "CTeConsultaCadastro") return "consCad";
    if (s == "CTeRecepcaoSinc") return "cte";
    if (s == "CTeRecepcaoOS") return "cteOS";
    return {};
  }
};

// Records every call in order in one string, so a single comparison checks both what was sent to
// the mailer and the sequence.
class TMailTeste : public platform::mail::TVAZaMail {
public:
  void Clear() override { log += "clear;"; }
  void AddAddress(const std::string& a, const std::string&) override { log += "to:" + a + ";"; }
  void AddCC(const std::string& a) override { log += "cc:" + a + ";"; }
  void AddBCC(const std::string& a) override { log += "bcc:" + a + ";"; }
  void AddReplyTo(const std::string& a) override { log += "reply:" + a + ";"; }
  void SetSubject(const std::string& s) override { log += "subject:" + s + ";"; }
  void SetBody(const std::string& s) override { log += "body:" + s + ";"; }
  void SetAltBody(const std::string& s) override { log += "alt:" + s + ";"; }
  void ClearAttachments() override { log += "noattach;"; }
  void AddAttachment(const std::string& data, const std::string& name) override {
    log += "attach:" + name + "=" + data + ";";
  }
  void AddAttachmentFile(const std::string& p) override { log += "file:" + p + ";"; }
  void Send() override { log += "send;"; }
  std::string log;
};

// Schema folder with versions 3.00 and 4.00 of the services used below.
void SchemaFolder(const TempDir& tmp, TComponenteCTe& c) {
  // The gaps are deliberate: consCad exists only at 2.00 and cteOS only at 4.00, and the 4.00 file
  // of "cte" is spelled "CTe". Adding a version here changes what the lookups return.
  for (const char* n : {"consStatServCTe_v3.00.xsd", "consStatServCTe_v4.00.xsd", "consCad_v2.00.xsd",
                        "cte_v3.00.xsd", "CTe_v4.00.xsd", "cteOS_v4.00.xsd"})
    tmp.Write(std::string("schemas/") + n, "<xs:schema/>");
  c.Configuracoes().Arquivos().SetPathSchemas(tmp.path + "/schemas");
}

}  // namespace

TEST(Componente, BuiltInServiceTables) {
  // The two names differ in case from the ones used elsewhere, which shows that the lookup ignores
  // case.
  auto cte = RecursoInterno("vazacteservicos");
  auto mdfe = RecursoInterno("VAZAMDFESERVICOS");
  // Must be an ASSERT: both optionals are dereferenced just below.
  ASSERT_TRUE(cte && mdfe);
  u::TMemIniFile a, b;
  a.LoadFromText(*cte);
  b.LoadFromText(*mdfe);
  // Adding or removing a section in a built-in table means updating these counts, and the first
  // and last names if the ends move.
  EXPECT_EQ(a.ReadSections().size(), 182u);
  EXPECT_EQ(b.ReadSections().size(), 56u);
  EXPECT_EQ(a.ReadSections().front(), "CTe_AC_P");
  EXPECT_EQ(a.ReadSections().back(), "GTVe_SVC-SP_H");
  EXPECT_FALSE(RecursoInterno("outro").has_value());
}

// Every service and consultation address is https; only the states' QR-code
// addresses (MS and PR, both environments) are published as plain HTTP.
TEST(Componente, BuiltInTablesPlainHttpOnlyForQRCode) {
  // Section, key and value are kept together so that a failure shows which entry is new. The
  // comparison also fixes the order: table by table, then in file order.
  std::vector<std::string> simples;
  for (const char* nome : {"VAZaCTeServicos", "VAZaMDFeServicos"}) {
    u::TMemIniFile ini;
    ini.LoadFromText(*RecursoInterno(nome));
    for (const auto& sec : ini.ReadSections())
      for (const auto& chave : ini.ReadSection(sec)) {
        std::string v = ini.ReadString(sec, chave, "");
        // rfind with position 0 is a prefix test. An https address does not match, since its fifth
        // character is "s" where the prefix has ":".
        if (v.rfind("http://", 0) == 0) simples.push_back(sec + "/" + chave + "=" + v);
      }
  }
  EXPECT_EQ(simples, (std::vector<std::string>{"CTe_MS_P/URL-QRCode=http://www.dfe.ms.gov.br/cte/qrcode",
                                               "CTe_MS_H/URL-QRCode=http://www.dfe.ms.gov.br/cte/qrcode",
                                               "CTe_PR_P/URL-QRCode=http://www.fazenda.pr.gov.br/cte/qrcode",
                                               "CTe_PR_H/URL-QRCode=http://www.fazenda.pr.gov.br/cte/qrcode"}));
}

TEST(Componente, ServiceLookups) {
  TempDir tmp;
  TComponenteCTe c;
  SchemaFolder(tmp, c);
  using A = TpcnTipoAmbiente;
  // Each row asks for versao and expects versaoOut back. SVRS asked for 3.5 gets 3.0, the nearest
  // version below, while the QR-code address is asked for with 0 and stays at 0. Only the end of
  // the address is compared.
  struct Case {
    const char* modelo; const char* uf; A amb; const char* servico; double versao;
    const char* urlEnd; double versaoOut;
  } cases[] = {
      {"CTe", "AC", A::taHomologacao, "CTeStatusServico", 4.0, "/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx", 4.0},
      {"CTe", "SVRS", A::taProducao, "CTeStatusServico", 3.5, "/ws/ctestatusservico/CTeStatusServico.asmx", 3.0},
      {"CTe", "AC", A::taProducao, "CTeConsultaCadastro", 3.0, "/ws/cadconsultacadastro/cadconsultacadastro4.asmx", 2.0},
      {"CTeOS", "BA", A::taProducao, "CTeRecepcaoOS", 4.0, "/ws/CTeRecepcaoOSV4/CTeRecepcaoOSV4.asmx", 4.0},
      {"CTe", "MG", A::taProducao, "URL-QRCode", 0, "/portalcte/sistema/qrcode.xhtml", 0},
      {"CTe", "SP", A::taHomologacao, "CTeRecepcaoSinc", 4.0, "/CTeWS/WS/CTeRecepcaoSincV4.asmx", 4.0},
      {"MDFe", "SP", A::taProducao, "MDFeStatusServico", 3.0, "", 0},  // not in the CT-e table
  };
  for (const auto& t : cases) {
    // The lookup overwrites its version argument, so it gets a copy of the row's value.
    double v = t.versao;
    std::string url;
    // The lookup throws for this row, so there is no address or version to check and the loop
    // moves on.
    if (std::string(t.modelo) == "MDFe") {
      EXPECT_THROW(c.LerServicoDeParams(t.modelo, t.uf, t.amb, t.servico, v, url), EVAZaDFeException);
      continue;
    }
    c.LerServicoDeParams(t.modelo, t.uf, t.amb, t.servico, v, url);
    EXPECT_TRUE(u::EndsStr(t.urlEnd, url)) << t.modelo << "_" << t.uf << " " << t.servico << ": " << url;
    EXPECT_TRUE(u::StartsStr("https://", url) || u::StartsStr("http://", url)) << url;
    EXPECT_DOUBLE_EQ(v, t.versaoOut) << t.servico;
  }
  // The registry query's schema exists only at 2.00: the table's 3.00 stays, the schema lowers it.
  EXPECT_DOUBLE_EQ(c.LerVersaoDeParams("CTe", "AC", A::taProducao, "CTeConsultaCadastro", 3.0), 2.0);
  // The full address is compared here, including the "?wsdl" ending, which comes through uncut.
  EXPECT_EQ(c.LerURLDeParams("CTe", "MG", A::taHomologacao, "CTeStatusServico", 3.0),
            "https://hcte.fazenda.mg.gov.br/cte/services/CteStatusServico?wsdl");
}

TEST(Componente, ServiceLookupFailures) {
  TempDir tmp;
  TComponenteCTe c;
  SchemaFolder(tmp, c);
  double v = 3.0;
  std::string url;
  // Resets the version before each call, because a lookup may change it, and turns the exception
  // into its text. "(nada)" stands for a call that did not throw, so a missing failure shows up as
  // a mismatch.
  auto msg = [&](const std::string& modelo, const std::string& uf, const std::string& servico) {
    try {
      v = 3.0;
      c.LerServicoDeParams(modelo, uf, TpcnTipoAmbiente::taProducao, servico, v, url);
    } catch (const EVAZaDFeException& e) {
      return std::string(e.what());
    }
    return std::string("(nada)");
  };
  // The section name is built from model, state and environment letter: CTe, XX and P for
  // production.
  EXPECT_EQ(msg("CTe", "XX", "CTeStatusServico"),
            "Sessão \"CTe_XX_P\", não encontrada no arquivo \"VAZaCTeServicos\"");
  // Here the section exists but has no address for this service at 3.0, so the message names the
  // service and the section it was sought in.
  EXPECT_EQ(msg("CTe", "SP", "CTeRecepcaoSinc"),
            "URL para o serviço \"CTeRecepcaoSinc\" não encontrada na sessão \"CTe_SP_P\" no arquivo \"VAZaCTeServicos\"");
  EXPECT_EQ(msg("", "SP", "x"), "ModeloDFe não pode ser vazio");
  EXPECT_EQ(msg("CTe", "", "x"), "UF não pode ser vazia");

  // A replacement file beside the program, found without regard to case, replaces the whole table.
  TComponenteCTe d;
  SchemaFolder(tmp, d);
  // The path is set before the file is written, so the file has to be looked for at lookup time
  // and not in the setter.
  d.Configuracoes().Arquivos().SetIniServicos(tmp.path + "/VAZaCTeServicos.ini");
  // A and B point at each other through Usar, while C stands alone. Keys join service and version
  // with two decimals, so X at 1.0 is found as X_1.00.
  tmp.Write("vazacteservicos.INI", "[CTe_A_P]\r\nUsar=CTe_B_P\r\n[CTe_B_P]\r\nUsar=CTe_A_P\r\n[CTe_C_P]\r\nX_1.00=https://c/x\r\n");
  v = 1.0;
  d.LerServicoDeParams("CTe", "C", TpcnTipoAmbiente::taProducao, "X", v, url);
  EXPECT_EQ(url, "https://c/x");
  // Following A to B leads back to A, which has to end in an error and not in an endless loop. The
  // message still names the built-in resource, not the replacement file's path.
  try {
    d.LerServicoDeParams("CTe", "A", TpcnTipoAmbiente::taProducao, "X", v, url);
    FAIL();
  } catch (const EVAZaDFeException& e) {
    EXPECT_STREQ(e.what(), "Redirecionamento circular detectado: Sessão \"CTe_A_P\" no arquivo \"VAZaCTeServicos\"");
  }
}

TEST(Componente, FindsSchemaFilesByVersion) {
  TempDir tmp;
  TComponenteCTe c;
  SchemaFolder(tmp, c);
  // A file without a version in its name, for the request with version 0.
  tmp.Write("schemas/consStatServCTe.xsd", "");
  // 3.5 falls back to 3.00, but 2.0 lies below the lowest versioned file and finds nothing: the
  // unversioned file is not used as a substitute, and the version comes back as 0.
  struct { double ask; const char* file; double found; } cases[] = {
      {4.0, "consStatServCTe_v4.00.xsd", 4.0},
      {3.5, "consStatServCTe_v3.00.xsd", 3.0},
      {2.0, "", 0},
      {0, "consStatServCTe.xsd", 0},
  };
  for (auto t : cases) {
    double v = t.ask;
    // Starts non-empty so that the 2.0 row proves the output is cleared when nothing is found.
    std::string arq = "x";
    c.AchaArquivoSchema("consStatServCTe", v, arq);
    // Tests the first character of the expected name, so an empty one expects an empty string and
    // not the bare folder path.
    EXPECT_EQ(arq, *t.file ? tmp.path + "/schemas/" + t.file : std::string()) << t.ask;
    EXPECT_DOUBLE_EQ(v, t.found);
  }
  double v = 4.0;
  std::string arq;
  c.AchaArquivoSchema("cte", v, arq);  // the published file is "CTe_v4.00.xsd"
  EXPECT_EQ(arq, tmp.path + "/schemas/CTe_v4.00.xsd");
  // The version is the text after "_v", with or without an extension; a name lacking "_v" gives an
  // empty string.
  EXPECT_EQ(c.ExtrairVersaoNomeArquivoSchema("cte_v4.00.xsd"), "4.00");
  EXPECT_EQ(c.ExtrairVersaoNomeArquivoSchema("cte.xsd"), "");
  EXPECT_EQ(c.ExtrairVersaoNomeArquivoSchema("cte_v4.00"), "4.00");
  // Two decimals match the file names. Zero gives an empty text, in line with the unversioned
  // file.
  EXPECT_EQ(c.VersaoSchemaDoubleToString(4), "4.00");
  EXPECT_EQ(c.VersaoSchemaDoubleToString(0), "");

  TComponenteCTe vazio;
  // The path is set without a closing slash, yet the message below shows one: the setter adds it.
  vazio.Configuracoes().Arquivos().SetPathSchemas(tmp.path + "/nada");
  try {
    vazio.AchaArquivoSchema("cte", v, arq);
    FAIL();
  } catch (const EVAZaDFeException& e) {
    EXPECT_EQ(std::string(e.what()), "Nenhum arquivo de Schema encontrado na pasta: \r\n" + tmp.path + "/nada/");
  }
}

TEST(Componente, SavesXmlAsUtf8) {
  TempDir tmp;
  TComponenteCTe c;
  c.Configuracoes().Arquivos().SetPathSalvar(tmp.path + "/docs");
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // The "<->" marks are dropped on saving, and the bare name lands in the configured save folder.
  ASSERT_TRUE(c.Gravar("a.xml", decl + "<a><-><->é</a>"));
  EXPECT_EQ(u::ReadFileBytes(tmp.path + "/docs/a.xml").value(), decl + "<a>é</a>");
  // The third argument replaces the configured folder, which Gravar creates if needed. Text
  // without an XML declaration is given one.
  ASSERT_TRUE(c.Gravar("b.xml", "<b/>", tmp.path + "/outra"));
  EXPECT_EQ(u::ReadFileBytes(tmp.path + "/outra/b.xml").value(), decl + "<b/>");
  // A name that carries its own path is used as it is, and the ISO-8859-1 declaration is swapped
  // for the UTF-8 one.
  ASSERT_TRUE(c.Gravar(tmp.path + "/sub/c.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><c/>", "", false));
  EXPECT_EQ(u::ReadFileBytes(tmp.path + "/sub/c.xml").value(), decl + "<c/>");

  try {
    // A path ending in a slash leaves no file name. With no log callback attached, the failure is
    // thrown.
    c.Gravar(tmp.path + "/", "<x/>");
    FAIL();
  } catch (const EVAZaDFeException& e) {
    EXPECT_STREQ(e.what(), "Erro ao salvar.\r\nNome de arquivo não informado");
  }
  std::string logged;
  // Setting tratado to true marks the failure as dealt with, so the same call now returns false
  // instead of throwing.
  c.OnGerarLog = [&](const std::string& linha, bool& tratado) {
    logged = linha;
    tratado = true;
  };
  EXPECT_FALSE(c.Gravar(tmp.path + "/", "<x/>"));
  EXPECT_EQ(logged, "ERRO: Erro ao salvar.\r\nNome de arquivo não informado");
}

TEST(Componente, ReportsFailuresThroughTheLog) {
  TComponenteCTe c;
  EXPECT_THROW(c.GerarException("falhou"), EVAZaDFeException);
  std::string linha;
  c.OnGerarLog = [&](const std::string& l, bool& t) {
    linha = l;
    t = true;
  };
  // The inner exception's text is added on a second line, after the "ERRO: " prefix and the
  // caller's message.
  std::runtime_error inner("interno");
  EXPECT_NO_THROW(c.GerarException("falhou", &inner));
  EXPECT_EQ(linha, "ERRO: falhou\r\ninterno");
  // Starts as true so that the check proves FazerLog leaves it false for an empty line, although
  // the callback would have set it to true.
  bool tratado = true;
  linha.clear();
  c.FazerLog("", tratado);
  EXPECT_FALSE(tratado);
  EXPECT_EQ(linha, "");
}

TEST(Componente, SendsMailThroughTheLinkedComponent) {
  TComponenteCTe c;
  try {
    c.EnviarEmail("a@b.c", "assunto");
    FAIL();
  } catch (const EVAZaDFeException& e) {
    EXPECT_STREQ(e.what(), "Componente VAZaMail não associado");
  }
  {
    // Lives in an inner block so that it is destroyed before the component, which the checks after
    // the block rely on.
    TMailTeste mail;
    c.SetMAIL(&mail);
    std::vector<std::string> msg{"<p>Olá</p>", "fim"}, cc{"c@d.e"}, anexos{"/tmp/x.pdf"};
    std::string xml = "<CTe/>";
    // The expected log fixes the order: clear first, the in-memory XML before the file
    // attachments, copies after them, send last. Body lines are joined with CR LF, and the
    // alternative text is the body without its tags.
    c.EnviarEmail("a@b.c", "Assunto", &msg, &cc, &anexos, &xml, "chave-cte.xml");
    EXPECT_EQ(mail.log,
              "clear;to:a@b.c;subject:Assunto;body:<p>Olá</p>\r\nfim;alt:Olá\r\nfim;noattach;"
              "attach:chave-cte.xml=<CTe/>;file:/tmp/x.pdf;cc:c@d.e;send;");
    EXPECT_EQ(c.MAIL(), &mail);
  }
  // The mail component went away: the link is cleared, not left dangling.
  EXPECT_EQ(c.MAIL(), nullptr);
  // After the link is cleared, sending fails just as it does on a component that never had a
  // mailer.
  EXPECT_THROW(c.EnviarEmail("a@b.c", "x"), EVAZaDFeException);
}
