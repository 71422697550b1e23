// The whole start on a new machine, in-process: set-up of the installation
// with the first administrator, login, the sample company, the main window.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <deque>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "platform/ui/tile_panel.h"
#include "platform/util/ini/ini.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/dialogos/frm_dialog.h"
#include "shell/menu/frm_menu.h"
#include "shell/empresa/frm_sel_emp.h"
#include "shell/inicio/frm_senha.h"
#include "shell/inicio/inicio.h"
#include "support/command.h"
#include "support/firebird/firebird_test.h"

namespace {

namespace fs = std::filesystem;
using namespace app;

// The program folder of the build.
fs::path PastaBin() {
  const char* bin = std::getenv("DUNEL_BIN_DIR");
  return bin ? bin : PROGRAMA_BIN_DIR;
}

// A program folder as the build lays it: the version file and the reference database.
fs::path PastaNova() {
  const fs::path pasta = test_support::FirebirdProcess::Instance().NewFolder("inicio");
  const fs::path bin = PastaBin();
  fs::copy_file(bin / "versaoCTE.txt", pasta / "versaoCTE.txt");
  fs::copy(bin / "BaseNova", pasta / "BaseNova", fs::copy_options::recursive);
  return pasta;
}

// Plays the user: fills the login and chooses a company whenever one is on screen.
class Usuario : public QObject {
public:
  std::string nome, senha, empresa;
  std::vector<std::string> vistas;
  // The status window's texts as they stood when the login came up.
  const ScriptedAskInform* ai = nullptr;
  std::vector<std::string> statusNoLogin;

  Usuario() {
    connect(&relogio_, &QTimer::timeout, this, &Usuario::Olha);
    relogio_.start(20);
  }

private:
  void Olha() {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* login = qobject_cast<TFrmSenha*>(w)) {
      vistas.push_back("login");
      if (ai) statusNoLogin = ai->status;
      login->findChild<QLineEdit*>("edtUsu")->setText(QString::fromStdString(nome));
      login->findChild<QLineEdit*>("edtSenha")->setText(QString::fromStdString(senha));
      login->BtnOKClick();
    } else if (auto* sel = qobject_cast<TFrmSelEmp*>(w)) {
      auto* grade = sel->findChild<QTableView*>("cxEmpresas");
      for (int r = 0; r < grade->model()->rowCount(); ++r) {
        if (grade->model()->index(r, 1).data().toString().toStdString() != empresa) continue;
        vistas.push_back("selecao");
        grade->setCurrentIndex(grade->model()->index(r, 1));
        sel->BtnOkClick();
        return;
      }
    }
  }
  QTimer relogio_;
};

// The first start of a new machine, unattended: the set-up takes the first
// administrator from the environment; `usuario` then logs in as that one and
// enters the sample company.
int PrimeiraPartida(const fs::path& pasta, ScriptedAskInform& ai, Usuario& usuario,
                    const std::function<void(TfrmMenu&)>& aoMostrar) {
  usuario.nome = "GERENTE";
  usuario.senha = "primeira senha";
  usuario.empresa = "EMPRESA TESTE";
  setenv("DUNEL_ADMIN_USUARIO", usuario.nome.c_str(), 1);
  setenv("DUNEL_ADMIN_SENHA", usuario.senha.c_str(), 1);
  const int codigo = Executa(pasta, ai, {}, aoMostrar);
  unsetenv("DUNEL_ADMIN_USUARIO");
  unsetenv("DUNEL_ADMIN_SENHA");
  return codigo;
}

TEST(Inicio, NewMachineReachesTheMainWindow) {
  const fs::path pasta = PastaNova();
  ScriptedAskInform ai;
  Usuario usuario;
  std::string empresaPainel, usuarioPainel;
  QStringList tiles;
  usuario.ai = &ai;
  const int codigo = PrimeiraPartida(pasta, ai, usuario, [&](TfrmMenu& menu) {
    empresaPainel = menu.TextoPainel(0).toStdString();
    usuarioPainel = menu.TextoPainel(1).toStdString();
    tiles << menu.Atalhos()->Tiles()->Title();
    menu.close();
  });
  EXPECT_EQ(codigo, 0);
  // The lone sample company asks for the administrators' password to open the
  // company wizard over it; nothing is typed, so the wizard stays closed.
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros[0].tipo, "SENHA");
  EXPECT_EQ(ai.registros[0].titulo, kTituloSenhaAdministrador);
  for (size_t i = 1; i < ai.registros.size(); ++i) {
    const auto& r = ai.registros[i];
    ADD_FAILURE() << r.tipo << ": " << r.texto << " | " << r.detalhes;
  }
  // The main window loaded the sample company's parameters: its folders lie in the program folder.
  EXPECT_TRUE(fs::is_directory(pasta / "11222333000181" / "CTe" / "Transmitidas"));
  EXPECT_EQ(usuario.vistas, (std::vector<std::string>{"login", "selecao"}));
  // The database was made under the status window, closed before the login.
  EXPECT_EQ(usuario.statusNoLogin, (std::vector<std::string>{"Criando o banco de dados...", ""}));
  EXPECT_TRUE(empresaPainel.find(" - EMPRESA TESTE") != std::string::npos) << empresaPainel;
  EXPECT_TRUE(usuarioPainel.find(" - GERENTE ( ") != std::string::npos) << usuarioPainel;
  EXPECT_EQ(tiles, QStringList{"Halvorin - CTe/MDFe"});
  platform::util::TMemIniFile local((pasta / "zerivuzozav.ini").string());
  EXPECT_EQ(local.ReadString("ConfiguracaoLocal", "Usuario"), "GERENTE");
  EXPECT_TRUE(fs::exists(pasta / "Update.INI"));
}

// The program was updated but the database was not: the start ends with both
// versions shown, before any login.
TEST(Inicio, VersionMismatchEndsBeforeTheLogin) {
  const fs::path pasta = PastaNova();
  ScriptedAskInform ai;
  Usuario usuario;
  ASSERT_EQ(PrimeiraPartida(pasta, ai, usuario, [](TfrmMenu& m) { m.close(); }), 0);  // stamps the version
  const std::string local = [&] {
    platform::util::TMemIniFile v((pasta / "versaoCTE.txt").string());
    const std::string antes = v.ReadString("Controle", "versao") + "." + v.ReadString("Controle", "Release");
    v.WriteString("Controle", "Release", "99");
    v.UpdateFile();
    return antes;
  }();
  usuario.vistas.clear();
  ai.registros.clear();
  EXPECT_EQ(Executa(pasta, ai), 1);
  EXPECT_TRUE(usuario.vistas.empty());
  ASSERT_EQ(ai.registros.size(), 1u);
  const std::string versao = local.substr(0, local.find('.'));
  EXPECT_EQ(ai.registros[0].texto, "Versão do CTE difere da versão do SERVIDOR!\rVersão do CTE: " + versao +
                                       ".99\rVersão do Servidor: " + local);

  // A missing version file ends the start with its own message.
  fs::remove(pasta / "versaoCTE.txt");
  ai.registros.clear();
  EXPECT_EQ(Executa(pasta, ai), 1);
  ASSERT_EQ(ai.registros.size(), 1u);
  EXPECT_EQ(ai.registros[0].texto, "Arquivo versaoCTE.txt não encontrado!\rFavor reinstalar o sistema.");
  EXPECT_TRUE(usuario.vistas.empty());
}

// A person at a new machine, through the real dialogs: the name box left
// empty with Enter (asked again), the administrator's name typed, the password box left empty with Enter (asked again), two
// passwords that differ (asked again), then the same twice. The login then
// enters with that password and the company list comes up.
class PrimeiroAdministrador : public QObject {
public:
  std::deque<QString> senhas;       // typed into the password boxes, in order
  std::vector<std::string> vistas;  // what came up, in order
  QString senhaLogin;

  PrimeiroAdministrador() {
    connect(&relogio_, &QTimer::timeout, this, &PrimeiroAdministrador::Olha);
    relogio_.start(20);
  }

private:
  void Olha() {
    QWidget* w = QApplication::activeModalWidget();
    // A start that stalls is ended, not waited on for ever.
    if (++voltas_ > 9000) {
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      if (voltas_ == 9001) ADD_FAILURE() << "the start stalled at " << (w ? w->metaObject()->className() : "-");
      return;
    }
    // A dialog is answered once (a new one may take the old one's address).
    if (!w || w->property("respondido").toBool()) return;
    w->setProperty("respondido", true);
    if (auto* d = qobject_cast<QInputDialog*>(w)) {
      const QString rotulo = d->labelText();
      vistas.push_back(rotulo.toStdString());
      auto* caixa = d->findChild<QLineEdit*>();
      if (rotulo.startsWith("Nome do primeiro")) {
        if (nomes_++ > 0) QTest::keyClicks(caixa, "GERENTE");  // Enter on an empty box first
      } else if (rotulo.startsWith("Digite a senha para adicionar")) {
        QTest::keyClick(caixa, Qt::Key_Escape);
        return;
      } else if (!senhas.empty()) {
        QTest::keyClicks(caixa, senhas.front());
        senhas.pop_front();
      }
      QTest::keyClick(caixa, Qt::Key_Return);
    } else if (auto* v = qobject_cast<TfrmDialog*>(w)) {
      vistas.push_back(v->findChild<QLabel*>("Men")->text().toStdString());
      QPushButton* ok = v->findChild<QPushButton*>("Sim");
      QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    } else if (auto* login = qobject_cast<TFrmSenha*>(w)) {
      vistas.push_back("login");
      auto* usu = login->findChild<QLineEdit*>("edtUsu");
      usu->setFocus();
      QTest::keyClicks(usu, "GERENTE");
      QTest::keyClick(usu, Qt::Key_Return);
      QTest::keyClicks(login->findChild<QLineEdit*>("edtSenha"), senhaLogin);
      QTest::keyClick(login->findChild<QLineEdit*>("edtSenha"), Qt::Key_Return);
    } else if (auto* sel = qobject_cast<TFrmSelEmp*>(w)) {
      vistas.push_back("selecao");
      QTest::keyClick(sel, Qt::Key_Escape);  // "Sair" ends the program
    }
  }
  QTimer relogio_;
  int voltas_ = 0;  // of 20 ms
  int nomes_ = 0;   // name boxes seen
};

TEST(Inicio, FirstAdministratorIsAskedAgainWhenLeftEmptyAndConfirmed) {
  const fs::path pasta = PastaNova();
  unsetenv("DUNEL_ADMIN_USUARIO");
  unsetenv("DUNEL_ADMIN_SENHA");
  QtAskInform ai;
  PrimeiroAdministrador pessoa;
  pessoa.senhas = {"", "uma senha", "outra senha", "certa", "certa"};
  pessoa.senhaLogin = "certa";
  EXPECT_EQ(Executa(pasta, ai), 0);
  EXPECT_EQ(pessoa.vistas, (std::vector<std::string>{
                               "Nome do primeiro administrador:",
                               "Nome do primeiro administrador:",
                               "Senha do administrador GERENTE:",
                               "A senha do administrador não pode ficar vazia.",
                               "Senha do administrador GERENTE:",
                               "Confirme a senha do administrador GERENTE:",
                               "As duas senhas digitadas não conferem. Digite-as novamente.",
                               "Senha do administrador GERENTE:",
                               "Confirme a senha do administrador GERENTE:",
                               "login",
                               "Digite a senha para adicionar uma nova empresa",
                               "selecao",
                           }));
  EXPECT_TRUE(pessoa.senhas.empty());
  EXPECT_TRUE(fs::exists(pasta / "Dados" / "DUNEL.FDB"));
}

// The program started from another folder than its own, as a clerk's
// desktop starts it: a SIGTERM at its login window ends it through its
// normal end, with the signalled status, and leaves the database free for
// the next one (isql-fb reads it).
TEST(Inicio, SigtermAtTheLoginEndsTheProgramCleanly) {
  const fs::path pasta = PastaNova();
  fs::copy_file(PastaBin() / "Dunel", pasta / "Dunel");
  const fs::path outra = test_support::FirebirdProcess::Instance().NewFolder("inicio-cwd");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(outra.c_str()) != 0) _exit(126);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("DUNEL_ADMIN_USUARIO", "GERENTE", 1);
    setenv("DUNEL_ADMIN_SENHA", "primeira senha", 1);
    unsetenv("DUNEL_MEDIR_LOGIN");
    execl((pasta / "Dunel").c_str(), "Dunel", nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  bool terminou = false;
  auto espera = [&](auto condicao, std::chrono::seconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fim) {
      if (!terminou && waitpid(pid, &status, WNOHANG) == pid) terminou = true;
      if (condicao()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condicao();
  };
  // The new installation is laid; the version check and the login follow.
  const fs::path banco = pasta / "Dados" / "DUNEL.FDB";
  const bool instalou =
      espera([&] { return terminou || (fs::exists(banco) && fs::exists(pasta / "zerivuzozav.ini")); },
             std::chrono::seconds(300));
  ASSERT_FALSE(terminou) << "ended before the login, status " << status;
  ASSERT_TRUE(instalou);
  // Sent until it is out: one that lands before the login is kept for it.
  const bool saiu = espera(
      [&] {
        if (!terminou) kill(pid, SIGTERM);
        return terminou;
      },
      std::chrono::seconds(120));
  if (!saiu) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(saiu) << "SIGTERM did not end the program at its login";
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  const std::string entrada = (outra / "conta.sql").string();
  std::ofstream(entrada) << "SELECT 'USUARIOS=' || COUNT(*) FROM USUARIO;\n";
  const auto r = test_support::RunShell("isql-fb -q -user SYSDBA -i '" + entrada + "' '" + banco.string() + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("USUARIOS=1"), std::string::npos) << r.output;
}

}  // namespace
