#pragma once
// The start-up version check: the version and release in versaoCTE.txt beside
// the program must equal the newest row of VERSAO.
#include <filesystem>
#include <string>

#include "shell/dialogos/ask_inform.h"

namespace app {

inline constexpr std::string_view kArquivoVersao = "versaoCTE.txt";

// The newest recorded version, read from the database.
class IVersaoBanco {
public:
  virtual ~IVersaoBanco() = default;
  // NUM_VERSAO "." NUM_RELEASE of the row with the highest IDVERSAO, trimmed;
  // empty for an empty table. Raises on a database failure.
  virtual std::string VersaoRecente() = 0;
};

// Runs the check and says why it failed; false means the program must end.
// Stamps Produto=CTE into the file; a file or folder that cannot be written
// (an installation in a read-only folder) is no reason to stop.
bool VerificaVersao(const std::filesystem::path& pastaPrograma, IVersaoBanco& banco, IAskInform& ai);

}  // namespace app
