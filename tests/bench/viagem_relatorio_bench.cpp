// The trip summary report of 10,000 trips rendered from its shipped template
// to PDF: the time of one run and the pages per second.
#include <QDate>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/medir.h"
#include "platform/report/template.h"

int main() {
  using platform::report::TTemplateDataset;
  const int viagens = 10000;
  platform::report::TTemplateReport rel;
  rel.LoadFromFile(bench::FonteDir() + "/resources/Report/StatusViagemSint_Periodo.fr3");
  rel.SetVariable("EMPRESA", "CNPJ: 11222333000181 - TRANSPORTES EXEMPLO LTDA");
  rel.SetVariable("DATAINI", "01/01/2026");
  rel.SetVariable("DATAFIM", "31/12/2026");
  TTemplateDataset d;
  // Each row pushed below gives its thirteen values in the order of these names, so a new field
  // needs a value at the same place in the row.
  d.Fields = {"COD_VIAGEM", "DATA_SAIDA", "DATA_RETORNO", "VEICULO",   "ORIGEM",   "DESTINO",      "MOTORISTA",
              "STATUS",     "VALOR_DESP", "VALOR_REC",   "VALOR_COMBUSTIVEL", "TOTAL_KM", "MEDIA_CONSUMO"};
  const QDate inicio(2026, 1, 1);
  // The remainders keep the made-up data in range: departures run from 1 January to 26 December
  // 2026, inside the period set above, and plates have four digits, as trip 9000 gives ABC1000.
  // Every third trip is still on the road.
  for (int i = 1; i <= viagens; ++i)
    d.Rows.push_back({i, inicio.addDays(i % 360), inicio.addDays(i % 360 + 3), QStringLiteral("ABC%1").arg(i % 9000 + 1000),
                      QStringLiteral("CURITIBA PR"), QStringLiteral("JOINVILLE SC"), QStringLiteral("JOAO DA SILVA"),
                      i % 3 ? QStringLiteral("FINALIZADO") : QStringLiteral("EM VIAGEM"), 1250.5 + i, 4000.0 + i,
                      900.0, 600, 4.0});
  rel.SetDataset("RelViagem", std::move(d));
  // The totals are fixed figures, not sums of the rows above, so what the report prints here says
  // nothing about the 10,000 trips.
  rel.SetDataset("RelTotal", TTemplateDataset{{"STATUS", "VALOR_DESP", "VALOR_REC"},
                                              {{QStringLiteral("EM VIAGEM"), 1.0, 2.0}, {QStringLiteral("FINALIZADO"), 3.0, 4.0}}});
  rel.SetDataset("RelTotalSint", TTemplateDataset{{"VALOR_DESP", "VALOR_REC", "REC_LIQUIDA"}, {{4.0, 6.0, 2.0}}});
  // The process id in the name keeps two runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("dunel_viagem_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string pdf = (dir / "viagens.pdf").string();
  int paginas = 0;
  // The timed work is both building the pages and writing the PDF. Each run writes to the same
  // path, and paginas keeps the count of the last one.
  const double s = bench::Mediana(
      [&] {
        auto& r = rel.Build();
        platform::report::TPDFFilter filtro;
        filtro.FileName = pdf;
        filtro.ShowProgress = false;
        filtro.FilterPages(r);
        paginas = r.PageCount();
      },
      3, 3.0);
  // The size has to be read before the folder is removed.
  const auto bytes = std::filesystem::file_size(pdf);
  std::filesystem::remove_all(dir);
  std::printf("%-44s %10.3f s    %d pages  %8.1f pages/s  %8.1f KiB\n", "trip summary, 10000 trips to PDF", s,
              paginas, s > 0 ? paginas / s : 0.0, bytes / 1024.0);
  return 0;
}
