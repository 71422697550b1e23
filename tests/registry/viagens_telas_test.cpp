// The trip, cost-centre, product, unit and trip report forms bound to their
// logic over a real embedded database, offscreen; under xvfb also saved as
// pictures in DUNEL_SCREENSHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/data_grid.h"
#include "platform/ui/recusa.h"
#include "registry/frm_consulta.h"
#include "registry/viagens/cad_centro_custo.h"
#include "registry/viagens/frm_cad_centro_custo.h"
#include "registry/viagens/frm_cad_viagem.h"
#include "registry/viagens/frm_rel_viagem.h"
#include "janela_ativa.h"
#include "no_modal.h"
#include "registry_fixture.h"
#include "shell/controles.h"

namespace {

using namespace registry;
using platform::db::TDataSetState;
using registry_test::NoModal;

void Foto(QWidget* w, const char* nome) {
  const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
  if (pasta.isEmpty()) return;
  QApplication::processEvents();
  std::filesystem::create_directories(pasta.toStdString());
  const QString arquivo = QString::fromUtf8(pasta) + "/" + nome + ".png";
  ASSERT_TRUE(w->grab().save(arquivo)) << arquivo.toStdString();
}

class TelasViagem : public registry_test::Cadastro {
protected:
  template <class T>
  T* Filho(QWidget& w, const char* nome) {
    T* f = w.findChild<T*>(nome);
    EXPECT_NE(f, nullptr) << nome;
    return f;
  }
  void Digita(QLineEdit* e, const char* texto) {
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, texto);
    QTest::keyClick(e, Qt::Key_Tab);
  }
  // The trip window over trip 1 (vehicle 1, from Curitiba to Joinville),
  // shown and active.
  std::unique_ptr<TfrmCadViagem> JanelaDaViagem(const std::vector<std::string>& lancamentos = {}) {
    Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
    Exec("INSERT INTO VIAGEM (COD_EMP, COD_VIAGEM, COD_VEICULO, ORIGEM, DESTINO, DATA_SAIDA, DATA_RETORNO) "
         "VALUES (1, 1, 1, 4106902, 4209102, '2026-01-01', '2026-01-02')");
    // Entries as "ORDEM, CONTA, DC, VALOR".
    for (const auto& l : lancamentos)
      Exec("INSERT INTO ITENS_VIAGEM (COD_EMP, COD_VIAGEM, ORDEM, CONTA, DC, VALOR) VALUES (1, 1, " + l + ")");
    auto janela = std::make_unique<TfrmCadViagem>(*dm_, ai_);
    EXPECT_TRUE(registry_test::Ativa(*janela));
    return janela;
  }
  // As a clerk reaches a trip's entries: the "Manutenção" tab clicked (the
  // trip is then being changed), "Salvar" (which starts a new entry), and
  // the page scrolled to the entries.
  void AbreLancamentos(TfrmCadViagem& janela) {
    auto* abas = Filho<QTabWidget>(janela, "Paginas");
    QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(1).center());
    ASSERT_EQ(abas->currentIndex(), 1);
    QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
    ASSERT_TRUE(janela.Viagem().ItemInserindo()) << Ultima();
    auto* rolagem = Filho<QScrollArea>(janela, "sTabSheet2");
    rolagem->ensureWidgetVisible(Filho<QWidget>(janela, "gradeItens"));
    QApplication::processEvents();
  }
  // A click (or a double click) at the middle of a grid's row, as a person clicks it.
  void ClicaLinha(QTableView* grade, int linha, bool duplo = false) {
    const QRect r = grade->visualRect(grade->model()->index(linha, 0));
    ASSERT_TRUE(r.isValid()) << linha;
    if (!duplo) return QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, r.center());
    // Through the window, as the platform delivers it: press, release, then the double click.
    QWidget* w = grade->window();
    QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, grade->viewport()->mapTo(w, r.center()));
  }
  // The account, then a new entry's value typed, and "Salvar" right after the value.
  void Lanca(QWidget& janela, const char* conta, const char* valor) {
    auto* c = Filho<QLineEdit>(janela, "edtConta");
    QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    QTest::keyClicks(c, conta);
    QTest::keyClick(c, Qt::Key_Tab);
    auto* v = Filho<QWidget>(janela, "edtValor");
    QTest::mouseClick(v, Qt::LeftButton, {}, v->rect().center());
    QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(v, valor);
    QTest::mouseClick(Filho<QPushButton>(janela, "btnSalvar"), Qt::LeftButton);
  }
};

TEST_F(TelasViagem, TripFormSavesATripAndItsEntry) {
  Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
  Exec("INSERT INTO VIAGEM (COD_EMP, COD_VIAGEM, COD_VEICULO, DATA_SAIDA, DATA_RETORNO, KM_FINAL) "
       "VALUES (1, 1, 1, '2026-01-01', '2026-01-02', 15200)");
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO) VALUES (1, '302003', 'PEDAGIO')");
  TfrmCadViagem janela(*dm_, ai_);
  janela.setAttribute(Qt::WA_DeleteOnClose, false);
  janela.resize(1100, 760);
  janela.show();
  QApplication::setActiveWindow(&janela);
  Foto(&janela, "cadastro_viagem_lista");
  QTest::mouseClick(Filho<QToolButton>(janela, "novo"), Qt::LeftButton);
  auto& v = janela.Viagem();
  ASSERT_EQ(v.QViagem().State(), TDataSetState::dsInsert);
  EXPECT_FALSE(Filho<QGroupBox>(janela, "pnItens")->isEnabled());
  for (const char* nome : {"cbOrigem", "cbDestino"}) {
    auto* c = Filho<QComboBox>(janela, nome);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Down);
  }
  Digita(Filho<QLineEdit>(janela, "edtVeiculo"), "1");
  EXPECT_EQ(v.QViagem().FieldByName("KM_INICIAL").AsInteger(), 15200);
  EXPECT_EQ(v.PlacaVeiculo(), "ABC1234");
  v.QViagem().SetField("DATA_SAIDA", QDate(2026, 2, 1));
  Foto(&janela, "cadastro_viagem_edicao");
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  ASSERT_EQ(v.QViagem().State(), TDataSetState::dsBrowse) << Ultima();
  EXPECT_TRUE(Filho<QGroupBox>(janela, "pnItens")->isEnabled());
  ASSERT_TRUE(v.ItemInserindo());
  Digita(Filho<QLineEdit>(janela, "edtConta"), "302003");
  EXPECT_EQ(v.Item.descConta, "PEDAGIO");
  Filho<QWidget>(janela, "edtValor")->setFocus();
  QTest::keyClicks(Filho<QWidget>(janela, "edtValor"), "35");
  QTest::mouseClick(Filho<QPushButton>(janela, "btnSalvar"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM ITENS_VIAGEM WHERE COD_VIAGEM = 2 AND CONTA = '302003'"), "1") << Ultima();
  Foto(&janela, "cadastro_viagem_lancamentos");
}

// A code no row has, typed into the trip's vehicle box or an entry's account
// box and left by a click into the next box: nothing opens, what is typed
// next goes into that box, the code stays in its own, marked with why.
// "Salvar" then refuses it in a message, puts the caret there and writes
// nothing.
TEST_F(TelasViagem, ACodeNoRowHasIsMarkedInItsBoxAndRefusedAtTheSave) {
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO) VALUES (1, '302003', 'PEDAGIO')");
  struct Caso {
    const char* nome;
    bool lancamento;
    const char *caixa, *codigo, *seguinte, *texto, *motivo, *salvar, *gravado;
  } casos[] = {
      {"veiculo da viagem", false, "edtVeiculo", "7", "edtKM_FINAL", "15300", "Veículo não cadastrado", "gravar",
       "SELECT COD_VEICULO || '|' || COALESCE(KM_FINAL, 0) FROM VIAGEM WHERE COD_VIAGEM = 1"},
      {"conta do lancamento", true, "edtConta", "309999", "edtValor", "35", "Centro de custo não cadastrado",
       "btnSalvar", "SELECT COUNT(*) FROM ITENS_VIAGEM"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec("DELETE FROM VIAGEM");
    Exec("DELETE FROM VEICULOS");
    auto janela = JanelaDaViagem();
    if (c.lancamento) {
      ASSERT_NO_FATAL_FAILURE(AbreLancamentos(*janela));
    } else {
      auto* abas = Filho<QTabWidget>(*janela, "Paginas");
      QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(1).center());
      ASSERT_TRUE(janela->Viagem().Editando());
    }
    const std::string antes = Valor(c.gravado);
    ai_.registros.clear();
    auto* caixa = Filho<QLineEdit>(*janela, c.caixa);
    auto* seguinte = Filho<QWidget>(*janela, c.seguinte);
    auto* textoSeguinte = qobject_cast<QLineEdit*>(seguinte) ? qobject_cast<QLineEdit*>(seguinte)
                                                             : seguinte->findChild<QLineEdit*>();
    ASSERT_TRUE(caixa && textoSeguinte);
    QTest::mouseClick(caixa, Qt::LeftButton, {}, caixa->rect().center());
    QTest::keyClick(caixa, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(caixa, c.codigo);
    QTest::mouseClick(seguinte, Qt::LeftButton, {}, seguinte->rect().center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), c.texto);
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(QApplication::focusWidget() == seguinte || QApplication::focusWidget() == textoSeguinte);
    EXPECT_EQ(textoSeguinte->text().remove('.'), c.texto);
    EXPECT_EQ(caixa->text(), c.codigo);
    EXPECT_EQ(platform::ui::MotivoRecusa(caixa).toStdString(), c.motivo);
    QWidget* salvar = Filho<QWidget>(*janela, c.salvar);
    QTest::mouseClick(salvar, Qt::LeftButton, {}, salvar->rect().center());
    ASSERT_EQ(ai_.registros.size(), 1u);
    EXPECT_EQ(Ultima(), std::string("INFO|Murvalta|") + c.motivo);
    EXPECT_EQ(QApplication::focusWidget(), caixa);
    EXPECT_EQ(caixa->text(), c.codigo);
    EXPECT_EQ(Valor(c.gravado), antes);
  }
}

// Once saved, the vehicle and driver boxes are closed like the rest; "Novo"
// after a browsed trip leaves none of that trip on screen.
TEST_F(TelasViagem, TripBoxesFollowTheTripAndNewShowsNothingOfTheLastOne) {
  Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
  Exec("INSERT INTO FUNCIONARIO (COD_FUN, NOME_FUN) VALUES (7, 'JOAO MOTORISTA')");
  Exec("INSERT INTO VIAGEM (COD_EMP, COD_VIAGEM, COD_VEICULO, COD_FUN, ORIGEM, DESTINO, DATA_SAIDA, DATA_RETORNO) "
       "VALUES (1, 1, 1, 7, 3550308, 3304557, '2026-01-01', '2026-01-02')");
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO) VALUES (1, '302003', 'PEDAGIO')");
  Exec("INSERT INTO ITENS_VIAGEM (COD_EMP, COD_VIAGEM, ORDEM, CONTA, DC, VALOR) VALUES (1, 1, 1, '302003', 'D', 35)");
  TfrmCadViagem janela(*dm_, ai_);
  janela.setAttribute(Qt::WA_DeleteOnClose, false);
  janela.resize(1100, 760);
  janela.show();
  QApplication::setActiveWindow(&janela);
  auto* veiculo = Filho<QLineEdit>(janela, "edtVeiculo");
  auto* motorista = Filho<QLineEdit>(janela, "edtMotorista");
  auto* grade = Filho<QWidget>(janela, "gradeItens");
  auto linhas = [&] { return janela.Viagem().QItens().RecordCount(); };
  EXPECT_EQ(veiculo->text(), "1");
  EXPECT_EQ(linhas(), 1);
  EXPECT_FALSE(veiculo->isEnabled());
  QTest::mouseClick(Filho<QToolButton>(janela, "alterar"), Qt::LeftButton);
  EXPECT_TRUE(veiculo->isEnabled());
  EXPECT_TRUE(motorista->isEnabled());
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  ASSERT_EQ(janela.Viagem().QViagem().State(), TDataSetState::dsBrowse) << Ultima();
  EXPECT_FALSE(veiculo->isEnabled());
  EXPECT_FALSE(motorista->isEnabled());
  EXPECT_FALSE(Filho<QLineEdit>(janela, "edtDataSaida")->isEnabled());

  QTest::mouseClick(Filho<QToolButton>(janela, "novo"), Qt::LeftButton);
  ASSERT_EQ(janela.Viagem().QViagem().State(), TDataSetState::dsInsert);
  EXPECT_TRUE(veiculo->text().isEmpty());
  EXPECT_EQ(janela.Viagem().PlacaVeiculo(), "");
  EXPECT_EQ(janela.Viagem().NomeMotorista(), "");
  for (QLabel* l : janela.findChildren<QLabel*>()) {
    EXPECT_NE(l->text(), "ABC1234");
    EXPECT_NE(l->text(), "JOAO MOTORISTA");
  }
  EXPECT_EQ(linhas(), 0);
  (void)grade;
}

// The observation typed, then the clerk opens the menu and clicks into
// another tab of the work area: the trip is not saved behind his back, it
// stays being changed. Back
// in the window, leaving the observation for another box saves it.
TEST_F(TelasViagem, ObservationLeftForAnotherTabLeavesTheTripPending) {
  Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
  Exec("INSERT INTO VIAGEM (COD_EMP, COD_VIAGEM, COD_VEICULO, ORIGEM, DESTINO, DATA_SAIDA, DATA_RETORNO) "
       "VALUES (1, 1, 1, 4106902, 4209102, '2026-01-01', '2026-01-02')");
  QMdiArea area;
  auto* janela = new TfrmCadViagem(*dm_, ai_);
  QMdiSubWindow* sub = area.addSubWindow(janela);
  auto* outra = new QLineEdit;
  outra->setObjectName("outraAba");
  area.addSubWindow(outra);
  area.resize(1300, 900);
  area.show();
  area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area, 60000));
  area.setActiveSubWindow(sub);
  sub->resize(1100, 760);
  QTest::mouseClick(Filho<QToolButton>(*janela, "alterar"), Qt::LeftButton);
  ASSERT_EQ(janela->Viagem().QViagem().State(), TDataSetState::dsEdit) << Ultima();
  auto* obs = Filho<QLineEdit>(*janela, "edtOBS");
  QTest::mouseClick(obs, Qt::LeftButton, {}, obs->rect().center());
  QTest::keyClicks(obs, "EM ANDAMENTO");
  ASSERT_TRUE(obs->hasFocus());

  // The main window's menu opened over it and left, as to reach "Backup".
  {
    QMenu menu(&area);
    menu.addAction("Backup/Restauração Banco");
    menu.popup(area.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, 60000));
    QTest::keyClick(&menu, Qt::Key_Escape);
  }
  EXPECT_EQ(Valor("SELECT COALESCE(OBS, '') FROM VIAGEM WHERE COD_VIAGEM = 1"), "") << Ultima();
  EXPECT_EQ(janela->Viagem().QViagem().State(), TDataSetState::dsEdit);

  QTest::mouseClick(outra, Qt::LeftButton, {}, outra->rect().center());
  ASSERT_TRUE(outra->hasFocus());
  EXPECT_EQ(Valor("SELECT COALESCE(OBS, '') FROM VIAGEM WHERE COD_VIAGEM = 1"), "") << Ultima();
  EXPECT_EQ(janela->Viagem().QViagem().State(), TDataSetState::dsEdit);
  EXPECT_EQ(obs->text(), "EM ANDAMENTO");

  // Back in the trip, "Salvar" saves what was typed.
  area.setActiveSubWindow(sub);
  QTest::mouseClick(Filho<QToolButton>(*janela, "gravar"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT OBS FROM VIAGEM WHERE COD_VIAGEM = 1"), "EM ANDAMENTO") << Ultima();
  EXPECT_EQ(janela->Viagem().QViagem().State(), TDataSetState::dsBrowse);

  // Tab out of the observation saves, as it always did.
  QTest::mouseClick(Filho<QToolButton>(*janela, "alterar"), Qt::LeftButton);
  ASSERT_EQ(janela->Viagem().QViagem().State(), TDataSetState::dsEdit) << Ultima();
  QTest::mouseClick(obs, Qt::LeftButton, {}, obs->rect().center());
  QTest::keyClick(obs, Qt::Key_End);
  QTest::keyClicks(obs, " E FIM");
  QTest::keyClick(obs, Qt::Key_Tab);
  EXPECT_EQ(Valor("SELECT OBS FROM VIAGEM WHERE COD_VIAGEM = 1"), "EM ANDAMENTO E FIM") << Ultima();
  EXPECT_EQ(janela->Viagem().QViagem().State(), TDataSetState::dsBrowse);
}

// The cost-centre lookup leads with the account number that the trip's
// "Centro Custo" box takes, not the internal code.
TEST_F(TelasViagem, CostCentreLookupShowsTheAccountFirst) {
  TCadCentroCustoLogic chart(*dm_, ai_);
  TConsNovoLogic c(*dm_, ConfigConsCentroCusto());
  TFrmConsNovo janela(c);
  janela.show();
  QApplication::setActiveWindow(&janela);
  auto* grade = janela.findChild<platform::ui::DataGrid*>();
  ASSERT_NE(grade, nullptr);
  QTest::mouseClick(Filho<QPushButton>(janela, "BtnOK"), Qt::LeftButton);
  ASSERT_GT(grade->model()->rowCount(), 0);
  EXPECT_EQ(grade->model()->headerData(0, Qt::Horizontal).toString(), "Conta");
  EXPECT_EQ(grade->model()->index(0, 0).data().toString().remove('.').size(), 6);
}

TEST_F(TelasViagem, CostCentreFormStartsANewAccountAndSavesIt) {
  TfrmCadCentroCusto janela(*dm_, ai_, 0);
  janela.show();
  QApplication::setActiveWindow(&janela);
  EXPECT_FALSE(Filho<QPushButton>(janela, "btnNovo")->isEnabled());
  EXPECT_TRUE(Filho<QPushButton>(janela, "btnGravar")->isEnabled());
  EXPECT_EQ(Filho<QComboBox>(janela, "cbCombustivel")->currentText(), "NAO");
  auto* conta = Filho<QLineEdit>(janela, "edtConta");
  conta->setFocus();
  conta->setCursorPosition(0);
  QTest::keyClicks(conta, "501002");
  Digita(Filho<QLineEdit>(janela, "edtDescricao"), "frete extra");
  Foto(&janela, "cadastro_centro_custo");
  QTest::mouseClick(Filho<QPushButton>(janela, "btnGravar"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT DESCRICAO FROM CENTRO_CUSTO WHERE CONTA = '501002'"), "FRETE EXTRA") << Ultima();
  EXPECT_TRUE(Filho<QPushButton>(janela, "btnAlterar")->isEnabled());
  EXPECT_TRUE(Filho<QLineEdit>(janela, "edtDescricao")->isReadOnly());
}

// An account already in the chart is refused, naming the one that holds it.
TEST_F(TelasViagem, CostCentreFormRefusesAnAccountAlreadyInTheChart) {
  TfrmCadCentroCusto janela(*dm_, ai_, 0);
  janela.show();
  QApplication::setActiveWindow(&janela);
  const std::string antes = Valor("SELECT COUNT(*) FROM CENTRO_CUSTO");
  auto* conta = Filho<QLineEdit>(janela, "edtConta");
  conta->setFocus();
  conta->setCursorPosition(0);
  QTest::keyClicks(conta, "301001");
  Digita(Filho<QLineEdit>(janela, "edtDescricao"), "diesel");
  QTest::mouseClick(Filho<QPushButton>(janela, "btnGravar"), Qt::LeftButton);
  ASSERT_FALSE(ai_.registros.empty());
  EXPECT_EQ(ai_.registros.back().texto, "Conta já cadastrada no plano de contas: 3.01.001 - COMBUSTIVEL");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CENTRO_CUSTO"), antes);
  EXPECT_TRUE(Filho<QPushButton>(janela, "btnGravar")->isEnabled());
}

TEST_F(TelasViagem, ProductAndUnitForms) {
  {
    TfrmCadUnidadeMed janela(*dm_, ai_, 0);
    janela.show();
    QApplication::setActiveWindow(&janela);
    Digita(Filho<QLineEdit>(janela, "edtDescricao"), "LITRO");
    QTest::mouseClick(Filho<QPushButton>(janela, "btnGravar"), Qt::LeftButton);
    EXPECT_EQ(Valor("SELECT CODIGO || DESCRICAO FROM UNIDADE_MEDIDA"), "1LITRO") << Ultima();
    EXPECT_EQ(Filho<QLineEdit>(janela, "edtCodigo")->text(), "1");  // the code given is shown
  }
  TfrmCadProdViagem janela(*dm_, ai_, 0);
  janela.show();
  QApplication::setActiveWindow(&janela);
  // The code box takes no typing, and looks it: grey and passed over by Tab.
  auto* codigo = Filho<QLineEdit>(janela, "edtCodigo");
  EXPECT_TRUE(codigo->isReadOnly());
  EXPECT_EQ(codigo->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(codigo->palette().color(QPalette::Base), app::CorReadOnly);
  EXPECT_NE(Filho<QLineEdit>(janela, "edtNome")->palette().color(QPalette::Base), app::CorReadOnly);
  Digita(Filho<QLineEdit>(janela, "edtNome"), "DIESEL");
  EXPECT_NE(QApplication::focusWidget(), codigo);
  Digita(Filho<QLineEdit>(janela, "edtUnidade"), "1");
  EXPECT_EQ(janela.Logica().edtDescUnidade, "LITRO");
  Foto(&janela, "cadastro_produto_viagem");
  QTest::mouseClick(Filho<QPushButton>(janela, "btnGravar"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT NOME_PRO || UNIDADE_MED FROM VIAGEM_PRODUTO"), "DIESEL1") << Ultima();
}

// A unit code no unit has, left by a click into the name box: nothing opens,
// the name typed there goes into its box, the unit keeps its code, marked
// with why. "Salvar" then refuses it in a message, puts the caret there and
// writes no product.
TEST_F(TelasViagem, ProductFormMarksAnUnknownUnitAndTheSaveRefusesIt) {
  Exec("INSERT INTO UNIDADE_MEDIDA (CODIGO, DESCRICAO) VALUES (1, 'LITRO')");
  TfrmCadProdViagem janela(*dm_, ai_, 0);
  ASSERT_TRUE(registry_test::Ativa(janela));
  auto* nome = Filho<QLineEdit>(janela, "edtNome");
  auto* unidade = Filho<QLineEdit>(janela, "edtUnidade");
  ai_.registros.clear();
  QTest::mouseClick(unidade, Qt::LeftButton, {}, unidade->rect().center());
  QTest::keyClicks(unidade, "9");
  QTest::mouseClick(nome, Qt::LeftButton, {}, nome->rect().center());
  QTest::keyClicks(nome, "DIESEL");
  EXPECT_TRUE(ai_.registros.empty()) << Ultima();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), nome);
  EXPECT_EQ(nome->text(), "DIESEL");
  EXPECT_EQ(unidade->text(), "9");
  EXPECT_EQ(platform::ui::MotivoRecusa(unidade), "Unidade de medida não cadastrado");
  auto* gravar = Filho<QPushButton>(janela, "btnGravar");
  QTest::mouseClick(gravar, Qt::LeftButton, {}, gravar->rect().center());
  ASSERT_EQ(ai_.registros.size(), 1u) << Ultima();
  EXPECT_EQ(ai_.registros.back().texto, "Informe o código de uma unidade de medida cadastrada.");
  EXPECT_EQ(QApplication::focusWidget(), unidade);
  EXPECT_EQ(unidade->text(), "9");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM VIAGEM_PRODUTO"), "0");
  // Closed with the caret still in the unit box: nothing reaches the window's parts gone.
}

// The entry grid acts on the row the clerk clicked: "Excluir" after a click
// on the second row deletes the second entry, a double click on a row opens
// that entry; and deleting an entry asks the trip's own delete right.
TEST_F(TelasViagem, EntryGridActsOnTheClickedRowAndDeleteAsksTheRight) {
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO, DEBCRED) VALUES (1, '302003', 'PEDAGIO', 0)");
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO, DEBCRED) VALUES (2, '301003', 'LAVAGEM', 0)");
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO, DEBCRED) VALUES (3, '202002', 'TOTAL DA VIAGEM', 1)");
  auto janela = JanelaDaViagem({"1, '202002', 'C', 6000", "2, '302003', 'D', 35", "3, '301003', 'D', 80"});
  auto& v = janela->Viagem();
  AbreLancamentos(*janela);
  QTest::mouseClick(Filho<QPushButton>(*janela, "btnCancItem"), Qt::LeftButton);
  auto* grade = Filho<QTableView>(*janela, "gradeItens");
  auto ordens = [&] { return Valor("SELECT LIST(ORDEM, ',') FROM (SELECT ORDEM FROM ITENS_VIAGEM ORDER BY ORDEM)"); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return grade->model()->rowCount() == 3; }, 60000));


  // A clerk whose group may change trips but not delete them deletes no entry.
  Entra(2);
  Direitos(data::funcoes::Viagens, "S", "S", "N");
  ClicaLinha(grade, 1);
  ai_.respostas = {true};
  QTest::mouseClick(Filho<QPushButton>(*janela, "btnExcluiItens"), Qt::LeftButton);
  EXPECT_EQ(Ultima(), "INFO|Murvalta - Permissões|Você não tem permissão para esta função");
  EXPECT_EQ(ordens(), "1,2,3");

  Direitos(data::funcoes::Viagens, "N", "N", "S");
  ai_.respostas = {true};
  ClicaLinha(grade, 1);
  QTest::mouseClick(Filho<QPushButton>(*janela, "btnExcluiItens"), Qt::LeftButton);
  EXPECT_EQ(Ultima(), "PERGUNTA|Controle de Viagem|Tem Certeza Que Deseja Excluir este Registro?");
  EXPECT_EQ(ordens(), "1,3");

  // The toll's row is gone; a double click on the second row now opens the washing.
  Entra(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return grade->model()->rowCount() == 2; }, 60000));
  ClicaLinha(grade, 1, true);
  ASSERT_TRUE(v.ItemEditando());
  EXPECT_EQ(Filho<QLineEdit>(*janela, "edtConta")->text().remove('.'), "301003");
  auto* valor = Filho<QWidget>(*janela, "edtValor");
  QTest::mouseClick(valor, Qt::LeftButton, {}, valor->rect().center());
  QTest::keyClick(valor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(valor, "95");
  QTest::mouseClick(Filho<QPushButton>(*janela, "btnSalvar"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT LIST(ORDEM || ':' || CAST(VALOR AS NUMERIC(15, 2)), ',') FROM "
                  "(SELECT ORDEM, VALOR FROM ITENS_VIAGEM ORDER BY ORDEM)"),
            "1:6000.00,3:95.00")
      << Ultima();
}

// While browsing, the boxes under the entries grid show the row the clerk
// marks (a click or the arrow keys), never the entry typed or edited last.
TEST_F(TelasViagem, EntryBoxesShowTheRowMarkedInTheGrid) {
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO, DEBCRED) VALUES (1, '302003', 'PEDAGIO', 0)");
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO, DEBCRED) VALUES (2, '301003', 'LAVAGEM', 0)");
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO, DEBCRED) VALUES (3, '202002', 'TOTAL DA VIAGEM', 1)");
  auto janela = JanelaDaViagem({"1, '202002', 'C', 6000", "2, '302003', 'D', 35"});
  AbreLancamentos(*janela);
  auto* grade = Filho<QTableView>(*janela, "gradeItens");
  // The third entry typed and saved: the boxes held 80 and the washing last.
  Lanca(*janela, "301003", "80");
  ASSERT_FALSE(janela->Viagem().ItemEditando()) << Ultima();
  ASSERT_EQ(Valor("SELECT COUNT(*) FROM ITENS_VIAGEM"), "3");
  ASSERT_TRUE(QTest::qWaitFor([&] { return grade->model()->rowCount() == 3; }, 60000));
  auto* conta = Filho<QLineEdit>(*janela, "edtConta");
  auto* dc = Filho<QComboBox>(*janela, "rgDebCred");
  auto* valor = Filho<QDoubleSpinBox>(*janela, "edtValor");
  auto* desc = conta->parentWidget()->findChild<QLabel*>();
  ASSERT_NE(desc, nullptr);
  struct Passo {
    const char* como;  // "clique" or a key
    int linha;
    const char *conta, *descricao, *dc;
    double valor;
  };
  const Passo passos[] = {
      {"clique", 1, "302003", "PEDAGIO", "DEBITO", 35},
      {"clique", 0, "202002", "TOTAL DA VIAGEM", "CREDITO", 6000},
      {"baixo", 1, "302003", "PEDAGIO", "DEBITO", 35},
      {"baixo", 2, "301003", "LAVAGEM", "DEBITO", 80},
      {"cima", 1, "302003", "PEDAGIO", "DEBITO", 35},
  };
  for (const Passo& p : passos) {
    SCOPED_TRACE(std::string(p.como) + " " + std::to_string(p.linha));
    if (std::string(p.como) == "clique") {
      ClicaLinha(grade, p.linha);
    } else {
      grade->setFocus();
      QTest::keyClick(grade, std::string(p.como) == "baixo" ? Qt::Key_Down : Qt::Key_Up);
    }
    ASSERT_EQ(grade->currentIndex().row(), p.linha);
    EXPECT_FALSE(conta->isEnabled());
    EXPECT_EQ(conta->text().remove('.').toStdString(), p.conta);
    EXPECT_EQ(desc->text().toStdString(), p.descricao);
    EXPECT_EQ(dc->currentText().toStdString(), p.dc);
    EXPECT_DOUBLE_EQ(valor->value(), p.valor);
  }
}

// An entry's "Debito/Credito" follows the account chosen (a revenue account
// is a credit), and what the clerk picks after the account is what is stored.
TEST_F(TelasViagem, EntryDebitOrCreditFollowsTheAccountAndTheClerksChoice) {
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO, RECEITA_DESPESA, DEBCRED) "
       "VALUES (1, '302003', 'PEDAGIO', 'D', 0)");
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO, RECEITA_DESPESA, DEBCRED) "
       "VALUES (2, '202002', 'TOTAL DA VIAGEM', 'R', 1)");
  auto janela = JanelaDaViagem();
  auto& v = janela->Viagem();
  AbreLancamentos(*janela);
  struct Caso {
    const char* conta;
    int teclaDepois;  // 0: none; else a key pressed in "Debito/Credito" after the account
    const char* gravado;
  } casos[] = {
      {"202002", 0, "C"},
      {"302003", 0, "D"},
      {"202002", Qt::Key_Up, "D"},    // the clerk books a refund on the revenue account
      {"302003", Qt::Key_Down, "C"},  // and a toll paid back
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.conta) + " " + c.gravado);
    Exec("DELETE FROM ITENS_VIAGEM");
    ai_.registros.clear();
    if (!v.ItemInserindo()) QTest::mouseClick(Filho<QPushButton>(*janela, "btnIncluiItem"), Qt::LeftButton);
    ASSERT_TRUE(v.ItemInserindo());
    auto* conta = Filho<QLineEdit>(*janela, "edtConta");
    QTest::mouseClick(conta, Qt::LeftButton, {}, conta->rect().center());
    QTest::keyClicks(conta, c.conta);
    QTest::keyClick(conta, Qt::Key_Tab);
    auto* dc = Filho<QComboBox>(*janela, "rgDebCred");
    EXPECT_EQ(dc->currentText(), std::string(c.conta) == "202002" ? "CREDITO" : "DEBITO");
    if (c.teclaDepois) {
      dc->setFocus();
      QTest::keyClick(dc, static_cast<Qt::Key>(c.teclaDepois));
    }
    auto* valor = Filho<QWidget>(*janela, "edtValor");
    QTest::mouseClick(valor, Qt::LeftButton, {}, valor->rect().center());
    QTest::keyClick(valor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(valor, "100");
    QTest::mouseClick(Filho<QPushButton>(*janela, "btnSalvar"), Qt::LeftButton);
    EXPECT_EQ(Valor("SELECT DC FROM ITENS_VIAGEM"), c.gravado) << Ultima();
  }
}

// A trip without what its reports need is not saved: each missing box is
// named and focused, and nothing reaches the table.
TEST_F(TelasViagem, TripIsSavedOnlyWithWhatItsReportsNeed) {
  Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
  TfrmCadViagem janela(*dm_, ai_);
  ASSERT_TRUE(registry_test::Ativa(janela));
  struct Caso {
    bool origem, destino, veiculo;
    const char* mensagem;  // empty: saved
    const char* foco;
  } casos[] = {
      {false, true, true, "Favor preencher campo Origem!", "cbOrigem"},
      {true, false, true, "Favor preencher campo Destino!", "cbDestino"},
      {true, true, false, "Favor preencher campo Veículo!", "edtVeiculo"},
      {true, true, true, "", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensagem);
    ai_.registros.clear();
    if (janela.Viagem().Editando()) QTest::mouseClick(Filho<QToolButton>(janela, "cancelar"), Qt::LeftButton);
    QTest::mouseClick(Filho<QToolButton>(janela, "novo"), Qt::LeftButton);
    ASSERT_EQ(janela.Viagem().QViagem().State(), TDataSetState::dsInsert);
    for (auto [nome, escolhe] : {std::pair{"cbOrigem", c.origem}, std::pair{"cbDestino", c.destino}}) {
      if (!escolhe) continue;
      auto* l = Filho<QComboBox>(janela, nome);
      l->setFocus();
      QTest::keyClick(l, Qt::Key_Down);
    }
    if (c.veiculo) {
      auto* e = Filho<QLineEdit>(janela, "edtVeiculo");
      QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
      QTest::keyClicks(e, "1");
    }
    QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
    if (*c.mensagem) {
      EXPECT_EQ(Ultima(), std::string("CAIXA|Emissor de CT-e Halvorin Informática|") + c.mensagem);
      EXPECT_EQ(Valor("SELECT COUNT(*) FROM VIAGEM"), "0");
      EXPECT_EQ(janela.Viagem().QViagem().State(), TDataSetState::dsInsert);
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.foco);
    } else {
      EXPECT_EQ(Valor("SELECT COUNT(*) FROM VIAGEM WHERE COD_VEICULO = 1 AND ORIGEM IS NOT NULL AND DESTINO IS NOT NULL"),
                "1")
          << Ultima();
    }
  }
}

// From a saved trip's new entry: the account lookup lists the chart for an
// empty search and finds an account by its number; a product made with
// "Incluir" (its unit made there with "Incluir" too) comes back chosen.
TEST_F(TelasViagem, EntryLookupsListTheChartAndWhatIsMadeComesBackChosen) {
  auto janela = JanelaDaViagem();
  auto& v = janela->Viagem();
  AbreLancamentos(*janela);
  int aberta = -1, vazia = -1, porNumero = -1;
  NoModal([&](QWidget& m) {
    auto* grade = m.findChild<QTableView*>("DBGrid");
    aberta = grade->model()->rowCount();
    QTest::mouseClick(m.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
    vazia = grade->model()->rowCount();
    auto* modo = m.findChild<QComboBox*>("ComboCons");
    modo->setFocus();
    while (modo->currentText() != "NÚMERO DA CONTA" && modo->currentIndex() < modo->count() - 1)
      QTest::keyClick(modo, Qt::Key_Down);
    auto* texto = m.findChild<QLineEdit*>("EdtCons");
    QTest::mouseClick(texto, Qt::LeftButton, {}, texto->rect().center());
    QTest::keyClicks(texto, "3.01.001");
    QTest::keyClick(texto, Qt::Key_Return);
    porNumero = grade->model()->rowCount();
    QTest::keyClick(grade, Qt::Key_Return);
  });
  QTest::mouseClick(Filho<QPushButton>(*janela, "btnConsulta_edtConta"), Qt::LeftButton);
  EXPECT_EQ(aberta, 19);  // the level-3 accounts of the default chart
  EXPECT_EQ(vazia, 19);
  EXPECT_EQ(porNumero, 1);
  EXPECT_EQ(v.Item.conta, "301001");

  NoModal([&](QWidget& produto) {
    auto* nome = produto.findChild<QLineEdit*>("edtNome");
    QTest::mouseClick(nome, Qt::LeftButton, {}, nome->rect().center());
    QTest::keyClicks(nome, "DIESEL S10");
    NoModal([](QWidget& unidade) {
      auto* d = unidade.findChild<QLineEdit*>("edtDescricao");
      QTest::mouseClick(d, Qt::LeftButton, {}, d->rect().center());
      QTest::keyClicks(d, "LITRO");
      QTest::mouseClick(unidade.findChild<QPushButton*>("btnGravar"), Qt::LeftButton);
      QTest::mouseClick(unidade.findChild<QPushButton*>("btnSair"), Qt::LeftButton);
    });
    QTest::mouseClick(produto.findChild<QPushButton*>("btnAdicionaUnidade"), Qt::LeftButton);
    EXPECT_EQ(produto.findChild<QLineEdit*>("edtUnidade")->text(), "1");
    QTest::mouseClick(produto.findChild<QPushButton*>("btnGravar"), Qt::LeftButton);
    QTest::mouseClick(produto.findChild<QPushButton*>("btnSair"), Qt::LeftButton);
  });
  QTest::mouseClick(Filho<QPushButton>(*janela, "btnInclui_edtProduto"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT COD_PRO || ' ' || NOME_PRO || ' ' || UNIDADE_MED FROM VIAGEM_PRODUTO"), "1 DIESEL S10 1")
      << Ultima();
  EXPECT_EQ(v.Item.produto, "1");
  EXPECT_EQ(Filho<QLineEdit>(*janela, "edtProduto")->text(), "1");

  // A revenue account made with "Incluir" comes back chosen, and as a credit.
  NoModal([](QWidget& cc) {
    auto* conta = cc.findChild<QLineEdit*>("edtConta");
    QTest::mouseClick(conta, Qt::LeftButton, {}, conta->rect().center());
    QTest::keyClicks(conta, "202003");
    auto* d = cc.findChild<QLineEdit*>("edtDescricao");
    QTest::mouseClick(d, Qt::LeftButton, {}, d->rect().center());
    QTest::keyClicks(d, "FRETE DE RETORNO");
    auto* dc = cc.findChild<QComboBox*>("cbDebCred");
    dc->setFocus();
    QTest::keyClick(dc, Qt::Key_Down);
    QTest::mouseClick(cc.findChild<QPushButton*>("btnGravar"), Qt::LeftButton);
    QTest::mouseClick(cc.findChild<QPushButton*>("btnSair"), Qt::LeftButton);
  });
  QTest::mouseClick(Filho<QPushButton>(*janela, "btnInclui_edtConta"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT DEBCRED FROM CENTRO_CUSTO WHERE CONTA = '202003'"), "1") << Ultima();
  EXPECT_EQ(v.Item.conta, "202003");
  EXPECT_EQ(Filho<QLineEdit>(*janela, "edtConta")->text().remove('.'), "202003");
  EXPECT_EQ(Filho<QComboBox>(*janela, "rgDebCred")->currentText(), "CREDITO");
}

TEST_F(TelasViagem, ReportFormFollowsTheTypeAndNamesAMissingTemplate) {
  TfrmRelViagem janela(*dm_, ai_);
  janela.show();
  QApplication::setActiveWindow(&janela);
  EXPECT_EQ(Filho<QDateEdit>(janela, "edtDataIni")->date(), QDate::currentDate());
  EXPECT_EQ(Filho<QComboBox>(janela, "cbOrigem")->currentText(), "TODOS");
  EXPECT_TRUE(Filho<QLineEdit>(janela, "edtConta")->isEnabled());
  for (auto* r : janela.findChildren<QRadioButton*>())
    if (r->text() == "Sintético") r->setChecked(true);
  EXPECT_FALSE(Filho<QLineEdit>(janela, "edtConta")->isEnabled());
  Foto(&janela, "relatorio_viagem");
  QTest::mouseClick(Filho<QPushButton>(janela, "btnVisualizar"), Qt::LeftButton);
  EXPECT_EQ(Ultima(), "INFO|Relatório|Arquivo StatusViagemSint_Periodo.fr3 não encontrado!");
}

// The report's account code no account has, left by a click into the
// product box: nothing opens, the product typed there stays in its box, the
// account keeps its code, marked with why. "Visualizar" then refuses it in a
// message and puts the caret there; no report runs (none would be found).
TEST_F(TelasViagem, ReportFormMarksAnUnknownAccountAndVisualizarRefusesIt) {
  TfrmRelViagem janela(*dm_, ai_);
  ASSERT_TRUE(registry_test::Ativa(janela));
  auto* conta = Filho<QLineEdit>(janela, "edtConta");
  auto* produto = Filho<QLineEdit>(janela, "edtCodProduto");
  ai_.registros.clear();
  QTest::mouseClick(conta, Qt::LeftButton, {}, conta->rect().center());
  QTest::keyClicks(conta, "3.09.999");
  QTest::mouseClick(produto, Qt::LeftButton, {}, produto->rect().center());
  QTest::keyClicks(produto, "12");
  EXPECT_TRUE(ai_.registros.empty()) << Ultima();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), produto);
  EXPECT_EQ(produto->text(), "12");
  EXPECT_EQ(conta->text(), "3.09.999");
  EXPECT_EQ(platform::ui::MotivoRecusa(conta), "Centro de custo não cadastrado");
  auto* visualizar = Filho<QPushButton>(janela, "btnVisualizar");
  QTest::mouseClick(visualizar, Qt::LeftButton, {}, visualizar->rect().center());
  ASSERT_EQ(ai_.registros.size(), 1u) << Ultima();
  EXPECT_EQ(Ultima(), "INFO|Relatório de Viagem|Centro de custo não cadastrado");
  EXPECT_EQ(QApplication::focusWidget(), conta);
  EXPECT_EQ(conta->text(), "3.09.999");
}

}  // namespace
