#include "platform/maps/map_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform::maps {

TMapView::TMapView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(320, 240);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0xF2, 0xEF, 0xE9));
  setPalette(p);
}

void TMapView::MostraRota(std::vector<TLatLng> linha, std::vector<TMarca> marcas) {
  linha_ = std::move(linha);
  marcas_ = std::move(marcas);
  update();
}

void TMapView::Limpa() { MostraRota({}, {}); }

void TMapView::paintEvent(QPaintEvent*) {
  QPainter pt(this);
  pt.setRenderHint(QPainter::Antialiasing);
  std::vector<TLatLng> todos = linha_;
  for (const auto& m : marcas_) todos.push_back(m.posicao);
  if (todos.empty()) return;
  double minLat = todos[0].lat, maxLat = minLat, minLng = todos[0].lng, maxLng = minLng;
  for (const auto& p : todos) {
    minLat = std::min(minLat, p.lat);
    maxLat = std::max(maxLat, p.lat);
    minLng = std::min(minLng, p.lng);
    maxLng = std::max(maxLng, p.lng);
  }
  // Longitude shrinks with latitude: keep the drawing's proportions true.
  const double k = std::cos((minLat + maxLat) / 2 * M_PI / 180.0);
  const double w = std::max((maxLng - minLng) * k, 1e-6), h = std::max(maxLat - minLat, 1e-6);
  // Titles are written to the right of their markers: leave them room.
  const double margem = 40, margemTitulo = 170;
  const double esc = std::min((width() - margem - margemTitulo) / w, (height() - 2 * margem) / h);
  const double ox = margem + (width() - margem - margemTitulo - w * esc) / 2, oy = (height() - h * esc) / 2;
  auto ponto = [&](const TLatLng& p) {
    return QPointF(ox + (p.lng - minLng) * k * esc, oy + (maxLat - p.lat) * esc);
  };
  if (linha_.size() > 1) {
    QPainterPath path(ponto(linha_[0]));
    for (size_t i = 1; i < linha_.size(); ++i) path.lineTo(ponto(linha_[i]));
    pt.setPen(QPen(QColor(0, 0, 255), 2));
    pt.drawPath(path);
  }
  for (const auto& m : marcas_) {
    QColor cor = m.tipo == TTipoMarca::Inicio ? QColor(0, 150, 0)
                 : m.tipo == TTipoMarca::Fim  ? QColor(200, 0, 0)
                 : m.tipo == TTipoMarca::Parada ? QColor(230, 140, 0)
                                                : QColor(90, 90, 90);
    const QPointF c = ponto(m.posicao);
    pt.setPen(QPen(Qt::black, 1));
    pt.setBrush(cor);
    pt.drawEllipse(c, m.tipo == TTipoMarca::Caminho ? 4 : 7, m.tipo == TTipoMarca::Caminho ? 4 : 7);
    pt.drawText(c + QPointF(9, -6), QString::fromStdString(m.titulo));
  }
}

}  // namespace platform::maps
