// The mail settings and sending windows' logic over a database made from the
// reference, sending to a real SMTP server on 127.0.0.1 through TDM's mail component.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "data/dm.h"
#include "data/login_context.h"
#include "data/senhas.h"
#include "platform/db/query.h"
#include "platform/db/secrets.h"
#include "platform/db/services.h"
#include "services/email/email_config.h"
#include "services/email/email_envio.h"
#include "services/servicos_teste.h"
#include "shell/dialogos/ask_inform.h"
#include "support/firebird/firebird_test.h"

using namespace services_test;

namespace {

// Makes dados.fdb by backing up a copy of the reference and restoring it, then deletes the copy
// and the backup file. The folder must be new, since copy_file throws when ref.fdb is already
// there.
platform::db::TConnectionParams NovaBase(const std::string& folder) {
  platform::db::TConnectionParams ref;
  ref.database = folder + "/ref.fdb";
  std::filesystem::copy_file(std::string(SERVICES_BIN_DIR) + "/BaseNova/BANCO.GDB", ref.database);
  std::string fbk = folder + "/dados.fbk";
  platform::db::BackupDatabase(ref, fbk);
  platform::db::TConnectionParams p;
  p.database = folder + "/dados.fdb";
  platform::db::RestoreDatabase(fbk, p);
  std::filesystem::remove(fbk);
  std::filesystem::remove(ref.database);
  return p;
}

// SetUp connects a TDM to a new database and fills cfg_ with invented providers. A test then
// usually starts Smtp, saves the settings with Grava, sends, waits for a dialog text in ui_ and
// reads the delivered mail back with Mensagem.
class EmailLogicTest : public ::testing::Test {
protected:
  void SetUp() override {
    App();
    folder_ = test_support::FirebirdProcess::Instance().NewFolder("email");
    // The key is in the folder before TDM is built on that folder, because the mail password is
    // stored encrypted under the installation's key.
    platform::db::SaveInstallationKey(folder_, platform::db::NewInstallationKey());
    dm_ = std::make_unique<data::TDM>(folder_, ui_);
    dm_->Conectar(NovaBase(folder_));
    // A global of the login context, naming the company whose PARAMETROS row the tests read as
    // COD_EMP = 1; TearDown clears the context so that it does not reach the next test.
    data::iEmp = 1;
    for (int i = 0; i < 6; ++i) {
      // The first two domains share a host: i = 0 and i = 1 give @prov1.test and @prov2.test with
      // smtp.prov12.test, while i = 4 gives @prov5.test with smtp.prov5.test.
      cfg_.presets[i].dominio = "@prov" + std::to_string(i + 1) + ".test";
      cfg_.presets[i].host = i < 2 ? "smtp.prov12.test" : "smtp.prov" + std::to_string(i + 1) + ".test";
    }
    // Mail goes to the outside sender when the sender's address is on this domain and the host
    // also contains the mark below; the tests cover both marks together and the domain alone.
    cfg_.webmailDominio = "@webmail.test";
    cfg_.webmailHost = "webmailmark";
    cfg_.sendEmailURL = "https://downloads.test/sendemail/SendEmail.zip";
  }
  void TearDown() override {
    dm_.reset();
    data::LimpaContextoLogin();
  }
  // The company's settings as the settings window saves them.
  void Grava(const std::string& host, int porta, const std::string& email, int tipo = 0) {
    // Saving goes through the window's logic and not plain SQL, so the password is encrypted and
    // the user name filled in just as for a user.
    services::TConfigEmailLogic l(*dm_, ui_, cfg_, {});
    l.Mostrar();
    l.SetCampo("SMTP_HOST", QString::fromStdString(host));
    l.SetCampo("SMTP_PORTA", porta);
    l.SetCampo("SMTP_TIPO", tipo);
    l.SetCampo("SMTP_AUT", 1);
    // Also copies the address into SMTP_USUARIO, which is how the login name comes to match the
    // one Smtp() accepts.
    l.EmailMudou(email);
    l.SetCampo("SMTP_NOME", "Transportes Ávila");
    l.SetSenha("s3nh@");
    l.SetCampo("SMTP_ASSUNTO", "CT-e da Transportes Ávila");
    l.SetCampo("SMTP_MEN", "Segue o CT-e.\r\nObrigado.");
    // A failed ASSERT in a helper leaves only the helper, so the calling test would still go on to
    // its next line.
    ASSERT_TRUE(l.Salvar());
    l.Fechar();
  }
  // The server takes one user and password, the same ones Grava saves for the fiscal address, and
  // writes received mail into smtpDir_. The folder is a member, so it outlives a server held by
  // the test body.
  std::unique_ptr<TServidor> Smtp() {
    smtpDir_ = std::make_unique<test_support::TempDir>();
    return std::make_unique<TServidor>(smtpDir_->path, std::vector<std::string>{
        "smtp", "--mode", "plain", "--user", "fiscal@transportes.test", "--password", "s3nh@", "--out",
        smtpDir_->path});
  }
  // Has the helper script turn the first received message into JSON. Call it only after the
  // success dialog has been seen; output that does not parse gives an empty object, so the checks
  // on its fields fail.
  QJsonObject Mensagem() {
    std::string json = Saida(std::string(SERVICES_PYTHON3) + " " + SERVICES_SERVERS_SCRIPT + " dump " +
                             smtpDir_->path + "/msg-1.eml");
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
  }
  // Looks through all the dialogs so far, not just the last, because other messages may come
  // before or after the expected one.
  bool Mostrou(const std::string& texto) const {
    for (const auto& r : ui_.registros)
      if (r.texto == texto) return true;
    return false;
  }

  std::string folder_;
  app::ScriptedAskInform ui_;
  std::unique_ptr<data::TDM> dm_;
  services::TConfigServicos cfg_;
  std::unique_ptr<test_support::TempDir> smtpDir_;
};

TEST_F(EmailLogicTest, DefaultsOfferedForTheAddressFollowThePresets) {
  struct Caso {
    std::string email, host;
    int porta, tipo;
  };
  // The presets differ by position: the fifth gets type 2, the sixth port 465, the first two 587
  // and type 1. An address on an unknown domain keeps the host already typed and gets 587 and type
  // 1.
  for (const Caso& c : std::vector<Caso>{{"a@prov1.test", "smtp.prov12.test", 587, 1},
                                         {"a@prov2.test", "smtp.prov12.test", 587, 1},
                                         {"a@prov5.test", "smtp.prov5.test", 587, 2},
                                         {"a@prov6.test", "smtp.prov6.test", 465, 1},
                                         {"a@outro.test", "smtp.antigo.test", 587, 1}}) {
    SCOPED_TRACE(c.email);
    services::TConfigEmailLogic l(*dm_, ui_, cfg_, {});
    l.Mostrar();
    // An old host is put in first, so the cases show both a preset replacing it and the unknown
    // domain leaving it.
    l.SetCampo("SMTP_HOST", "smtp.antigo.test");
    l.EmailMudou(c.email);
    EXPECT_EQ(l.Q().FieldByName("SMTP_USUARIO").AsString(), c.email);
    // Answers yes to the question that CarregaConfiguracaoPadrao asks before it changes the
    // fields.
    ui_.respostas = {true};
    l.CarregaConfiguracaoPadrao();
    EXPECT_EQ(ui_.registros.back().texto, "Carregar configuração padrão?");
    EXPECT_EQ(ui_.registros.back().titulo, "Configuração de Email");
    EXPECT_EQ(l.Q().FieldByName("SMTP_HOST").AsString(), c.host);
    EXPECT_EQ(l.Q().FieldByName("SMTP_PORTA").AsInteger(0), c.porta);
    EXPECT_EQ(l.Q().FieldByName("SMTP_TIPO").AsInteger(0), c.tipo);
    EXPECT_EQ(l.Q().FieldByName("SMTP_AUT").AsInteger(0), 1);
    l.Fechar();
  }
}

TEST_F(EmailLogicTest, PasswordIsStoredEncryptedAndReadBackPlain) {
  Grava("127.0.0.1", 2525, "fiscal@transportes.test");
  platform::db::TQuery q(dm_->TRPrinc(), "SELECT SMTP_SENHA, SMTP_USUARIO FROM PARAMETROS WHERE COD_EMP = 1");
  q.Open();
  std::string guardada = q.FieldByName("SMTP_SENHA").AsString();
  // Two checks on the raw column: it has the form of an encrypted secret, and the typed password
  // cannot be read in it. The two TDM calls further down must both give the plain text back.
  EXPECT_TRUE(platform::db::IsEncryptedSecret(guardada));
  EXPECT_EQ(guardada.find("s3nh@"), std::string::npos);
  EXPECT_EQ(q.FieldByName("SMTP_USUARIO").AsString(), "fiscal@transportes.test");
  q.Close();
  EXPECT_EQ(dm_->ConfigurarEmail().senha, "s3nh@");
  EXPECT_EQ(dm_->EnviaEmail().Password, "s3nh@");
}

// A password encrypted under another installation's key is not sent as an
// empty one without a word: the test says it could not be read.
TEST_F(EmailLogicTest, TestSaysWhenThePasswordWasStoredUnderAnotherKey) {
  auto srv = Smtp();
  Grava("127.0.0.1", srv->Port(), "fiscal@transportes.test");
  platform::db::TQuery q(dm_->TRPrinc(), "UPDATE PARAMETROS SET SMTP_SENHA = :P WHERE COD_EMP = 1");
  // The same password under a newly made key, so the key is the only thing that differs from what
  // Grava stored.
  q.ParamByName("P") = data::GuardaSegredo(platform::db::NewInstallationKey(), "s3nh@");
  q.ExecSQL();
  services::TConfigEmailLogic l(*dm_, ui_, cfg_, [](const std::string&, const std::string&) {});
  l.Mostrar();
  l.Testar("eu@transportes.test");
  EXPECT_TRUE(Mostrou(data::TextoSegredoIlegivel("A senha do e-mail da empresa")));
  l.Fechar();
}

TEST_F(EmailLogicTest, SendingWindowMailsTheCompanyTemplateWithTwoAttachmentsAndPdfChoice) {
  auto srv = Smtp();
  Grava("127.0.0.1", srv->Port(), "fiscal@transportes.test");
  test_support::TempDir docs;
  std::string xml = docs.Write("chave-cte.xml", "<CTe/>");
  // The extension is in capitals on purpose: with enviaPDF off this file must still be recognised
  // as a PDF and left out.
  std::string pdf = docs.Write("chave-cte.PDF", "%PDF-1.4 x");
  services::TSendEmailLogic l(*dm_, ui_, cfg_, {});
  // The address is typed in mixed case, and Abrir turns it to lower case; subject and text come
  // from what Grava saved.
  l.Abrir("Tomador@Cliente.TEST", {xml, pdf});
  EXPECT_EQ(l.edtPara, "tomador@cliente.test");
  EXPECT_EQ(l.edtAssunto, "CT-e da Transportes Ávila");
  EXPECT_EQ(l.edtMen, "Segue o CT-e.\r\nObrigado.");
  l.enviaPDF = false;
  EXPECT_EQ(l.AnexosSMTP(), std::vector<std::string>{xml});
  l.enviaPDF = true;
  l.Enviar();
  // The stages, then the success, come back through TDM's events.
  ASSERT_TRUE(Espera([&] { return Mostrou("Mensagem enviada com sucesso!"); }));
  // The status begins with the sending text, passes through the login stage and ends empty, so the
  // window is left with no stale text.
  EXPECT_EQ(ui_.status.front(), "Enviando e-mail...");
  EXPECT_NE(std::find(ui_.status.begin(), ui_.status.end(), "SMTP - Login..."), ui_.status.end());
  EXPECT_EQ(ui_.status.back(), "");
  QJsonObject m = Mensagem();
  EXPECT_EQ(m["subject"].toString().toStdString(), "CT-e da Transportes Ávila");
  QString html = m["html"].toString();
  // Line ends are made equal before comparing, so the check is about the text and its place in the
  // page and not about CRLF.
  html.replace("\r\n", "\n");
  EXPECT_NE(html.toStdString().find("<title>E-Mail</title>\n</head>\n<body>\nSegue o CT-e.\nObrigado.\n</body>"),
            std::string::npos)
      << html.toStdString();
  EXPECT_EQ(m["attachments"].toArray().size(), 2);
}

TEST_F(EmailLogicTest, WrongPasswordReachesTheErrorDialog) {
  auto srv = Smtp();
  Grava("127.0.0.1", srv->Port(), "fiscal@transportes.test");
  // Changes only the login name, to one the server does not know; host, port and password stay
  // right, so the failure can come only from the login.
  platform::db::TQuery(dm_->TRPrinc(), "UPDATE PARAMETROS SET SMTP_USUARIO = 'outro@transportes.test'").ExecSQL();
  services::TSendEmailLogic l(*dm_, ui_, cfg_, {});
  l.Abrir("tomador@cliente.test", {});
  l.Enviar();
  ASSERT_TRUE(Espera([&] { return Mostrou("Erro ao enviar e-mail"); }));
  EXPECT_EQ(ui_.registros.back().titulo, "Erro no envio de e-mail");
  EXPECT_EQ(ui_.registros.back().tipo, "ERRO");
  EXPECT_NE(ui_.registros.back().detalhes.find("usuário ou senha"), std::string::npos);
}

TEST_F(EmailLogicTest, ProviderAccountsGoToTheOutsideSenderAndTheTestSaysWhenItIsMissing) {
  // Sender on the provider's domain, host with its mark: handed off.
  Grava("smtp.webmailmark.test", 587, "emissor@webmail.test");
  std::vector<std::string> downloads;
  // Records the link and message of each download offered instead of opening a window, so the
  // tests can count the offers.
  services::TAbreDownload abre = [&](const std::string& link, const std::string& msg) {
    downloads.push_back(link + "|" + msg);
  };
  services::TSendEmailLogic envio(*dm_, ui_, cfg_, abre);
  envio.Abrir("", {});
  // With no recipient the send stops before the sender is looked for, which is why there is just
  // one download after the second try.
  envio.Enviar();
  EXPECT_EQ(ui_.registros.back().texto, "Preenchimento do destinatário Obrigatório !");
  envio.edtPara = "tomador@cliente.test";
  envio.Enviar();
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0], cfg_.sendEmailURL + "|Arquivo de envio de email não encontrado e sera baixado.");
  EXPECT_EQ(ui_.registros.back().texto, "Arquivo Halvorin_Send_Email.exe não encontrado.");
  EXPECT_EQ(ui_.registros.back().titulo, "Email CTe");

  // The settings test: a return address without "@" is refused; otherwise the
  // missing sender is reported at once.
  services::TConfigEmailLogic cfgJanela(*dm_, ui_, cfg_, abre);
  cfgJanela.Mostrar();
  // The refused address offers no download either: the count goes from 1 to 2 only with the valid
  // address below.
  EXPECT_FALSE(cfgJanela.Testar("semarroba"));
  EXPECT_EQ(ui_.registros.back().texto, "Email de retorno inválido");
  // The bound of two seconds would be broken if the test waited for an answer from a program that
  // is not there.
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(cfgJanela.Testar("eu@transportes.test"));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  EXPECT_EQ(downloads.size(), 2u);
  EXPECT_EQ(ui_.registros.back().texto, "Arquivo Halvorin_Send_Email.exe não encontrado.");
  EXPECT_EQ(ui_.registros.back().titulo, "Teste de Email");
  cfgJanela.Fechar();

  // With a fake sender in place the window reports its answer.
  std::filesystem::create_directories(folder_ + "/SendEmail");
  // The fake sender creates an empty file named after its first argument with "Ok" added, so
  // /x/abc gives /x/abcOk, and this is taken as success. The stream is closed before the script is
  // run.
  std::string prog = folder_ + "/SendEmail/Halvorin_Send_Email";
  { std::ofstream(prog) << "#!/bin/sh\n: > \"${1}Ok\"\n"; }
  std::filesystem::permissions(prog, std::filesystem::perms::owner_all);
  // Replaces the wait for the sender's answer with a pause of 40 ms, which keeps the test short.
  envio.opcoesEnvioExterno.espera = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
  // The same envio object as before, so the sender is looked for at each send and not just once
  // when the window is opened.
  envio.Enviar();
  EXPECT_EQ(ui_.registros.back().texto, "Email enviado com Sucesso !");
}

// No sender package address: the test offers no download, says the outside
// sender is not installed and goes on by the mail component, even for a
// provider's address.
TEST_F(EmailLogicTest, TestWithoutAPackageAddressOffersNoDownloadAndMailsOverSmtp) {
  // Cleared before l is built, so the logic sees no package address from the start.
  cfg_.sendEmailURL.clear();
  auto srv = Smtp();
  Grava("127.0.0.1", srv->Port(), "fiscal@transportes.test");
  // Only the sender's address changes; SMTP_USUARIO keeps the fiscal address, so the server still
  // accepts the login.
  platform::db::TQuery(dm_->TRPrinc(), "UPDATE PARAMETROS SET SMTP_EMAIL = 'fiscal@webmail.test'").ExecSQL();
  bool baixou = false;
  services::TConfigEmailLogic l(*dm_, ui_, cfg_, [&](const std::string&, const std::string&) { baixou = true; });
  l.Mostrar();
  EXPECT_TRUE(l.Testar("eu@transportes.test"));
  EXPECT_FALSE(baixou);
  EXPECT_TRUE(Mostrou(services::kMsgSemEnvioExterno));
  // The message about the missing sender does not end the test: the mail still has to go out over
  // SMTP.
  ASSERT_TRUE(Espera([&] { return Mostrou("Mensagem enviada com sucesso!"); }));
  EXPECT_EQ(Mensagem()["subject"].toString().toStdString(), "Teste de Conexao");
  l.Fechar();
}

TEST_F(EmailLogicTest, ProviderDomainWithoutTheHostMarkIsSentOverSmtp) {
  auto srv = Smtp();
  Grava("127.0.0.1", srv->Port(), "fiscal@transportes.test");
  platform::db::TQuery(dm_->TRPrinc(), "UPDATE PARAMETROS SET SMTP_EMAIL = 'fiscal@webmail.test'").ExecSQL();
  bool baixou = false;
  services::TSendEmailLogic l(*dm_, ui_, cfg_, [&](const std::string&, const std::string&) { baixou = true; });
  l.Abrir("tomador@cliente.test", {});
  l.Enviar();
  ASSERT_TRUE(Espera([&] { return Mostrou("Mensagem enviada com sucesso!"); }));
  EXPECT_FALSE(baixou);
  // The sender shown is SMTP_NOME with the changed SMTP_EMAIL, not the name used for the login.
  EXPECT_EQ(Mensagem()["from"].toString().toStdString(), "Transportes Ávila <fiscal@webmail.test>");
}

}  // namespace
