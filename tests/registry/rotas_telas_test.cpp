// The route window and the abbreviation registration bound to their logic,
// offscreen; under a display (xvfb) the route window is saved as a picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>

#include "registry/frota/frm_cad_siglas.h"
#include "registry/frota/frm_cria_rota.h"
#include "registry_fixture.h"
#include "support/loopback_mapas.h"

namespace {

using namespace registry;

class TelasRota : public registry_test::Cadastro {
protected:
  void SetUp() override {
    Cadastro::SetUp();
    srv_ = std::make_unique<test_support::TLoopbackMapas>(std::map<std::string, std::pair<double, double>>{
        {"Campinas - SP", {-22.90, -47.06}},
        {"Jundiaí - SP", {-23.19, -46.88}},
        {"Itu - SP", {-23.26, -47.30}},
        {"Sorocaba - SP", {-23.50, -47.45}},
        {"São Paulo - SP", {-23.55, -46.63}}});
    dm_->GravaIni("zerivuzozav.ini", "Mapas", "Geocodificador", srv_->Endereco());
    dm_->GravaIni("zerivuzozav.ini", "Mapas", "Roteador", srv_->Endereco());
    for (auto [s, e] : {std::pair{"CPS", "Campinas - SP"}, {"JDI", "Jundiaí - SP"}, {"ITU", "Itu - SP"},
                        {"SOR", "Sorocaba - SP"}, {"SAO", "São Paulo - SP"}})
      Exec(std::string("INSERT INTO CTE_SIGLAS (COD_EMP, SIGLA, DESCRICAO, ENDERECO) VALUES (1, '") + s +
           "', 'Base " + s + "', '" + e + "')");
  }
  void TearDown() override {
    srv_.reset();
    Cadastro::TearDown();
  }
  template <class T>
  T* Filho(QWidget& w, const char* nome) {
    T* f = w.findChild<T*>(nome);
    EXPECT_NE(f, nullptr) << nome;
    return f;
  }
  void Digita(QWidget& w, const char* nome, const char* texto) {
    auto* e = Filho<QLineEdit>(w, nome);
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, texto);
    Q_EMIT e->editingFinished();
  }
  std::unique_ptr<test_support::TLoopbackMapas> srv_;
};

TEST_F(TelasRota, RouteWindowDrawsAndSavesARouteWithThreeStops) {
  auto* janela = new TfrmCriaRota(*dm_, ai_);
  janela->setAttribute(Qt::WA_DeleteOnClose, false);
  janela->show();
  EXPECT_EQ(Filho<QLabel>(*janela, "displayRota")->text(), "Criando Rota");
  EXPECT_FALSE(Filho<QToolButton>(*janela, "novo")->isEnabled());
  Digita(*janela, "edtSiglaD", "CPS");
  Digita(*janela, "edtSiglaPara", "SAO");
  EXPECT_EQ(Filho<QLineEdit>(*janela, "edtPara")->text(), "São Paulo - SP");
  QTest::keyClick(Filho<QLineEdit>(*janela, "edtPara"), Qt::Key_Return);
  for (auto [sigla, parar] : {std::pair{"JDI", true}, {"ITU", false}, {"SOR", true}}) {
    QTest::mouseClick(Filho<QPushButton>(*janela, "btnAddPonto"), Qt::LeftButton);
    EXPECT_TRUE(Filho<QGroupBox>(*janela, "pnlPoints")->isVisible());
    auto* t = Filho<QLineEdit>(*janela, "edtTituloPoint");
    QTest::keyClicks(t, sigla);
    QTest::keyClick(t, Qt::Key_Return);
    Filho<QCheckBox>(*janela, "chkParar")->setChecked(parar);
    QTest::mouseClick(Filho<QPushButton>(*janela, "btnConfirmaPonto"), Qt::LeftButton);
  }
  EXPECT_FALSE(Filho<QGroupBox>(*janela, "pnlPoints")->isVisible());
  EXPECT_EQ(Filho<QTreeWidget>(*janela, "tvParadas")->topLevelItemCount(), 3);
  EXPECT_EQ(Filho<QTreeWidget>(*janela, "tvSteps")->topLevelItemCount(), 3);
  EXPECT_EQ(Filho<QLabel>(*janela, "lblDistancia")->text(), "Distância : 222 km");
  QTest::mouseClick(Filho<QToolButton>(*janela, "gravar"), Qt::LeftButton);
  EXPECT_EQ(Ultima(), "INFO|Cadastro de Rotas|Rota salva Com Sucesso!");
  EXPECT_EQ(Filho<QLabel>(*janela, "displayRota")->text(), "Editando Rota 1");
  EXPECT_TRUE(Filho<QToolButton>(*janela, "excluir")->isEnabled());
  EXPECT_EQ(Valor("SELECT LIST(ORDEM || SIGLA, ',') FROM (SELECT ORDEM, SIGLA FROM CTE_ROTAS_PARADAS ORDER BY ORDEM)"),
            "1JDI,2ITU,3SOR");
  const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
  if (!pasta.isEmpty()) {
    QApplication::processEvents();
    std::filesystem::create_directories(pasta.toStdString());
    EXPECT_TRUE(janela->grab().save(QString::fromUtf8(pasta) + "/rota.png"));
  }
  delete janela;
}

TEST_F(TelasRota, AbbreviationRegistrationListsTheCompanysAbbreviations) {
  TfrmCadSiglas janela(*dm_, ai_);
  janela.setAttribute(Qt::WA_DeleteOnClose, false);
  janela.show();
  auto* grade = Filho<QTableView>(janela, "VisualizaConsulta");
  QTRY_COMPARE(grade->model()->rowCount(), 5);
  EXPECT_EQ(grade->model()->headerData(0, Qt::Horizontal).toString(), " Sigla");
  EXPECT_EQ(grade->model()->headerData(1, Qt::Horizontal).toString(), " Endereço ");
}

}  // namespace
