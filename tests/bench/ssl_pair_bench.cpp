// Signing and verifying documents in turn against signing them all and then
// verifying them all: verifying must not cost the company key a reload.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/medir.h"
#include "dfe/ssl/facade.h"
#include "support/pki/pki.h"

namespace {

std::string Ler(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace

int main() {
  const std::string doc = Ler(bench::FonteDir() + "/tests/fixtures/dfe/cte_nao_assinado.xml");
  bool ok = true;
  std::printf("== Security: sign then verify each document, beside signing all then verifying all\n");
  for (auto lib : {dfe::TSSLCryptLib::cryWinCrypt, dfe::TSSLCryptLib::cryOpenSSL}) {
    dfe::TDFeSSL ssl;
    ssl.SetSSLCryptLib(lib);
    ssl.SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
    ssl.SetDadosPFX(dunel::test::PkiRead("empresa.pfx"));
    ssl.SetSenha(dunel::test::kPkiPassword);
    ssl.CarregarCertificado();
    const int n = 20;
    std::string msg;
    std::vector<std::string> assinados(n);
    auto par = [&] {
      for (int i = 0; i < n; ++i) {
        const std::string assinado = ssl.Assinar(doc, "CTe", "infCte");
        if (!ssl.VerificarAssinatura(assinado, msg, "infCte")) std::printf("verification failed: %s\n", msg.c_str());
      }
    };
    auto assinar = [&] {
      for (int i = 0; i < n; ++i) assinados[static_cast<size_t>(i)] = ssl.Assinar(doc, "CTe", "infCte");
    };
    auto verificar = [&] {
      for (const auto& a : assinados)
        if (!ssl.VerificarAssinatura(a, msg, "infCte")) std::printf("verification failed: %s\n", msg.c_str());
    };
    // The three in turn, round after round: a load that comes and goes touches them alike.
    // Sign and verify taking turns share the processor's caches, which costs the pair a few percent.
    std::vector<double> tPar, tSeparados;
    for (int rodada = 0; rodada < 15; ++rodada) {
      tPar.push_back(bench::Mediana(par, 1, 0));
      tSeparados.push_back(bench::Mediana(assinar, 1, 0) + bench::Mediana(verificar, 1, 0));
    }
    const char* nome = lib == dfe::TSSLCryptLib::cryWinCrypt ? "WinCrypt" : "OpenSSL";
    ok &= bench::Linha(std::string("sign+verify per document, ") + nome, bench::Meio(tPar) / n,
                       "sign-all + verify-all", bench::Meio(tSeparados) / n, 1.15);
  }
  std::printf("%s\n", ok ? "security goals: all met" : "security goals: NOT all met");
  return ok ? 0 : 1;
}
