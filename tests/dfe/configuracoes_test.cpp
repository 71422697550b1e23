/*
 * Checks the configuration tree: setters that normalise their input, provider bundles, dated save
 * folders, and saving to and loading from INI text with passwords enciphered. Trees built with a
 * null owner stand alone, while the tree inside a component also forwards its settings to that
 * component's security facade and starts with default folders. The INI tests write one tree, parse
 * the text again and load it into a second tree built with the same section name, reading the
 * results back through the getters.
 */
#include "dfe/configuracoes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/component.h"
#include "dfe/exceptions.h"
#include "dfe/ssl/facade.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "support/temp_dir.h"

using namespace dfe;
namespace u = platform::util;
using test_support::TempDir;

namespace {
// Owner for the tests that need an attached tree. Inicializar is called from this constructor so
// that it can reach the override below.
class TComponenteTeste : public ZEVIrAZa {
public:
  TComponenteTeste() { Inicializar(); }
  std::string GetNomeModeloDFe() override { return "CTe"; }
};
}  // namespace

TEST(Configuracoes, WebServiceSettersNormalise) {
  TConfiguracoes c(nullptr);
  auto& ws = c.WebServices();
  // Intervals below 1000 are raised to 1000: 999 becomes 1000, while 1001 is kept.
  struct { uint32_t in, out; } intervalos[] = {{0, 1000}, {999, 1000}, {1000, 1000}, {1001, 1001}};
  for (auto t : intervalos) {
    ws.SetIntervaloTentativas(t.in);
    EXPECT_EQ(ws.IntervaloTentativas(), t.out) << t.in;
  }
  // Zero and negative counts both turn into 5 attempts; there is no way to ask for none.
  for (int t : {0, -3}) {
    ws.SetTentativas(t);
    EXPECT_EQ(ws.Tentativas(), 5);
  }
  ws.SetTentativas(7);
  EXPECT_EQ(ws.Tentativas(), 7);
  // Lower case, an unknown state and an empty one all read back as SP with code 35, and no error
  // is raised.
  for (const char* uf : {"sp", "XX", ""}) {
    ws.SetUF(uf);
    EXPECT_EQ(ws.UF(), "SP");
    EXPECT_EQ(ws.UFCodigo(), 35);
  }
  ws.SetUF("MG");
  EXPECT_EQ(ws.UF(), "MG");
  EXPECT_EQ(ws.UFCodigo(), 31);
  // Read before any environment was set: a new tree is at code 2, and only an explicit choice
  // moves it to production, code 1.
  EXPECT_EQ(ws.AmbienteCodigo(), 2);
  ws.SetAmbiente(TpcnTipoAmbiente::taProducao);
  EXPECT_EQ(ws.AmbienteCodigo(), 1);
  c.Geral().SetFormaEmissao(TpcnTipoEmissao::teSVCSP);
  EXPECT_EQ(c.Geral().FormaEmissaoCodigo(), 8);
}

TEST(Configuracoes, ProviderBundles) {
  TConfiguracoes c(nullptr);
  auto& g = c.Geral();
  // One call sets the cryptography, HTTP and signing providers together.
  g.SetSSLLib(TSSLLib::libWinCrypt);
  EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
  EXPECT_EQ(g.SSLHttpLib(), TSSLHttpLib::httpWinHttp);
  EXPECT_EQ(g.SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
  EXPECT_EQ(g.SSLLib(), TSSLLib::libWinCrypt);
  // Changing one provider breaks the bundle, so the summary value turns into libCustom by itself.
  g.SetSSLHttpLib(TSSLHttpLib::httpWinINet);
  EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
  // The signer is still the one from the first bundle, so replacing these two providers is enough
  // for the set to be recognised as libOpenSSL.
  g.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  g.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
  EXPECT_EQ(g.SSLLib(), TSSLLib::libOpenSSL);
  g.SetSSLLib(TSSLLib::libCustom);  // leaves the providers alone
  EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
  // An explicit libCustom is kept even though the providers still match the OpenSSL bundle.
  EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
  g.SetSSLLib(TSSLLib::libNone);
  EXPECT_EQ(g.SSLHttpLib(), TSSLHttpLib::httpNone);
}

TEST(Configuracoes, AlertTemplateFallsBackToTheDefault) {
  TConfiguracoes c(nullptr);
  // One known marker in capitals is enough for a template to be accepted, as "%MSG%" alone shows.
  // Text with none reads back as the default, and no error is raised.
  struct { const char* set; const char* read; } cases[] = {
      {"sem marcadores", TGeralConf::kFormatoAlertaPadrao},
      {"", TGeralConf::kFormatoAlertaPadrao},
      {"%MSG%", "%MSG%"},
      {"%tag%", TGeralConf::kFormatoAlertaPadrao},  // case-sensitive
      {"%TAGNIVEL%|%ID%|%TAG%|%DESCRICAO%|%MSG%", "%TAGNIVEL%|%ID%|%TAG%|%DESCRICAO%|%MSG%"},
  };
  for (auto t : cases) {
    c.Geral().SetFormatoAlerta(t.set);
    EXPECT_EQ(c.Geral().FormatoAlerta(), t.read) << t.set;
  }
}

TEST(Configuracoes, CertificateSettersForwardToTheFacade) {
  TComponenteTeste comp;
  auto& cert = comp.Configuracoes().Certificados();
  // Blanks are removed inside the text as well as around it, and letters are raised to capitals: "
  // 0a 1b " becomes "0A1B".
  cert.SetNumeroSerie(" 0a 1b ");
  EXPECT_EQ(cert.NumeroSerie(), "0A1B");
  EXPECT_EQ(comp.SSL().NumeroSerie(), "0A1B");
  // Another serial given to the facade behind the setting (its own picker):
  // the setting, given again, is what the facade signs with.
  comp.SSL().SetNumeroSerie("FFEE");
  // The tree already holds 0A1B at this point. A setter that returned early on an equal value
  // would leave the facade with FFEE.
  cert.SetNumeroSerie("0A1B");
  EXPECT_EQ(comp.SSL().NumeroSerie(), "0A1B");
  cert.SetSenha("segredo");
  EXPECT_EQ(cert.Senha(), "segredo");
  EXPECT_EQ(comp.SSL().Senha(), "segredo");
  cert.SetSenha("segredo");  // the same value again keeps the first key
  EXPECT_EQ(cert.Senha(), "segredo");
  cert.SetSenha("outra");
  EXPECT_EQ(cert.Senha(), "outra");
  auto& ws = comp.Configuracoes().WebServices();
  // Proxy, timeout and protocol reach the facade at once, with no separate apply step; the
  // provider bundle below does too.
  ws.SetProxyHost("127.0.0.1");
  ws.SetTimeOut(9000);
  ws.SetSSLType(TSSLType::LT_TLSv1_3);
  EXPECT_EQ(comp.SSL().ProxyHost, "127.0.0.1");
  EXPECT_EQ(comp.SSL().TimeOut, 9000);
  EXPECT_EQ(comp.SSL().SSLType, TSSLType::LT_TLSv1_3);
  comp.Configuracoes().Geral().SetSSLLib(TSSLLib::libOpenSSL);
  EXPECT_EQ(comp.SSL().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
}

TEST(Configuracoes, FolderRule) {
  TempDir tmp;
  const u::TDateTime data = u::EncodeDate(2024, 3, 5);
  // Without a year folder, year and month share one name, 202403; with it they split into 2024/03.
  // The day comes last, as a folder of its own.
  struct Case {
    bool ano, mes, dia;
    const char* expected;
  } cases[] = {
      {false, true, false, "/202403"},
      {true, true, false, "/2024/03"},
      {true, false, false, "/2024"},
      {true, true, true, "/2024/03/05"},
      {false, false, true, "/202403/05"},  // a day folder switches the month folder on
  };
  for (const auto& c : cases) {
    // A new tree for each row, because the first GetPath call fixes which parts a tree uses.
    TConfiguracoes cfg(nullptr);
    auto& a = cfg.Arquivos();
    a.SepararPorAno = c.ano;
    // Month before day matters. In the last row the month is off and the day then switches it on;
    // the other way round, switching the month off would also drop the day folder.
    a.SetSepararPorMes(c.mes);
    a.SetSepararPorDia(c.dia);
    std::string dir = a.GetPath(tmp.path, "", "", "", data);
    EXPECT_EQ(dir, tmp.path + c.expected);
    // GetPath does more than build the name: it also creates the folder.
    EXPECT_TRUE(std::filesystem::is_directory(dir));
  }
  TConfiguracoes cfg(nullptr);
  auto& a = cfg.Arquivos();
  // The two flags are tied in both directions, so a day folder does not occur without a month
  // folder.
  a.SetSepararPorDia(true);
  EXPECT_TRUE(a.SepararPorMes());
  a.SetSepararPorMes(false);
  EXPECT_FALSE(a.SepararPorDia());
}

TEST(Configuracoes, FolderRuleOrderIsFixedByTheFirstCall) {
  TempDir tmp;
  TComponenteTeste comp;
  auto& a = comp.Configuracoes().Arquivos();
  a.SepararPorCNPJ = true;
  a.SepararPorModelo = true;
  a.AdicionarLiteral = true;
  a.SetSepararPorMes(true);
  const u::TDateTime data = u::EncodeDate(2024, 3, 5);
  // The CNPJ is reduced to its 14 digits. "CTe" appears twice because the model folder and the
  // literal happen to have the same text.
  EXPECT_EQ(a.GetPath(tmp.path, "CTe", "11.222.333/0001-81", "", data),
            tmp.path + "/11222333000181/CTe/202403/CTe");
  // A base that already ends in the literal does not get it twice.
  TConfiguracoes livre(nullptr);
  livre.Arquivos().AdicionarLiteral = true;
  EXPECT_EQ(livre.Arquivos().GetPath(tmp.path + "/CTe", "CTe"), tmp.path + "/CTe");
  // Later flag changes no longer add parts: the order was fixed by the first call.
  TConfiguracoes cfg(nullptr);
  cfg.Arquivos().SetSepararPorMes(true);
  cfg.Arquivos().GetPath(tmp.path, "", "", "", data);
  // Has no effect any more, so the CNPJ passed below leaves no trace in the path. Code that uses a
  // tree must set its folder flags before the first GetPath call.
  cfg.Arquivos().SepararPorCNPJ = true;
  EXPECT_EQ(cfg.Arquivos().GetPath(tmp.path, "", "11222333000181", "", data), tmp.path + "/202403");
  // Names from outside cannot climb out of the base folder.
  TConfiguracoes m(nullptr);
  m.Arquivos().SepararPorModelo = true;
  // The slash in the model name becomes an underscore, so "../x" ends up as the single folder name
  // ".._x".
  EXPECT_EQ(m.Arquivos().GetPath(tmp.path, "", "", "", data, "../x"), tmp.path + "/.._x");
}

TEST(Configuracoes, DefaultFoldersOfAnOwnedTree) {
  TComponenteTeste comp;
  auto& a = comp.Configuracoes().Arquivos();
  EXPECT_EQ(a.PathSalvar(), u::ApplicationPath() + "Docs/");
  EXPECT_EQ(a.PathSchemas(), u::ApplicationPath() + "Schemas/");
  // Fixed when the component was built, from the resource name it had then.
  comp.Configuracoes().WebServices().ResourceName = "VAZaCTeServicos";
  EXPECT_EQ(a.IniServicos(), u::ApplicationPath() + "VAZaServicos.ini");
  // The setter trims surrounding blanks and adds the closing slash, so a file name can be appended
  // directly.
  a.SetPathSalvar("  /tmp/x ");
  EXPECT_EQ(a.PathSalvar(), "/tmp/x/");
  // Without an owner no default folder is filled in, and the path stays empty.
  TConfiguracoes livre(nullptr);
  EXPECT_EQ(livre.Arquivos().PathSalvar(), "");
}

TEST(Configuracoes, IniRoundTripKeepsSecretsEnciphered) {
  TComponenteTeste a;
  // The component's own tree stays untouched until it is the target of Assign at the end.
  TConfiguracoes& c = a.Configuracoes();
  // A tree with its own INI section.
  auto cfg = TConfiguracoes::CreateNomearSessao(nullptr, "CTe");
  // The key has to be set before saving, and the reading tree needs the same one to recover the
  // passwords.
  cfg->ChaveCryptINI = "chave";
  cfg->Geral().SetSSLLib(TSSLLib::libOpenSSL);
  cfg->Geral().SetFormatoAlerta("%MSG%");
  cfg->Geral().IdentarXML = true;
  cfg->WebServices().SetUF("MG");
  cfg->WebServices().SetAmbiente(TpcnTipoAmbiente::taProducao);
  cfg->WebServices().SetProxyHost("proxy");
  cfg->WebServices().SetProxyPass("senhaproxy");
  cfg->WebServices().SetTentativas(9);
  cfg->WebServices().QuebradeLinha = ";";
  cfg->WebServices().TimeZoneConf.SetModoDeteccao(u::TTimeZoneModoDeteccao::tzManual);
  cfg->WebServices().TimeZoneConf.SetTimeZone("-04:00");
  // The length is given because the data holds a zero byte: built from the literal alone, the
  // string would stop after two bytes.
  cfg->Certificados().SetDadosPFX(std::string("\x30\x82\x00\x01", 4));
  cfg->Certificados().SetSenha("senhacert");
  // A tree without a facade keeps the PFX bytes and the serial side by side. The rule that one
  // clears the other belongs to the facade.
  cfg->Certificados().SetNumeroSerie("ABCD");
  cfg->Arquivos().SetPathSalvar("/dados/docs");
  // Only the day flag is set here; the month flag checked after loading follows from it.
  cfg->Arquivos().SetSepararPorDia(true);
  cfg->RespTec().IdCSRT = 3;
  cfg->RespTec().CSRT = "codigo-secreto";
  u::TMemIniFile ini;
  cfg->GravarIni(ini);
  std::string text = ini.ToText();
  EXPECT_EQ(text.find("senhacert"), std::string::npos);
  EXPECT_EQ(text.find("senhaproxy"), std::string::npos);
  EXPECT_EQ(text.find("codigo-secreto"), std::string::npos);

  auto back = TConfiguracoes::CreateNomearSessao(nullptr, "CTe");
  back->ChaveCryptINI = "chave";
  // Loading from the text, not from the first INI object, puts the written form itself to the
  // test.
  u::TMemIniFile reread;
  reread.LoadFromText(text);
  back->LerIni(reread);
  EXPECT_EQ(back->Geral().SSLLib(), TSSLLib::libOpenSSL);
  EXPECT_EQ(back->Geral().FormatoAlerta(), "%MSG%");
  EXPECT_TRUE(back->Geral().IdentarXML);
  EXPECT_EQ(back->WebServices().UF(), "MG");
  EXPECT_EQ(back->WebServices().Ambiente(), TpcnTipoAmbiente::taProducao);
  EXPECT_EQ(back->WebServices().ProxyPass(), "senhaproxy");
  EXPECT_EQ(back->WebServices().Tentativas(), 9);
  EXPECT_EQ(back->WebServices().QuebradeLinha, ";");
  EXPECT_EQ(back->WebServices().TimeZoneConf.TimeZone(), "-04:00");
  EXPECT_EQ(back->Certificados().DadosPFX(), std::string("\x30\x82\x00\x01", 4));
  EXPECT_EQ(back->Certificados().Senha(), "senhacert");
  EXPECT_EQ(back->Certificados().NumeroSerie(), "ABCD");
  EXPECT_EQ(back->Arquivos().PathSalvar(), "/dados/docs/");
  EXPECT_TRUE(back->Arquivos().SepararPorMes());
  EXPECT_EQ(back->RespTec().IdCSRT, 3);
  // The id comes back but the code does not: after loading, the program has to supply it again.
  EXPECT_EQ(back->RespTec().CSRT, "");

  // Without a key no password is written at all; a plain Base64 one is still read.
  cfg->ChaveCryptINI.clear();
  u::TMemIniFile semChave;
  cfg->GravarIni(semChave);
  // The default "x" tells an absent key from an empty one: the key is written, with nothing in it,
  // although the tree still holds a password.
  EXPECT_EQ(semChave.ReadString("DFe", "Senha", "x"), "");
  semChave.WriteString("DFe", "Senha", u::EncodeBase64("plana"));
  // This tree has no key either, so the stored value is only decoded from Base64.
  auto plain = TConfiguracoes::CreateNomearSessao(nullptr, "CTe");
  plain->LerIni(semChave);
  EXPECT_EQ(plain->Certificados().Senha(), "plana");

  // Assign copies through the setters.
  c.Assign(*back);
  // Read from the component's facade and not from the tree, which shows that the copied values
  // were forwarded.
  EXPECT_EQ(a.SSL().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
  EXPECT_EQ(a.SSL().Senha(), "senhacert");
}

// A setting that holds line breaks stays one value on one line: it brings no
// key or section of its own into the saved file.
TEST(Configuracoes, IniValueWithLineBreaksAddsNoKey) {
  auto cfg = TConfiguracoes::CreateNomearSessao(nullptr, "CTe");
  // The text imitates a section and two keys that are also set for real below. If the breaks
  // survived, FALSO and RS could displace ABCD and MG on loading.
  cfg->Geral().SetFormatoAlerta("%MSG%\r\n[DFe]\r\nNumeroSerie=FALSO\nUF=RS");
  cfg->WebServices().SetUF("MG");
  // Uses a lone CR, a third kind of break beside the CR LF and LF above.
  cfg->WebServices().SetProxyHost("proxy\r[Proxy]\rPorta=1");
  cfg->WebServices().SetProxyPort("3128");
  cfg->Certificados().SetNumeroSerie("ABCD");
  u::TMemIniFile ini;
  cfg->GravarIni(ini);
  u::TMemIniFile reread;
  reread.LoadFromText(ini.ToText());
  // Checked before the keys, since the loop below walks the sections of the first file and looks
  // each one up in the second.
  ASSERT_EQ(reread.ReadSections(), ini.ReadSections());
  for (const auto& secao : ini.ReadSections()) EXPECT_EQ(reread.ReadSection(secao), ini.ReadSection(secao)) << secao;

  auto back = TConfiguracoes::CreateNomearSessao(nullptr, "CTe");
  back->LerIni(reread);
  EXPECT_EQ(back->Certificados().NumeroSerie(), "ABCD");
  EXPECT_EQ(back->WebServices().UF(), "MG");
  EXPECT_EQ(back->WebServices().ProxyPort(), "3128");
  // Each break turns into one space, with CR LF counted as a single break. The text is kept, but
  // only as part of the value.
  EXPECT_EQ(back->Geral().FormatoAlerta(), "%MSG% [DFe] NumeroSerie=FALSO UF=RS");
  EXPECT_EQ(back->WebServices().ProxyHost(), "proxy [Proxy] Porta=1");
}

TEST(Configuracoes, ParamsFile) {
  TempDir tmp;
  TConfiguracoes c(nullptr);
  // Lines are kept raw and without their line ends, section headers included.
  c.LerParams(tmp.Write("p.ini", "[A]\r\nx=1\r\n"));
  EXPECT_EQ(c.WebServices().Params, (std::vector<std::string>{"[A]", "x=1"}));
  try {
    // A missing file is an error that names the path, not an empty parameter list.
    c.LerParams(tmp.path + "/nada.ini");
    FAIL();
  } catch (const EVAZaDFeException& e) {
    EXPECT_EQ(std::string(e.what()), "Arquivo de Parâmetro não encontrado: " + tmp.path + "/nada.ini");
  }
}
