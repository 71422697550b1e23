#pragma once
// The main window's logic: its entries, which of them the company's next
// numbers enable, the guarded tiles, the status bar, the change of company,
// the outside update program and the exit.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/dialogos/ask_inform.h"
#include "shell/empresa/selecao_empresa.h"

namespace app {

// Every entry of the toolbar, its drop-down menus and the tiles.
enum class EntradaMenu {
  Funcionarios, Clientes, Veiculos, Siglas, CriaRota, CTe, CTeOS, MDFe, Viagem,
  CFOP, BackupBanco, BackupXML, CadastroUsuario,
  RelStatusCTe, RelStatusMDFe, RelStatusCTeOS, RelViagem,
  ConfigEmpresa, ConfigEmail, GeracaoSped, VerificarAtualizacao,
  TrocaEmpresa, Sair,
};

inline constexpr std::string_view kCaptionMenu = "Menu Principal Emissor de CT-e";
inline constexpr std::string_view kCaptionAtalhos = "Atalhos";
inline constexpr std::string_view kTituloAtalhos = "Halvorin - CTe/MDFe";
inline constexpr std::string_view kAguardandoConexao = " Aguardando Conexão...";
// The outside update program, when installed beside the issuer (it updates
// the program's files; the database's structure is the installer's to update).
#ifdef _WIN32
inline constexpr std::string_view kAtualizador = "Atualizador_Sistemas.exe";
#else
inline constexpr std::string_view kAtualizador = "Atualizador_Sistemas";
#endif

// The company's next numbers that enable the document entries.
struct NumerosEmpresa {
  int numeroInicial = 0;  // PARAMETROS_CTE.NUMERO_INICIAL: the CT-e and MDF-e entries
  int cteosNumero = 0;    // PARAMETROS_CTE.CTEOS_NUMERO: the CT-e OS entry
};

class IParametrosMenu {
public:
  virtual ~IParametrosMenu() = default;
  // The parameter row of the company, re-read; empty when it has none.
  virtual std::optional<NumerosEmpresa> Numeros(int codEmpresa) = 0;
};

struct Habilitacao {
  bool cte = false, mdfe = false, cteos = false;
  bool operator==(const Habilitacao&) const = default;
};

// Which document entries a parameter row enables (the MDF-e follows the CT-e number).
Habilitacao HabilitacaoPara(const std::optional<NumerosEmpresa>& numeros);

// The texts of the status bar's first two panels.
std::string TextoPainelEmpresa(int codigo, const std::string& razao);
std::string TextoPainelUsuario(int codigo, const std::string& nome, const std::string& grupo);

class MenuLogic {
public:
  MenuLogic(IParametrosMenu& parametros, IEmpresasBanco& empresas, IAskInform& ai,
            std::filesystem::path pastaPrograma);

  // The enabling of the document buttons and tiles for the current company.
  Habilitacao Habilita(int codEmpresa);
  // Which report entries show: {CT-e and MDF-e, CT-e OS}.
  Habilitacao RelatoriosVisiveis(int codEmpresa) { return Habilita(codEmpresa); }
  // A guarded tile (CT-e, MDF-e, CT-e OS): true when its button may be clicked,
  // otherwise "Módulo não habilitado" is shown.
  bool TileLiberado(EntradaMenu tile, int codEmpresa);

  // "Verificar se há atualização": starts the outside update program through
  // `inicia` (false: it did not start) when it is present beside the
  // program, which goes on running; a missing one is no error.
  void VerificaAtualizacao(const std::function<bool(const std::filesystem::path&)>& inicia);

  // The company's settings ("Configurações da empresa" and its tile) open
  // only after the administrator password.
  bool LiberaConfigEmpresa() { return ConfirmaAdministrador(empresas_, ai_); }

  // A message of the main window.
  void Avisa(Mensagem m) { Mostra(ai_, m); }

  // The exit question; true to run the safety backup.
  bool PerguntaBackup();

private:
  IParametrosMenu& parametros_;
  IEmpresasBanco& empresas_;
  IAskInform& ai_;
  std::filesystem::path pasta_;
};

}  // namespace app
