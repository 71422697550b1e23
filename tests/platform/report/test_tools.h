#pragma once
// Temporary folders and the outside PDF checkers for the print tests.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "support/command.h"
#include "support/temp_dir.h"

namespace report_test {

// The shared temporary folder, with the two spellings the print tests use.
class TempDir : public test_support::TempDir {
public:
  std::string Str() const { return path + "/"; }
  std::string File(const std::string& name) const { return path + "/" + name; }
};

// Standard output of a shell command (its exit status in `status`).
inline std::string Run(const std::string& cmd, int* status = nullptr) {
  auto r = test_support::RunShell("LC_ALL=C.UTF-8 " + cmd + " 2>/dev/null", test_support::TStderr::Apart);
  if (status) *status = r.status;
  return r.output;
}

inline std::string PdfInfo(const std::string& pdf, const std::string& extra = "") {
  return Run("pdfinfo " + extra + " '" + pdf + "'");
}
inline std::string PdfText(const std::string& pdf, int page = 0) {
  std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  return Run("pdftotext -layout" + range + " '" + pdf + "' -");
}
// Every symbol zbarimg reads on the pages rasterised at 200 dpi.
inline std::string DecodeSymbols(const std::string& pdf, const std::string& workDir) {
  Run("pdftoppm -r 200 -png '" + pdf + "' '" + workDir + "page'");
  return Run("zbarimg --quiet '" + workDir + "'page*.png");
}

// A word of a page as pdftotext -bbox lays it out, in PDF points.
struct TWordBox {
  int page;
  double x0, y0, x1, y1;
  std::string text;
};

inline std::vector<TWordBox> WordBoxes(const std::string& pdf) {
  const std::string html = Run("pdftotext -bbox '" + pdf + "' -");
  std::vector<TWordBox> words;
  int page = 0;
  auto attr = [](const std::string& tag, const char* name) {
    const std::string key = std::string(" ") + name + "=\"";
    const size_t at = tag.find(key);
    return at == std::string::npos ? 0.0 : std::atof(tag.c_str() + at + key.size());
  };
  for (size_t i = 0; (i = html.find('<', i)) != std::string::npos; ++i) {
    if (html.compare(i, 5, "<page") == 0) {
      ++page;
    } else if (html.compare(i, 6, "<word ") == 0) {
      const size_t close = html.find('>', i), end = html.find("</word>", i);
      if (close == std::string::npos || end == std::string::npos) break;
      const std::string tag = html.substr(i, close - i);
      words.push_back({page, attr(tag, "xMin"), attr(tag, "yMin"), attr(tag, "xMax"), attr(tag, "yMax"),
                       html.substr(close + 1, end - close - 1)});
    }
  }
  return words;
}

// Pairs of words of one page drawn over each other: their boxes cross by
// more than half a point across and by more than a third of the lower
// word's height (pdftotext's boxes of two close lines touch).
inline std::vector<std::string> OverlappingWords(const std::string& pdf) {
  const std::vector<TWordBox> w = WordBoxes(pdf);
  std::vector<std::string> found;
  for (size_t a = 0; a < w.size(); ++a)
    for (size_t b = a + 1; b < w.size(); ++b) {
      if (w[a].page != w[b].page) continue;
      const double dx = std::min(w[a].x1, w[b].x1) - std::max(w[a].x0, w[b].x0);
      const double dy = std::min(w[a].y1, w[b].y1) - std::max(w[a].y0, w[b].y0);
      const double h = std::min(w[a].y1 - w[a].y0, w[b].y1 - w[b].y0);
      if (dx > 0.5 && dy > h / 3)
        found.push_back("page " + std::to_string(w[a].page) + ": '" + w[a].text + "' / '" + w[b].text + "'");
    }
  return found;
}

// Whether anything is drawn inside a word's box (a text clipped by its box
// is still in the PDF's text but not on the page): the page rasterised at
// 72 dpi, one pixel a point, through pdftoppm.
inline bool Visible(const std::string& pdf, const TWordBox& w, const std::string& workDir) {
  const std::string base = workDir + "visivel";
  Run("pdftoppm -r 72 -gray -singlefile -f " + std::to_string(w.page) + " -l " + std::to_string(w.page) + " '" + pdf +
      "' '" + base + "'");
  FILE* f = std::fopen((base + ".pgm").c_str(), "rb");
  if (!f) return false;
  std::string data;
  std::array<char, 65536> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) data.append(buf.data(), n);
  std::fclose(f);
  // "P5 <width> <height> <max>" and one byte a pixel.
  int width = 0, height = 0, max = 0, fields = 0;
  size_t i = 2;
  while (fields < 3 && i < data.size()) {
    while (i < data.size() && std::isspace(static_cast<unsigned char>(data[i]))) ++i;
    int v = 0;
    while (i < data.size() && std::isdigit(static_cast<unsigned char>(data[i]))) v = v * 10 + (data[i++] - '0');
    (fields == 0 ? width : fields == 1 ? height : max) = v;
    ++fields;
  }
  ++i;
  if (data.compare(0, 2, "P5") != 0 || max <= 0 || data.size() < i + static_cast<size_t>(width) * height) return false;
  for (int y = std::max(0, static_cast<int>(w.y0)); y < std::min(height, static_cast<int>(w.y1) + 1); ++y)
    for (int x = std::max(0, static_cast<int>(w.x0)); x < std::min(width, static_cast<int>(w.x1) + 1); ++x)
      if (static_cast<unsigned char>(data[i + static_cast<size_t>(y) * width + x]) < max / 2) return true;
  return false;
}

}  // namespace report_test
