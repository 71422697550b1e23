#pragma once
// The issuer's own messages: each text written once, word for word, with the
// title and the kind of dialog it is shown in.
#include <string>
#include <string_view>
#include <vector>

namespace app {

// How a message is shown.
enum class TipoMensagem {
  Pergunta,       // VDialog "PERGUNTA": "&Sim" and "&Não"
  Erro,           // VDialog "ERRO": "OK", "Leia mais" with details
  Info,           // VDialog "INFO": "OK"
  Info2,          // VDialog "INFO2": "OK", "Leia mais" with details
  Caixa,          // the system's plain message box
  CaixaPergunta,  // the system's plain Yes/No box
};

enum class Mensagem {
  VersaoNaoEncontrada,
  VersaoDifere,             // %s local version, %s recorded version
  ErroVerificarVersao,
  UsuarioNaoCadastrado,
  SenhaInvalida,
  ErroSelecionarUsuario,
  ErroBuscarEmpresa,
  ErroBuscarParametros,
  SenhaAdministradorInvalida,
  ModuloNaoHabilitado,      // %s the document whose next number enables it
  JanelasAbertasTroca,      // a window stayed open: the company did not change
  BackupSeguranca,
  ErroAbrirAtualizador,
  // Registrations and lookups.
  SemPermissao,
  ConfirmaExclusao,
  RegistroEmEdicao,
  ErroBuscarUltimoCodigo,   // details: what failed
  ErroGravarRegistro,       // %s the data layer's message
  BaseRecusou,              // details: the engine's own words
  GravadoAposQueda,         // the commit's answer was lost and the save was found written
  ExcluidoAposQueda,        // the same for a delete
  SemPermissaoGrupo,
  ConfirmaExclusaoGrupo,
  DigiteGrupo,
  GrupoNaoCadastrado,
  EmpresaNaoCadastrada,
  UsuarioJaVinculado,
  ErroGravarEmpresa,        // details: the database message
  ConfirmaExclusaoVinculo,
  CarregarConfiguracaoPadrao,
  EmailRetornoInvalido,
  DigiteSenhaUsuario,
  InformeGrupoUsuario,
  TextoLongo,               // %s the field, %s its length
  CodigoNaoCadastrado,      // %s what was looked for
  // Trips, their cost centres, products and units, and the trip reports.
  ViagemOrigemVazia,
  ViagemDestinoVazio,
  ViagemDataSaidaVazia,
  ViagemVeiculoVazio,
  ViagemFuncionarioNaoCadastrado,
  ViagemMotoristaNaoCadastrado,
  ViagemVeiculoNaoCadastrado,
  ViagemKmFinalMenor,       // %s the final reading, %s the initial one
  VeiculoEmViagem,          // details "Veículo em viagem"
  ErroUltimoCodigoViagem,   // details: what failed
  ErroUltimoCodigoLancamento,
  NivelContaInvalido,
  CentroCustoNaoCadastrado,
  CentroCustoNaoCadastradoLookup,
  ProdutoNaoCadastrado,
  InformeCentroCusto,
  QuantidadeCombustivel,
  ConfirmaExclusaoLancamento,
  DigiteNomeConta,
  DigiteNomeProduto,
  DigiteUnidadeMedida,
  UnidadeNaoCadastrada,
  UnidadeInvalida,
  ContaJaCadastrada,        // %s the account as shown and its name
  ErroPlanoContas,          // %s the database message
  ModeloNaoEncontrado,      // %s the template's file name
  SemImpressora,            // no printer: the report may go to a PDF
  RelatorioSalvoPDF,        // %s the PDF's path
  RemetenteNaoCadastrado,
  DestinatarioNaoCadastrado,
  // The lines under the end message of "Backup XML".
  BackupXMLArquivoXML,      // %s archive, %s document XMLs, %s event XMLs
  BackupXMLArquivoPDF,      // %s archive, %s PDFs
  BackupXMLSemDocumentos,   // %s the company folder looked in
  BackupXMLSemEventos,      // %s the company folder looked in
  BackupXMLSemPDF,          // %s the company folder looked in
  // Under "Arquivo não Encontrado" of a document's file: %s where it was looked for.
  ArquivoProcuradoEm,
  // "Enviar" and "Consulta CT-e" of a CT-e with a key but no status of sent.
  CTeComChaveSemStatus,
  // The CT-e list's cancellation.
  CTeJaCancelado,
  CancelamentoRegistrado,   // %s the authority's code and reason, %s the event's protocol
  // MDF-e.
  MDFeNenhumNaLista,        // %s what the clerk asked for ("cancelar", "encerrar", ...)
  MDFeCTeEmTransito,        // %s one line per CT-e: the CT-e and the MDF-e in transit carrying it
  MDFeDocumentosFora,       // %s the issuer kind, %s one line per document left out
  MDFeQuantidadeSemCTe,     // %s the measure summed, %s one line per CT-e left out of it
  CTeMudouEmOutraEstacao,   // %s what happened to it ("autorizado", "transmitido", "numerado")
  // What a handler failed to do, caught at the application's top; details: the failure.
  ErroInesperado,
  // The database out of reach at the top of a handler; %s what the connection said.
  BaseInacessivel,
};

struct TextoMensagem {
  std::string_view texto;   // "%s" marks where an argument goes; "\r" is a line break
  std::string_view titulo;
  TipoMensagem tipo;
};

// The application title, also the title of the login's messages.
inline constexpr std::string_view kTituloAplicacao = "Emissor de CT-e Halvorin Informática";
// The administrator-password input of the company selection.
inline constexpr std::string_view kTituloSenhaAdministrador = "Senha de administrador";
inline constexpr std::string_view kTextoSenhaAdministrador = "Digite a senha para adicionar uma nova empresa";

const TextoMensagem& Catalogo(Mensagem m);
// Every entry, in the enumeration's order (for the catalogue's own test).
std::vector<Mensagem> TodasAsMensagens();

// The text with each "%s" replaced by the next argument.
std::string Formata(std::string_view texto, const std::vector<std::string>& args);

// The details of "Arquivo não Encontrado" for a document's file: where it was
// looked for and that the workstation which sent it may keep it in its own
// folder. Empty when no file name could be formed (no valid key).
std::string DetalheArquivoNaoEncontrado(const std::string& arquivo);

// The headline of an event that failed: the authority's code and reason when
// it answered, else the first line of the failure itself (a signature or a
// connection that failed before any answer), never a bare "0: ".
std::string FalhaDoEvento(int cStat, const std::string& motivo, const std::string& falha);

}  // namespace app
