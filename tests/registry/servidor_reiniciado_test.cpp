// The Firebird server restarted under an open registration window: the list
// is read again and "Salvar" saves what was typed before the restart, on a
// new connection; nothing ends the program.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "janela_ativa.h"
#include "registry/pessoas/frm_cad_cliente.h"
#include "shell/dialogos/frm_dialog.h"
#include "registry_fixture.h"

namespace {

using namespace registry;

class ServidorReiniciado : public ::testing::Test {
protected:
  void SetUp() override {
    test_support::FirebirdProcess::Instance();
    if (!server_.Start()) GTEST_SKIP() << server_.Why();
    params_ = data_test::NewDatabaseFromReference(server_.DataFolder());
    params_.server = server_.Host();
    params_.user = "SYSDBA";
    params_.password = server_.Password();
    dm_ = std::make_unique<data::TDM>(server_.DataFolder(), ai_);
    dm_->Conectar(params_);
    data::iEmp = 1;
    data::iCodUsu = 1;
    Exec("INSERT INTO USUARIO (COD_USU, NOME_USU, SENHA_USU, COD_GRUPO) VALUES (1, 'ADMIN', '" +
         data::HashSenha("admin") + "', 1)");
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) VALUES (1, 'J', 'CLIENTE ANTES')");
  }
  void TearDown() override {
    dm_.reset();
    data::LimpaContextoLogin();
  }
  void Exec(const std::string& sql) { platform::db::TQuery(dm_->TRPrinc(), sql).ExecSQL(); }
  std::string Valor(const std::string& sql) {
    platform::db::TQuery q(dm_->TRAux(), sql);
    q.Open();
    return q.Eof() ? std::string() : q.Field(0).AsString();
  }
  void Digita(QWidget& janela, const char* caixa, const QString& texto) {
    auto* e = janela.findChild<QLineEdit*>(caixa);
    ASSERT_NE(e, nullptr) << caixa;
    QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, texto);
  }

  test_support::FirebirdServer server_;
  platform::db::TConnectionParams params_;
  app::ScriptedAskInform ai_;
  std::unique_ptr<data::TDM> dm_;
};

TEST_F(ServidorReiniciado, WhatWasTypedBeforeTheRestartIsSavedAfterIt) {
  auto janela = std::make_unique<TfrmCadCliente>(*dm_, ai_);
  ASSERT_TRUE(registry_test::Ativa(*janela));
  QTest::mouseClick(janela->findChild<QToolButton*>("novo"), Qt::LeftButton);
  Digita(*janela, "edtRAZAO", "CLIENTE DEPOIS");

  ASSERT_TRUE(server_.Restart()) << server_.Why();

  // "Salvar" right after typing, on the connection the restart cut.
  QTest::mouseClick(janela->findChild<QToolButton*>("gravar"), Qt::LeftButton);
  const auto ultimo = [&] { return ai_.registros.empty() ? std::string() : ai_.registros.back().texto + " / " +
                                                                               ai_.registros.back().detalhes; };
  EXPECT_EQ(janela->Logic().DSPadrao().State(), platform::db::TDataSetState::dsBrowse) << ultimo();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE WHERE NOME_CLI = 'CLIENTE DEPOIS'"), "1") << ultimo();
  EXPECT_TRUE(ai_.registros.empty()) << ultimo();

  // Another restart while the list is shown: its filter reads it again.
  ASSERT_TRUE(server_.Restart()) << server_.Why();
  ai_.registros.clear();
  auto* filtro = janela->findChild<QAbstractButton*>("btnFiltro");
  ASSERT_NE(filtro, nullptr);
  QTest::mouseClick(filtro, Qt::LeftButton, {}, filtro->rect().center());
  auto* grade = janela->findChild<QAbstractItemView*>("VisualizaConsulta");
  ASSERT_NE(grade, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return grade->model()->rowCount() == 2; }, 60000)) << ultimo();
  EXPECT_TRUE(ai_.registros.empty()) << ultimo();
  EXPECT_TRUE(janela->isVisible());
}

// A list longer than its first page keeps a cursor open on the connection
// the restart cuts. A save after the restart writes the row once and says
// nothing; the list, scrolled to its end, reads on over a fresh connection,
// and "Atualizar" after another restart reads it again, also with a row
// another connection added meanwhile: no box at any step.
TEST_F(ServidorReiniciado, ALongListComesBackWithItsServer) {
  Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) SELECT 100 + N, 'J', 'CLIENTE ' || N FROM "
       "(SELECT ROW_NUMBER() OVER () AS N FROM (SELECT FIRST 30 1 AS X FROM MUNICIPIOS) A "
       "CROSS JOIN (SELECT FIRST 20 1 AS X FROM MUNICIPIOS) B)");
  app::TLigaAvisos avisos(ai_);
  auto janela = std::make_unique<TfrmCadCliente>(*dm_, ai_);
  ASSERT_TRUE(registry_test::Ativa(*janela));
  auto* grade = janela->findChild<QAbstractItemView*>("VisualizaConsulta");
  ASSERT_NE(grade, nullptr);
  auto& ds = janela->Logic().DSPadrao();
  ASSERT_TRUE(ds.CanFetchMore());
  const auto ditos = [&] {
    std::string r;
    for (const auto& x : ai_.registros) r += x.tipo + ": " + x.texto + " / " + x.detalhes + "\n";
    return r;
  };

  ASSERT_TRUE(server_.Restart()) << server_.Why();
  QTest::mouseClick(janela->findChild<QToolButton*>("alterar"), Qt::LeftButton);
  Digita(*janela, "edtRAZAO", "CLIENTE GRAVADO DEPOIS");
  auto* gravar = janela->findChild<QToolButton*>("gravar");
  QTest::mouseClick(gravar, Qt::LeftButton, {}, gravar->rect().center());
  QApplication::processEvents();
  EXPECT_EQ(ds.State(), platform::db::TDataSetState::dsBrowse) << ditos();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE WHERE NOME_CLI = 'CLIENTE GRAVADO DEPOIS'"), "1") << ditos();
  EXPECT_TRUE(ai_.registros.empty()) << ditos();

  // To the end of the list, as Ctrl+End takes the clerk there.
  QTabWidget* paginas = janela->findChild<QTabWidget*>("Paginas");
  ASSERT_NE(paginas, nullptr);
  QTest::mouseClick(paginas->tabBar(), Qt::LeftButton, {}, paginas->tabBar()->tabRect(0).center());
  ASSERT_EQ(paginas->currentIndex(), 0);
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(0, 1)).center());
  EXPECT_TRUE(QTest::qWaitFor([&] {
    QTest::keyClick(grade, Qt::Key_End, Qt::ControlModifier);
    return grade->model()->rowCount() == 601 || !ai_.registros.empty();
  }, 60000)) << grade->model()->rowCount();
  EXPECT_TRUE(ai_.registros.empty()) << ditos();

  ASSERT_TRUE(server_.Restart()) << server_.Why();
  Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) VALUES (2, 'J', 'CLIENTE DE OUTRA CONEXAO')");
  auto* atualizar = janela->findChild<QToolButton*>("Atualizar");
  ASSERT_TRUE(atualizar->isEnabled());
  QTest::mouseClick(atualizar, Qt::LeftButton, {}, atualizar->rect().center());
  QApplication::processEvents();
  EXPECT_TRUE(ai_.registros.empty()) << ditos();
  EXPECT_EQ(ds.State(), platform::db::TDataSetState::dsBrowse);
  EXPECT_TRUE(ds.Locate("COD_CLI", 2));
  EXPECT_TRUE(atualizar->isEnabled());
  EXPECT_TRUE(janela->findChild<QToolButton*>("novo")->isEnabled());
}

// The server down when "Salvar" is clicked: the clerk is told in Portuguese,
// the row stays as typed; the server back, "Salvar" again saves it.
TEST_F(ServidorReiniciado, ServerDownAtTheSaveKeepsWhatWasTypedForTheNextTry) {
  auto janela = std::make_unique<TfrmCadCliente>(*dm_, ai_);
  ASSERT_TRUE(registry_test::Ativa(*janela));
  auto* gravar = janela->findChild<QToolButton*>("gravar");
  QTest::mouseClick(janela->findChild<QToolButton*>("novo"), Qt::LeftButton);
  Digita(*janela, "edtRAZAO", "CLIENTE SEM SERVIDOR");

  server_.Halt();
  QTest::mouseClick(gravar, Qt::LeftButton, {}, gravar->rect().center());
  ASSERT_FALSE(ai_.registros.empty());
  const std::string dito = ai_.registros.back().texto + "\n" + ai_.registros.back().detalhes;
  EXPECT_TRUE(dito.find(platform::db::kServidorInacessivel) != std::string::npos ||
              dito.find(platform::db::kConexaoPerdida) != std::string::npos)
      << dito;
  EXPECT_EQ(dito.find("Unable to complete"), std::string::npos) << dito;
  EXPECT_EQ(janela->Logic().DSPadrao().State(), platform::db::TDataSetState::dsInsert);
  EXPECT_EQ(janela->findChild<QLineEdit*>("edtRAZAO")->text(), QStringLiteral("CLIENTE SEM SERVIDOR"));

  ASSERT_TRUE(server_.Resume()) << server_.Why();
  ai_.registros.clear();
  QTest::mouseClick(gravar, Qt::LeftButton, {}, gravar->rect().center());
  EXPECT_EQ(janela->Logic().DSPadrao().State(), platform::db::TDataSetState::dsBrowse)
      << (ai_.registros.empty() ? std::string() : ai_.registros.back().texto + " / " + ai_.registros.back().detalhes);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE WHERE NOME_CLI = 'CLIENTE SEM SERVIDOR'"), "1");
}

// The server down when a window is opened, as the menu opens it from a
// click: the notice is headed by what happened to the server (in Portuguese),
// not by a bare "could not be done" that speaks of what was typed; the
// program goes on, and the same click opens the window once the server is back.
TEST_F(ServidorReiniciado, ServerDownWhenAWindowIsOpenedIsHeadedByTheServer) {
  app::TLigaAvisos avisos(ai_);
  std::unique_ptr<TfrmCadCliente> janela;
  QPushButton menu("Clientes");
  QObject::connect(&menu, &QPushButton::clicked, [&] {
    auto nova = std::make_unique<TfrmCadCliente>(*dm_, ai_);
    nova->setAttribute(Qt::WA_DeleteOnClose, false);
    nova->show();
    janela = std::move(nova);
  });
  menu.show();
  server_.Halt();
  ai_.registros.clear();
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.rect().center());
  ASSERT_FALSE(ai_.registros.empty());
  const auto& r = ai_.registros.back();
  EXPECT_EQ(r.tipo, "ERRO");
  EXPECT_TRUE(r.texto.find(platform::db::kServidorInacessivel) != std::string::npos ||
              r.texto.find(platform::db::kConexaoPerdida) != std::string::npos)
      << r.texto << " / " << r.detalhes;
  EXPECT_EQ(r.texto.find("digitado"), std::string::npos) << r.texto;

  ASSERT_TRUE(server_.Resume()) << server_.Why();
  ai_.registros.clear();
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.rect().center());
  ASSERT_NE(janela, nullptr) << (ai_.registros.empty() ? std::string() : ai_.registros.back().texto);
  auto* grade = janela->findChild<QAbstractItemView*>("VisualizaConsulta");
  ASSERT_NE(grade, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return grade->model()->rowCount() == 1; }, 60000));
  EXPECT_TRUE(ai_.registros.empty()) << ai_.registros.back().texto;
}

}  // namespace
