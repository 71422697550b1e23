#pragma once
// A two-page report with text, frames, a logo, both barcode kinds and a QR
// code, shared by the tests and the benchmark.
#include <string>

#include "platform/report/report.h"

namespace report_test {

inline const std::string kKey = "35261212345678000199570010000012341000012345";
inline const std::string kI25 = "1234567890123456";
inline const std::string kQR = "https://consulta.exemplo/cte?chCTe=" + kKey + "&tpAmb=2";

// `logo` is a picture file (PNG or JPEG), possibly empty.
inline void BuildSample(platform::report::TReport& r, const std::string& logo, int rows = 60) {
  using namespace platform::report;
  r.Title = "Relatório de teste";
  r.Margins = {8, 8, 6, 5.1};
  auto& head = r.AddBand(TBandType::btHeader, 120, "cabecalho");
  auto& img = head.AddImage(0, 0, 94, 62);
  img.Stretch = true;
  img.Proportional = true;
  if (!logo.empty()) img.LoadFromFile(logo);
  auto& title = head.AddLabel(110, 0, 400, 20, "DACTE Conhecimento de Transporte Eletrônico");
  title.Font.Size = 11;
  title.Font.Bold = true;
  auto& folha = head.AddSystemInfo(600, 0, 120, 16);
  folha.Text = "FOLHA ";
  folha.Digits = 2;
  head.AddDraw(0, 70, r.BandWidth(), 2, TDrawKind::dkHorizontalLine);
  head.BeforePrint = [&r](TBand& b, bool&) {
    // Barcode and QR code only on the first page; the second carries the 2 of 5.
    for (auto& c : b.Controls())
      if (c->Name == "qr" || c->Name == "c128") c->Visible = r.PageNumber() == 1;
      else if (c->Name == "i25") c->Visible = r.PageNumber() == 2;
  };
  auto& c128 = head.AddBarcode(110, 24, 420, 40, TBarcodeType::bcCode128C);
  c128.Name = "c128";
  c128.Caption = kKey;
  auto& i25 = head.AddBarcode(110, 24, 300, 40, TBarcodeType::bcInterleaved2of5);
  i25.Name = "i25";
  i25.Caption = kI25;
  auto& qr = head.AddQRCode(620, 18, 100, 100);
  qr.Name = "qr";
  qr.Text = kQR;

  auto& det = r.AddBand(TBandType::btDetail, 20, "linhas");
  auto& cell = det.AddLabel(0, 2, 500, 16);
  cell.Borders.Bottom = true;
  r.OnNeedData = [rows](TReport&, int rec) { return rec <= rows; };
  det.BeforePrint = [&r, &cell](TBand&, bool&) { cell.Caption = "Linha " + std::to_string(r.RecordNumber()); };

  auto& sum = r.AddBand(TBandType::btSummary, 30, "resumo");
  auto& memo = sum.AddMemo(0, 0, 500, 14);
  memo.AutoSize = true;
  sum.AutoSize = true;
  memo.SetText("OBSERVAÇÕES\nFim do relatório de teste");
}

}  // namespace report_test
