#pragma once
// The route drawn in a Qt view: the polyline as a blue line of weight 2 and
// the markers with their titles, fitted to the widget. With a tile server
// set (TMapasConfig::Mosaicos) the drawing lies on the map's tiles, in the
// tiles' Web Mercator projection at the closest zoom that holds the route;
// without one this plain drawing is the map.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/maps/directions.h"

namespace platform::maps {

class TMosaicos;

class TMapView : public QWidget {
public:
  explicit TMapView(QWidget* parent = nullptr);
  ~TMapView() override;
  // The tile server and its credit line; an empty address gives the plain drawing.
  void SetConfig(const TMapasConfig& c);
  void MostraRota(std::vector<TLatLng> linha, std::vector<TMarca> marcas);
  void Limpa();
  const std::vector<TMarca>& Marcas() const { return marcas_; }
  const std::vector<TLatLng>& Linha() const { return linha_; }
  // The zoom of the tiles in the last drawing; -1 for the plain drawing.
  int Zoom() const { return zoom_; }
  // Tiles asked for and not arrived yet (0 once the drawing has all it asked for).
  size_t MosaicosEmCurso() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  std::vector<TLatLng> linha_;
  std::vector<TMarca> marcas_;
  std::unique_ptr<TMosaicos> mosaicos_;
  std::string atribuicao_;
  int zoom_ = -1;
};

}  // namespace platform::maps
