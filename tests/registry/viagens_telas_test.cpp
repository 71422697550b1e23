// The trip, cost-centre, product, unit and trip report forms bound to their
// logic over a real embedded database, offscreen; under xvfb also saved as
// pictures in DUNEL_SCREENSHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "registry/viagens/frm_cad_centro_custo.h"
#include "registry/viagens/frm_cad_viagem.h"
#include "registry/viagens/frm_rel_viagem.h"
#include "registry_fixture.h"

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
  Filho<QComboBox>(janela, "cbOrigem")->setCurrentIndex(10);
  Filho<QComboBox>(janela, "cbDestino")->setCurrentIndex(20);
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

TEST_F(TelasViagem, ProductAndUnitForms) {
  {
    TfrmCadUnidadeMed janela(*dm_, ai_, 0);
    janela.show();
    QApplication::setActiveWindow(&janela);
    Digita(Filho<QLineEdit>(janela, "edtDescricao"), "LITRO");
    QTest::mouseClick(Filho<QPushButton>(janela, "btnGravar"), Qt::LeftButton);
    EXPECT_EQ(Valor("SELECT CODIGO || DESCRICAO FROM UNIDADE_MEDIDA"), "1LITRO") << Ultima();
  }
  TfrmCadProdViagem janela(*dm_, ai_, 0);
  janela.show();
  QApplication::setActiveWindow(&janela);
  Digita(Filho<QLineEdit>(janela, "edtNome"), "DIESEL");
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
