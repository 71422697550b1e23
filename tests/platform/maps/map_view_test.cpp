// The drawn route over map tiles from a loopback tile server, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <cmath>
#include <set>

#include "platform/maps/map_view.h"
#include "support/loopback_mapas.h"

namespace {

using platform::maps::TLatLng;
using platform::maps::TMapView;
using platform::maps::TTipoMarca;

const QColor kMosaico(0x30, 0xA0, 0x60);

std::string Png(const QColor& cor) {
  QImage img(256, 256, QImage::Format_RGB32);
  img.fill(cor);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return bytes.toStdString();
}

// The slippy-map tile holding a position.
std::string Mosaico(const TLatLng& p, int z) {
  const double n = std::pow(2.0, z), lat = p.lat * M_PI / 180.0;
  const int x = static_cast<int>((p.lng + 180.0) / 360.0 * n);
  const int y = static_cast<int>((1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0 * n);
  return std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".png";
}

// Draws the view; true when that drawing asked for no tile and every answer
// to those asked for before had been handled.
bool Assentado(TMapView& v, QImage* desenho = nullptr) {
  const QImage img = v.grab().toImage();
  if (desenho) *desenho = img;
  return v.MosaicosEmCurso() == 0;
}

class Mosaicos : public ::testing::Test {
protected:
  Mosaicos() : srv_({}) {}
  void Mostra(TMapView& v, const std::string& mosaicos) {
    platform::maps::TMapasConfig c;
    c.Mosaicos = mosaicos;
    c.Atribuicao = "© Mapas de Teste";
    v.SetConfig(c);
    v.resize(640, 480);
    v.MostraRota({campinas_, saoPaulo_}, {{"Inicio do Transporte", campinas_, TTipoMarca::Inicio},
                                          {"Termino do Transporte", saoPaulo_, TTipoMarca::Fim}});
    v.show();
  }
  test_support::TLoopbackMapas srv_;
  const TLatLng campinas_{-22.90, -47.06}, saoPaulo_{-23.55, -46.63};
};

TEST_F(Mosaicos, TilesAreFetchedOnceAndTheRouteIsDrawnOnTop) {
  srv_.Mosaico(Png(kMosaico));
  TMapView v;
  Mostra(v, srv_.Endereco() + "/mosaicos/{z}/{x}/{y}.png");
  // The window thread keeps painting while the tiles come in; counted once
  // a drawing asks for nothing more and every answer was handled.
  QImage desenho;
  ASSERT_TRUE(QTest::qWaitFor([&] { return Assentado(v, &desenho) && desenho.pixelColor(5, 5) == kMosaico; }, 60000));
  const int z = v.Zoom();
  // 108 km across 430 free pixels: zoom 9 holds the route, 10 would not.
  EXPECT_EQ(z, 9);
  const auto pedidos = srv_.MosaicosPedidos();
  const std::set<std::string> unicos(pedidos.begin(), pedidos.end());
  EXPECT_EQ(unicos.size(), pedidos.size());
  EXPECT_TRUE(unicos.count(Mosaico(campinas_, z))) << Mosaico(campinas_, z);
  EXPECT_TRUE(unicos.count(Mosaico(saoPaulo_, z))) << Mosaico(saoPaulo_, z);
  for (const auto& p : unicos) EXPECT_EQ(p.rfind(std::to_string(z) + "/", 0), 0u) << p;
  // 640 x 480 pixels are at most 4 x 3 tiles, 5 x 3 when the edges fall inside tiles.
  EXPECT_LE(unicos.size(), 15u);

  // The line lies over the tiles: blue at the middle of the route.
  const QImage img = v.grab().toImage();
  int azuis = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == QColor(0, 0, 255)) ++azuis;
  EXPECT_GT(azuis, 50);

  // Drawn again from memory: the drawing asks for nothing.
  EXPECT_TRUE(Assentado(v));
  EXPECT_EQ(srv_.MosaicosPedidos().size(), pedidos.size());
}

TEST_F(Mosaicos, WithoutATileServerOrWhenItFailsThePlainDrawingStays) {
  const QColor fundo(0xF2, 0xEF, 0xE9);
  struct Caso {
    bool servidor;
    const char* nome;
  } casos[] = {{false, "sem servidor"}, {true, "servidor sem mosaicos (404)"}};
  for (const auto& c : casos) {
    TMapView v;
    Mostra(v, c.servidor ? srv_.Endereco() + "/mosaicos/{z}/{x}/{y}.png" : "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Assentado(v) && (!c.servidor || !srv_.MosaicosPedidos().empty()); }, 60000))
        << c.nome;
    EXPECT_EQ(v.grab().toImage().pixelColor(5, 5), fundo) << c.nome;
    EXPECT_EQ(v.Zoom(), c.servidor ? 9 : -1) << c.nome;
    // A tile that failed is not asked for again.
    const size_t n = srv_.MosaicosPedidos().size();
    EXPECT_TRUE(Assentado(v)) << c.nome;
    EXPECT_EQ(srv_.MosaicosPedidos().size(), n) << c.nome;
  }
}

}  // namespace
