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

  void FormCreate();
  void FormShow();
  // Stops and awaits the task (serving its calls), then frees the lists.
  void FormDestroy();
  // A stop signal: no further statement runs and no version is recorded.
  void Interromper() { interrompido_ = true; }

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
  bool FechaAgendado = false;
  std::string DadosVelhos, DadosNovo;

  // Called on the main thread after each change of the state above.
  std::function<void()> OnChanged;
  // Called on the main thread when the AUTO run closes the program.
  std::function<void()> OnFechar;

  // Files written after a failed script (in the current directory).
  std::string ArquivoErros, ArquivoScript;

protected:
  // Step 3: the comparison fills IBSQLExec1 with the update script.
  virtual void GerarScript() { dbComparer.CompareDatabases(); }

  internal::TSQLConnection BaseVelha, BaseNova;
  TDBCConnectionDBX DBCVelha, DBCNova;
  TIBSQLExec IBSQLExec1, IBSQLExecVersao;
  TDBComparer dbComparer;

private:
  void LerConfiguracao();
  void IniciaBackup(TPelmoraTSP* task);
  bool ExtrairBases();
  void AtualizaVersao();
  void TarefaFinalizada();
  void OnMain(const std::function<void()>& fn);
  void InsereTopo(std::vector<std::string>& list, const std::string& line);
  void Changed();
  std::string Hora() const;

  std::string programDir_;
  std::atomic<bool> interrompido_{false};
  std::vector<std::string> args_;
  std::string servidor_, caminho_, password_, configError_;
  std::unique_ptr<TPelmoraTSPList> tarefas_;
  std::unique_ptr<TPelmoraStringList> fProgressos_;
  std::unique_ptr<QTimer> tmrFecha_;

  std::string lastConnectionError_;
  std::string lastVersionError_;
  bool scriptFalhou_ = false;
};

// "ErrosAtu" / "ScriptAtu" + day month year "_" hours minutes seconds + ".txt".
std::string NomeArquivoAtu(const std::string& prefix);
// Date and time of a Data_Compilacao value ("25/11/2020 14:30:05").
void SeparaDataHora(const std::string& dataCompilacao, std::string& data, std::string& hora);
// The insert of one version file's values: none when the row is there already.
std::vector<std::string> ScriptVersao(const std::string& svn, const std::string& versao,
                                      const std::string& release, const std::string& data,
                                      const std::string& hora);

}  // namespace updater
