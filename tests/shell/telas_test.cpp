// The login, the company selection and the main window bound to their logic
// over a real embedded database, offscreen; under a display (xvfb) they are
// also saved as pictures in DUNEL_SCREENSHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFormLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "shell/banco_teste.h"
#include "platform/ui/recusa.h"
#include "platform/ui/tile_panel.h"
#include "platform/util/ini/ini.h"
#include "shell/banco_shell.h"
#include "shell/dialogos/frm_dialog.h"
#include "shell/menu/frm_menu.h"
#include "shell/empresa/frm_sel_emp.h"
#include "shell/inicio/frm_senha.h"

namespace {

using namespace app;

void Foto(QWidget* w, const char* nome) {
  const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
  if (pasta.isEmpty()) return;
  QApplication::processEvents();
  std::filesystem::create_directories(pasta.toStdString());
  const QString arquivo = QString::fromUtf8(pasta) + "/" + nome + ".png";
  ASSERT_TRUE(w->grab().save(arquivo)) << arquivo.toStdString();
}

class Telas : public shell_test::BancoTeste {
protected:
  void SetUp() override {
    BancoTeste::SetUp();
    if (IsSkipped()) return;
    banco_ = std::make_unique<BancoShell>(*db_);
    Pessoas();
  }
  void TearDown() override {
    banco_.reset();
    BancoTeste::TearDown();
  }
  std::unique_ptr<BancoShell> banco_;
  ScriptedAskInform ai_;
};

TEST_F(Telas, LoginWindowKeysAndOutcome) {
  platform::util::TMemIniFile ini((programa_ / kArquivoConfiguracao).string());
  ini.WriteString("ConfiguracaoLocal", "Usuario", " ANA ");
  ini.UpdateFile();
  LoginLogic logic(*banco_, ai_, programa_);
  TFrmSenha janela(logic);
  janela.show();
  QApplication::setActiveWindow(&janela);
  auto* usu = janela.findChild<QLineEdit*>("edtUsu");
  auto* senha = janela.findChild<QLineEdit*>("edtSenha");
  EXPECT_EQ(usu->text(), "ANA");  // the last user, trimmed
  EXPECT_EQ(janela.windowTitle(), "Usuário e Senha");
  EXPECT_TRUE(usu->hasFocus());
  Foto(&janela, "login");

  QTest::keyClick(usu, Qt::Key_Return);
  EXPECT_TRUE(senha->hasFocus());
  QTest::keyClicks(senha, "errada");
  QTest::keyClick(senha, Qt::Key_Return);
  ASSERT_EQ(ai_.Textos(), std::vector<std::string>{"Senha Inválida"});
  EXPECT_TRUE(janela.isVisible());
  EXPECT_TRUE(senha->hasFocus());

  // The system's close command does not get past the login.
  janela.close();
  EXPECT_TRUE(janela.isVisible());

  usu->setFocus();  // entering the name clears the password
  EXPECT_TRUE(senha->text().isEmpty());
  QTest::keyClicks(senha, "ana123");
  QTest::keyClick(senha, Qt::Key_Return);
  EXPECT_EQ(janela.result(), QDialog::Accepted);
  EXPECT_EQ(logic.Usuario().nome, "ANA");
}

// A row of an older version holds the hash of an empty password: Enter on
// the empty password box is refused like any wrong password.
TEST_F(Telas, EmptyPasswordTypedIsRefusedWhateverTheRowHolds) {
  Usuario(3, "VELHO", data::HashSenha(""), 2);
  LoginLogic logic(*banco_, ai_, programa_);
  TFrmSenha janela(logic);
  janela.show();
  QApplication::setActiveWindow(&janela);
  auto* usu = janela.findChild<QLineEdit*>("edtUsu");
  auto* senha = janela.findChild<QLineEdit*>("edtSenha");
  QTest::mouseClick(usu, Qt::LeftButton, {}, usu->rect().center());
  QTest::keyClick(usu, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(usu, "VELHO");
  QTest::keyClick(usu, Qt::Key_Return);
  EXPECT_TRUE(senha->hasFocus());
  QTest::keyClick(senha, Qt::Key_Return);
  EXPECT_EQ(ai_.Textos(), std::vector<std::string>{"Senha Inválida"});
  EXPECT_TRUE(janela.isVisible());
  EXPECT_NE(janela.result(), QDialog::Accepted);
  EXPECT_FALSE(logic.PodeFechar());
}

// The administrators' prompt of "Nova Empresa" through the real dialogs: OK
// on the empty box, where every administrator's row holds the empty text's
// hash, is "Senha inválida!"; the wizard does not open.
TEST_F(Telas, EmptyAdministratorsPasswordTypedOpensNoWizard) {
  Sql("UPDATE USUARIO SET SENHA_USU = '" + data::HashSenha("") + "' WHERE COD_USU = 1");
  Empresa(1, "TRANSPORTES ALFA", "11222333000181");
  Empresa(2, "BETA LOGISTICA", "45997418000153");
  Vincula(2, 1);
  Vincula(2, 2);
  struct Assistente : IAssistenteEmpresa {
    int chamadas = 0;
    void EditarEmpresa(int) override { ++chamadas; }
    void NovaEmpresa() override { ++chamadas; }
  } assistente;
  QtAskInform ai;
  SelecaoEmpresaLogic logic(*banco_, ai, programa_, 0, 2, &assistente);
  TFrmSelEmp janela(logic);
  janela.show();
  std::vector<std::string> vistas;
  int prompts = 0;
  QTimer pessoa;
  QObject::connect(&pessoa, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->property("respondido").toBool()) return;
    w->setProperty("respondido", true);
    if (auto* d = qobject_cast<QInputDialog*>(w)) {
      vistas.push_back(d->labelText().toStdString());
      auto* caixa = d->findChild<QLineEdit*>();
      QTest::keyClick(caixa, prompts++ == 0 ? Qt::Key_Return : Qt::Key_Escape);  // OK empty, then Cancel
    } else if (auto* m = qobject_cast<QMessageBox*>(w)) {
      vistas.push_back(m->text().toStdString());
      QTest::keyClick(m, Qt::Key_Return);
    }
  });
  pessoa.start(20);
  auto* nova = janela.findChild<QPushButton*>("btnEmpresa");
  ASSERT_TRUE(nova->isVisible());
  QTest::mouseClick(nova, Qt::LeftButton, {}, nova->rect().center());
  pessoa.stop();
  EXPECT_EQ(vistas, (std::vector<std::string>{"Digite a senha para adicionar uma nova empresa", "Senha inválida!",
                                              "Digite a senha para adicionar uma nova empresa"}));
  EXPECT_EQ(assistente.chamadas, 0);
}

TEST_F(Telas, LoginEscapeEndsWithoutLogin) {
  LoginLogic logic(*banco_, ai_, programa_);
  TFrmSenha janela(logic);
  janela.show();
  QTest::keyClick(&janela, Qt::Key_Escape);
  EXPECT_EQ(janela.result(), QDialog::Rejected);
  EXPECT_FALSE(janela.isVisible());
  EXPECT_FALSE(logic.PodeFechar());
}

TEST_F(Telas, CompanySelectionSearchesAndEnters) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181");
  Empresa(2, "BETA LOGÍSTICA", "45997418000153");
  Empresa(3, "GAMA CARGAS", "33000167000101");
  for (int e : {1, 2, 3}) Vincula(2, e);
  SelecaoEmpresaLogic logic(*banco_, ai_, programa_, 0, 2, nullptr);
  TFrmSelEmp janela(logic);
  janela.show();
  auto* grade = janela.findChild<QTableView*>("cxEmpresas");
  EXPECT_TRUE(QTest::qWaitFor([&] { return grade->model()->rowCount() == 3; }, 60000)) << grade->model()->rowCount();
  EXPECT_EQ(grade->model()->headerData(1, Qt::Horizontal).toString(), "Razão Social");
  EXPECT_FALSE(janela.findChild<QPushButton*>("btnEmpresa")->isVisible());  // no wizard in this build
  EXPECT_TRUE(janela.findChild<QPushButton*>("btnEntrar")->isEnabled());
  Foto(&janela, "selecao_empresa");

  auto* busca = janela.findChild<QLineEdit*>("cxLocaliza");
  QTest::keyClicks(busca, "gama");
  EXPECT_EQ(busca->text(), "GAMA");
  ASSERT_EQ(grade->model()->rowCount(), 1);
  QTest::mouseClick(janela.findChild<QPushButton*>("btnEntrar"), Qt::LeftButton);
  EXPECT_EQ(janela.result(), QDialog::Accepted);
  ASSERT_TRUE(janela.Escolhida());
  EXPECT_EQ(janela.Escolhida()->codigo, 3);
  EXPECT_EQ(platform::util::TMemIniFile((programa_ / kArquivoUpdate).string()).ReadString("Update", "CNPJEmp"),
            "33000167000101");
}

// A page pasted into the search: refused in the box, which takes what a
// company's name holds, and the list stays whole and usable.
TEST_F(Telas, CompanySelectionSearchTakesAPastedPageInPlace) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181");
  Empresa(2, "BETA LOGÍSTICA", "45997418000153");
  for (int e : {1, 2}) Vincula(2, e);
  TLigaAvisos avisos(ai_);
  SelecaoEmpresaLogic logic(*banco_, ai_, programa_, 0, 2, nullptr);
  TFrmSelEmp janela(logic);
  janela.show();
  janela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 60000));
  auto* grade = janela.findChild<QTableView*>("cxEmpresas");
  ASSERT_TRUE(QTest::qWaitFor([&] { return grade->model()->rowCount() == 2; }, 60000));
  auto* busca = janela.findChild<QLineEdit*>("cxLocaliza");
  QApplication::clipboard()->setText(QString(9000, QLatin1Char('A')));
  QTest::mouseClick(busca, Qt::LeftButton, {}, busca->rect().center());
  QTest::keyClick(busca, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(busca->text(), "");
  EXPECT_EQ(platform::ui::MotivoRecusa(busca), "O campo Localizar aceita no máximo 50 caracteres.");
  EXPECT_TRUE(ai_.registros.empty()) << ai_.registros.back().texto;
  EXPECT_EQ(grade->model()->rowCount(), 2);
  QTest::keyClicks(busca, "beta");
  ASSERT_EQ(grade->model()->rowCount(), 1);
  QTest::mouseClick(janela.findChild<QPushButton*>("btnEntrar"), Qt::LeftButton);
  ASSERT_TRUE(janela.Escolhida());
  EXPECT_EQ(janela.Escolhida()->codigo, 2);
}

TEST_F(Telas, CompanySelectionWithoutCompaniesOnlyLeaves) {
  SelecaoEmpresaLogic logic(*banco_, ai_, programa_, 0, 2, nullptr);
  TFrmSelEmp janela(logic);
  janela.show();
  QApplication::processEvents();
  EXPECT_FALSE(janela.findChild<QPushButton*>("btnEntrar")->isEnabled());
  janela.close();  // not before "Sair"
  EXPECT_TRUE(janela.isVisible());
  QTest::keyClick(&janela, Qt::Key_Escape);
  EXPECT_EQ(janela.result(), QDialog::Rejected);
  EXPECT_EQ(janela.SaidaPedida(), SelecaoEmpresaLogic::Saida::EncerraPrograma);
}

// A screen of a later folder, as the program registers it.
QWidget* TelaDeTeste(const QString& titulo) {
  auto* w = new QWidget;
  w->setWindowTitle(titulo);
  return w;
}

class Menu : public Telas {
protected:
  void Monta(int empresa) {
    empresa_ = empresa;
    logic_ = std::make_unique<MenuLogic>(*banco_, *banco_, ai_, programa_);
    AcoesMenu acoes;
    acoes.empresaAtual = [this] { return empresa_; };
    acoes.textoEmpresa = [this] { return TextoPainelEmpresa(empresa_, "EMPRESA " + std::to_string(empresa_)); };
    acoes.textoUsuario = [] { return TextoPainelUsuario(2, "ANA", "FATURAMENTO"); };
    acoes.carregaParametros = [this] { ++cargas_; };
    acoes.trocaEmpresa = [this] {
      anterior_ = empresa_;
      empresa_ = proxima_;
      return true;
    };
    acoes.desfazTroca = [this] {
      ++desfeitas_;
      empresa_ = anterior_;
    };
    acoes.backup = [this](QWidget*) { ++backups_; };
    acoes.desconecta = [this] { ++desconexoes_; };
    menu_ = std::make_unique<TfrmMenu>(*logic_, acoes);
    for (EntradaMenu e : {EntradaMenu::Clientes, EntradaMenu::CTe, EntradaMenu::MDFe, EntradaMenu::CTeOS})
      menu_->Registra(e, TelaMenu{[e] { return TelaDeTeste("Tela " + QString::number(static_cast<int>(e))); }, {}});
    menu_->resize(1024, 700);
    menu_->show();
  }
  void TearDown() override {
    menu_.reset();
    Telas::TearDown();
  }
  int Abertas() const {
    int n = 0;
    for (QMdiSubWindow* s : menu_->Area()->subWindowList())
      if (s->widget() != menu_->Atalhos()) ++n;
    return n;
  }

  int empresa_ = 0, proxima_ = 0, anterior_ = 0, desfeitas_ = 0, cargas_ = 0, backups_ = 0, desconexoes_ = 0;
  std::unique_ptr<MenuLogic> logic_;
  std::unique_ptr<TfrmMenu> menu_;
};

// NUMERO_INICIAL 0 and CTEOS_NUMERO 5: CT-e and MDF-e disabled, CT-e OS enabled;
// the CT-e and MDF-e tiles answer "Módulo não habilitado".
TEST_F(Menu, EnablingFromTheCompanysNumbers) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181", 0, 5);
  Monta(1);
  EXPECT_EQ(menu_->windowTitle(), "Menu Principal Emissor de CT-e");
  EXPECT_EQ(cargas_, 1);
  EXPECT_FALSE(menu_->Botao(EntradaMenu::CTe)->isEnabled());
  EXPECT_FALSE(menu_->Botao(EntradaMenu::MDFe)->isEnabled());
  EXPECT_TRUE(menu_->Botao(EntradaMenu::CTeOS)->isEnabled());
  EXPECT_EQ(menu_->Botao(EntradaMenu::Funcionarios), nullptr);  // its screen is not in this build
  EXPECT_EQ(menu_->TextoPainel(0), "1 - EMPRESA 1");
  EXPECT_EQ(menu_->TextoPainel(1), "2 - ANA ( FATURAMENTO )");
  ASSERT_NE(menu_->Atalhos(), nullptr);
  platform::ui::TilePanel* tiles = menu_->Atalhos()->Tiles();
  EXPECT_EQ(tiles->Title(), "Halvorin - CTe/MDFe");
  EXPECT_EQ(tiles->Tile("dxTileControlVIAGEM"), nullptr);

  QTest::mouseClick(tiles->Tile("dxTileControlCTE"), Qt::LeftButton);
  QTest::mouseClick(tiles->Tile("dxTileControlMDFE"), Qt::LeftButton);
  // Each says where its number is given.
  const std::string onde = " em Configurações da empresa, na página \"Passo 2/3 - Dados do Certificado\".";
  EXPECT_EQ(ai_.Textos(), (std::vector<std::string>{
                              "Módulo não habilitado\rPara habilitá-lo, informe o número do próximo CT-e" + onde,
                              "Módulo não habilitado\rPara habilitá-lo, informe o número do próximo CT-e" + onde}));
  EXPECT_EQ(Abertas(), 0);
  QTest::mouseClick(tiles->Tile("dxTileControlCTEOS"), Qt::LeftButton);
  EXPECT_EQ(Abertas(), 1);
  Sql("UPDATE PARAMETROS_CTE SET CTEOS_NUMERO = 0 WHERE COD_EMP = 1");
  QTest::mouseClick(tiles->Tile("dxTileControlCTEOS"), Qt::LeftButton);
  EXPECT_EQ(ai_.Textos().back(), "Módulo não habilitado\rPara habilitá-lo, informe o número do próximo CT-e OS" + onde);
  ai_.registros.pop_back();
  Sql("UPDATE PARAMETROS_CTE SET CTEOS_NUMERO = 5 WHERE COD_EMP = 1");

  // The guarded tiles re-read the numbers at each click.
  Sql("UPDATE PARAMETROS_CTE SET NUMERO_INICIAL = 10 WHERE COD_EMP = 1");
  menu_->Botao(EntradaMenu::CTe)->setEnabled(true);
  QTest::mouseClick(tiles->Tile("dxTileControlCTE"), Qt::LeftButton);
  EXPECT_EQ(Abertas(), 2);
  EXPECT_EQ(ai_.Textos().size(), 2u);
}

TEST_F(Menu, SecondClickBringsTheOpenScreenForward) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181", 1, 1);
  Monta(1);
  Foto(menu_.get(), "menu_principal");
  QToolButton* cli = menu_->Botao(EntradaMenu::Clientes);
  QTest::mouseClick(cli, Qt::LeftButton);
  QWidget* primeira = menu_->Area()->activeSubWindow()->widget();
  QTest::mouseClick(menu_->Botao(EntradaMenu::CTe), Qt::LeftButton);
  EXPECT_EQ(Abertas(), 2);
  QTest::mouseClick(cli, Qt::LeftButton);
  EXPECT_EQ(Abertas(), 2);
  EXPECT_EQ(menu_->Area()->activeSubWindow()->widget(), primeira);
  // A tile reaches the same one.
  QTest::mouseClick(menu_->Atalhos()->Tiles()->Tile("dxTileControl1Item1"), Qt::LeftButton);
  EXPECT_EQ(Abertas(), 2);
}

// A box of a screen in the main window, typed past its end: the refusal is
// in the box and on the window's status line, no window opens, and the
// status panels come back once the box is mended.
TEST_F(Menu, ARefusedKeyIsToldOnTheStatusLine) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181", 1, 1);
  Monta(1);
  TLigaAvisos avisos(ai_);
  QTest::mouseClick(menu_->Botao(EntradaMenu::Clientes), Qt::LeftButton);
  QWidget* tela = menu_->Area()->activeSubWindow()->widget();
  auto* f = new QFormLayout(tela);
  auto* razao = new QLineEdit(tela);
  razao->setMaxLength(10);
  auto* fantasia = new QLineEdit(tela);
  f->addRow("Razão Social", razao);
  f->addRow("Fantasia", fantasia);
  ASSERT_TRUE(QTest::qWaitForWindowActive(menu_.get(), 60000));
  QTest::mouseClick(razao, Qt::LeftButton, {}, razao->rect().center());
  QTest::keyClicks(razao, "TRANSPORTES ALFA");
  QTest::mouseClick(fantasia, Qt::LeftButton, {}, fantasia->rect().center());
  QTest::keyClicks(fantasia, "ALFA");
  const QString dito = "O campo Razão Social aceita no máximo 10 caracteres.";
  EXPECT_EQ(menu_->statusBar()->currentMessage(), dito);
  EXPECT_EQ(platform::ui::MotivoRecusa(razao), dito);
  EXPECT_TRUE(ai_.registros.empty()) << ai_.registros.back().texto;
  EXPECT_EQ(razao->text(), "TRANSPORTE");
  EXPECT_EQ(fantasia->text(), "ALFA");
  QTest::mouseClick(razao, Qt::LeftButton, {}, razao->rect().center());
  QTest::keyClick(razao, Qt::Key_Backspace);
  EXPECT_EQ(menu_->statusBar()->currentMessage(), "");
}

TEST_F(Menu, ChangeOfCompany) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181", 1, 1);
  Empresa(2, "BETA LOGISTICA", "45997418000153", 1, 1);
  Monta(1);
  QTest::mouseClick(menu_->Botao(EntradaMenu::Clientes), Qt::LeftButton);
  QTest::mouseClick(menu_->Botao(EntradaMenu::CTe), Qt::LeftButton);
  ASSERT_EQ(Abertas(), 2);

  proxima_ = 1;  // the same company again: nothing closes, nothing reloads
  QTest::mouseClick(menu_->Botao(EntradaMenu::TrocaEmpresa), Qt::LeftButton);
  EXPECT_EQ(Abertas(), 2);
  EXPECT_EQ(cargas_, 1);

  proxima_ = 2;
  QTest::mouseClick(menu_->Botao(EntradaMenu::TrocaEmpresa), Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Abertas(), 0);
  EXPECT_EQ(cargas_, 2);
  EXPECT_EQ(menu_->TextoPainel(0), "2 - EMPRESA 2");
  ASSERT_EQ(menu_->Area()->subWindowList().size(), 1);  // the tile window stays, minimised
  EXPECT_TRUE(menu_->Area()->subWindowList()[0]->isMinimized());
}

// A window that refuses to close (a pending edit the user keeps): the
// company does not change, and the user is told why.
TEST_F(Menu, ChangeOfCompanyWaitsForEveryWindowToClose) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181", 1, 1);
  Empresa(2, "BETA LOGISTICA", "45997418000153", 1, 1);
  struct Teimosa : QWidget {
    bool fecha = false;
    void closeEvent(QCloseEvent* e) override { fecha ? e->accept() : e->ignore(); }
  };
  Teimosa* teimosa = nullptr;
  Monta(1);
  menu_->Registra(EntradaMenu::Clientes, TelaMenu{[&] { return teimosa = new Teimosa; }, {}});
  menu_->Executa(EntradaMenu::CTe);
  QTest::mouseClick(menu_->Botao(EntradaMenu::Clientes), Qt::LeftButton);
  ASSERT_NE(teimosa, nullptr);
  ASSERT_EQ(Abertas(), 2);
  proxima_ = 2;
  QTest::mouseClick(menu_->Botao(EntradaMenu::TrocaEmpresa), Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(desfeitas_, 1);
  EXPECT_EQ(empresa_, 1);
  EXPECT_EQ(cargas_, 1);  // nothing reloaded for the other company
  EXPECT_EQ(menu_->TextoPainel(0), "1 - EMPRESA 1");
  EXPECT_EQ(Abertas(), 1);  // the CT-e window closed, the refusing one stays
  EXPECT_EQ(ai_.Textos().back(), "A empresa não foi trocada: feche as janelas abertas e tente novamente.");

  teimosa->fecha = true;
  QTest::mouseClick(menu_->Botao(EntradaMenu::TrocaEmpresa), Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(desfeitas_, 1);
  EXPECT_EQ(empresa_, 2);
  EXPECT_EQ(cargas_, 2);
  EXPECT_EQ(Abertas(), 0);
}

// The CT-e OS button says what enables it, as it starts grey for most companies.
TEST_F(Menu, CTeOSButtonTellsWhatEnablesIt) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181", 1, 0);
  Monta(1);
  QToolButton* os = menu_->Botao(EntradaMenu::CTeOS);
  EXPECT_FALSE(os->isEnabled());
  EXPECT_NE(os->toolTip().indexOf("número do CT-e OS"), -1) << os->toolTip().toStdString();
}

// The company's mail account, with its SMTP password, is guarded as the
// company's settings are.
TEST_F(Menu, MailSettingsNeedTheAdministratorPassword) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181", 1, 1);
  int abertas = 0;
  Monta(1);
  menu_->Registra(EntradaMenu::ConfigEmail, TelaMenu{{}, [&](QWidget*) { ++abertas; }});
  QMenu* config = menu_->findChild<QToolButton*>("btnConfig")->menu();
  QAction* email = nullptr;
  for (QAction* a : config->actions())
    if (a->text() == "Configurações de email") email = a;
  ASSERT_NE(email, nullptr);
  ai_.textos = {std::string("ana123"), std::nullopt};
  email->trigger();
  EXPECT_EQ(abertas, 0);
  EXPECT_EQ(ai_.Textos()[1], "Senha inválida!");
  ai_.textos = {std::string("chefe")};
  email->trigger();
  EXPECT_EQ(abertas, 1);
}

TEST_F(Menu, ReportsMenuAndUpdateProgram) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181", 0, 5);
  Monta(1);
  EXPECT_EQ(menu_->Botao(EntradaMenu::CTe)->toolTip(), "Emitir CT-e");
  QMenu* config = menu_->findChild<QToolButton*>("btnConfig")->menu();
  ASSERT_NE(config, nullptr);
  QAction* verificar = config->actions().last();
  EXPECT_EQ(verificar->text(), "Verificar se há atualização");
  // Missing: nothing is said and the program goes on.
  const size_t textos = ai_.Textos().size();
  verificar->trigger();
  EXPECT_EQ(ai_.Textos().size(), textos);
  EXPECT_TRUE(menu_->isVisible());
  EXPECT_EQ(desconexoes_, 0);
  // The build lays the structure updater beside the issuer: the check does not run it.
  const char* bin = std::getenv("DUNEL_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(bin) / "HalvorinAtualiza"));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(bin) / "Dunel"));
  std::ofstream(programa_ / "HalvorinAtualiza") << "#!/bin/sh\ntouch \"$(dirname \"$0\")/estrutura.txt\"\n";
  std::filesystem::permissions(programa_ / "HalvorinAtualiza", std::filesystem::perms::owner_all);
  verificar->trigger();
  EXPECT_EQ(ai_.Textos().size(), textos);

  // Present: started with no arguments in the program folder (this process
  // works elsewhere), while the issuer keeps its window and its database.
  ASSERT_NE(std::filesystem::current_path(), programa_);
  const std::filesystem::path registro = programa_ / "registro.txt";
  const std::filesystem::path programa = programa_ / "Atualizador_Sistemas";
  std::ofstream(programa) << "#!/bin/sh\n{ pwd; echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > registro.tmp\n"
                             "mv registro.tmp registro.txt\n";
  std::filesystem::permissions(programa, std::filesystem::perms::owner_all);
  verificar->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(registro); }, 60000));
  std::ifstream r(registro);
  std::string pasta, argumentos, resto;
  std::getline(r, pasta);
  std::getline(r, argumentos);
  EXPECT_EQ(std::filesystem::canonical(pasta), std::filesystem::canonical(programa_));
  EXPECT_EQ(argumentos, "0");
  EXPECT_FALSE(std::getline(r, resto)) << resto;
  EXPECT_EQ(ai_.Textos().size(), textos);
  EXPECT_TRUE(menu_->isVisible());
  EXPECT_EQ(desconexoes_, 0);
  EXPECT_EQ(backups_, 0);
  EXPECT_FALSE(std::filesystem::exists(programa_ / "estrutura.txt"));
}

// The company's settings open only after the administrator password, as
// editing a company from the selection does.
TEST_F(Menu, CompanySettingsNeedTheAdministratorPassword) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181", 1, 1);
  int abertas = 0;
  Monta(1);
  menu_->Registra(EntradaMenu::ConfigEmpresa, TelaMenu{{}, [&](QWidget*) { ++abertas; }});
  const int cargas = cargas_;
  ai_.textos = {std::string("ana123"), std::nullopt};
  menu_->Executa(EntradaMenu::ConfigEmpresa);
  EXPECT_EQ(abertas, 0);
  EXPECT_EQ(cargas_, cargas);
  EXPECT_EQ(ai_.Textos()[1], "Senha inválida!");
  ai_.textos = {std::string("chefe")};
  menu_->Executa(EntradaMenu::ConfigEmpresa);
  EXPECT_EQ(abertas, 1);
  EXPECT_EQ(cargas_, cargas + 1);  // the parameters are reloaded after the settings
}

// A CT-e OS number given in the company's settings enables its button at
// once, and its tile opens the screen even when the number came in another way.
TEST_F(Menu, CteOsEnabledInTheSettingsIsUsableAtOnce) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181", 0, 0);
  Monta(1);
  ASSERT_FALSE(menu_->Botao(EntradaMenu::CTeOS)->isEnabled());
  menu_->Registra(EntradaMenu::ConfigEmpresa, TelaMenu{{}, [&](QWidget*) {
                    Sql("UPDATE PARAMETROS_CTE SET CTEOS_NUMERO = 1 WHERE COD_EMP = 1");
                  }});
  ai_.textos = {std::string("chefe")};
  menu_->Executa(EntradaMenu::ConfigEmpresa);
  EXPECT_TRUE(menu_->Botao(EntradaMenu::CTeOS)->isEnabled());
  EXPECT_FALSE(menu_->Botao(EntradaMenu::CTe)->isEnabled());
  QTest::mouseClick(menu_->Botao(EntradaMenu::CTeOS), Qt::LeftButton);
  EXPECT_EQ(Abertas(), 1);

  Sql("UPDATE PARAMETROS_CTE SET NUMERO_INICIAL = 3 WHERE COD_EMP = 1");
  QTest::mouseClick(menu_->Atalhos()->Tiles()->Tile("dxTileControlCTE"), Qt::LeftButton);
  EXPECT_EQ(Abertas(), 2);
  EXPECT_TRUE(menu_->Botao(EntradaMenu::CTe)->isEnabled());
}

// "Sair" and closing the window both ask for the safety backup; No still
// disconnects and ends.
TEST_F(Menu, ExitAsksForTheBackupAndDisconnects) {
  Empresa(1, "TRANSPORTES ALFA", "11222333000181", 1, 1);
  Monta(1);
  ai_.respostas = {false};
  QTest::mouseClick(menu_->Botao(EntradaMenu::Sair), Qt::LeftButton);
  ASSERT_EQ(ai_.Textos(), std::vector<std::string>{"Deseja efetuar o backup de segurança agora?"});
  EXPECT_EQ(ai_.registros[0].titulo, "Backup de Segurança");
  EXPECT_EQ(ai_.registros[0].tipo, "CAIXAPERGUNTA");
  EXPECT_EQ(backups_, 0);
  EXPECT_EQ(desconexoes_, 1);
  EXPECT_FALSE(menu_->isVisible());

  Monta(1);
  ai_.registros.clear();
  ai_.respostas = {true};
  menu_->close();
  EXPECT_EQ(ai_.registros.size(), 1u);
  EXPECT_EQ(backups_, 1);
  EXPECT_EQ(desconexoes_, 2);
}

}  // namespace

namespace {

// The remembered name is typed over, however the box is entered (also a click
// into it where it already has the caret); a name with
// blanks before it that its column cannot hold is refused before the database.
TEST_F(Telas, LoginNameTypedOverTheRememberedOne) {
  platform::util::TMemIniFile ini((programa_ / kArquivoConfiguracao).string());
  ini.WriteString("ConfiguracaoLocal", "Usuario", "ANA");
  ini.UpdateFile();
  enum class Entra { NaAbertura, CliqueADireita, CliqueAoMeio };
  for (Entra entra : {Entra::NaAbertura, Entra::CliqueADireita, Entra::CliqueAoMeio}) {
    SCOPED_TRACE(static_cast<int>(entra));
    ai_.registros.clear();
    LoginLogic logic(*banco_, ai_, programa_);
    TFrmSenha janela(logic);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 60000));
    auto* usu = janela.findChild<QLineEdit*>("edtUsu");
    auto* senha = janela.findChild<QLineEdit*>("edtSenha");
    if (entra == Entra::CliqueADireita) {
      senha->setFocus(Qt::TabFocusReason);
      QTest::mouseClick(usu, Qt::LeftButton, {}, QPoint(usu->width() - 4, usu->height() / 2));
    }
    // Focused as the window opens, then clicked where a person clicks.
    if (entra == Entra::CliqueAoMeio) QTest::mouseClick(usu, Qt::LeftButton, {}, usu->rect().center());
    ASSERT_TRUE(usu->hasFocus());
    QTest::keyClicks(usu, "ANA");
    EXPECT_EQ(usu->text(), "ANA");
    QTest::keyClick(usu, Qt::Key_Return);
    QTest::keyClicks(senha, "ana123");
    QTest::keyClick(senha, Qt::Key_Return);
    EXPECT_EQ(janela.result(), QDialog::Accepted) << (ai_.registros.empty() ? "" : ai_.registros.back().texto);
  }
  ai_.registros.clear();
  LoginLogic logic(*banco_, ai_, programa_);
  TFrmSenha janela(logic);
  janela.show();
  QApplication::setActiveWindow(&janela);
  auto* usu = janela.findChild<QLineEdit*>("edtUsu");
  usu->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(usu, "        ADMINISTRA");
  QTest::keyClick(usu, Qt::Key_Return);
  QTest::keyClicks(janela.findChild<QLineEdit*>("edtSenha"), "chefe");
  QTest::keyClick(janela.findChild<QLineEdit*>("edtSenha"), Qt::Key_Return);
  ASSERT_EQ(ai_.registros.size(), 1u);
  EXPECT_EQ(ai_.registros[0].tipo, "INFO");
  EXPECT_EQ(ai_.registros[0].texto, "O usuário aceita no máximo 10 caracteres.");
  EXPECT_TRUE(janela.isVisible());
  EXPECT_EQ(usu->text(), "        ADMINISTRA");
  EXPECT_FALSE(logic.PodeFechar());
}

}  // namespace
