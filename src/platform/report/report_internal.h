#pragma once
// What the engine's own sources share: prepared pages and the drawing helpers.
#include <functional>
#include <string>
#include <vector>

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>

#include "platform/report/report.h"

namespace platform::report {

struct TPageContext {
  int PageNumber = 1;
  int PageCount = 1;
};

using TDrawOp = std::function<void(QPainter&, const TPageContext&)>;

struct TPreparedPage {
  double WidthMm = 210, HeightMm = 297;
  int PageNumber = 1;
  int PageCount = 1;  // of the report the page belongs to
  std::vector<TDrawOp> Ops;
};

constexpr double kTemplateDpi = 96.0;
inline double MmToPx(double mm) { return mm * kTemplateDpi / 25.4; }

// The Qt font for a report font, sized for painting on `device` under a painter
// that maps template pixels to the device; nullptr: for measuring at 96 dpi.
QFont MakeQFont(const TFont& f, const QPaintDevice* device);
// A TrueType font's bytes made quick for Qt's PDF writer (see print_fonts.cpp),
// its family renamed to `family`; the bytes unchanged when they are not a
// TrueType font that can be read.
std::string PrintFontBytes(const std::string& font, const std::string& family);
// A 96-dpi device for measuring texts the way they print.
QPaintDevice* MeasureDevice();

// Bars of a linear barcode as [start, end) fractions of the symbol's width.
struct TBar { double x0, x1; };
std::vector<TBar> EncodeLinear(TBarcodeType type, const std::string& data);
// Dark modules of a QR code, row by row (size x size).
std::vector<bool> EncodeQR(const std::string& text, int& size);

// Renders every prepared page of the job of `first` on an open painter of a
// paged device, one device page per prepared page.
// `pageSizes` false keeps one sheet size (the preview cannot change it mid-job).
void RenderJob(const TReport& first, QPainter& painter, QPagedPaintDevice& device, double dpi, bool pageSizes = true);

// Adds title, keywords and the other fields to the document information of a
// PDF made by Qt (which writes only title and creator) by an incremental update.
std::string AddPdfInfo(const std::string& pdf, const TDocumentInfo& info);

}  // namespace platform::report
