#pragma once
// The logic of the database backup window (TfrmBackupBanco): the engine's
// backup of the live database named by SERVIDOR and CaminhoBanco into the
// backup folder, the package of that folder, the archives of the XML folders,
// the history of the packages found there, and the restore of one of them.
// No widgets: the form gives it a TTelaBackup and the ask/inform service.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/empresa/selecao_empresa.h"

namespace services {

inline constexpr std::string_view kCaptionBackupBanco = "Backup da Base de Dados";
inline constexpr std::string_view kSecaoBackup = "ConfiguracaoBackup";
inline constexpr std::string_view kChaveLocal = "LOCAL_BACKUP";
inline constexpr std::string_view kChaveDias = "DIAS";

inline constexpr std::string_view kPastaInexistente = "Pasta selecionada inexistente!\rCriar a pasta?";
inline constexpr std::string_view kBackupNaoExecutado = "Backup não executado!";
inline constexpr std::string_view kBackupConcluido = "Backup Concluído";
inline constexpr std::string_view kBackupFinalizado = "Backup Finalizado!";
// Before the engine takes the database: the windows of this workstation
// close, each as its own close would (asking about an edit in course); "Não"
// goes back to them untouched.
inline constexpr std::string_view kFechaJanelasBackup =
    "As outras janelas desta estação serão fechadas (uma janela com um registro em edição pergunta antes o "
    "que fazer com ele): o backup precisa da base de dados só para ele. As outras estações continuam "
    "trabalhando.\rContinuar?";
inline constexpr std::string_view kFechaJanelasRestauracao =
    "As outras janelas desta estação serão fechadas (uma janela com um registro em edição pergunta antes o "
    "que fazer com ele): a restauração precisa da base de dados só para ela. Nas outras estações o programa "
    "precisa estar fechado.\rContinuar?";
inline constexpr std::string_view kErroHistorico = "ERRO - Estrutura de disco inválida ou inacessível";
inline constexpr std::string_view kTituloAtencao = "Atenção";
// The confirmation: its first line, then the backup's moment and what the
// documents' folders hold that the restored database will not, then
// "Continuar?".
inline constexpr std::string_view kConfirmaRestauracao = "Esta prestes a restaurar os dados deste arquivo!";
inline constexpr std::string_view kConfirmaContinuar = "Continuar?";
inline constexpr std::string_view kRestauracaoPerdeDados =
    "Backup de %s às %s: tudo o que foi gravado na base de dados depois disso será perdido.";
inline constexpr std::string_view kRestauracaoLevaDocumentos =
    "Os documentos abaixo foram autorizados depois deste backup e deixarão de constar na base de dados (os "
    "arquivos XML continuam nas pastas dos documentos):";
inline constexpr std::string_view kRestauracaoOutrosDocumentos = "e mais %s documentos.";
inline constexpr std::string_view kRestauracaoOutroAmbiente =
    "Os documentos abaixo estão nas pastas da empresa, mas são de outro ambiente (produção ou homologação) que o "
    "dela: não são contados como enviados nem mudam a numeração:";
inline constexpr std::string_view kPacoteForaDoHistorico =
    "O pacote escolhido não está no histórico da base de dados. A lista foi lida de novo: escolha o pacote outra "
    "vez.";
inline constexpr std::string_view kOutrasEstacoes =
    "A restauração não foi feita: a base de dados está aberta em outras estações:";
inline constexpr std::string_view kOutrasEstacoesFaca =
    "Feche o programa nessas estações (ou desligue as que não respondem) e restaure de novo.";
inline constexpr std::string_view kNumeracaoAjustada =
    "A numeração foi levada além dos documentos já enviados:";
inline constexpr std::string_view kNumeracaoNaoConferida =
    "A base de dados foi restaurada, mas a numeração não pôde ser conferida com os documentos já enviados. "
    "Confira os próximos números nos parâmetros da empresa antes de emitir.";
inline constexpr std::string_view kErroRestauracao = "Erro na restauração";
inline constexpr std::string_view kTituloInformacao = "Informação";
inline constexpr std::string_view kFimRestauracao = "Fim da restauração!";
inline constexpr std::string_view kTituloSenhaRestauracao = "Senha de administrador";
inline constexpr std::string_view kTextoSenhaRestauracao = "Digite a senha de administrador para restaurar o backup";
inline constexpr std::string_view kSenhaInvalida = "Senha inválida!";
inline constexpr std::string_view kBackupEmAndamento = "Já existe um backup ou restauração em andamento.";
inline constexpr std::string_view kSemArquivoBackup = "O pacote não contém um arquivo de backup (.bck).";

// The stage label of one line of the engine's backup or restore output
// (nothing when the line names no stage).
std::optional<std::string_view> EstagioDaLinha(std::string_view linha);
// How many stage labels there are (the progress bar's end).
int TotalEstagios();

// "ddmmyyyy_hhnn" of a moment.
std::string Carimbo(const QDateTime& quando);
// The date and time of a package name "BackupDUNEL_ddmmyyyy_hhnn.vorq"; nothing
// when the name does not follow the pattern.
std::optional<QDateTime> DataDoPacote(std::string_view nome);

// One package of the history tree, under its day.
struct TItemHistorico {
  int cod = 0;
  std::string texto;  // COD + " - " + DATA + " Hora " + HORA
};
struct TDiaHistorico {
  std::string texto;  // "Dia dd de mm de yyyy"
  std::vector<TItemHistorico> pacotes;
};

// What the window shows while the logic works.
class TTelaBackup {
public:
  virtual ~TTelaBackup() = default;
  virtual void LimpaStatus() = 0;                      // MStatus
  virtual void LinhaStatus(const std::string& l) = 0;  // a line of MStatus
  virtual std::vector<std::string> LinhasStatus() const = 0;
  virtual void Progresso(int posicao, int maximo) = 0;
  virtual void MostraRestauracao(bool visivel) = 0;          // RStatus
  virtual void LinhaRestauracao(const std::string& l) = 0;   // Memo1 (empty = clear)
  // The engine's own lines of a restore, kept behind "Leia mais" (empty = clear).
  virtual void LogRestauracao(const std::string&) {}
  virtual void ProcessaEventos() = 0;                        // keeps the window answering
};

// The connection of the data module that the services take over.
struct TConexaoBackup {
  platform::db::TDatabase* banco = nullptr;
  // Closes the other windows before the connection goes, for a restore or a
  // backup (false: the clerk went back, or one window stayed open).
  std::function<bool(bool restauracao)> fechaOutrasJanelas;
};

class TBackupBancoLogic {
public:
  TBackupBancoLogic(std::filesystem::path pastaPrograma, TConexaoBackup conexao, app::IAskInform& ai,
                    app::IEmpresasBanco& administrador, TTelaBackup& tela);
  ~TBackupBancoLogic();
  TBackupBancoLogic(const TBackupBancoLogic&) = delete;
  TBackupBancoLogic& operator=(const TBackupBancoLogic&) = delete;

  // Whether another backup window is open: one at a time.
  static bool OutraJanelaAberta() { return abertas_ > 1; }

  // show: the folder from LOCAL_BACKUP and "only the last 10 days" from DIAS.
  void Mostra();
  const std::string& Local() const { return local_; }
  // The folder chosen in the dialog (written to LOCAL_BACKUP).
  void EscolhePasta(const std::string& pasta);
  // Typed into the folder edit.
  void SetLocal(const std::string& pasta) { local_ = pasta; }
  bool SomenteUltimosDias() const { return ultimosDias_; }
  void SetSomenteUltimosDias(bool v) { ultimosDias_ = v; }
  // close: writes DIAS.
  void Fecha();

  // "Fazer Backup": true when the backup ran to its end. Runs once per window.
  bool FazerBackup(const QDateTime& agora = QDateTime::currentDateTime());
  bool PodeFazerBackup() const { return !feito_ && !ocupado_; }
  bool Ocupado() const { return ocupado_; }
  // The end of the unattended run: "Backup Finalizado!".
  void AvisaFinalizado() { ai_.Informa(std::string(kBackupFinalizado), std::string(kCaptionBackupBanco)); }

  // The history rebuilt from the folder and listed: nothing when unreadable
  // (the tree shows kErroHistorico).
  std::optional<std::vector<TDiaHistorico>> Historico(const QDate& hoje = QDate::currentDate());

  // Double-click on a node of the tree; true when the database was restored.
  bool Restaurar(const std::string& textoNo);

private:
  platform::db::TConnectionParams Servico() const;
  bool ConfereDireito();
  bool TomaConexao(bool restauracao);
  void AvisaOutrasEstacoes(const std::vector<std::string>& estacoes);
  void DevolveConexao();
  void Linha(const std::string& l);
  void Estagio(const std::string& linhaServico);

  std::filesystem::path pasta_;
  TConexaoBackup conexao_;
  app::IAskInform& ai_;
  app::IEmpresasBanco& administrador_;
  TTelaBackup& tela_;
  std::string local_;
  bool ultimosDias_ = false;
  bool feito_ = false;
  bool ocupado_ = false;
  int progresso_ = 0;
  static int abertas_;
};

}  // namespace services
