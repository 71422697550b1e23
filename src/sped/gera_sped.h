#pragma once
// The logic of the SPED generation screen: the period it offers, the file
// name, and the one generation at a time (a click while one runs does nothing).
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "shell/ask_inform.h"
#include "sped/dm_sped.h"

namespace sped {

inline constexpr const char* kCaptionGeraSped = "Geração de Sped";

class TGeraSpedLogic {
public:
  // `agora` gives the clock (the machine's local time by default).
  // `cnpjEmpresa` is the current company's CNPJ as stored (sCNPJEmpresa).
  TGeraSpedLogic(TDMSped& dm, app::IAskInform& ai, std::filesystem::path pastaPrograma, std::string cnpjEmpresa,
                 std::function<TDateTime()> agora = {});

  // The current month: day 1 at 00:00:00.000 to its last day at 23:59:59.999.
  std::pair<TDateTime, TDateTime> PeriodoInicial() const;

  // <program folder>/SPED_EFD/<company CNPJ as stored>_SPEDEFD_<ddmmyyhhnnss>.txt;
  // the folder is created when missing.
  std::string GetFileName() const;

  // "SPED Fiscal": generates the period's file. False, doing nothing, while a
  // generation is running. A failure is shown to the user with its message.
  bool GeraSpedEFD(TDateTime ini, TDateTime fim, IProgressoSped& progresso);
  bool Gerando() const { return gerando_; }

private:
  TDMSped& dm_;
  app::IAskInform& ai_;
  std::filesystem::path pasta_;
  std::string cnpj_;
  std::function<TDateTime()> agora_;
  bool gerando_ = false;
};

}  // namespace sped
