// The route window and the abbreviation registration bound to their logic,
// offscreen; under a display (xvfb) the route window is saved as a picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "platform/ui/recusa.h"
#include "registry/frota/frm_cad_siglas.h"
#include "platform/maps/map_view.h"
#include "registry/frota/frm_cria_rota.h"
#include "no_modal.h"
#include "registry_fixture.h"
#include "shell/dialogos/frm_dialog.h"
#include "support/loopback_mapas.h"

namespace {

using namespace registry;
using registry_test::NoModal;

// Works the route and abbreviation windows through their widgets, found by object name, with a
// loopback server as geocoder, router and tile source. The fixture writes that server's address
// into the settings and seeds five abbreviations before a window is built. A route request runs in
// the background, so a test calls Espera before it reads the result. The lookups are modal:
// NoModal is armed first, then the click opens the window and the step runs inside it.
class TelasRota : public registry_test::Cadastro {
protected:
  void SetUp() override {
    Cadastro::SetUp();
    // The keys are the same address texts that go into CTE_SIGLAS below, so an abbreviation leads
    // to an address the geocoder knows. The expected distances follow from these coordinates.
    srv_ = std::make_unique<test_support::TLoopbackMapas>(std::map<std::string, std::pair<double, double>>{
        {"Campinas - SP", {-22.90, -47.06}},
        {"Jundiaí - SP", {-23.19, -46.88}},
        {"Itu - SP", {-23.26, -47.30}},
        {"Sorocaba - SP", {-23.50, -47.45}},
        {"São Paulo - SP", {-23.55, -46.63}}});
    // Needs the data module, which the base SetUp has just created.
    dm_->GravaIni("zerivuzozav.ini", "Mapas", "Geocodificador", srv_->Endereco());
    dm_->GravaIni("zerivuzozav.ini", "Mapas", "Roteador", srv_->Endereco());
    for (auto [s, e] : {std::pair{"CPS", "Campinas - SP"}, {"JDI", "Jundiaí - SP"}, {"ITU", "Itu - SP"},
                        {"SOR", "Sorocaba - SP"}, {"SAO", "São Paulo - SP"}})
      Exec(std::string("INSERT INTO CTE_SIGLAS (COD_EMP, SIGLA, DESCRICAO, ENDERECO) VALUES (1, '") + s +
           "', 'Base " + s + "', '" + e + "')");
  }
  void TearDown() override {
    srv_.reset();
    // The base goes last, as it frees the data module and clears the login context.
    Cadastro::TearDown();
  }
  template <class T>
  T* Filho(QWidget& w, const char* nome) {
    T* f = w.findChild<T*>(nome);
    // A fatal assertion cannot be used in a function that returns a value, so a wrong name is
    // recorded as a failure and the null pointer is returned.
    EXPECT_NE(f, nullptr) << nome;
    return f;
  }
  void Digita(QWidget& w, const char* nome, const char* texto) {
    auto* e = Filho<QLineEdit>(w, nome);
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, texto);
    // QLineEdit emits this on Return or when it loses the focus, and neither has happened yet.
    // Emitting it by hand lets the window react to the finished abbreviation at once.
    Q_EMIT e->editingFinished();
  }
  // The route's request runs on a worker; its outcome comes through the event loop.
  void Espera(TfrmCriaRota& janela) {
    // qWaitFor handles events between its checks; a plain loop would block the outcome it is
    // waiting for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !janela.Logica().Calculando(); }, 60000));
  }
  std::unique_ptr<test_support::TLoopbackMapas> srv_;
};

// A tile of the loopback tile server: plain land with a grid, enough to see the route lie on it.
std::string MosaicoPng() {
  QImage img(256, 256, QImage::Format_RGB32);
  img.fill(QColor(0xE8, 0xE4, 0xD8));
  QPainter p(&img);
  p.setPen(QColor(0xC8, 0xC4, 0xB8));
  // Lines at 0, 64, 128 and 192 in both directions; the next tile's line at 0 closes the last
  // cell.
  for (int i = 0; i < 256; i += 64) {
    p.drawLine(i, 0, i, 255);
    p.drawLine(0, i, 255, i);
  }
  // The painter has to let go of the image before it is saved.
  p.end();
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return bytes.toStdString();
}

TEST_F(TelasRota, RouteWindowDrawsAndSavesARouteWithThreeStops) {
  // The tile picture and its address are in place before the window exists, so no drawing can ask
  // for a tile too early.
  srv_->Mosaico(MosaicoPng());
  dm_->GravaIni("zerivuzozav.ini", "Mapas", "Mosaicos", srv_->Endereco() + "/mosaicos/{z}/{x}/{y}.png");
  dm_->GravaIni("zerivuzozav.ini", "Mapas", "Atribuicao", "Mosaicos de teste");
  auto* janela = new TfrmCriaRota(*dm_, ai_);
  // The test owns the window and deletes it at the end, so closing it must not free it.
  janela->setAttribute(Qt::WA_DeleteOnClose, false);
  janela->show();
  EXPECT_EQ(Filho<QLabel>(*janela, "displayRota")->text(), "Criando Rota");
  EXPECT_FALSE(Filho<QToolButton>(*janela, "novo")->isEnabled());
  Digita(*janela, "edtSiglaD", "CPS");
  Digita(*janela, "edtSiglaPara", "SAO");
  EXPECT_EQ(Filho<QLineEdit>(*janela, "edtPara")->text(), "São Paulo - SP");
  // Return in the destination box starts the calculation, as the "btnVer" button does in the next
  // test.
  QTest::keyClick(Filho<QLineEdit>(*janela, "edtPara"), Qt::Key_Return);
  Espera(*janela);
  // JDI and SOR are stops, ITU is a point the route merely passes through. Each confirmation
  // calculates the route again and would be ignored while another request runs, hence the wait
  // inside the loop.
  for (auto [sigla, parar] : {std::pair{"JDI", true}, {"ITU", false}, {"SOR", true}}) {
    QTest::mouseClick(Filho<QPushButton>(*janela, "btnAddPonto"), Qt::LeftButton);
    EXPECT_TRUE(Filho<QGroupBox>(*janela, "pnlPoints")->isVisible());
    auto* t = Filho<QLineEdit>(*janela, "edtTituloPoint");
    QTest::keyClicks(t, sigla);
    // Return looks the abbreviation up; the test types no address for the point.
    QTest::keyClick(t, Qt::Key_Return);
    Filho<QCheckBox>(*janela, "chkParar")->setChecked(parar);
    QTest::mouseClick(Filho<QPushButton>(*janela, "btnConfirmaPonto"), Qt::LeftButton);
    Espera(*janela);
  }
  EXPECT_FALSE(Filho<QGroupBox>(*janela, "pnlPoints")->isVisible());
  // All three points are listed here, stops or not.
  EXPECT_EQ(Filho<QTreeWidget>(*janela, "tvParadas")->topLevelItemCount(), 3);
  // Two stops cut the route into three legs: Campinas to Jundiaí, Jundiaí to Sorocaba, Sorocaba to
  // São Paulo. Itu lies inside the second.
  EXPECT_EQ(Filho<QTreeWidget>(*janela, "tvSteps")->topLevelItemCount(), 3);
  // Each stretch counts its difference in latitude plus that in longitude: 0.47 + 0.49 + 0.39 +
  // 0.87 = 2.22 degrees, at 100 km a degree.
  EXPECT_EQ(Filho<QLabel>(*janela, "lblDistancia")->text(), "Distância : 222 km");
  QTest::mouseClick(Filho<QToolButton>(*janela, "gravar"), Qt::LeftButton);
  EXPECT_EQ(Ultima(), "INFO|Cadastro de Rotas|Rota salva Com Sucesso!");
  EXPECT_EQ(Filho<QLabel>(*janela, "displayRota")->text(), "Editando Rota 1");
  EXPECT_TRUE(Filho<QToolButton>(*janela, "excluir")->isEnabled());
  // The order number is part of the text, so the numbering from 1 is checked along with the
  // sequence.
  EXPECT_EQ(Valor("SELECT LIST(ORDEM || SIGLA, ',') FROM (SELECT ORDEM, SIGLA FROM CTE_ROTAS_PARADAS ORDER BY ORDEM)"),
            "1JDI,2ITU,3SOR");
  // The tiles under the drawing arrive in the background: the picture is
  // taken once a drawing asks for none and every answer was handled.
  auto* mapa = dynamic_cast<platform::maps::TMapView*>(janela->findChild<QWidget*>("GMMap1"));
  ASSERT_NE(mapa, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Grabbing paints the window, which may ask for further tiles. The test for at least one
        // request keeps the zero before the first one from passing as finished.
        janela->grab();
        return mapa->MosaicosEmCurso() == 0 && !srv_->MosaicosPedidos().empty();
      },
      60000));
  // The picture is written only when this variable names a folder; the checks above do not depend
  // on it.
  const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
  if (!pasta.isEmpty()) {
    std::filesystem::create_directories(pasta.toStdString());
    EXPECT_TRUE(janela->grab().save(QString::fromUtf8(pasta) + "/rota.png"));
  }
  // Deleted here, while the data module it refers to is still alive.
  delete janela;
}

TEST_F(TelasRota, TheWindowAnswersWhileTheRouteIsFetchedAndOffersTheAlternatives) {
  TfrmCriaRota janela(*dm_, ai_);
  janela.setAttribute(Qt::WA_DeleteOnClose, false);
  janela.show();
  Digita(janela, "edtSiglaD", "CPS");
  Digita(janela, "edtSiglaPara", "SAO");
  // Set after the typing, so that the checks that follow the click find the request still running.
  srv_->Demora(300);
  // Taken right before the click, so the difference below counts this request alone.
  const int antes = srv_->Pedidos();
  QTest::mouseClick(Filho<QPushButton>(janela, "btnVer"), Qt::LeftButton);
  // Busy, yet painting: the click returned at once.
  EXPECT_TRUE(Filho<QLabel>(janela, "pnlCalculando")->isVisible());
  EXPECT_FALSE(Filho<QLineEdit>(janela, "edtDe")->isEnabled());
  for (const char* b : {"gravar", "btnCarregaRota", "novo", "excluir"})
    EXPECT_FALSE(Filho<QToolButton>(janela, b)->isEnabled()) << b;
  // Leaving stays possible while the route is being fetched.
  EXPECT_TRUE(Filho<QToolButton>(janela, "sair")->isEnabled());
  EXPECT_FALSE(janela.grab().isNull());
  // A second request while one runs is ignored.
  QTest::keyClick(Filho<QLineEdit>(janela, "edtPara"), Qt::Key_Return);
  Espera(janela);
  // Had the Return above started a second request, the count would be higher.
  EXPECT_EQ(srv_->Pedidos() - antes, 3);  // two addresses and one route
  EXPECT_FALSE(Filho<QLabel>(janela, "pnlCalculando")->isVisible());
  EXPECT_TRUE(Filho<QLineEdit>(janela, "edtDe")->isEnabled());

  auto* rotas = Filho<QTreeWidget>(janela, "tvRotas");
  // With no points in between, the router offers an alternative; the route with three points comes
  // back alone.
  ASSERT_EQ(rotas->topLevelItemCount(), 2);
  // Campinas to São Paulo: 0.65 degrees of latitude + 0.43 of longitude = 1.08, so 108 km.
  EXPECT_EQ(rotas->topLevelItem(0)->text(0), "Rota 1 (108 km)");
  EXPECT_EQ(rotas->topLevelItem(1)->text(0), "Rota 2 (125 km)");
  EXPECT_EQ(Filho<QLabel>(janela, "lblDistancia")->text(), "Distância : 108 km");
  // A tree item is not a widget of its own, so the click goes to the viewport, at the middle of
  // the item's rectangle.
  QTest::mouseClick(rotas->viewport(), Qt::LeftButton, {}, rotas->visualItemRect(rotas->topLevelItem(1)).center());
  EXPECT_EQ(Filho<QLabel>(janela, "lblDistancia")->text(), "Distância : 125 km");
  EXPECT_EQ(rotas->currentItem(), rotas->topLevelItem(1));
  // Without stops there is a single leg, and its steps are now those of the second route.
  EXPECT_EQ(Filho<QTreeWidget>(janela, "tvSteps")->topLevelItem(0)->child(0)->text(0), "Siga por Rodovia 101 ( 125 km)");
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  EXPECT_EQ(Ultima(), "INFO|Cadastro de Rotas|Rota salva Com Sucesso!");
  // The distance saved is that of the chosen route, not the 108 of the first. The cast drops any
  // decimals from the comparison.
  EXPECT_EQ(Valor("SELECT CAST(DISTANCIA_TOTAL AS INTEGER) FROM CTE_ROTAS"), "125");
}

TEST_F(TelasRota, TheRouteLookupLeavesTheChosenRouteForTheWindowToLoad) {
  app::TLigaAvisos avisos(ai_);
  // Two routes with different origins, so that a filter on the origin can single out the second.
  Exec("INSERT INTO CTE_ROTAS (COD, COD_EMP, SIGLA_ORIGEM, SIGLA_DESTINO, DISTANCIA_TOTAL) VALUES (1, 1, 'CPS', 'SAO', 108)");
  Exec("INSERT INTO CTE_ROTAS (COD, COD_EMP, SIGLA_ORIGEM, SIGLA_DESTINO, DISTANCIA_TOTAL) VALUES (2, 1, 'ITU', 'SOR', 54)");
  Exec("INSERT INTO CTE_ROTAS_PARADAS (COD_ROTA, COD_EMP, ORDEM, ENDERECO, TITULO, PARADA, SIGLA) "
       "VALUES (2, 1, 1, 'Jundiaí - SP', 'JDI', 'S', 'JDI')");
  TfrmCriaRota janela(*dm_, ai_);
  janela.setAttribute(Qt::WA_DeleteOnClose, false);
  janela.show();
  // Closed without a choice: nothing loads.
  NoModal([](QWidget& m) {
    EXPECT_EQ(m.windowTitle(), "Consulta de Rotas");
    QTest::keyClick(&m, Qt::Key_Escape);
  });
  // The click comes back once the modal window is closed, so the step armed above has run by the
  // next line.
  QTest::mouseClick(Filho<QToolButton>(janela, "btnCarregaRota"), Qt::LeftButton);
  EXPECT_EQ(Filho<QLabel>(janela, "displayRota")->text(), "Criando Rota");
  // The lookup hands its choice over through this query; closed, it says that nothing was chosen.
  EXPECT_FALSE(dm_->QRotas().Active());

  NoModal([this](QWidget& m) {
    auto* grade = Filho<QTreeWidget>(m, "VisualizaConsulta");
    EXPECT_EQ(grade->topLevelItemCount(), 2);
    EXPECT_EQ(grade->headerItem()->text(2), " Origem");
    // The origin column searches the origin abbreviation's address.
    QTest::mouseClick(grade->header()->viewport(), Qt::LeftButton, {},
                      QPoint(grade->header()->sectionViewportPosition(2) + 5, 5));
    auto* filtro = Filho<QLineEdit>(m, "edtFiltro");
    // A page pasted there is refused in the box: the address holds 1024.
    QGuiApplication::clipboard()->setText(QString(9000, QLatin1Char('A')));
    QTest::keyClick(filtro, Qt::Key_V, Qt::ControlModifier);
    // The paste is refused whole, not cut down to the first 1024 characters.
    EXPECT_EQ(filtro->text(), "");
    EXPECT_EQ(platform::ui::MotivoRecusa(filtro), "O campo Filtrar aceita no máximo 1024 caracteres.");
    // The reason stays with the box: no message was shown to interrupt the typing.
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
    // The % stands for the rest of the address, so "Itu%" finds "Itu - SP", the origin of route 2.
    QTest::keyClicks(filtro, "Itu%");
    QTest::keyClick(filtro, Qt::Key_Return);
    ASSERT_EQ(grade->topLevelItemCount(), 1);
    EXPECT_EQ(grade->topLevelItem(0)->text(0), "2");
    EXPECT_TRUE(m.isVisible());  // Enter in the filter searches, it does not choose
    // One row is left, and the button takes it without a click on the row.
    QTest::mouseClick(Filho<QPushButton>(m, "Button1"), Qt::LeftButton);
  });
  QTest::mouseClick(Filho<QToolButton>(janela, "btnCarregaRota"), Qt::LeftButton);
  // Loading a route also calculates it again, in the background.
  Espera(janela);
  EXPECT_EQ(Filho<QLabel>(janela, "displayRota")->text(), "Editando Rota 2");
  EXPECT_EQ(Filho<QLineEdit>(janela, "edtSiglaD")->text(), "ITU");
  EXPECT_EQ(Filho<QLineEdit>(janela, "edtPara")->text(), "Sorocaba - SP");
  auto* paradas = Filho<QTreeWidget>(janela, "tvParadas");
  ASSERT_EQ(paradas->topLevelItemCount(), 1);
  EXPECT_EQ(paradas->topLevelItem(0)->text(0), "Jundiaí - SP ( JDI )");
  // The window closes the shared query once it has read the chosen row.
  EXPECT_FALSE(dm_->QRotas().Active());
}

TEST_F(TelasRota, TheAbbreviationLookupWritesBackByTag) {
  TfrmCriaRota janela(*dm_, ai_);
  janela.setAttribute(Qt::WA_DeleteOnClose, false);
  janela.show();
  // One case for each button that opens the lookup: the abbreviation to search, then the two boxes
  // that must receive the abbreviation and its address.
  struct Caso {
    const char* botao;
    const char* sigla;
    const char* campoSigla;
    const char* campoEndereco;
    const char* endereco;
  } casos[] = {{"btnLocalizaSiglaD", "CPS", "edtSiglaD", "edtDe", "Campinas - SP"},
               {"btnLocalizaSiglaPara", "SOR", "edtSiglaPara", "edtPara", "Sorocaba - SP"},
               {"btnLocalizaSiglaPonto", "ITU", "edtTituloPoint", "edtEndPoint", "Itu - SP"}};
  for (const auto& c : casos) {
    // The point's boxes are on a panel that has to be opened first.
    if (std::string(c.botao) == "btnLocalizaSiglaPonto")
      QTest::mouseClick(Filho<QPushButton>(janela, "btnAddPonto"), Qt::LeftButton);
    // The case is copied into the step, which runs later from a timer, after NoModal has returned.
    NoModal([this, c](QWidget& m) {
      EXPECT_EQ(m.windowTitle(), "Consulta Siglas");
      auto* grade = Filho<QTableView>(m, "VisualizaConsulta");
      // The five abbreviations the fixture seeded, before a filter is typed.
      EXPECT_EQ(grade->model()->rowCount(), 5);
      EXPECT_EQ(grade->model()->headerData(1, Qt::Horizontal).toString(), " Descrição");
      auto* filtro = Filho<QLineEdit>(m, "edtFiltro");
      QTest::keyClicks(filtro, c.sigla);
      QTest::keyClick(filtro, Qt::Key_Return);
      EXPECT_EQ(grade->model()->rowCount(), 1) << c.sigla;
      grade->setFocus();
      // The row is made current explicitly, so the button has a definite row to take.
      grade->setCurrentIndex(grade->model()->index(0, 0));
      QTest::mouseClick(Filho<QPushButton>(m, "Button1"), Qt::LeftButton);
    });
    QTest::mouseClick(Filho<QPushButton>(janela, c.botao), Qt::LeftButton);
    EXPECT_EQ(Filho<QLineEdit>(janela, c.campoSigla)->text(), c.sigla) << c.botao;
    EXPECT_EQ(Filho<QLineEdit>(janela, c.campoEndereco)->text(), c.endereco) << c.botao;
  }
}

TEST_F(TelasRota, AbbreviationRegistrationListsTheCompanysAbbreviations) {
  TfrmCadSiglas janela(*dm_, ai_);
  janela.setAttribute(Qt::WA_DeleteOnClose, false);
  janela.show();
  auto* grade = Filho<QTableView>(janela, "VisualizaConsulta");
  // The row count is polled, so the list may fill after show() has returned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return grade->model()->rowCount() == 5; }, 60000)) << grade->model()->rowCount();
  EXPECT_EQ(grade->model()->headerData(0, Qt::Horizontal).toString(), " Sigla");
  // The spaces around the titles belong to the expected text.
  EXPECT_EQ(grade->model()->headerData(1, Qt::Horizontal).toString(), " Endereço ");
}

}  // namespace
