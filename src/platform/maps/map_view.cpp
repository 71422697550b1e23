/*
 * Paints a route and its markers fitted to the widget, on map tiles when a tile address is set and
 * on a bare background otherwise. Both branches of the paint produce one function from position to
 * widget pixel, which the line and the markers then share. The setters just store data and
 * schedule a repaint. Painting asks for the missing tiles, and each arrival schedules the next
 * paint, so the map fills in step by step.
 */
#include "platform/maps/map_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/maps/tile_cache.h"

namespace platform::maps {
namespace {

constexpr int kLado = 256;  // pixels of a tile
constexpr int kZoomMax = 18;

// Web Mercator: the position in pixels of the whole world at zoom 0.
QPointF Mundo(const TLatLng& p) {
  // The projection runs to infinity at the poles. At the clamped latitude the world is exactly
  // square, so y stays within 0 to 256; latitude 0, longitude 0 gives (128, 128).
  const double lat = std::clamp(p.lat, -85.05112878, 85.05112878) * M_PI / 180.0;
  return {(p.lng + 180.0) / 360.0 * kLado, (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0 * kLado};
}

}  // namespace

TMapView::TMapView(QWidget* parent) : QWidget(parent), mosaicos_(std::make_unique<TMosaicos>()) {
  setMinimumSize(320, 240);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0xF2, 0xEF, 0xE9));
  setPalette(p);
  mosaicos_->OnChegou = [this] { update(); };
}

// Defined here because the header only declares TMosaicos, and destroying the unique_ptr needs the
// complete type.
TMapView::~TMapView() = default;

size_t TMapView::MosaicosEmCurso() const { return mosaicos_->EmCurso(); }

void TMapView::SetConfig(const TMapasConfig& c) {
  mosaicos_->SetEndereco(c.Mosaicos, c.UserAgent, c.TempoLimiteMs);
  atribuicao_ = c.Atribuicao;
  update();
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
  // Reset before the early return, so that an empty drawing also reports -1.
  zoom_ = -1;
  std::vector<TLatLng> todos = linha_;
  // Markers count towards the fit, so one lying off the line still lands inside the widget.
  for (const auto& m : marcas_) todos.push_back(m.posicao);
  if (todos.empty()) return;
  // Titles are written to the right of their markers: leave them room.
  const double margem = 40, margemTitulo = 170;
  const double livreL = width() - margem - margemTitulo, livreA = height() - 2 * margem;
  std::function<QPointF(const TLatLng&)> ponto;
  if (mosaicos_->Ativo()) {
    QPointF a = Mundo(todos[0]), b = a;
    for (const auto& p : todos) {
      const QPointF m = Mundo(p);
      a = {std::min(a.x(), m.x()), std::min(a.y(), m.y())};
      b = {std::max(b.x(), m.x()), std::max(b.y(), m.y())};
    }
    // Each level doubles the box. In an 800 x 480 widget 590 x 400 pixels are free: a box of 1 x
    // 0.5 at zoom 0 grows to 512 x 256 at zoom 9 and would need 1024 at 10, so 9 is taken. A
    // single point goes up to the maximum.
    int z = 0;
    while (z < kZoomMax && (b.x() - a.x()) * (1 << (z + 1)) <= livreL && (b.y() - a.y()) * (1 << (z + 1)) <= livreA) ++z;
    zoom_ = z;
    const double esc = 1 << z;
    // The route's box sits where the plain drawing would put it.
    const QPointF desloc(margem + (livreL - (b.x() - a.x()) * esc) / 2 - a.x() * esc,
                         (height() - (b.y() - a.y()) * esc) / 2 - a.y() * esc);
    ponto = [=](const TLatLng& p) { return Mundo(p) * esc + desloc; };
    const int n = 1 << z;
    const int x0 = static_cast<int>(std::floor(-desloc.x() / kLado)), x1 = static_cast<int>(std::floor((width() - desloc.x()) / kLado));
    // Rows are cut to the tiles that exist, since the world ends at north and south; columns are
    // left unbounded and wrapped below.
    const int y0 = std::max(0, static_cast<int>(std::floor(-desloc.y() / kLado)));
    const int y1 = std::min(n - 1, static_cast<int>(std::floor((height() - desloc.y()) / kLado)));
    std::vector<TMosaicoId> visiveis;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        // The remainder of a negative number is negative in C++, hence the second step: with n =
        // 4, column -1 becomes 3.
        const TMosaicoId t{z, ((x % n) + n) % n, y};  // the world repeats east and west
        visiveis.push_back(t);
        if (const QImage* img = mosaicos_->Mosaico(t))
          pt.drawImage(QRectF(x * kLado + desloc.x(), y * kLado + desloc.y(), kLado, kLado), *img);
      }
    mosaicos_->Pede(visiveis);
  } else {
    double minLat = todos[0].lat, maxLat = minLat, minLng = todos[0].lng, maxLng = minLng;
    for (const auto& p : todos) {
      minLat = std::min(minLat, p.lat);
      maxLat = std::max(maxLat, p.lat);
      minLng = std::min(minLng, p.lng);
      maxLng = std::max(maxLng, p.lng);
    }
    // Longitude shrinks with latitude: keep the drawing's proportions true.
    const double k = std::cos((minLat + maxLat) / 2 * M_PI / 180.0);
    // The lower bound avoids a division by zero when all points share a latitude or longitude.
    const double w = std::max((maxLng - minLng) * k, 1e-6), h = std::max(maxLat - minLat, 1e-6);
    const double esc = std::min(livreL / w, livreA / h);
    const double ox = margem + (livreL - w * esc) / 2, oy = (height() - h * esc) / 2;
    // Latitude grows northwards but y grows downwards, hence the subtraction from maxLat. The
    // capture is by value because these locals are gone when the function is called.
    ponto = [=](const TLatLng& p) { return QPointF(ox + (p.lng - minLng) * k * esc, oy + (maxLat - p.lat) * esc); };
  }
  if (linha_.size() > 1) {
    QPainterPath path(ponto(linha_[0]));
    for (size_t i = 1; i < linha_.size(); ++i) path.lineTo(ponto(linha_[i]));
    pt.setPen(QPen(QColor(0, 0, 255), 2));
    pt.setBrush(Qt::NoBrush);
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
  if (mosaicos_->Ativo() && !atribuicao_.empty()) {
    const QString t = QString::fromStdString(atribuicao_);
    const QRectF r = pt.fontMetrics().boundingRect(t).adjusted(-4, -2, 4, 2);
    // Sized to the padded text, flush with the bottom right corner, and painted last so that the
    // route cannot cover it.
    const QRectF canto(width() - r.width(), height() - r.height(), r.width(), r.height());
    pt.setPen(Qt::NoPen);
    pt.setBrush(QColor(255, 255, 255, 200));
    pt.drawRect(canto);
    pt.setPen(Qt::black);
    pt.drawText(canto, Qt::AlignCenter, t);
  }
}

}  // namespace platform::maps
