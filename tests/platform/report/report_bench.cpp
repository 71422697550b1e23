/*
 * Times the export of the two-page sample report to a PDF file. The logo and the directory are
 * prepared once outside the timed loop, while each pass builds a new report and filter.
 */
#include <cstdlib>
#include <filesystem>

#include <QImage>
#include <benchmark/benchmark.h>

#include "sample_report.h"

namespace {

void BM_ExportTwoPages(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "dunel_report_bench";
  std::filesystem::create_directories(dir);
  platform::report::EnsureApplication();
  QImage logo(188, 124, QImage::Format_RGB32);
  logo.fill(Qt::darkBlue);
  const std::string logoPath = (dir / "logo.png").string();
  logo.save(QString::fromStdString(logoPath));
  for (auto _ : state) {
    platform::report::TReport r;
    report_test::BuildSample(r, logoPath);
    platform::report::TPDFFilter f;
    f.FileName = (dir / "bench.pdf").string();
    f.FilterPages(r);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ExportTwoPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before the benchmark creates the Qt application, which picks its platform at that moment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
