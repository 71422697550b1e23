#pragma once
// Timing of the benchmark programs: each figure is the median of repeated
// runs, the first run of each kind taken as a warm-up.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace bench {

inline std::string FonteDir() {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return s ? s : DUNEL_SOURCE_DIR_DEFAULT;
}

inline double Meio(std::vector<double> t) {
  std::nth_element(t.begin(), t.begin() + static_cast<long>(t.size() / 2), t.end());
  return t[t.size() / 2];
}

// Median seconds of one call of `f`: at least `minimo` runs and about
// `segundos` of running in all.
template <class F>
double Mediana(F&& f, int minimo = 5, double segundos = 0.5) {
  using relogio = std::chrono::steady_clock;
  f();
  std::vector<double> t;
  const auto inicio = relogio::now();
  while (static_cast<int>(t.size()) < minimo ||
         std::chrono::duration<double>(relogio::now() - inicio).count() < segundos) {
    const auto a = relogio::now();
    f();
    t.push_back(std::chrono::duration<double>(relogio::now() - a).count());
    if (t.size() >= 2000) break;
  }
  return Meio(std::move(t));
}

// One line of a figure beside its reference, with the goal's verdict when
// `meta` (the highest ratio allowed) is given.
inline bool Linha(const std::string& o_que, double valor, const std::string& ref_nome, double ref, double meta = 0) {
  const double razao = ref > 0 ? valor / ref : 0.0;
  char veredito[48] = "";
  if (meta > 0) std::snprintf(veredito, sizeof veredito, "%s (goal <= %.1fx)", razao <= meta ? "ok" : "FAIL", meta);
  std::printf("%-44s %10.1f us   %-26s %10.1f us  %6.2fx  %s\n", o_que.c_str(), valor * 1e6, ref_nome.c_str(),
              ref * 1e6, razao, veredito);
  std::fflush(stdout);
  return meta <= 0 || razao <= meta;
}

// The same for counts of executed instructions (callgrind's Ir).
inline bool LinhaInstrucoes(const std::string& o_que, double valor, const std::string& ref_nome, double ref,
                            double meta = 0) {
  const double razao = ref > 0 ? valor / ref : 0.0;
  char veredito[48] = "";
  if (meta > 0) std::snprintf(veredito, sizeof veredito, "%s (goal <= %.1fx)", razao <= meta ? "ok" : "FAIL", meta);
  std::printf("%-44s %10.0f Ir   %-26s %10.0f Ir  %6.2fx  %s\n", o_que.c_str(), valor, ref_nome.c_str(), ref, razao,
              veredito);
  std::fflush(stdout);
  return meta <= 0 || razao <= meta;
}

// Instructions per run, counted by callgrind in a child of this program:
// unlike time, the count does not move with the machine's load. The child is
// this program with `--instrucoes <argumentos> <vezes>`; it counts only
// between its own callgrind toggles. `argumentos` comes quoted for the shell.
inline std::optional<double> Instrucoes(const std::string& argumentos, int vezes) {
  const auto saida =
      std::filesystem::temp_directory_path() / ("dunel_bench_" + std::to_string(::getpid()) + ".cg");
  // Inside the shell /proc/self/exe is the shell: name this program itself.
  const std::string proprio = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string cmd = "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file='" + saida.string() +
                          "' '" + proprio + "' --instrucoes " + argumentos + " " + std::to_string(vezes) +
                          " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  std::ifstream in(saida);
  std::string linha;
  std::optional<double> ir;
  while (std::getline(in, linha))
    if (linha.rfind("summary:", 0) == 0 || linha.rfind("totals:", 0) == 0)
      ir = std::strtod(linha.c_str() + linha.find(':') + 1, nullptr);
  std::error_code ec;
  std::filesystem::remove(saida, ec);
  if (!ir) return std::nullopt;
  return *ir / vezes;
}

}  // namespace bench
