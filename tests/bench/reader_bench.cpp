// Reading CT-e documents against writing them and against a plain libxml2
// parse of the same text.
#include <libxml/parser.h>
#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define DUNEL_CALLGRIND 1
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/medir.h"
#include "cte/support/writer_fixture.h"
#include "cte/xml/reader.h"
#include "cte/xml/writer.h"

namespace {

std::string Escrever(cte::TCTe& c) {
  cte::TCTeW w(c);
  w.GerarXml();
  return w.Gerador.ArquivoFormatoXML;
}

void Ler(const std::string& xml) {
  cte::TCTe c;
  cte::TCTeR r(c);
  r.Leitor.Arquivo = xml;
  r.LerXml();
}

void DocumentoComChaves(cte::TCTe& c, int chaves) {
  cte_test::PreencherCTeRodo(c);
  auto& lista = c.infCTeNorm.infDoc.infNFe;
  lista.Clear();
  for (int i = 1; i <= chaves; ++i) lista.New().chave = cte_test::Chave(55, i);
}

void Parse(const std::string& xml) {
  xmlDocPtr d = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
  xmlFreeDoc(d);
}

constexpr int kVezes = 20;

// Under callgrind: `vezes` runs of one kind, the only code counted.
int Contar(const char* arquivo, const char* modo, int vezes) {
  const std::string xml = cte_test::LerArquivo(arquivo);
  const bool ler = std::strcmp(modo, "ler") == 0;
  auto uma = [&] { ler ? Ler(xml) : Parse(xml); };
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

// Instructions per run of one kind under callgrind.
std::optional<double> Instrucoes(const std::string& arquivo, const char* modo) {
  return bench::Instrucoes("'" + arquivo + "' " + modo, kVezes);
}

}  // namespace

// Usage: reader_bench [largest-list]  (a smaller bound spares a slow reader the long lists)
//        reader_bench --instrucoes <file> ler|libxml <runs>   (the child run under callgrind)
int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--instrucoes") == 0) {
    xmlInitParser();
    return Contar(argv[2], argv[3], std::atoi(argv[4]));
  }
  const int maior = argc > 1 ? std::atoi(argv[1]) : 10000;
  bool ok = true;
  std::printf("== DFe reader: CT-e with N NF-e keys, read beside written\n");
  for (int n : {100, 1000, 3000, 10000}) {
    if (n > maior) break;
    cte::TCTe c;
    DocumentoComChaves(c, n);
    const std::string xml = Escrever(c);
    const double escrita = bench::Mediana([&] { Escrever(c); }, 3, 0.3);
    const double leitura = bench::Mediana([&] { Ler(xml); }, 3, 0.3);
    const std::string nome = "read " + std::to_string(n) + " keys (" + std::to_string(xml.size() / 1024) + " KB)";
    ok &= bench::Linha(nome, leitura, "write of the same", escrita, n == 3000 ? 2.0 : 0);
  }
  if (maior >= 4700) {
    // Well over 300 KB of repeated groups.
    cte::TCTe c;
    DocumentoComChaves(c, 4700);
    const std::string xml = Escrever(c);
    const double leitura = bench::Mediana([&] { Ler(xml); }, 3, 0.3);
    ok &= bench::Linha("read " + std::to_string(xml.size() / 1024) + " KB of repeated groups", leitura,
                       "one second", 1.0, 0.1);
  }

  std::printf("== DFe reader: base cost per document beside a plain libxml2 parse\n");
  xmlInitParser();
  // The goal is judged on instructions (callgrind) when valgrind is at hand,
  // on time otherwise.
#ifdef DUNEL_CALLGRIND
  const bool valgrind = std::system("valgrind --version >/dev/null 2>&1") == 0;
#else
  const bool valgrind = false;
#endif
  if (!valgrind) std::printf("(valgrind not found: the goal is judged on time)\n");
  for (const char* f : {"cte_rodo_v400.xml", "cte_rodo_proc_v400.xml", "cteos_rodo_v400.xml"}) {
    const std::string arquivo = bench::FonteDir() + "/tests/fixtures/cte/" + f;
    const std::string xml = cte_test::LerArquivo(arquivo);
    const double leitura = bench::Mediana([&] { Ler(xml); }, 200, 0.3);
    const double libxml = bench::Mediana([&] { Parse(xml); }, 200, 0.3);
    const std::string nome = std::string("read ") + f + " (" + std::to_string(xml.size()) + " B)";
    ok &= bench::Linha(nome, leitura, "libxml2 parse", libxml, valgrind ? 0 : 3.0);
    if (!valgrind) continue;
    const auto irLer = Instrucoes(arquivo, "ler"), irLibxml = Instrucoes(arquivo, "libxml");
    if (!irLer || !irLibxml) {
      std::printf("%-44s callgrind gave no count\n", nome.c_str());
      ok = false;
      continue;
    }
    ok &= bench::LinhaInstrucoes(nome, *irLer, "libxml2 parse", *irLibxml, 3.0);
  }
  std::printf("%s\n", ok ? "reader goals: all met" : "reader goals: NOT all met");
  return ok ? 0 : 1;
}
