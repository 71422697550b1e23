#pragma once
// The updater's run and the state its window shows: five steps on one task
// thread (backup, extraction, comparison, script, version rows). The task
// changes this state only through blocking calls made on the main thread; the
// window reads it there and redraws when told.
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "updater/core/executor/connection.h"
#include "updater/core/executor/internal/sql_connection.h"
#include "updater/core/comparer/db_comparer.h"
#include "updater/core/executor/sql_exec.h"
#include "updater/core/run/tasks.h"

namespace updater {

struct TLinhaProgresso {
  std::string Passo;
  std::string Descricao;
};

class TStatusAtualizar {
public:
  // `programDir`: the folder of the program (ends in "/"); `args`: the
  // arguments after the program name.
  TStatusAtualizar(std::string programDir, std::vector<std::string> args);
  virtual ~TStatusAtualizar();
  TStatusAtualizar(const TStatusAtualizar&) = delete;
  TStatusAtualizar& operator=(const TStatusAtualizar&) = delete;

  // The program's exit status for the run: 0 for a clean run (also one with
  // nothing to change); 1 a step failed, 2 the script ended with errors, 3 the
  // server refused the login, 4 other workstations hold the database, 5 the
  // window was closed before the run ended.
  int CodigoSaida() const;

  void FormCreate();
  void FormShow();
  // Stops and awaits the task (serving its calls), then frees the lists.
  void FormDestroy();
  // A stop signal (main thread): the running statement is cancelled, no
  // further one runs, no version is recorded, and the error file says at
  // which step the run stopped.
  void Interromper(int sinal);

  // Shows a step line; callable from any thread. The two numbers are ignored.
  void InsereProgresso(const std::string& vPasso, const std::string& vDesk, int Progresso = 0,
                       int ProgressoTotal = 0);

  // State shown by the window (main thread only).
  std::string lblStatus = "Efetuando Backup";
  std::string lblStatus2 = "Progresso do Backup";
  int pbProgress = 0;
  std::vector<TLinhaProgresso> Linhas;  // oldest first
  std::vector<std::string> cxScript, cxErros, cxBox, cxBox2;
  bool Erro = false;
  bool Finalizado = false;
  // The bar in the error colour, and the error told in the window with the
  // files written for it.
  bool BarraErro = false;
  std::string Aviso;
  // Grows each time cxScript changes.
  int RevScript = 0;
  bool FechaAgendado = false;
  std::string DadosVelhos, DadosNovo;

  // Called on the main thread after each change of the state above.
  std::function<void()> OnChanged;
  // Called on the main thread when the AUTO run closes the program.
  std::function<void()> OnFechar;

  // Files written after a failed script (in the current directory, PastaArquivos).
  std::string ArquivoErros, ArquivoScript, PastaArquivos;

protected:
  // Step 3: the comparison fills IBSQLExec1 with the update script.
  virtual void GerarScript() { dbComparer.CompareDatabases(); }

  internal::TSQLConnection BaseVelha, BaseNova;
  TDBCConnectionDBX DBCVelha, DBCNova;
  TIBSQLExec IBSQLExec1, IBSQLExecVersao;
  TDBComparer dbComparer;

private:
  void LerConfiguracao();
  // The customer's database as the settings name it.
  platform::db::TConnectionParams BaseCliente() const;
  // False, with the refusal shown, when other programs hold the customer's
  // database.
  bool SozinhoNaBase(const platform::db::TConnectionParams& params, const char* passo);
  // TextoErroBanco, noting a refused login.
  std::string ErroBanco(const std::string& texto);
  void IniciaBackup(TPelmoraTSP* task);
  void Executa(TPelmoraTSP* task);
  bool ExtrairBases();
  void RegistraInterrupcao();
  // Writes the error list and, when there is one, the script beside the run.
  void GravaArquivos();
  void AtualizaVersao();
  void TarefaFinalizada();
  void OnMain(const std::function<void()>& fn);
  void InsereTopo(std::vector<std::string>& list, const std::string& line);
  void Changed();
  std::string Hora() const;

  std::string programDir_;
  std::atomic<bool> interrompido_{false};
  std::atomic<int> sinal_{0};
  // The step the task is in, and whether the run reached its end (task thread).
  std::string passo_;
  bool concluido_ = false;
  std::vector<std::string> args_;
  std::string servidor_, caminho_, password_, configError_;
  std::unique_ptr<TPelmoraTSPList> tarefas_;
  std::unique_ptr<TPelmoraStringList> fProgressos_;
  std::unique_ptr<QTimer> tmrFecha_;

  std::string lastConnectionError_;
  std::string lastVersionError_;
  bool scriptFalhou_ = false;
  bool loginRecusado_ = false;
  bool outrasEstacoes_ = false;
};

// An engine's error text as the installer reads it: the refused login says
// what to set; every other text is left as it is.
std::string TextoErroBanco(const std::string& texto);
// A line of an extraction's log as the window shows it: the steps in
// Portuguese, the objects read told apart from statements run.
std::string LinhaLeitura(const std::string& texto);

// "ErrosAtu" / "ScriptAtu" + day month year "_" hours minutes seconds + ".txt".
std::string NomeArquivoAtu(const std::string& prefix);
// Date and time of a Data_Compilacao value ("25/11/2020 14:30:05").
void SeparaDataHora(const std::string& dataCompilacao, std::string& data, std::string& hora);
// The values of one version file.
struct TVersaoArquivo {
  std::string svn, versao, release, data, hora;
};
// One insert of the rows of every version file, in their order, so that they
// are written together or not at all; a version whose row is there already
// gets none.
std::vector<std::string> ScriptVersao(const std::vector<TVersaoArquivo>& versoes);

}  // namespace updater
