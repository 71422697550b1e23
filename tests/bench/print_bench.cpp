// DACTE and DAMDFE PDFs per document beside a bare Qt page that draws the
// same text in one face: the figures of the print engine's own cost.
#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define DUNEL_CALLGRIND 1
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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

// An A4 page with the lines in the face the prints draw Arial in (Liberation
// Sans), drawn straight through Qt.
std::string PaginaSimples(const std::vector<std::string>& linhas, const QString& instalada = {}) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter w(&buffer);
  w.setResolution(1200);
  w.setPageSize(QPageSize(QPageSize::A4));
  QPainter p(&w);
  QFont f(instalada.isEmpty() ? QString::fromStdString(platform::report::FontFamily("Arial")) : instalada);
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

void MDFe(mdfe::TMDFe& m) {
  mdfe_test::FusoFixo();
  mdfe_test::PreencherRodoviario(m);
  mdfe_test::AssinarFicticio(m);
  mdfe_test::Autorizar(m);
}

constexpr int kVezes = 10;
constexpr int kLote = 10;

// kLote CT-e numbered from 1, for one file of many documents.
void Lote(std::vector<std::unique_ptr<cte::TCTe>>& docs, std::vector<cte::TCTe*>& ptrs) {
  for (int k = 1; k <= kLote; ++k) {
    docs.push_back(std::make_unique<cte::TCTe>());
    CTe(*docs.back(), k);
    ptrs.push_back(docs.back().get());
  }
}

// Under callgrind: `vezes` runs of one kind, the only code counted.
int Contar(const char* modo, int vezes) {
  cte::TCTe c;
  CTe(c, 1);
  mdfe::TMDFe m;
  MDFe(m);
  print::TVAZaCTeDACTeRL dacte;
  dacte.MostraStatus = false;
  print::TVAZaMDFeDAMDFeRL damdfe;
  damdfe.MostraStatus = false;
  print::TMemoryStream s;
  std::function<void()> uma;
  std::vector<std::string> linhas;
  std::vector<std::unique_ptr<cte::TCTe>> docs;
  std::vector<cte::TCTe*> lote;
  if (std::strcmp(modo, "dacte") == 0) {
    uma = [&] { dacte.ImprimirDACTePDF(&s, &c); };
  } else if (std::strcmp(modo, "dacte-lote") == 0) {
    Lote(docs, lote);
    uma = [&] { dacte.SalvarPDF(lote, s); };
  } else if (std::strcmp(modo, "damdfe") == 0) {
    uma = [&] { damdfe.ImprimirDAMDFePDF(&s, &m); };
  } else {
    const bool doCTe = std::strcmp(modo, "simples-dacte") == 0;
    if (doCTe) dacte.ImprimirDACTePDF(&s, &c);
    else damdfe.ImprimirDAMDFePDF(&s, &m);
    linhas = Linhas(s.Data());
    uma = [&] { PaginaSimples(linhas); };
  }
  uma();  // first-use costs out of the count
#ifdef DUNEL_CALLGRIND
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < vezes; ++i) uma();
  CALLGRIND_TOGGLE_COLLECT;
  return 0;
#else
  (void)vezes;
  return 1;  // no count without callgrind's requests
#endif
}

// The first PDF of a process: a DACTE through the engine, or the bare page
// through Qt alone in the installed face (Qt's own first-use costs in both).
// `linhas` is the bare page's text, read before from a file.
std::function<void()> Primeiro(const std::string& modo, const std::string& arquivoLinhas, cte::TCTe& c,
                               print::TVAZaCTeDACTeRL& dacte, print::TMemoryStream& s) {
  if (modo == "primeiro-dacte") return [&] { dacte.ImprimirDACTePDF(&s, &c); };
  std::vector<std::string> linhas;
  std::ifstream in(arquivoLinhas);
  for (std::string l; std::getline(in, l);) linhas.push_back(l);
  return [linhas] { PaginaSimples(linhas, QStringLiteral("Liberation Sans")); };
}

// Child: the microseconds of the first PDF of this process, on stdout.
int TempoPrimeiro(const std::string& modo, const std::string& arquivoLinhas) {
  cte::TCTe c;
  CTe(c, 1);
  print::TVAZaCTeDACTeRL dacte;
  dacte.MostraStatus = false;
  print::TMemoryStream s;
  auto uma = Primeiro(modo, arquivoLinhas, c, dacte, s);
  const auto a = std::chrono::steady_clock::now();
  uma();
  std::printf("%.1f\n", std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
  return 0;
}

// Child under callgrind: the instructions of the first PDF only.
int ContarPrimeiro(const std::string& modo, const std::string& arquivoLinhas) {
  cte::TCTe c;
  CTe(c, 1);
  print::TVAZaCTeDACTeRL dacte;
  dacte.MostraStatus = false;
  print::TMemoryStream s;
  auto uma = Primeiro(modo, arquivoLinhas, c, dacte, s);
#ifdef DUNEL_CALLGRIND
  CALLGRIND_TOGGLE_COLLECT;
  uma();
  CALLGRIND_TOGGLE_COLLECT;
  return 0;
#else
  uma();
  return 1;
#endif
}

// Instructions per run of one kind under callgrind.
std::optional<double> Instrucoes(const std::string& modo) { return bench::Instrucoes(modo, kVezes); }

}  // namespace

// Writes the PDFs the figures are measured on into `dir`, for a look.
int Gravar(const std::string& dir) {
  cte::TCTe c;
  CTe(c, 1);
  mdfe::TMDFe m;
  MDFe(m);
  print::TVAZaCTeDACTeRL dacte;
  dacte.MostraStatus = false;
  print::TVAZaMDFeDAMDFeRL damdfe;
  damdfe.MostraStatus = false;
  print::TMemoryStream s;
  std::filesystem::create_directories(dir);
  auto grava = [&](const std::string& nome, const std::string& bytes) {
    std::ofstream(dir + "/" + nome, std::ios::binary) << bytes;
  };
  dacte.ImprimirDACTePDF(&s, &c);
  grava("dacte.pdf", s.Data());
  grava("simples-dacte.pdf", PaginaSimples(Linhas(s.Data())));
  damdfe.ImprimirDAMDFePDF(&s, &m);
  grava("damdfe.pdf", s.Data());
  grava("simples-damdfe.pdf", PaginaSimples(Linhas(s.Data())));
  return 0;
}

// Usage: print_bench
//        print_bench --pdf <dir>
//        print_bench --instrucoes dacte|dacte-lote|damdfe|simples-dacte|simples-damdfe <runs>   (the child run under callgrind)
//        print_bench --instrucoes primeiro-dacte|primeiro-simples <lines file> 1             (the same, the first PDF)
//        print_bench --primeiro primeiro-dacte|primeiro-simples <lines file>   (the child timing a process's first PDF)
int main(int argc, char** argv) {
  platform::report::EnsureApplication();
  if (argc == 4 && std::strcmp(argv[1], "--instrucoes") == 0) return Contar(argv[2], std::atoi(argv[3]));
  if (argc == 5 && std::strcmp(argv[1], "--instrucoes") == 0) return ContarPrimeiro(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--primeiro") == 0) return TempoPrimeiro(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "--pdf") == 0) return Gravar(argv[2]);
  bool ok = true;
  // The goals are judged on instructions (callgrind) when valgrind is at hand,
  // on time otherwise: on a loaded machine the time of a page moves too much.
#ifdef DUNEL_CALLGRIND
  const bool valgrind = std::system("valgrind --version >/dev/null 2>&1") == 0;
#else
  const bool valgrind = false;
#endif
  if (!valgrind) std::printf("(valgrind not found: the goals are judged on time)\n");
  const double meta = 1.5;
  const double metaTempo = valgrind ? 0 : meta;
  const std::string lote = "DACTE, " + std::to_string(kLote) + " in one file, per document";
  std::string primeiroLinhas;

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
    Lote(docs, ptrs);
    const double varios = bench::Mediana([&] { d.SalvarPDF(ptrs, s); }, 3, 1.0) / kLote;
    ok &= bench::Linha("DACTE, one document a file", dacte, "bare page, same text", simples, metaTempo);
    ok &= bench::Linha(lote, varios, "bare page, same text", simples, metaTempo);
  }
  {
    mdfe::TMDFe m;
    MDFe(m);
    print::TVAZaMDFeDAMDFeRL d;
    d.MostraStatus = false;
    print::TMemoryStream s;
    auto um = [&] { d.ImprimirDAMDFePDF(&s, &m); };
    um();
    const auto linhas = Linhas(s.Data());
    const double simples = bench::Mediana([&] { PaginaSimples(linhas); }, 10, 1.0);
    const double damdfe = bench::Mediana(um, 10, 1.0);
    // The DAMDFE is shown beside its bare page; the goal is the DACTE's.
    bench::Linha("DAMDFE, one document a file", damdfe, "bare page, same text", simples);
  }
  {
    // The first PDF of a process (the fonts loaded, the engine's caches
    // empty) beside a bare Qt page's first PDF, each in a fresh child.
    cte::TCTe c;
    CTe(c, 1);
    print::TVAZaCTeDACTeRL d;
    d.MostraStatus = false;
    print::TMemoryStream s;
    d.ImprimirDACTePDF(&s, &c);
    const auto dir = std::filesystem::temp_directory_path() / ("dunel_print_bench_first_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    primeiroLinhas = (dir / "linhas.txt").string();
    {
      std::ofstream out(primeiroLinhas);
      for (const auto& l : Linhas(s.Data())) out << l << "\n";
    }
    const std::string proprio = std::filesystem::read_symlink("/proc/self/exe").string();
    auto filho = [&](const char* modo) {
      const auto r = test_support::RunShell("'" + proprio + "' --primeiro " + modo + " '" + primeiroLinhas + "'",
                                            test_support::TStderr::Apart);
      return std::strtod(r.output.c_str(), nullptr) / 1e6;
    };
    std::vector<double> primeiro, simples;
    for (int i = 0; i < 7; ++i) {  // in turn, so the machine's load moves both alike
      primeiro.push_back(filho("primeiro-dacte"));
      simples.push_back(filho("primeiro-simples"));
    }
    ok &= bench::Linha("DACTE, first PDF of a process", bench::Meio(primeiro), "bare page, first PDF",
                       bench::Meio(simples), metaTempo);
  }
  if (valgrind) {
    // The same figures in instructions, which the machine's load does not move.
    struct Caso {
      std::string nome, modo, simples;
      double porDocumento, meta;
    };
    const Caso casos[] = {{"DACTE, one document a file", "dacte", "simples-dacte", 1, meta},
                          {lote, "dacte-lote", "simples-dacte", kLote, meta},
                          {"DAMDFE, one document a file", "damdfe", "simples-damdfe", 1, 0}};
    for (const Caso& k : casos) {
      const auto ir = Instrucoes(k.modo), irSimples = Instrucoes(k.simples);
      if (!ir || !irSimples) {
        std::printf("%-44s callgrind gave no count\n", k.nome.c_str());
        ok = false;
        continue;
      }
      ok &= bench::LinhaInstrucoes(k.nome, *ir / k.porDocumento, "bare page, same text", *irSimples, k.meta);
    }
    const auto ir = bench::Instrucoes("primeiro-dacte '" + primeiroLinhas + "'", 1),
               irSimples = bench::Instrucoes("primeiro-simples '" + primeiroLinhas + "'", 1);
    if (!ir || !irSimples) {
      std::printf("%-44s callgrind gave no count\n", "DACTE, first PDF of a process");
      ok = false;
    } else {
      ok &= bench::LinhaInstrucoes("DACTE, first PDF of a process", *ir, "bare page, first PDF", *irSimples, meta);
    }
  }
  if (!primeiroLinhas.empty()) std::filesystem::remove_all(std::filesystem::path(primeiroLinhas).parent_path());
  std::printf("%s\n", ok ? "print goals: all met" : "print goals: NOT all met");
  return ok ? 0 : 1;
}
