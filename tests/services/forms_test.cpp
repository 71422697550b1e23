// The four windows' bindings, offscreen (pictures under DUNEL_SCREENSHOTS when set).
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "data/dm.h"
#include "data/login_context.h"
#include "platform/db/query.h"
#include "platform/db/secrets.h"
#include "platform/db/services.h"
#include "platform/ui/digitacao.h"
#include "services/receita/frm_busca_cnpj.h"
#include "services/email/frm_config_email.h"
#include "services/downloads/frm_progress_download.h"
#include "services/email/frm_send_email.h"
#include "services/servicos_teste.h"
#include "shell/dialogos/ask_inform.h"
#include "support/firebird/firebird_test.h"
#include "support/teclado.h"

using namespace services_test;

namespace {

// Drives the dialogs with simulated keys and clicks, then checks the widgets, the logic behind
// them and the stored settings. Gui() has to run before a widget is created; FormsDb calls it in
// SetUp and adds a freshly restored database for each test. Questions and messages go to a
// scripted object: respostas supplies the answers and registros keeps what was shown. Widgets are
// looked up by object name through Filho, so renaming one in a dialog breaks its test.
QApplication& Gui() {
  // QApplication keeps references to argc and argv, so they must live as long as it does; locals
  // on the stack would dangle.
  static int argc = 1;
  static char nome[] = "services_form_tests";
  static char* argv[] = {nome, nullptr};
  // Must come before the QApplication is constructed, which is when the platform plugin is chosen.
  // A value already set wins, so the tests can also run on a real display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: Qt's own statics may already be gone at exit. The
  // programs' typing rules, as every window has them.
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    platform::ui::InstalaDigitacao(*a);
    return a;
  }();
  return *app;
}

// Does nothing when the variable is unset or empty. The result of save is not checked, so a
// picture that cannot be written does not change the test's outcome.
void Foto(QWidget& w, const char* nome) {
  QByteArray dir = qgetenv("DUNEL_SCREENSHOTS");
  if (dir.isEmpty()) return;
  std::filesystem::create_directories(dir.toStdString());
  w.grab().save(QString::fromUtf8(dir) + "/" + nome + ".png");
}

// Searches all descendants by object name and type. A miss is reported with the name but null is
// still returned, because a gtest ASSERT cannot be used in a function that returns a value; the
// caller's next use of the pointer then crashes.
template <typename T>
T* Filho(QWidget& w, const char* nome) {
  T* c = w.findChild<T*>(nome);
  EXPECT_NE(c, nullptr) << nome;
  return c;
}

// Copies the template database, backs the copy up and restores that backup as dados.fdb, so the
// tests write to their own file and never to the template. The copy and the backup are removed at
// the end, leaving only the restored file.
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

TEST(Forms, RegistryLookupShowsTheCaptchaAndClosesWithTheCompany) {
  Gui();
  test_support::TempDir dir;
  QImage img(150, 40, QImage::Format_RGB32);
  img.fill(Qt::yellow);
  QByteArray png;
  QBuffer b(&png);
  // The buffer must be open for writing before save, which then encodes the PNG into png in
  // memory.
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  dir.Write("captcha.png", png.toStdString());
  // The page is named by the bare digits of the CNPJ that is typed below, and holds just a name
  // and a telephone.
  dir.Write("r/12345678000195.html",
            "<html><font>NOME EMPRESARIAL</font><b>TRANSPORTES TESTE LTDA</b><font>TELEFONE</font><b>(11) 2222-3333</b></html>");
  TServidor srv(dir.path, {"http", "--captcha", dir.path + "/captcha.png", "--captcha-text", "AB12", "--answers",
                           dir.path + "/r", "--log", dir.path + "/log"});
  services::TVAZaConsultaCNPJ c;
  c.URL = "http://127.0.0.1:" + std::to_string(srv.Port());
  services::TfrmBuscaCNPJ f(c);
  f.show();
  auto* btn = Filho<QPushButton>(f, "btnBuscar");
  auto* pic = Filho<QLabel>(f, "imgCaptcha");
  // The window fetches the captcha by itself when shown; the button being enabled is the sign that
  // the picture has arrived, so the label is checked only after this wait.
  ASSERT_TRUE(Espera([&] { return btn->isEnabled(); }));
  EXPECT_FALSE(pic->pixmap().isNull());
  Foto(f, "frmBuscaCNPJ");
  QTest::keyClicks(Filho<QLineEdit>(f, "edtCnpj"), "12345678000195");
  auto* cap = Filho<QLineEdit>(f, "edtCaptcha");
  QTest::keyClicks(cap, "AB12");
  // Return in the captcha box starts the query, with no click on btnBuscar.
  QTest::keyClick(cap, Qt::Key_Return);
  // The dialog closes itself once the company is found. It is only hidden, so its result and logic
  // can still be read below.
  ASSERT_TRUE(Espera([&] { return !f.isVisible(); }));
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_TRUE(f.Logic().DadosEmpresa.Localizado);
  // The telephone keeps its digits only: "(11) 2222-3333" becomes 1122223333.
  EXPECT_EQ(f.Logic().DadosEmpresa.TEL_EMP, "1122223333");
}

TEST(Forms, DownloadWindowButtonsDriveTheLogic) {
  Gui();
  test_support::TempDir dir;
  app::ScriptedAskInform ui;
  services::TfrmProgressDownload f(dir.path, ui);
  f.Logic().sLinkDownload = "http://downloads.test/sendemail/SendEmail.zip";
  // A hash of the proper length for SHA-256, so that the http address is what the window has to
  // object to.
  f.Logic().sSHA256 = std::string(64, 'a');
  f.show();
  EXPECT_EQ(Filho<QPushButton>(f, "btnCancelar")->text().toStdString(), "Fechar");
  // A child's isVisible() is false as long as its window is hidden, so this check and the one on
  // the log panel mean something only after show().
  EXPECT_FALSE(Filho<QPushButton>(f, "btnInstall")->isVisible());
  auto* log = Filho<QWidget>(f, "pnlGeral");
  EXPECT_FALSE(log->isVisible());
  QTest::mouseClick(Filho<QPushButton>(f, "btnLeiaMais"), Qt::LeftButton);
  EXPECT_TRUE(log->isVisible());
  Foto(f, "frmProgressDownload");
  QTest::mouseClick(Filho<QPushButton>(f, "btnIniciar"), Qt::LeftButton);
  ASSERT_FALSE(ui.registros.empty());
  EXPECT_NE(ui.registros.back().texto.find("somente HTTPS"), std::string::npos);
  QTest::keyClick(&f, Qt::Key_Escape);  // nothing started: closes
  EXPECT_FALSE(f.isVisible());
}

class FormsDb : public ::testing::Test {
protected:
  void SetUp() override {
    Gui();
    // Each test gets its own folder, so settings saved by one are not seen by the next.
    folder_ = test_support::FirebirdProcess::Instance().NewFolder("forms");
    platform::db::SaveInstallationKey(folder_, platform::db::NewInstallationKey());
    dm_ = std::make_unique<data::TDM>(folder_, ui_);
    dm_->Conectar(NovaBase(folder_));
    // A global that selects the company; it matches the COD_EMP = 1 updated in the sending test.
    // TearDown clears the login context so that the value does not leak into other tests.
    data::iEmp = 1;
    // The address typed in the tests ends in this domain and the host typed contains webmailmark,
    // so leaving "Email" must stay silent even for an address that matches the configuration.
    cfg_.webmailDominio = "@webmail.test";
    cfg_.webmailHost = "webmailmark";
  }
  void TearDown() override {
    // The data module goes first, while ui_, which it was built with, still exists and the login
    // context is still set.
    dm_.reset();
    data::LimpaContextoLogin();
  }
  std::string folder_;
  app::ScriptedAskInform ui_;
  std::unique_ptr<data::TDM> dm_;
  services::TConfigServicos cfg_;
};

// Typed across with keys and Tab, as a clerk does, and saved right after:
// leaving "Email" asks nothing, so no key falls into a question and every box
// keeps what was typed; the defaults come only from their button.
TEST_F(FormsDb, SettingsWindowBindsItsBoxesAndSaves) {
  {
    // Each window lives in its own block and is destroyed before the next opens, so what a later
    // window shows was read from the database and not left over in widgets.
    services::TfrmConfigEmail f(*dm_, ui_, cfg_, {});
    f.show();
    // Without an active window QApplication::focusWidget() is null, and the typing after Tab below
    // depends on it.
    QApplication::setActiveWindow(&f);
    auto* host = Filho<QLineEdit>(f, "edtSMTP_HOST");
    QTest::mouseClick(host, Qt::LeftButton, {}, host->rect().center());
    QTest::keyClicks(host, "smtp.webmailmark.test");
    QTest::keyClick(host, Qt::Key_Tab);
    // Types into whatever box Tab reached. The stored port of 465 checked further down shows that
    // Tab leads from the host to the port.
    QTest::keyClicks(QApplication::focusWidget(), "465");
    auto* email = Filho<QLineEdit>(f, "edtSMTP_EMAIL");
    QTest::mouseClick(email, Qt::LeftButton, {}, email->rect().center());
    QTest::keyClicks(email, "emissor@webmail.test");
    // The user is filled in while the focus is still in "Email", before any Tab. The table below
    // then types another user over it.
    EXPECT_EQ(Filho<QLineEdit>(f, "edtSMTP_USUARIO")->text().toStdString(), "emissor@webmail.test");
    ASSERT_TRUE(test_support::TabEDigita({{"edtSMTP_NOME", "Clerk da Silva Transportes"},
                                          {"edtSMTP_USUARIO", "emissor"},
                                          {"edtSMTP_SENHA", "segredo"},
                                          {"edtSMTP_ASSUNTO", "CT-e da empresa"},
                                          {"edtSMTP_MEN", "Segue o documento."}}));
    // The text after << is evaluated only when the check fails, that is when registros has an
    // entry, so back() is never called on an empty list.
    EXPECT_TRUE(ui_.registros.empty()) << ui_.registros.back().texto;
    Foto(f, "frmConfigEmail");
    auto* salvar = Filho<QPushButton>(f, "cxButton3");
    QTest::mouseClick(salvar, Qt::LeftButton, {}, salvar->rect().center());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(ui_.registros.empty());
  }
  {
    data::TConfigEmail c = dm_->ConfigurarEmail();
    EXPECT_EQ(c.porta, 465);
    EXPECT_EQ(c.nomeRemetente, "Clerk da Silva Transportes");
    EXPECT_EQ(c.usuario, "emissor");
    EXPECT_EQ(c.assunto, "CT-e da empresa");
  }
  // Esc after typing asks: "Não" stays with what was typed, "Sim" drops it.
  {
    services::TfrmConfigEmail f(*dm_, ui_, cfg_, {});
    f.show();
    QApplication::setActiveWindow(&f);
    auto* nome = Filho<QLineEdit>(f, "edtSMTP_NOME");
    QTest::mouseClick(nome, Qt::LeftButton, {}, nome->rect().center());
    // End puts the caret after the text and drops any selection the click made, so " Ltda" is
    // appended and does not replace the name.
    QTest::keyClick(nome, Qt::Key_End);
    QTest::keyClicks(nome, " Ltda");
    ui_.registros.clear();
    ui_.respostas = {false};
    QTest::keyClick(nome, Qt::Key_Escape);
    // Stops the test here when no question was asked, since the next line reads the first entry.
    ASSERT_EQ(ui_.registros.size(), 1u);
    EXPECT_EQ(ui_.registros[0].texto, services::kMsgSairSemGravar);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(nome->text().toStdString(), "Clerk da Silva Transportes Ltda");
    ui_.respostas = {true};
    QTest::keyClick(nome, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
  }
  // Read from the database again: the name without " Ltda" shows that leaving with "Sim" stored
  // nothing.
  EXPECT_EQ(dm_->ConfigurarEmail().nomeRemetente, "Clerk da Silva Transportes");
  // Opened and left untouched: Esc asks nothing.
  {
    services::TfrmConfigEmail f(*dm_, ui_, cfg_, {});
    f.show();
    ui_.registros.clear();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(ui_.registros.empty());
    EXPECT_FALSE(f.isVisible());
  }
  // The button asks, and "Sim" loads the defaults over the typed port.
  {
    services::TfrmConfigEmail f(*dm_, ui_, cfg_, {});
    f.show();
    ui_.respostas = {true};
    auto* padrao = Filho<QPushButton>(f, "btnConfigPadrao");
    QTest::mouseClick(padrao, Qt::LeftButton, {}, padrao->rect().center());
    ASSERT_FALSE(ui_.registros.empty());
    EXPECT_EQ(ui_.registros.back().texto, "Carregar configuração padrão?");
    // The stored port was 465, so 587 can only have come from the defaults. It reaches the
    // database with the save that follows.
    EXPECT_EQ(Filho<QLineEdit>(f, "edtSMTP_PORTA")->text(), "587");
    QTest::mouseClick(Filho<QPushButton>(f, "cxButton3"), Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(dm_->ConfigurarEmail().porta, 587);
  }
  // After the defaults were saved, the remaining fields must still read as they were typed in the
  // first window, including the password, which the later windows did not retype.
  data::TConfigEmail c = dm_->ConfigurarEmail();
  EXPECT_EQ(c.host, "smtp.webmailmark.test");
  EXPECT_EQ(c.remetente, "emissor@webmail.test");
  EXPECT_EQ(c.usuario, "emissor");
  EXPECT_EQ(c.senha, "segredo");
  EXPECT_EQ(c.mensagem, "Segue o documento.");

  // Opened again: the password box is masked and empty; saving another change
  // keeps the stored password, typing one replaces it.
  for (const std::string digitada : {"", "nova senha"}) {
    services::TfrmConfigEmail f(*dm_, ui_, cfg_, {});
    f.show();
    auto* senha = Filho<QLineEdit>(f, "edtSMTP_SENHA");
    EXPECT_EQ(senha->text().toStdString(), "");
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    // Changes the name in both rounds, so there is something to save whether or not a password is
    // typed.
    QTest::keyClicks(Filho<QLineEdit>(f, "edtSMTP_NOME"), "x");
    QTest::keyClicks(senha, QString::fromStdString(digitada));
    QTest::mouseClick(Filho<QPushButton>(f, "cxButton3"), Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(dm_->ConfigurarEmail().senha, digitada.empty() ? "segredo" : digitada);
  }
}

// The address typed in "Email" is proposed as the user: a click at the
// middle of "Usuário" and the user typed replace it, as in every window.
TEST_F(FormsDb, SettingsWindowUserProposedFromTheAddressIsTypedOver) {
  {
    services::TfrmConfigEmail f(*dm_, ui_, cfg_, {});
    f.show();
    QApplication::setActiveWindow(&f);
    auto* email = Filho<QLineEdit>(f, "edtSMTP_EMAIL");
    QTest::mouseClick(email, Qt::LeftButton, {}, email->rect().center());
    QTest::keyClicks(email, "emissor@webmail.test");
    auto* usuario = Filho<QLineEdit>(f, "edtSMTP_USUARIO");
    EXPECT_EQ(usuario->text().toStdString(), "emissor@webmail.test");
    // A plain click in a line edit only places the caret, and the keys would land inside the
    // proposed address. The stored "emissor" shows that the typing replaced the whole text.
    QTest::mouseClick(usuario, Qt::LeftButton, {}, usuario->rect().center());
    QTest::keyClicks(usuario, "emissor");
    auto* salvar = Filho<QPushButton>(f, "cxButton3");
    QTest::mouseClick(salvar, Qt::LeftButton, {}, salvar->rect().center());
    EXPECT_EQ(f.result(), QDialog::Accepted);
  }
  const data::TConfigEmail c = dm_->ConfigurarEmail();
  EXPECT_EQ(c.remetente, "emissor@webmail.test");
  EXPECT_EQ(c.usuario, "emissor");
}

TEST_F(FormsDb, SendingWindowShowsTheFilledFieldsAndSends) {
  // The settings must be in the table before Abrir runs, since the window is expected to open with
  // this subject and message.
  platform::db::TQuery(dm_->TRPrinc(),
                       "UPDATE PARAMETROS SET SMTP_EMAIL = 'emissor@webmail.test', SMTP_HOST = 'smtp.webmailmark.test', "
                       "SMTP_ASSUNTO = 'Assunto da empresa', SMTP_MEN = 'Mensagem da empresa' WHERE COD_EMP = 1")
      .ExecSQL();
  services::TfrmSendEmail f(*dm_, ui_, cfg_, {});
  f.Logic().Abrir("", {"/docs/a-cte.xml", "/docs/a-cte.pdf"});
  // Abrir fills the logic and Carrega copies it into the widgets; without this call the boxes
  // would not show what Abrir loaded.
  f.Carrega();
  f.show();
  EXPECT_EQ(Filho<QLineEdit>(f, "edtAssunto")->text().toStdString(), "Assunto da empresa");
  EXPECT_EQ(Filho<QPlainTextEdit>(f, "edtMen")->toPlainText().toStdString(), "Mensagem da empresa");
  EXPECT_EQ(Filho<QListWidget>(f, "cxFiles")->count(), 2);
  Foto(f, "frmSendEmail");
  // The recipient box has not been filled in yet, so the click ends in the message about it.
  QTest::mouseClick(Filho<QPushButton>(f, "btnEnviar"), Qt::LeftButton);
  EXPECT_EQ(ui_.registros.back().texto, "Preenchimento do destinatário Obrigatório !");
  QTest::keyClicks(Filho<QLineEdit>(f, "edtPara"), "Tomador@Cliente.test");
  // Capitals are turned to lower case while typing, with no need to leave the box.
  EXPECT_EQ(Filho<QLineEdit>(f, "edtPara")->text().toStdString(), "tomador@cliente.test");
}

// The window opens wide enough for the whole subject of the XML archive's mail.
TEST_F(FormsDb, SendingWindowFitsTheWholeSubject) {
  services::TfrmSendEmail f(*dm_, ui_, cfg_, {});
  f.Logic().Abrir("", {"/docs/FISCAIS/XML/202412_XML.zip"});
  // Set between Abrir and Carrega: earlier, Abrir could overwrite it; later, it would not reach
  // the box.
  f.Logic().edtAssunto = "Envio de XML - TRANSPORTES DEMONSTRACAO LTDA";
  f.Carrega();
  f.show();
  auto* assunto = Filho<QLineEdit>(f, "edtAssunto");
  // Widths are final only after the window has been laid out and exposed. The wait ends as soon as
  // that happens; 60 seconds is just the upper limit.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, 60000));
  // Measures the full text in the box's own font and asks for 8 pixels more, so the result does
  // not depend on which font the machine has.
  EXPECT_GE(assunto->width(), assunto->fontMetrics().horizontalAdvance(assunto->text()) + 8);
}

}  // namespace
