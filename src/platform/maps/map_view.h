#pragma once
// The route drawn in a Qt view: the polyline as a blue line of weight 2 and
// the markers with their titles, fitted to the widget. Without a tile server
// this plain drawing is the map.
#include <QWidget>
#include <string>
#include <vector>

#include "platform/maps/directions.h"

namespace platform::maps {

class TMapView : public QWidget {
public:
  explicit TMapView(QWidget* parent = nullptr);
  void MostraRota(std::vector<TLatLng> linha, std::vector<TMarca> marcas);
  void Limpa();
  const std::vector<TMarca>& Marcas() const { return marcas_; }
  const std::vector<TLatLng>& Linha() const { return linha_; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  std::vector<TLatLng> linha_;
  std::vector<TMarca> marcas_;
};

}  // namespace platform::maps
