// Times of the main road's security operations on a 10 KB CT-e.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dfe/ssl/facade.h"
#include "support/pki/pki.h"

namespace {

// The environment variable wins over the path fixed at build time, so the program can run against
// another source folder.
std::string Source() {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return s ? s : DUNEL_SOURCE_DIR_DEFAULT;
}

// A file that cannot be opened gives an empty string, not an error.
std::string Read(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The fixture grown to about 10 KB with more referenced NF-e keys.
const std::string& Documento() {
  // Built once, on the first call, and shared, so the benchmarks all work on the same bytes.
  static const std::string doc = [] {
    std::string x = Read(Source() + "/tests/fixtures/dfe/cte_nao_assinado.xml");
    const std::string marca = "</infNFe>";
    std::string mais;
    // Each entry adds 76 bytes and the loop stops at 10040 or more, so the document ends between
    // 10040 and 10115 bytes. The counter makes every key different.
    for (int i = 0; x.size() + mais.size() < 10 * 1024 - 200; ++i)
      mais += "<infNFe><chave>3524031122233300018155001000" + std::to_string(100000 + i) +
              "1000000015</chave></infNFe>";
    // Inserts after the first closing tag, making the new entries its siblings. The fixture must
    // contain that tag, since the result of find is not tested.
    x.insert(x.find(marca) + marca.size(), mais);
    return x;
  }();
  return doc;
}

// Called before the timed loops, so loading the certificate is not measured. Libraries, PFX data
// and password are set before CarregarCertificado.
void Configurar(dfe::TDFeSSL& ssl, dfe::TSSLCryptLib lib) {
  ssl.SetSSLCryptLib(lib);
  ssl.SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
  ssl.SetDadosPFX(dunel::test::PkiRead("empresa.pfx"));
  ssl.SetSenha(dunel::test::kPkiPassword);
  ssl.CarregarCertificado();
}

void BM_Assinar(benchmark::State& st, dfe::TSSLCryptLib lib) {
  dfe::TDFeSSL ssl;
  Configurar(ssl, lib);
  for (auto _ : st) benchmark::DoNotOptimize(ssl.Assinar(Documento(), "CTe", "infCte"));
  st.counters["bytes"] = static_cast<double>(Documento().size());
}

void BM_VerificarAssinatura(benchmark::State& st) {
  dfe::TDFeSSL ssl;
  Configurar(ssl, dfe::TSSLCryptLib::cryWinCrypt);
  // Signed once outside the loop, so only the verification is timed.
  const std::string xml = ssl.Assinar(Documento(), "CTe", "infCte");
  std::string msg;
  for (auto _ : st) {
    if (!ssl.VerificarAssinatura(xml, msg, "infCte")) st.SkipWithError(msg.c_str());
  }
}

void BM_Validar(benchmark::State& st) {
  dfe::TDFeSSL ssl;
  Configurar(ssl, dfe::TSSLCryptLib::cryWinCrypt);
  const std::string xml = ssl.Assinar(Documento(), "CTe", "infCte");
  const std::string xsd = Source() + "/resources/SchemasCTe/cte_v4.00.xsd";
  std::string msg;
  for (auto _ : st) {
    if (!ssl.Validar(xml, xsd, msg)) st.SkipWithError(msg.c_str());
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Assinar, WinCrypt, dfe::TSSLCryptLib::cryWinCrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Assinar, OpenSSL, dfe::TSSLCryptLib::cryOpenSSL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerificarAssinatura)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Validar)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
