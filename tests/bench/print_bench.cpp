// DACTE and DAMDFE PDFs per document beside a bare Qt page that draws the
// same text in one face: the figures of the print engine's own cost.
#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/medir.h"
#include "cte/support/writer_fixture.h"
#include "mdfe/support/test_support.h"
#include "support/command.h"
#include "platform/report/report.h"
#include "print/dacte.h"
#include "print/damdfe.h"

namespace {

// The page's text as pdftotext reads it, one string a line.
std::vector<std::string> Linhas(const std::string& pdf) {
  const auto dir = std::filesystem::temp_directory_path() / ("dunel_print_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string arquivo = (dir / "doc.pdf").string();
  std::ofstream(arquivo, std::ios::binary) << pdf;
  std::vector<std::string> r;
  std::istringstream saida(
      test_support::RunShell("pdftotext -layout -l 1 '" + arquivo + "' -", test_support::TStderr::Apart).output);
  for (std::string l; std::getline(saida, l);) {
    while (!l.empty() && l.back() == '\f') l.pop_back();
    r.push_back(l);
  }
  std::filesystem::remove_all(dir);
  return r;
}

// An A4 page with the lines in Liberation Sans, drawn straight through Qt.
std::string PaginaSimples(const std::vector<std::string>& linhas) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter w(&buffer);
  w.setResolution(1200);
  w.setPageSize(QPageSize(QPageSize::A4));
  QPainter p(&w);
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSizeF(6.5);
  p.setFont(f);
  double y = 300;
  for (const auto& l : linhas) {
    p.drawText(QPointF(300, y), QString::fromStdString(l));
    y += 115;
  }
  p.end();
  return bytes.toStdString();
}

void CTe(cte::TCTe& c, int n) {
  cte_test::PreencherCTeRodo(c);
  cte_test::Processado(c);
  c.ide.nCT = n;
  cte::TCTeW w(c);  // the key and the check digit
  w.GerarXml();
}

}  // namespace

int main() {
  platform::report::EnsureApplication();
  bool ok = true;
  const int lote = 10;

  std::printf("== Prints: PDF per document beside a bare Qt page with the same text\n");
  {
    cte::TCTe c;
    CTe(c, 1);
    print::TVAZaCTeDACTeRL d;
    d.MostraStatus = false;
    print::TMemoryStream s;
    auto um = [&] { d.ImprimirDACTePDF(&s, &c); };
    um();
    const auto linhas = Linhas(s.Data());
    const double simples = bench::Mediana([&] { PaginaSimples(linhas); }, 10, 1.0);
    const double dacte = bench::Mediana(um, 10, 1.0);
    std::vector<std::unique_ptr<cte::TCTe>> docs;
    std::vector<cte::TCTe*> ptrs;
    for (int k = 1; k <= lote; ++k) {
      docs.push_back(std::make_unique<cte::TCTe>());
      CTe(*docs.back(), k);
      ptrs.push_back(docs.back().get());
    }
    const double varios = bench::Mediana([&] { d.SalvarPDF(ptrs, s); }, 3, 1.0) / lote;
    ok &= bench::Linha("DACTE, one document a file", dacte, "bare page, same text", simples, 1.5);
    ok &= bench::Linha("DACTE, " + std::to_string(lote) + " in one file, per document", varios, "bare page, same text",
                       simples, 1.5);
  }
  {
    mdfe_test::FusoFixo();
    mdfe::TMDFe m;
    mdfe_test::PreencherRodoviario(m);
    mdfe_test::AssinarFicticio(m);
    mdfe_test::Autorizar(m);
    print::TVAZaMDFeDAMDFeRL d;
    d.MostraStatus = false;
    print::TMemoryStream s;
    auto um = [&] { d.ImprimirDAMDFePDF(&s, &m); };
    um();
    const auto linhas = Linhas(s.Data());
    const double simples = bench::Mediana([&] { PaginaSimples(linhas); }, 10, 1.0);
    const double damdfe = bench::Mediana(um, 10, 1.0);
    ok &= bench::Linha("DAMDFE, one document a file", damdfe, "bare page, same text", simples, 1.5);
  }
  std::printf("%s\n", ok ? "print goals: all met" : "print goals: NOT all met");
  return ok ? 0 : 1;
}
