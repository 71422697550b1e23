// What `scripts/run.sh --demo` lays walks the whole road on this machine: the
// set-up program on a fresh program folder, the fake authority authorising
// what it receives and a loopback SMTP server as the company's mail server;
// then, over the demo's own settings, certificate store and service-address
// files: "Enviar" and the status repair, the mail received by the server, a
// correction letter, an MDF-e from the wizard sent and closed, the CT-e
// cancelled in a later run, by an authority started again over what the
// first one kept. No address in the folder's settings names another host, and
// no password is on a command line.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <ctime>
#include <fstream>
#include <regex>
#include <thread>

#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/acoes_cte.h"
#include "issuing/cte/carta/carta_correcao.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing/mdfe/acoes_mdfe.h"
#include "issuing/mdfe/funcoes_mdfe.h"
#include "issuing/mdfe/novo_mdfe.h"
#include "mdfe/ws/servicos.h"
#include "issuing/cte/funcoes_cte.h"
#include "issuing_fixture.h"
#include "platform/certstore/certstore.h"
#include "platform/db/query.h"
#include "platform/util/ini/ini.h"
#include "platform/util/text/text.h"
#include "shell/dialogos/ask_inform.h"
#include "sped/efd/internal/validacao.h"
#include "support/command.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/process.h"
#include "support/fake_authority/test_pki.h"
#include "support/sem_proxy.h"

namespace {

namespace fs = std::filesystem;
namespace cs = platform::certstore;

std::string Ler(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every address in the folder's settings files: a URL's host, or the value
// of a key naming a host or a server, as "file [section] key=value host".
std::vector<std::string> EnderecosDeFora(const std::string& pasta) {
  std::vector<std::string> fora;
  static const std::regex url("[A-Za-z][A-Za-z0-9+.-]*://([^/:?#\\s]*)");
  for (const auto& e : fs::directory_iterator(pasta)) {
    if (!e.is_regular_file() || platform::util::LowerCase(e.path().extension().string()) != ".ini") continue;
    platform::util::TMemIniFile ini(e.path().string());
    for (const auto& secao : ini.ReadSections())
      for (const auto& chave : ini.ReadSection(secao)) {
        const std::string valor = platform::util::Trim(ini.ReadString(secao, chave));
        const std::string nome = platform::util::LowerCase(chave);
        std::vector<std::string> hosts;
        for (std::sregex_iterator m(valor.begin(), valor.end(), url), fim; m != fim; ++m) hosts.push_back((*m)[1]);
        const bool ehHost = nome.size() >= 4 && nome.compare(nome.size() - 4, 4, "host") == 0;
        if (hosts.empty() && (ehHost || nome == "servidor") && !valor.empty())
          hosts.push_back(valor.substr(0, valor.find_first_of("/:")));
        for (const auto& h : hosts)
          if (h != "127.0.0.1")
            fora.push_back(e.path().filename().string() + " [" + secao + "] " + chave + "=" + valor + " " + h);
      }
  }
  return fora;
}

// The date-times with zone the issuer wrote into the documents and events it
// saved below `pasta`, read by xmllint: "file tag value" each.
std::vector<std::string> DataHorasEscritas(const std::string& pasta) {
  std::vector<std::string> lidas;
  static const std::regex campo("<(dhEmi|dhEvento|dhIniViagem|dhCont)>([^<]*)</");
  for (const auto& e : fs::recursive_directory_iterator(pasta)) {
    if (!e.is_regular_file() || e.path().extension() != ".xml") continue;
    const auto r = test_support::RunShell(
        "xmllint --nonet --xpath " +
            test_support::ShellQuoted("//*[local-name()='dhEmi' or local-name()='dhEvento' or "
                                      "local-name()='dhIniViagem' or local-name()='dhCont']") +
            " " + test_support::ShellQuoted(e.path().string()),
        test_support::TStderr::Apart);
    for (std::sregex_iterator m(r.output.begin(), r.output.end(), campo), fim; m != fim; ++m)
      lidas.push_back(e.path().filename().string() + " " + (*m)[1].str() + " " + (*m)[2].str());
  }
  return lidas;
}

// Seconds between the instant a "yyyy-mm-ddThh:nn:ss+hh:mm" text names and now.
long DistanciaDeAgora(const std::string& dh) {
  std::tm t{};
  if (dh.size() != 25 || !strptime(dh.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &t)) return 1L << 40;
  const long desvio = (std::stol(dh.substr(20, 2)) * 60 + std::stol(dh.substr(23, 2))) * 60 * (dh[19] == '-' ? -1 : 1);
  return std::labs(static_cast<long>(timegm(&t)) - desvio - static_cast<long>(std::time(nullptr)));
}

}  // namespace

TEST(Demo, PercorreTodoOCaminhoNestaMaquina) {
  const test_support::TSemProxy semProxy;
  // The login context and the certificate store set below are the process's:
  // cleared however the test ends, so that the next test finds none of them.
  struct Devolve {
    ~Devolve() {
      data::LimpaContextoLogin();
      cs::SetStoreRoot(cs::TStoreLocation::CurrentUser, "");
    }
  } devolve;
  const std::string folder = test_support::FirebirdProcess::Instance().NewFolder("demo");
  const std::string pasta = folder + "/demo/";
  fs::create_directories(pasta);
  const std::string bin = DATA_TEST_BIN_DIR;
  // The reference database is copied: opening it, even to read it, writes the
  // file that the other tests copy at the same time.
  fs::create_directories(pasta + "BaseNova");
  fs::copy_file(bin + "/BaseNova/BANCO.GDB", pasta + "BaseNova/BANCO.GDB");
  for (const char* f : {"SchemasCTe", "SchemasMDFe", "versaoCTE.txt", "versao.txt"})
    if (fs::exists(bin + "/" + f)) fs::create_symlink(bin + "/" + f, pasta + f);

  fs::create_directories(folder + "/pki");
  const auto pki = test_support::TTestPki::Make(folder + "/pki", "server-only");
  test_support::TFakeAuthorityOptions o;
  o.WorkFolder = folder + "/fake";
  fs::create_directories(o.WorkFolder);
  o.ServerCert = pki.ServerCert;
  o.ServerKey = pki.ServerKey;
  o.ClientCA = dunel::test::PkiFile("ca.pem");
  o.Answers = folder + "/answers";  // none: every answer is the authority's own
  fs::create_directories(o.Answers);
  o.AuthoriseCte = true;
  o.MaxSeconds = 120;
  // As the script keeps them: with the demo folder, from run to run.
  o.RecordFolder = folder + "/autoridade";
  o.StateFile = o.RecordFolder + "/estado.json";
  fs::create_directories(o.RecordFolder);
  auto fake = std::make_unique<test_support::TFakeAuthority>(o);

  // The company's mail server, as the script starts it.
  const std::string emails = folder + "/emails", portaSmtp = folder + "/smtp.porta";
  fs::create_directories(emails);
  std::ofstream(folder + "/smtp.senha", std::ios::binary) << "senha do correio";
  const pid_t smtp = test_support::StartProgram(
      {ISSUING_PYTHON3, ISSUING_SERVERS_SCRIPT, "smtp", "--mode", "plain", "--user", "emissor@demonstracao.test",
       "--password-file", folder + "/smtp.senha", "--out", emails, "--port-file", portaSmtp},
      folder + "/smtp.log");
  struct Para {
    pid_t pid;
    ~Para() { test_support::StopProgram(pid, 1000); }
  } para{smtp};
  // Python's start takes seconds on a loaded machine: a minute at most.
  for (int i = 0; i < 1200 && !fs::exists(portaSmtp); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(portaSmtp)) << Ler(folder + "/smtp.log");
  // Any local user reads a command line: the password is not on it.
  EXPECT_EQ(Ler("/proc/" + std::to_string(smtp) + "/cmdline").find("senha do correio"), std::string::npos);

  // The set-up, as the script runs it (twice: the second run only refreshes).
  const std::string usuario = folder + "/usuario";
  int vezes = 0;
  auto prepara = [&] {
    const std::string log = folder + "/demo" + std::to_string(vezes++) + ".log";
    const int rc = test_support::RunProgram(
        {ISSUING_DEMO_SETUP, pasta, dunel::test::PkiFile("empresa.pfx"), dunel::test::PkiFile("password.txt"),
         pki.CA, fake->BaseURL(), Ler(portaSmtp), folder + "/smtp.senha"},
        log, {"XDG_DATA_HOME=" + usuario, "DUNEL_ADMIN_USUARIO=DEMO", "DUNEL_ADMIN_SENHA=uma senha gerada"});
    EXPECT_EQ(rc, 0) << Ler(log);
    return rc == 0;
  };
  for (int vez = 0; vez < 2; ++vez) ASSERT_TRUE(prepara());
  // Every service address at the fake authority, the QR-code and consultation
  // pages among them; nothing in the settings names another host.
  for (const char* nome : {"VAZaCTeServicos.ini", "VAZaMDFeServicos.ini"}) {
    std::string servicos = Ler(pasta + nome);
    EXPECT_NE(servicos.find(fake->BaseURL()), std::string::npos) << nome;
    for (size_t i; (i = servicos.find(fake->BaseURL())) != std::string::npos;) servicos.erase(i, fake->BaseURL().size());
    EXPECT_EQ(servicos.find("://"), std::string::npos) << nome;
  }
  {
    const auto fora = EnderecosDeFora(pasta);
    std::string lista;
    for (const auto& f : fora) lista += f + "\n";
    EXPECT_TRUE(fora.empty()) << lista;
    // A table with an outside address is caught.
    fs::create_directories(folder + "/fora");
    std::ofstream(folder + "/fora/x.ini", std::ios::binary)
        << "[A]\r\nURL-QRCode=https://exemplo.gov.br/qr\r\nPreset1Host=smtp.exemplo.com\r\n";
    EXPECT_EQ(EnderecosDeFora(folder + "/fora").size(), 2u);
  }

  // The program over that folder, as the login and the company choice leave it.
  cs::SetStoreRoot(cs::TStoreLocation::CurrentUser, usuario + "/Dunel/certstore");
  {
    issuing_test::Respostas ui;
    data::TDM dm(pasta, ui);
    ASSERT_TRUE(dm.DataModuleCreate());
    data::iEmp = 1;
    data::sCNPJEmpresa = "12.345.678/0001-95";
    auto valor = [&](const std::string& sql) {
      platform::db::TQuery q(dm.TRAux(), sql);
      q.Open();
      return q.Eof() ? std::string() : q.Field(0).AsString();
    };
    EXPECT_EQ(valor("select count(*) from USUARIO where upper(NOME_USU) = 'DEMO'"), "1");
    // The demo's administrator is the one logged in: the letter and the MDF-e
    // actions check that user's real rights.
    data::iCodUsu = std::stoi(valor("select COD_USU from USUARIO where upper(NOME_USU) = 'DEMO'"));
    // Dated as "Novo" dates a CT-e, by the state's wall clock, so the list and
    // the month's files show it as its document does.
    const std::string data = valor("select substring(cast(DH_EMI as varchar(30)) from 1 for 19) from CTE where "
                                   "COD_EMP = 1 and COD = 1");
    EXPECT_LT(issuing_test::DistanciaDoRelogioDeSaoPaulo(data), 10 * 60) << data;
    // A state registration the month's SPED file takes without a pending line.
    const std::string ie = valor("select INSC_EMP from EMPRESA where COD_EMP = 1");
    EXPECT_TRUE(sped::internal::IEValida(platform::util::OnlyNumber(ie), "SP")) << ie;
    EXPECT_EQ(valor("select SMTP_HOST || ':' || SMTP_PORTA from PARAMETROS where COD_EMP = 1"),
              "127.0.0.1:" + Ler(portaSmtp));
    // The program reads the tables beside itself; this test's program lies elsewhere.
    dm.CTe().Configuracoes().Arquivos().SetIniServicos(pasta + "VAZaCTeServicos.ini");
    dm.MDFe().Configuracoes().Arquivos().SetIniServicos(pasta + "VAZaMDFeServicos.ini");
    app::TdmFuncoesCte funcoes(dm);
    int impressoes = 0;
    funcoes.ImprimirDACTE = [&](cte::Conhecimento&) { ++impressoes; };
    std::vector<std::string> visor;
    funcoes.MostraErrosValidacao = [&](const std::string& a, const std::string&, const std::string& e) {
      visor.push_back(a + "\n" + e);
    };
    app::TEnviarCte envio(dm, funcoes);
    envio.btnValidarClick(1);
    std::string mostradas;
    for (const auto& m : ui.shown) mostradas += m + "\n";
    for (const auto& v : visor) mostradas += v + "\n";
    ASSERT_EQ(funcoes.UltimoResultado(), app::TResultadoEnvio::Autorizado) << mostradas;
    EXPECT_EQ(impressoes, 1);
    auto texto = [&](const std::string& campo) {
      platform::db::TQuery q(dm.TRAux(), "select " + campo + " from CTE where COD_EMP = 1 and COD = 1");
      q.Open();
      return q.Field(0).AsString();
    };
    EXPECT_EQ(texto("NUMERO"), "1");
    EXPECT_EQ(texto("PROTOCOLO"), "135200000000001");
    EXPECT_EQ(texto("ENVIO_STATUS_RECEBIDO"), "S");
    // The repair asks the same authority, which knows the document.
    ui.shown.clear();
    envio.btnValidarClick(1);
    ASSERT_GE(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0], "Emissor de CTe|CT-e Já Transmitido deseja Corrigir?");
    EXPECT_EQ(ui.shown[1], "Emissor de CTe|100: Autorizado o uso do CT-e|");
    EXPECT_EQ(texto("PROTOCOLO"), "135200000000001");

    // The DACTE and XML reached the company's mail server (the sender takes the CT-e).
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (texto("coalesce(ENVIO_STATUS_EMAIL, '-')") != "S" && std::chrono::steady_clock::now() < fim)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(texto("ENVIO_STATUS_EMAIL"), "S") << Ler(folder + "/smtp.log");
    const std::string eml = Ler(emails + "/msg-1.eml");
    EXPECT_NE(eml.find("remetente@demonstracao.test"), std::string::npos) << Ler(folder + "/smtp.log");
    dm.EnviaEmail().WaitIdle();

    // A correction letter, registered.
    app::ScriptedAskInform ai;
    {
      app::TCartaCorrecaoLogic carta(dm, ai, funcoes, [] { return 1; });
      carta.ImprimirEvento = [] {};
      ASSERT_TRUE(carta.FormShow());
      carta.btnNovoClick();
      ASSERT_TRUE(carta.SaiGrupo("compl"));
      ASSERT_TRUE(carta.SaiCampo("xObs"));
      carta.QCarta().SetField("VALOR", "ENTREGAR NA DOCA 2");
      ASSERT_TRUE(carta.btnGravarClick());
      carta.btnEnviarClick(false);
    }
    EXPECT_EQ(valor("select count(*) from CTE_CCE where COD = 1 and COD_EMP = 1 and STATUS = 1"), "1")
        << (ai.registros.empty() ? "" : ai.registros.back().texto + " " + ai.registros.back().detalhes);

    // An MDF-e from the wizard with that CT-e, the seeded vehicle and driver: sent, then closed.
    app::TDMFuncoesMDFe funcoesMDFe(dm);
    funcoesMDFe.ImprimirDAMDFE = [](mdfe::TManifesto&) {};
    funcoesMDFe.MostraErrosValidacao = [&](const std::string& a, const std::string&, const std::string& e) {
      visor.push_back(a + "\n" + e);
    };
    app::TNovoMDFe novo(dm);
    novo.EnviaMDFe = [&](int32_t c) { return funcoesMDFe.EnviaMDFe(c); };
    novo.AbrirCTes();
    ASSERT_EQ(novo.CTes().size(), 1u);
    ASSERT_TRUE(novo.Avancar({0}));
    auto& e = novo.Entrada();
    e.UF_INI = "SP";
    e.UF_FIM = "RJ";
    e.COD_VEICULO = std::stoi(valor("select min(COD) from VEICULOS where COD_EMP = 1"));
    e.COD_CONDUTOR = std::stoi(valor("select min(COD_FUN) from FUNCIONARIO"));
    e.PRODPRED_TPCARGA = 5;
    e.PRODPRED_XPROD = "DIVERSOS";
    e.PRODPRED_CEPCARGA = "01310100";
    e.PRODPRED_CEPDESCARGA = "20000000";
    ASSERT_TRUE(novo.Avancar());
    mostradas.clear();
    const bool enviado = novo.GravarMDFe();
    for (const auto& m : ui.shown) mostradas += m + "\n";
    for (const auto& v : visor) mostradas += v + "\n";
    ASSERT_TRUE(enviado) << mostradas;
    const std::string m = std::to_string(novo.Codigo());
    EXPECT_EQ(valor("select RET_STATUS from MDFE_NEW where CODIGO = " + m), "100") << mostradas;
    // The demo's first MDF-e is number 1, with no question about a gap.
    EXPECT_EQ(valor("select SERIE || '/' || NUMERO from MDFE_NEW where CODIGO = " + m), "1/1");
    EXPECT_EQ(mostradas.find("pulo de sequência"), std::string::npos) << mostradas;
    app::TAcoesMDFe acoesMDFe(dm);
    acoesMDFe.ImprimirDAMDFE = [](bool, bool) {};
    acoesMDFe.Encerrar(novo.Codigo());
    EXPECT_EQ(valor("select STATUS_GERAL from MDFE_NEW where CODIGO = " + m), "3");
    EXPECT_TRUE(dm.MDFe().ConsultarMDFeNaoEnc("12345678000195"));
    EXPECT_EQ(dm.MDFe().WebServices().ConsMDFeNaoEnc().cStat, 112);
  }

  // The program ends, and with it the authority; the next run starts both
  // again over the demo folder.
  const auto primeiraVez = fake->Requests();
  ASSERT_FALSE(primeiraVez.empty());
  const std::string primeiroPedido = Ler(o.RecordFolder + "/0001-body.bin");
  fake.reset();
  fake = std::make_unique<test_support::TFakeAuthority>(o);
  ASSERT_TRUE(prepara());
  {
    issuing_test::Respostas ui;
    data::TDM dm(pasta, ui);
    ASSERT_TRUE(dm.DataModuleCreate());
    data::iEmp = 1;
    data::sCNPJEmpresa = "12.345.678/0001-95";
    {
      platform::db::TQuery q(dm.TRAux(), "select COD_USU from USUARIO where upper(NOME_USU) = 'DEMO'");
      q.Open();
      data::iCodUsu = q.Field(0).AsInteger();
    }
    auto texto = [&](const std::string& campo) {
      platform::db::TQuery q(dm.TRAux(), "select " + campo + " from CTE where COD_EMP = 1 and COD = 1");
      q.Open();
      return q.Field(0).AsString();
    };
    dm.CTe().Configuracoes().Arquivos().SetIniServicos(pasta + "VAZaCTeServicos.ini");
    dm.MDFe().Configuracoes().Arquivos().SetIniServicos(pasta + "VAZaMDFeServicos.ini");
    app::TdmFuncoesCte funcoes(dm);
    funcoes.ImprimirDACTE = [](cte::Conhecimento&) {};
    app::TEnviarCte envio(dm, funcoes);
    // The authority still knows the CT-e the first run had authorised...
    envio.btnValidarClick(1);
    ASSERT_GE(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1], "Emissor de CTe|100: Autorizado o uso do CT-e|");
    // ... and the MDF-e it closed.
    ui.shown.clear();
    app::TAcoesMDFe acoesMDFe(dm);
    acoesMDFe.ImprimirDAMDFE = [](bool, bool) {};
    {
      platform::db::TQuery q(dm.TRAux(), "select max(CODIGO) from MDFE_NEW where COD_EMP = 1");
      q.Open();
      acoesMDFe.Consultar(q.Field(0).AsInteger(), false);
    }
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().substr(0, ui.shown.back().find(':', ui.shown.back().find('|') + 1)),
              "Emissor de MDFe|132")
        << ui.shown.back();

    // The CT-e cancelled.
    app::ScriptedAskInform ai;
    app::TAcoesCte acoes(dm, funcoes, ai);
    acoes.Acesso = [](const std::string&, const std::string&) { return true; };
    acoes.ImprimirDACTE = [] {};
    ai.registros.clear();
    acoes.btnCancelarClick(1);
    EXPECT_EQ(texto("coalesce(ENVIO_STATUS_CANCELADO, '-')"), "S")
        << (ai.registros.empty() ? "" : ai.registros.back().texto + " " + ai.registros.back().detalhes);
  }
  // Every date-time the issuer wrote (the CT-e, its letter and cancellation,
  // the MDF-e and its closing) carries São Paulo's offset and names the
  // instant it was written, whatever this process's own zone (the suite runs
  // this test again under TZ=UTC and TZ=Asia/Tokyo).
  {
    const auto lidas = DataHorasEscritas(pasta);
    std::string todas;
    for (const auto& l : lidas) todas += l + "\n";
    int cte = 0, mdfe = 0, eventos = 0;
    for (const auto& l : lidas) {
      SCOPED_TRACE(l);
      const std::string dh = l.substr(l.rfind(' ') + 1);
      EXPECT_EQ(dh.size() == 25 ? dh.substr(19) : dh, "-03:00");
      EXPECT_LT(DistanciaDeAgora(dh), 30 * 60);
      const bool evento = l.find(" dhEvento ") != std::string::npos;
      eventos += evento;
      cte += !evento && l.find("-cte.xml") != std::string::npos;
      mdfe += !evento && l.find("-mdfe.xml") != std::string::npos;
    }
    EXPECT_GT(cte, 0) << todas;
    EXPECT_GT(mdfe, 0) << todas;
    EXPECT_GT(eventos, 0) << todas;
  }

  // The records of both runs, numbered on: the first run's are as they were.
  const auto todas = fake->Requests();
  EXPECT_GT(todas.size(), primeiraVez.size() + 1);
  EXPECT_EQ(Ler(o.RecordFolder + "/0001-body.bin"), primeiroPedido);
  for (size_t i = 0; i < primeiraVez.size() && i < todas.size(); ++i) EXPECT_EQ(todas[i].Body, primeiraVez[i].Body) << i;
}
