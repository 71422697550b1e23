// Reading CT-e documents against writing them and against a plain libxml2
// parse of the same text.
#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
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

}  // namespace

// Usage: reader_bench [largest-list]  (a smaller bound spares a slow reader the long lists)
int main(int argc, char** argv) {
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
  for (const char* f : {"cte_rodo_v400.xml", "cte_rodo_proc_v400.xml", "cteos_rodo_v400.xml"}) {
    const std::string xml = cte_test::LerArquivo(bench::FonteDir() + "/tests/fixtures/cte/" + f);
    const double leitura = bench::Mediana([&] { Ler(xml); }, 200, 0.3);
    const double libxml = bench::Mediana(
        [&] {
          xmlDocPtr d = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
          xmlFreeDoc(d);
        },
        200, 0.3);
    ok &= bench::Linha(std::string("read ") + f + " (" + std::to_string(xml.size()) + " B)", leitura,
                       "libxml2 parse", libxml, 3.0);
  }
  std::printf("%s\n", ok ? "reader goals: all met" : "reader goals: NOT all met");
  return ok ? 0 : 1;
}
