#pragma once
// The logic of the SPED generation screen: the period it offers, the file
// name, and the one generation at a time (a click while one runs does nothing).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/dialogos/ask_inform.h"
#include "sped/dm_sped.h"

namespace sped {

inline constexpr const char* kCaptionGeraSped = "Geração de Sped";

class TGeraSpedLogic {
public:
  // `agora` gives the clock (the machine's local time by default).
  // `cnpjEmpresa` is the current company's CNPJ as stored (sCNPJEmpresa).
  TGeraSpedLogic(TDMSped& dm, app::IAskInform& ai, std::filesystem::path pastaPrograma, std::string cnpjEmpresa,
                 std::function<TDateTime()> agora = {});

  // The month before the current one, the one a carrier files: day 1 at
  // 00:00:00.000 to its last day at 23:59:59.999.
  std::pair<TDateTime, TDateTime> PeriodoInicial() const;
  app::IAskInform& AI() { return ai_; }

  // <program folder>/SPED_EFD/<company CNPJ as stored>_SPEDEFD_<ddmmyyhhnnss>.txt;
  // the folder is created when missing.
  std::string GetFileName() const;

  // "SPED Fiscal": generates the period's file. False, doing nothing, while a
  // generation is running. A failure is shown to the user with its message.
  bool GeraSpedEFD(TDateTime ini, TDateTime fim, IProgressoSped& progresso);
  bool Gerando() const { return gerando_; }

  // The file the last generation wrote (its whole path) and what it left to
  // the user; empty when the last one failed or none ran.
  struct TResultado {
    std::string arquivo;
    std::vector<std::string> avisos;
  };
  const std::optional<TResultado>& Resultado() const { return resultado_; }

private:
  TDMSped& dm_;
  app::IAskInform& ai_;
  std::filesystem::path pasta_;
  std::string cnpj_;
  std::function<TDateTime()> agora_;
  bool gerando_ = false;
  std::optional<TResultado> resultado_;
};

// The end message of a generation: the whole path of the file and, when there
// are any, the findings to settle.
std::string MensagemFinal(const TGeraSpedLogic::TResultado& r);

}  // namespace sped
