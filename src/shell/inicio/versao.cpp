/*
 * Decides at start-up whether the program may go on, by comparing the version file beside it with
 * the database's newest version. Each refusal is reported before false is returned.
 */
#include "shell/inicio/versao.h"

#include <system_error>

#include "platform/util/ini/ini.h"
#include "platform/util/text/text.h"

namespace app {

namespace {
constexpr std::string_view kSecao = "Controle";
}

bool VerificaVersao(const std::filesystem::path& pastaPrograma, IVersaoBanco& banco, IAskInform& ai) {
  const std::filesystem::path arquivo = pastaPrograma / kArquivoVersao;
  std::error_code ec;
  // With an error code passed, an unreadable path counts as a missing file instead of raising.
  if (!std::filesystem::is_regular_file(arquivo, ec)) {
    Mostra(ai, Mensagem::VersaoNaoEncontrada);
    return false;
  }
  platform::util::TMemIniFile ini(arquivo.string());
  if (ini.ReadString(kSecao, "Produto") != "CTE") {
    ini.WriteString(kSecao, "Produto", "CTE");
    (void)ini.UpdateFile();  // read-only installations keep their file as it is
  }
  const std::string local = platform::util::Trim(ini.ReadString(kSecao, "versao")) + "." +
                            platform::util::Trim(ini.ReadString(kSecao, "Release"));
  std::string recente;
  try {
    recente = banco.VersaoRecente();
  } catch (const std::exception& e) {
    Mostra(ai, Mensagem::ErroVerificarVersao, {}, e.what());
    return false;
  }
  // The texts must be identical: "2.1" and "2.10" differ, and an older or a newer database is
  // refused alike. The local text always holds a ".", so the empty answer of an empty table never
  // matches.
  if (local != recente) {
    Mostra(ai, Mensagem::VersaoDifere, {local, recente});
    return false;
  }
  return true;
}

}  // namespace app
