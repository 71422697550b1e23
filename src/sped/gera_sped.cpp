/*
 * Runs one SPED generation at a time for the screen and keeps its outcome. GeraSpedEFD names the
 * file, hands the work to the data module and stores either a result or nothing, which the screen
 * reads through Resultado and words with MensagemFinal. The same injected clock feeds the period
 * offered and the file name.
 */
#include "sped/gera_sped.h"

#include <exception>

#include "shell/dialogos/mensagens.h"
#include "platform/util/dates/datetime.h"

namespace sped {

namespace util = platform::util;

TGeraSpedLogic::TGeraSpedLogic(TDMSped& dm, app::IAskInform& ai, std::filesystem::path pastaPrograma,
                               std::string cnpjEmpresa, std::function<TDateTime()> agora)
    : dm_(dm), ai_(ai), pasta_(std::move(pastaPrograma)), cnpj_(std::move(cnpjEmpresa)), agora_(std::move(agora)) {
  if (!agora_) agora_ = [] { return util::Now(); };
}

std::pair<TDateTime, TDateTime> TGeraSpedLogic::PeriodoInicial() const {
  const util::TDateTimeParts p = util::DecodeDateTime(agora_());
  // January steps back into the previous year: a clock in January 2025 gives December 2024, one in
  // March 2024 gives 1 to 29 February 2024.
  const int ano = p.Month == 1 ? p.Year - 1 : p.Year;
  const int mes = p.Month == 1 ? 12 : p.Month - 1;
  return {util::EncodeDate(ano, mes, 1), util::EncodeDateTime(ano, mes, util::DaysInMonth(ano, mes), 23, 59, 59, 999)};
}

std::string TGeraSpedLogic::GetFileName() const {
  const std::filesystem::path pasta = pasta_ / "SPED_EFD";
  std::filesystem::create_directories(pasta);
  return (pasta / (cnpj_ + "_SPEDEFD_" + util::FormatDateTime("ddmmyyhhnnss", agora_()) + ".txt"))
      .string();
}

bool TGeraSpedLogic::GeraSpedEFD(TDateTime ini, TDateTime fim, IProgressoSped& progresso) {
  // The progress processes window messages, so the button can be pressed
  // again while the file is being written: one generation never starts inside another.
  if (gerando_) return false;
  gerando_ = true;
  // The destructor lowers the flag on every way out, exceptions included; otherwise the screen
  // would refuse to close or generate again.
  struct Fim {
    bool& f;
    ~Fim() { f = false; }
  } fimGeracao{gerando_};
  resultado_.reset();
  try {
    // GetFileName is called inside the try, so a folder that cannot be created is reported like
    // any other failure.
    dm_.GerarSpedFiscal(ini, fim, GetFileName(), progresso);
    resultado_ = TResultado{dm_.EFD().ArquivoFinal(), dm_.Avisos()};
  } catch (const std::exception& e) {
    ai_.Inform(e.what(), std::string(app::kTituloAplicacao), data::TDialogKind::Erro);
  }
  // True means the generation ran, not that it succeeded: after a failure resultado_ stays empty,
  // so callers check both.
  return true;
}

std::string MensagemFinal(const TGeraSpedLogic::TResultado& r) {
  std::string t = "Arquivo gerado:\n" + r.arquivo;
  if (r.avisos.empty()) return t + "\n\nNenhuma pendência encontrada.";
  return t + "\n\n" + std::to_string(r.avisos.size()) +
         (r.avisos.size() == 1 ? " pendência a conferir antes de entregar o arquivo:"
                               : " pendências a conferir antes de entregar o arquivo:");
}

}  // namespace sped
