// The window of a run by hand (no "AUTO"), offscreen, as the installer reads
// it: "Mostra Script" opens the script that ran and the errors, a failed
// script turns the bar red and says what failed and where its files are, a
// long error wraps in the header, and the logs tell lines read from a
// database from the script's changes, in Portuguese.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <stdexcept>

#include "program_folder.h"
#include "qt_app.h"
#include "updater/ui/status_atualizar_window.h"

using namespace updater;
using namespace updater_test;
namespace fs = std::filesystem;

namespace {

const char* kClientes = "CREATE TABLE CLIENTES (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60));\nCOMMIT;\n";

// The run of the window in `folder`, the current folder meanwhile (the
// error and script files go there), until it has finished.
struct WindowRun {
  explicit WindowRun(const std::string& folder) : before(fs::current_path()) {
    fs::current_path(folder);
    w = std::make_unique<TfrmStatusAtualizar>(folder, std::vector<std::string>{});
    w->show();
    QElapsedTimer t;
    t.start();
    while (!w->Logica().Finalizado && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
  }
  ~WindowRun() {
    w.reset();
    fs::current_path(before);
  }
  template <typename T>
  T* Child(const char* name) const {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    // Ends the test as failed rather than on a null control.
    if (!c) throw std::runtime_error(std::string("the window has no control ") + name);
    return c;
  }
  // Opens the script pane as a person does: a click in the middle of its button.
  void MostraScript() const {
    auto* b = Child<QToolButton>("btnScript");
    EXPECT_EQ(b->text().toStdString(), "Mostra Script");
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(b->text().toStdString(), "Esconder Script");
  }
  // The colour of the bar's filled part as drawn.
  QColor Barra() const {
    auto* bar = Child<QProgressBar>("pbProgress");
    const QImage img = bar->grab().toImage();
    return img.pixelColor(img.width() / 4, img.height() / 2);
  }
  void Screenshot(const char* name) const {
    const QByteArray dir = qgetenv("DUNEL_SCREENSHOTS");
    if (dir.isEmpty()) return;
    fs::create_directories(dir.toStdString());
    w->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
  }
  fs::path before;
  std::unique_ptr<TfrmStatusAtualizar> w;
};

std::vector<std::string> Items(QListWidget* l) {
  std::vector<std::string> out;
  for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
  return out;
}

}  // namespace

TEST(UpdaterWindow, CleanRunShowsTheScriptThatRan) {
  App();
  UpdaterFolder pf(kClientes, std::string(kClientes) +
                                  "CREATE TABLE CIDADES (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60));\nCOMMIT;\n");
  WindowRun r(pf.dir.path);
  ASSERT_TRUE(r.w->Logica().Finalizado);
  EXPECT_FALSE(r.w->Logica().Erro);
  EXPECT_TRUE(r.w->isVisible()) << "a run by hand keeps its window";

  auto* script = r.Child<QPlainTextEdit>("cxScript");
  EXPECT_FALSE(script->isVisible());
  r.MostraScript();
  EXPECT_TRUE(script->isVisible());
  EXPECT_NE(script->toPlainText().toStdString().find("CREATE TABLE CIDADES"), std::string::npos)
      << script->toPlainText().toStdString();
  // What the pane shows is what reached the database.
  EXPECT_NE(Isql(pf.customer, "SHOW TABLES;\n").find("CIDADES"), std::string::npos);

  const QColor c = r.Barra();
  EXPECT_GT(c.blue(), c.red()) << c.name().toStdString();
  EXPECT_FALSE(r.Child<QLabel>("lblAviso")->isVisible());
  EXPECT_TRUE(pf.Files("", "ErrosAtu").empty());

  // The customer's extraction: its steps in Portuguese, and what it read of
  // the database (a key in the words of a statement) marked as read.
  const auto log = Items(r.Child<QListWidget>("cxBox2"));
  bool tabelas = false, chave = false;
  for (const auto& l : log) {
    EXPECT_EQ(l.find("Extracting"), std::string::npos) << l;
    EXPECT_EQ(l.find("Linking dependencies"), std::string::npos) << l;
    EXPECT_EQ(l.find("Parsing bodies"), std::string::npos) << l;
    tabelas = tabelas || l.find(" -> Lendo tabelas...") != std::string::npos;
    if (l.find("ALTER TABLE CLIENTES ADD") != std::string::npos) {
      chave = true;
      EXPECT_NE(l.find(" -> lido da base: ALTER TABLE"), std::string::npos) << l;
      EXPECT_EQ(l.find("---"), std::string::npos) << l;
    }
  }
  EXPECT_TRUE(tabelas);
  std::string all;
  for (const auto& l : log) all += l + "\n";
  EXPECT_TRUE(chave) << "the primary key read from the database is in the log\n" << all;
  r.Screenshot("updater_janela_limpa");
}

// The engine refuses the unique index only at commit: the script fails.
TEST(UpdaterWindow, FailedScriptIsToldInTheWindowWithItsFiles) {
  App();
  UpdaterFolder pf(std::string(kClientes) + "INSERT INTO CLIENTES VALUES (1, 'ANA');\nINSERT INTO CLIENTES VALUES (2, 'ANA');\nCOMMIT;\n",
                   std::string(kClientes) + "CREATE UNIQUE INDEX UX_CLIENTES_NOME ON CLIENTES (NOME);\nCOMMIT;\n");
  WindowRun r(pf.dir.path);
  ASSERT_TRUE(r.w->Logica().Finalizado);
  EXPECT_TRUE(r.w->Logica().Erro);
  EXPECT_TRUE(r.w->isVisible());

  auto* bar = r.Child<QProgressBar>("pbProgress");
  EXPECT_GT(bar->value(), 0);
  const QColor c = r.Barra();
  EXPECT_GT(c.red(), 150) << c.name().toStdString();
  EXPECT_LT(c.blue(), 100) << c.name().toStdString();
  EXPECT_GT(c.red(), c.green() * 2) << c.name().toStdString();

  const auto erros = pf.Files("", "ErrosAtu");
  const auto scripts = pf.Files("", "ScriptAtu");
  ASSERT_EQ(erros.size(), 1u);
  ASSERT_EQ(scripts.size(), 1u);
  auto* aviso = r.Child<QLabel>("lblAviso");
  EXPECT_TRUE(aviso->isVisible());
  const std::string a = aviso->text().toStdString();
  EXPECT_NE(a.find("UX_CLIENTES_NOME"), std::string::npos) << a;  // the engine's error
  EXPECT_NE(a.find(erros[0]), std::string::npos) << a;
  EXPECT_NE(a.find(scripts[0]), std::string::npos) << a;
  EXPECT_NE(a.find(fs::canonical(pf.dir.path).string()), std::string::npos) << a;

  r.MostraScript();
  auto* script = r.Child<QPlainTextEdit>("cxScript");
  auto* errs = r.Child<QPlainTextEdit>("cxErros");
  EXPECT_TRUE(script->isVisible());
  EXPECT_TRUE(errs->isVisible());
  EXPECT_NE(script->toPlainText().toStdString().find("CREATE UNIQUE INDEX UX_CLIENTES_NOME"), std::string::npos);
  EXPECT_NE(errs->toPlainText().toStdString().find(" Script -> "), std::string::npos) << errs->toPlainText().toStdString();
  EXPECT_EQ(Isql(pf.customer, "SET LIST ON;\nSELECT COUNT(*) AS N FROM VERSAO;\n").find(" 1"), std::string::npos);
  r.Screenshot("updater_janela_script_com_erros");
}

// A backup that cannot open the database: the engine's error has three lines,
// and the header shows them all.
TEST(UpdaterWindow, LongErrorWrapsInTheHeader) {
  App();
  UpdaterFolder pf(kClientes, kClientes);
  pf.dir.Write("zerivuzozav.ini", "[ConfiguracaoLocal]\r\nSERVIDOR=\r\nCaminhoBanco=Dados/NAO_EXISTE.FDB\r\n");
  WindowRun r(pf.dir.path);
  ASSERT_TRUE(r.w->Logica().Finalizado);
  EXPECT_TRUE(r.w->Logica().Erro);
  auto* l = r.Child<QLabel>("lblStatus2");
  const QString text = l->text();
  ASSERT_TRUE(text.startsWith("Erro: ")) << text.toStdString();
  const int lines = static_cast<int>(text.count('\n')) + 1;
  ASSERT_GE(lines, 3) << text.toStdString();
  // The header grows on the layout's next pass, which a loaded machine may not have reached yet.
  const int alto = lines * l->fontMetrics().lineSpacing();
  EXPECT_TRUE(QTest::qWaitFor([&] { return l->visibleRegion().boundingRect().height() >= alto; }, 60000))
      << l->height() << " < " << alto << ": " << text.toStdString();
  EXPECT_GE(l->height(), alto) << text.toStdString();
  r.Screenshot("updater_janela_erro_longo");
}

// A server asked without a password refuses the login in English; the window
// says in Portuguese what the installer has to set.
TEST(UpdaterWindow, ServerWithoutPasswordSaysWhatToSet) {
  App();
  FirebirdHome();
  test_support::FirebirdServer server;
  ASSERT_TRUE(server.Start()) << server.Why();
  UpdaterFolder pf(kClientes, kClientes);
  pf.dir.Write("zerivuzozav.ini",
               "[ConfiguracaoLocal]\r\nSERVIDOR=" + server.Host() + "\r\nCaminhoBanco=" + server.DataFolder() + "/C.FDB\r\n");
  unsetenv("ISC_PASSWORD");
  WindowRun r(pf.dir.path);
  ASSERT_TRUE(r.w->Logica().Finalizado);
  EXPECT_TRUE(r.w->Logica().Erro);
  const std::string text = r.Child<QLabel>("lblStatus2")->text().toStdString();
  EXPECT_EQ(text.rfind("Erro: Usuário e senha do servidor de banco de dados não aceitos: defina ISC_USER e "
                       "ISC_PASSWORD no ambiente, ou SenhaBanco em zerivuzozav.ini",
                       0),
            0u)
      << text;
  EXPECT_EQ(r.w->Logica().Linhas.back().Passo, "1: Efetuando Backup");
}
