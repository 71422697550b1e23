// The trip, cost-centre, product, unit and trip report forms bound to their
// logic over a real embedded database, offscreen; under xvfb also saved as
// pictures in DUNEL_SCREENSHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "platform/ui/data_grid.h"
#include "registry/frm_consulta.h"
#include "registry/viagens/cad_centro_custo.h"
#include "registry/viagens/frm_cad_centro_custo.h"
#include "registry/viagens/frm_cad_viagem.h"
#include "registry/viagens/frm_rel_viagem.h"
#include "registry_fixture.h"
#include "shell/controles.h"

namespace {

using namespace registry;
using platform::db::TDataSetState;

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

}  // namespace
