// "Enviar" as the program runs it: the company's parameters loaded by
// TDM::CarregaParametros from the database (certificate found by serial in a
// certificate store, its password and the SMTP password stored encrypted,
// homologation, the service addresses from the override file), sent over TLS
// to the fake authority, and the mail taken by a real SMTP server on
// 127.0.0.1 through the mail component's own thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <fstream>
#include <thread>

#include "cte/conhecimentos.h"
#include "cte/support/ws_servicos_test_support.h"
#include "data/senhas.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing_fixture.h"
#include "services/arquivos/arquivos_xml.h"
#include "services/backup/documentos_enviados.h"
#include "platform/certstore/certstore.h"
#include "platform/db/secrets.h"
#include "platform/util/text/text.h"
#include "support/command.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/process.h"
#include "support/fake_authority/test_pki.h"
#include "support/sem_proxy.h"

namespace {

namespace pu = platform::util;
namespace fs = std::filesystem;
namespace cs = platform::certstore;
using namespace cte_ws_servicos_test;

std::string Ler(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Saida(const std::string& cmd) { return test_support::RunShell(cmd).output; }

class EnvioCompleto : public issuing_test::Banco {
protected:
  void TearDown() override {
    if (smtp_ > 0) test_support::StopProgram(smtp_, 1000);
    fake.reset();
    Banco::TearDown();
    cs::SetStoreRoot(cs::TStoreLocation::CurrentUser, "");
  }

  // The SMTP server of the services tests, plain, with a login.
  int IniciaSmtp() {
    const std::string porta = folder + "/smtp.port";
    fs::create_directories(folder + "/smtp");
    smtp_ = test_support::StartProgram({ISSUING_PYTHON3, ISSUING_SERVERS_SCRIPT, "smtp", "--mode", "plain", "--user",
                                        "emissor@transportes.test", "--password", "s3nh@ do smtp", "--out",
                                        folder + "/smtp", "--port-file", porta},
                                       folder + "/smtp.log");
    for (int i = 0; i < 1200 && !fs::exists(porta); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(porta)) << Ler(folder + "/smtp.log");
    return std::stoi(Ler(porta));
  }

  // The installation with the company's A1 in its certificate store, the
  // authority over TLS, the service addresses, the company's parameters as
  // the program keeps them and the program's own parameter load; returns the
  // installation's key.
  std::string PreparaEmpresa() {
    // The program folder's schemas.
    fs::create_directory_symlink(std::string(DATA_TEST_BIN_DIR) + "/SchemasCTe", folder + "/SchemasCTe");
    const std::string chave = platform::db::NewInstallationKey();
    EXPECT_TRUE(platform::db::SaveInstallationKey(folder, chave));
    cs::SetStoreRoot(cs::TStoreLocation::CurrentUser, folder + "/certstore");
    auto store = cs::TStore::OpenOrCreate(cs::StorePath(cs::TStoreLocation::CurrentUser, "My"));
    const std::string serie =
        store.ImportPFX(dunel::test::PkiRead("empresa.pfx"), dunel::test::kPkiPassword, cs::TKeyKind::Software)
            .SerialNumber();

    // The authority over TLS that asks for the company's certificate.
    fs::create_directories(folder + "/pki");
    const auto pki = test_support::TTestPki::Make(folder + "/pki", "server-only");
    test_support::TFakeAuthorityOptions o;
    o.WorkFolder = folder + "/fake";
    fs::create_directories(o.WorkFolder);
    o.ServerCert = pki.ServerCert;
    o.ServerKey = pki.ServerKey;
    o.ClientCA = dunel::test::PkiFile("ca.pem");
    o.Answers = folder + "/answers";
    fs::create_directories(o.Answers);
    o.AuthoriseCte = true;  // its protocol names the document it received
    o.MaxSeconds = 90;
    fake = std::make_unique<test_support::TFakeAuthority>(o);
    // The documented override of the service addresses, and the authority's root.
    std::ofstream servicos(folder + "/VAZaCTeServicos.ini", std::ios::binary);
    for (const auto& l : TabelaCompleta(fake->BaseURL())) servicos << l << "\r\n";
    servicos.close();
    dm->GravaIni("zerivuzozav.ini", "ServicosExternos", "CABundle", pki.CA);
    dm->CTe().Configuracoes().Arquivos().SetIniServicos(folder + "/VAZaCTeServicos.ini");

    Exec("update PARAMETROS_CTE set CERTIFICADO_SERIE = '" + serie + "', SENHA = '" +
         data::GuardaSegredo(chave, dunel::test::kPkiPassword) + "', AMBIENTE = 1, TIPO_EMISSAO = 0, PASTA_BASE = '" +
         folder + "/base' where COD_EMP = 1");
    funcoes->CarregaParametros = [this](bool os) { return dm->CarregaParametros(os); };
    return chave;
  }

  // The company's document folders, as "Backup XML" is given them.
  services::TOrigensXML Origens() {
    services::TOrigensXML o;
    o.base = folder + "/base";
    o.cnpj = "12345678000195";
    o.pathCTe = dm->CTe().Configuracoes().Arquivos().PathCTe;
    o.pathMDFe = dm->MDFe().Configuracoes().Arquivos().PathMDFe;
    return o;
  }
  // "Backup XML" of the month of the key `key` into folder/fiscais.
  services::TEscolhaXML MesDaChave(const std::string& key) {
    services::TEscolhaXML e;
    e.ano = 2000 + std::stoi(key.substr(2, 2));
    e.mes = std::stoi(key.substr(4, 2));
    e.destino = folder + "/fiscais";
    return e;
  }

  std::unique_ptr<test_support::TFakeAuthority> fake;
  pid_t smtp_ = -1;
};

}  // namespace

TEST_F(EnvioCompleto, ParametrosDoBancoAutorizamGravamEEnviamOEmailPeloSmtp) {
  const test_support::TSemProxy semProxy;
  const std::string chave = PreparaEmpresa();
  const int porta = IniciaSmtp();
  Exec("update PARAMETROS set SMTP_TIPO = 0, SMTP_HOST = '127.0.0.1', SMTP_PORTA = " + std::to_string(porta) +
       ", SMTP_EMAIL = 'emissor@transportes.test', SMTP_NOME = 'Transportes Teste', SMTP_USUARIO = "
       "'emissor@transportes.test', SMTP_AUT = 1, SMTP_SENHA = '" +
       data::GuardaSegredo(chave, "s3nh@ do smtp") + "', SMTP_ASSUNTO = 'CT-e autorizado', SMTP_MEN = 'Segue o CT-e.' "
       "where COD_EMP = 1");

  app::TEnviarCte envio(*dm, *funcoes);
  envio.btnValidarClick(1);
  std::string mostradas;
  for (const auto& m : ui.shown) mostradas += m + "\n";
  for (const auto& v : viewer) mostradas += v.alertas + "\n" + v.completo + "\n";
  ASSERT_EQ(funcoes->UltimoResultado(), app::TResultadoEnvio::Autorizado) << mostradas;
  EXPECT_EQ(Valor("select NUMERO_INICIAL from PARAMETROS_CTE where COD_EMP = 1").AsInteger(), 11);
  const std::string key = Texto("ENVIO_CHAVE");
  ASSERT_EQ(key.size(), 44u);
  EXPECT_EQ(Texto("PROTOCOLO"), "135200000000001");
  ASSERT_EQ(fake->Requests().size(), 1u);
  EXPECT_NE(fake->Requests()[0].Meta.find("12345678000195"), std::string::npos) << fake->Requests()[0].Meta;

  // The files, in the company's folders below the base folder.
  const std::string empresa = folder + "/base/12345678000195/CTe";
  std::string xml, pdf;
  for (const auto& e : fs::recursive_directory_iterator(empresa)) {
    if (e.path().filename() == key + "-cte.xml" && e.path().string().find("/Transmitidas/") != std::string::npos)
      xml = e.path().string();
    if (e.path().filename() == key + "-cte.pdf") pdf = e.path().string();
  }
  ASSERT_FALSE(xml.empty());
  ASSERT_FALSE(pdf.empty());
  std::string saida;
  EXPECT_TRUE(ValidarXSD(Ler(xml), "procCTe_v4.00.xsd", saida)) << saida;
  EXPECT_TRUE(VerificarAssinatura(Ler(xml), "infCte", saida)) << saida;
  EXPECT_NE(pu::OnlyNumber(Saida("pdftotext -layout " + dunel::test::ShellQuote(pdf) + " -")).find(key),
            std::string::npos);

  // The month's archives of "Backup XML" take the document and its print
  // from where the send and the printer left them.
  {
    app::ScriptedAskInform ai;
    services::TBackupXMLLogic arquivos(ai);
    const services::TOrigensXML o = Origens();
    services::TEscolhaXML e = MesDaChave(key);
    ASSERT_TRUE(arquivos.GerarBackup(e, o));
    const std::string mes = std::to_string(e.ano) + key.substr(4, 2);
    auto entradas = [&](const std::string& zip) {
      return Saida("unzip -Z1 " + dunel::test::ShellQuote(e.destino + "/" + zip));
    };
    EXPECT_EQ(entradas(mes + "_XML.zip"), key + "-cte.xml\n");
    EXPECT_EQ(entradas(mes + "_PDF.zip"), key + "-cte.pdf\n");
    // The CT-e OS alone finds no print of this CT-e.
    e.cte = e.mdfe = false;
    EXPECT_TRUE(arquivos.ArquivosPDF(e, o).empty());
  }

  // The mail goes on its own thread; its mark follows the server's acceptance.
  EXPECT_EQ(Texto("coalesce(ENVIO_STATUS_EMAIL, '-')"), "-");
  const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Texto("coalesce(ENVIO_STATUS_EMAIL, '-')") != "S" && std::chrono::steady_clock::now() < fim)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(Texto("ENVIO_STATUS_EMAIL"), "S") << Ler(folder + "/smtp.log");
  const std::string eml = folder + "/smtp/msg-1.eml";
  ASSERT_TRUE(fs::exists(eml)) << Ler(folder + "/smtp.log");
  const auto msg = QJsonDocument::fromJson(QByteArray::fromStdString(
                                               Saida(std::string(ISSUING_PYTHON3) + " " + ISSUING_SERVERS_SCRIPT +
                                                     " dump " + dunel::test::ShellQuote(eml))))
                       .object();
  EXPECT_NE(msg.value("to").toString().toStdString().find("tomador@example.com.br"),
            std::string::npos)
      << QJsonDocument(msg).toJson().toStdString();
  // XML and PDF, byte for byte as kept.
  std::vector<std::string> anexos;
  for (const auto& a : msg.value("attachments").toArray())
    anexos.push_back(a.toObject().value("name").toString().toStdString() + " " +
                     a.toObject().value("sha256").toString().toStdString());
  auto sha = [](const std::string& f) { return Saida("sha256sum " + dunel::test::ShellQuote(f)).substr(0, 64); };
  EXPECT_EQ(anexos, (std::vector<std::string>{key + "-cte.xml " + sha(xml), key + "-cte.pdf " + sha(pdf)}))
      << QJsonDocument(msg).toJson().toStdString();
  dm->EnviaEmail().WaitIdle();
}

// A CT-e the schema refuses is numbered but never sent: its signed XML is not
// kept among the sent ones, so the month's "Backup XML" carries the
// authorised CT-e alone and a restore does not count the refused number as
// sent.
TEST_F(EnvioCompleto, RecusadoPeloSchemaFicaForaDoArquivoEDaNumeracao) {
  const test_support::TSemProxy semProxy;
  PreparaEmpresa();
  issuing_test::SemearCte([this](const std::string& sql) { Exec(sql); }, 2);
  Exec("update CTE set CFOP = 9999 where COD = 2");
  app::TEnviarCte envio(*dm, *funcoes);
  envio.btnValidarClick(1);
  ASSERT_EQ(funcoes->UltimoResultado(), app::TResultadoEnvio::Autorizado);
  envio.btnValidarClick(2);
  ASSERT_EQ(funcoes->UltimoResultado(), app::TResultadoEnvio::ErroValidacao);
  EXPECT_EQ(Texto("NUMERO", 2), "11");
  EXPECT_EQ(fake->Requests().size(), 1u);
  const std::string key = Texto("ENVIO_CHAVE");
  ASSERT_EQ(key.size(), 44u);

  app::ScriptedAskInform ai;
  services::TBackupXMLLogic arquivos(ai);
  services::TEscolhaXML e = MesDaChave(key);
  e.pdf = false;
  ASSERT_TRUE(arquivos.GerarBackup(e, Origens()));
  EXPECT_EQ(Saida("unzip -l " + dunel::test::ShellQuote(e.destino + "/" + services::AnoMes(e) + "_XML.zip") +
                  " | grep -o '[0-9]*-cte.xml'"),
            key + "-cte.xml\n");

  // A restore of a backup taken before CT-e 2 was numbered: its number is free again.
  Exec("update PARAMETROS_CTE set NUMERO_INICIAL = 11 where COD_EMP = 1");
  const auto enviados = services::DocumentosNasPastas(services::LeNumeracao(dm->Conec(), folder));
  EXPECT_EQ(services::ElevaNumeracao(dm->Conec(), enviados), std::vector<std::string>{});
  EXPECT_EQ(Valor("select NUMERO_INICIAL from PARAMETROS_CTE where COD_EMP = 1").AsInteger(), 11);
}
