// Barcodes through zint, QR codes through libqrencode.
#include <algorithm>
#include <memory>

#include <qrencode.h>
#include <zint.h>

#include "platform/report/report_internal.h"

namespace platform::report {

// Each bar comes back as a fraction of the symbol's full width: rectangles at x 0 wide 2 and at x
// 4 wide 1 give [0, 0.4) and [0.8, 1).
std::vector<TBar> EncodeLinear(TBarcodeType type, const std::string& data) {
  std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> sym(ZBarcode_Create(), &ZBarcode_Delete);
  if (!sym) throw EReportError("Erro ao gerar código de barras");
  sym->symbology = type == TBarcodeType::bcInterleaved2of5 ? BARCODE_C25INTER : BARCODE_CODE128;
  sym->input_mode = DATA_MODE;
  sym->show_hrt = 0;
  sym->whitespace_width = 0;
  sym->border_width = 0;
  int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(data.data()),
                           static_cast<int>(data.size()));
  // Codes below ZINT_ERROR are only warnings and leave a usable symbol.
  if (rc >= ZINT_ERROR) throw EReportError("Erro ao gerar código de barras: " + std::string(sym->errtxt));
  rc = ZBarcode_Buffer_Vector(sym.get(), 0);
  if (rc >= ZINT_ERROR || !sym->vector) throw EReportError("Erro ao gerar código de barras: " + std::string(sym->errtxt));
  std::vector<TBar> bars;
  double lo = 1e30, hi = -1e30;
  for (auto* r = sym->vector->rectangles; r; r = r->next) {
    lo = std::min(lo, static_cast<double>(r->x));
    hi = std::max(hi, static_cast<double>(r->x + r->width));
  }
  // Without rectangles lo stays above hi, and the empty result also avoids a division by zero.
  if (hi <= lo) return bars;
  for (auto* r = sym->vector->rectangles; r; r = r->next)
    bars.push_back({(r->x - lo) / (hi - lo), (r->x + r->width - lo) / (hi - lo)});
  return bars;
}

// The length is passed explicitly, so the text is encoded as raw bytes, and version 0 lets the
// library pick the smallest symbol that fits. On failure `size` stays 0.
std::vector<bool> EncodeQR(const std::string& text, int& size) {
  size = 0;
  std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
      QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                        QR_ECLEVEL_M),
      &QRcode_free);
  if (!qr) throw EReportError("Erro ao gerar QR Code");
  size = qr->width;
  std::vector<bool> dark(static_cast<size_t>(size) * static_cast<size_t>(size));
  // libqrencode keeps the dark flag in the lowest bit of each module's byte; the other bits mark
  // the module's role and must be masked off.
  for (size_t i = 0; i < dark.size(); ++i) dark[i] = (qr->data[i] & 1) != 0;
  return dark;
}

}  // namespace platform::report
