/*
 * Runs the update of the customer's database on a worker task and keeps the state a window shows
 * of it. FormCreate wires the connections, the script runners and the comparer, and must come
 * before FormShow, which starts IniciaBackup as a task. From there Executa makes the backup,
 * ExtrairBases compares the reference with the customer's base and runs the resulting script, and
 * AtualizaVersao records the version. Lists and labels change inside OnMain, while Erro,
 * scriptFalhou_, loginRecusado_, outrasEstacoes_ and concluido_ carry the outcome to CodigoSaida.
 */
#include "updater/core/run/status_atualizar.h"

#include <QCoreApplication>

#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>

#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/ini/ini.h"
#include "platform/util/text/text.h"
#include "platform/db/attachments.h"
#include "platform/db/local_config.h"
#include "platform/db/services.h"
#include "updater/core/run/local_settings.h"

namespace updater {

using platform::util::FormatDateTime;
using platform::util::Now;
using platform::util::Trim;

namespace {
// Titles of the steps. passo_ holds the one in progress, so that an exception or a signal handled
// far from its cause is still reported under the right step.
const char* const kPasso1 = "1: Efetuando Backup";
const char* const kPasso2 = "2: Extraindo Bases";
const char* const kPasso3 = "3: Comparando Bases";
const char* const kPasso4 = "4: Atualizando base";
const char* const kPasso5 = "5: Atualizando Versão";

const char* const kOutrasEstacoes = "A atualização não foi feita: a base de dados está aberta em outras estações:";
const char* const kOutrasEstacoesFaca =
    "Feche o programa nessas estações (ou desligue as que não respondem) e atualize de novo.";

// A backup smaller than this holds no database: the service said it finished
// but wrote nothing worth keeping.
constexpr std::uintmax_t kMenorBackupPlausivel = 1024;

// Tells whether the backup file lands on this machine's disk, where Executa can check, rename and
// remove it. An empty server means the embedded engine, so it counts as local; "localhost/3051" is
// cut at the slash before the comparison.
bool ServidorLocal(const std::string& servidor) {
  if (servidor.empty()) return true;
  const std::string host = servidor.substr(0, servidor.find('/'));
  return host == "127.0.0.1" || platform::util::SameText(host, "localhost");
}

std::string NomeSinal(int sinal) {
  switch (sinal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return std::to_string(sinal);
  }
}

// Lines are held as UTF-8 in memory and written as Windows-1252 with CRLF endings. The text is
// built whole first, so the file is written in a single call.
bool SaveAnsi(const std::string& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += platform::util::Utf8ToWin1252(l) + "\r\n";
  return platform::util::WriteFileAtomic(file, text);
}

// Matches the words of the Firebird server's own message, as the errors reach this code as plain
// text and not as a code.
bool LoginRecusado(const std::string& texto) {
  return platform::util::ContainsText(texto, "user name and password are not defined");
}
}  // namespace

// Puts advice on where to set the credentials ahead of a login error and keeps the server's text
// after it. Other errors pass through unchanged.
std::string TextoErroBanco(const std::string& texto) {
  if (!LoginRecusado(texto)) return texto;
  return "Usuário e senha do servidor de banco de dados não aceitos: defina ISC_USER e ISC_PASSWORD no "
         "ambiente, ou SenhaBanco em " + std::string(platform::db::kLocalIniFile) + ".\n" + texto;
}

// Turns a log line of the extraction into what the window shows. The fixed headings must match
// exactly to be translated; other text is taken as an object's name or statement.
std::string LinhaLeitura(const std::string& texto) {
  static const std::pair<const char*, const char*> kPassos[] = {
      {"Extracting functions...", "Lendo funções externas..."},
      {"Extracting domains...", "Lendo domínios..."},
      {"Extracting tables...", "Lendo tabelas..."},
      {"Extracting views...", "Lendo views..."},
      {"Extracting generators...", "Lendo generators..."},
      {"Extracting procedures...", "Lendo procedures..."},
      {"Extracting triggers...", "Lendo triggers..."},
      {"Extracting indices...", "Lendo índices..."},
      {"Extracting exceptions...", "Lendo exceções..."},
      {"Extracting unique constraints...", "Lendo chaves únicas..."},
      {"Extracting primary keys...", "Lendo chaves primárias..."},
      {"Extracting foreign keys...", "Lendo chaves estrangeiras..."},
      {"Extracting check constraints...", "Lendo restrições CHECK..."},
      {"Extracting roles...", "Lendo roles..."},
      {"Extracting grants...", "Lendo permissões..."},
      {"Parsing bodies...", "Lendo os corpos de procedures, triggers e views..."},
      {"Linking dependencies...", "Ligando as dependências..."},
  };
  for (const auto& [en, pt] : kPassos)
    if (texto == en) return pt;
  // Everything else names an object as the database holds it, often in the
  // words of a statement: it was read, not run.
  std::string objeto = texto;
  // Drops a leading comment mark, so that "--- CLIENTES" is shown as "lido da base: CLIENTES".
  if (objeto.rfind("---", 0) == 0) objeto = Trim(objeto.substr(3));
  return "lido da base: " + objeto;
}

std::string NomeArquivoAtu(const std::string& prefix) {
  return prefix + FormatDateTime("ddmmyyyy_hhnnss", Now()) + ".txt";
}

// Splits a build stamp at its first space. "01/02/2030 10:20:30" gives data "01.02.2030" and hora
// "10:20:30". The dots matter because ScriptVersao compares and inserts this text, and Firebird
// reads a dotted date as day first.
void SeparaDataHora(const std::string& s, std::string& data, std::string& hora) {
  const size_t b = s.find(' ');
  if (b == std::string::npos) {
    data.clear();
    hora = Trim(s.substr(0, 9));
    return;
  }
  data = Trim(s.substr(0, b + 1));
  for (char& c : data)
    if (c == '-' || c == '/') c = '.';
  // Nine characters from the space onwards are the space itself and the eight of hh:mm:ss, so
  // anything after the seconds is cut off.
  hora = Trim(s.substr(b, 9));
}

// Builds one insert statement, as lines, that adds the versions the table does not hold yet.
// versoes must not be empty, or the parentheses would enclose no select; AtualizaVersao checks
// this before calling.
std::vector<std::string> ScriptVersao(const std::vector<TVersaoArquivo>& versoes) {
  // Texts of their own length, so that no value is padded to another's.
  const auto q = [](const std::string& v) {
    // The length is at least 1 because varchar(0) is not valid SQL, and a field missing from the
    // version file arrives here as an empty string.
    return "cast(" + QuoteLiteral(v, TDatabaseType::dbInterBase) + " as varchar(" +
           std::to_string(std::max<size_t>(v.size(), 1)) + "))";
  };
  // The keys follow the rows' own, so a row never depends on the sequence the
  // trigger reads (the run may just have created it); a database that already
  // holds the row of a version gets none. The numbering reads every row
  // before the first is written.
  std::vector<std::string> r{
      "insert into versao (idversao, svn, num_versao, num_release, data_compilacao, hora_compilacao)",
      "select b.m + row_number() over (order by v.n), v.svn, v.num_versao, v.num_release, v.data_compilacao, "
      "v.hora_compilacao",
      "from (select coalesce(max(idversao), 0) as m from versao) b cross join ("};
  for (size_t i = 0; i < versoes.size(); ++i) {
    const TVersaoArquivo& v = versoes[i];
    // Each version becomes a one-row select, as rdb$database holds exactly one row. The column n
    // keeps the order of versoes, which decides the order of the keys.
    r.push_back(std::string(i ? "union all " : "") + "select " + std::to_string(i + 1) + " as n, " + q(v.svn) +
                " as svn, " + q(v.versao) + " as num_versao, " + q(v.release) + " as num_release, " + q(v.data) +
                " as data_compilacao, " + q(v.hora) + " as hora_compilacao from rdb$database");
  }
  r.push_back(") v");
  // A version counts as present only when all five values agree, so a new build of the same
  // release gets a row of its own, and running the update twice adds nothing.
  r.push_back("where not exists (select 1 from versao x where x.svn = v.svn and x.num_versao = v.num_versao and "
              "x.num_release = v.num_release and x.data_compilacao = v.data_compilacao and "
              "x.hora_compilacao = v.hora_compilacao)");
  return r;
}

TStatusAtualizar::TStatusAtualizar(std::string programDir, std::vector<std::string> args)
    : programDir_(platform::util::PathWithDelim(programDir)), args_(std::move(args)) {}

TStatusAtualizar::~TStatusAtualizar() { FormDestroy(); }

std::string TStatusAtualizar::Hora() const { return FormatDateTime("hh:nn:ss", Now()); }

// Callers pass lambdas that capture their locals by reference and read results straight
// afterwards, so fn must have run to its end when this returns.
void TStatusAtualizar::OnMain(const std::function<void()>& fn) { Synchronize(fn); }

void TStatusAtualizar::Changed() {
  if (OnChanged) OnChanged();
}

// Puts the newest line first. ExtrairBases depends on this order when it walks cxErros backwards
// to find the first error of the script.
void TStatusAtualizar::InsereTopo(std::vector<std::string>& list, const std::string& line) {
  OnMain([&] {
    list.insert(list.begin(), line);
    Changed();
  });
}

void TStatusAtualizar::InsereProgresso(const std::string& vPasso, const std::string& vDesk, int, int) {
  OnMain([&] {
    lblStatus = vPasso;
    lblStatus2 = vDesk;
    // Only the description is compared, and only with the last entry: a text already contained
    // there refreshes the labels but adds no line. Texts that begin with the time therefore repeat
    // at most once a second.
    if (Linhas.empty() || Linhas.back().Descricao.find(vDesk) == std::string::npos) {
      Linhas.push_back({vPasso, vDesk});
      // The steps also go to the standard output, for whoever started the
      // program unattended (an installer's script, a test).
      std::printf("%s | %s\n", vPasso.c_str(), vDesk.c_str());
      std::fflush(stdout);
    }
    Changed();
  });
}

// The signal number is stored before the flag, so that code reacting to the flag has a number to
// report. Both bases are cancelled as well, because the task may be waiting inside a database
// call, where it does not look at the flag.
void TStatusAtualizar::Interromper(int sinal) {
  sinal_ = sinal;
  interrompido_ = true;
  BaseVelha.Cancelar();
  BaseNova.Cancelar();
}

// The special causes are tested before Erro because each of them is set along with it, and a plain
// 1 would hide them. A run stopped by a signal gives 1 through RegistraInterrupcao; 5 means that
// no error was noted but the run did not reach its end.
int TStatusAtualizar::CodigoSaida() const {
  if (outrasEstacoes_) return 4;
  if (loginRecusado_) return 3;
  if (scriptFalhou_) return 2;
  if (Erro) return 1;
  return concluido_ ? 0 : 5;
}

// With a server, its name and the path travel in separate fields. Without one, the path must be
// complete by itself, so a relative "dados/BANCO.GDB" is first placed under the program folder.
platform::db::TConnectionParams TStatusAtualizar::BaseCliente() const {
  platform::db::TConnectionParams p;
  p.server = servidor_;
  p.database = servidor_.empty() ? CustomerDatabaseAddress(programDir_, servidor_, caminho_) : caminho_;
  p.password = password_;
  return p;
}

// Besides completing the text, this notes a refused login for CodigoSaida, so errors that may come
// from connecting should pass through here rather than straight to TextoErroBanco.
std::string TStatusAtualizar::ErroBanco(const std::string& texto) {
  if (LoginRecusado(texto)) loginRecusado_ = true;
  return TextoErroBanco(texto);
}

// Returns false, with the error already shown and the flags set, when others are attached; the
// caller has only to leave. It is asked before the backup and again just before the script runs.
bool TStatusAtualizar::SozinhoNaBase(const platform::db::TConnectionParams& params, const char* passo) {
  std::vector<std::string> outras;
  try {
    outras = platform::db::OtherAttachments(params);
  } catch (const std::exception&) {
    // Not told here: the step that follows meets the same database and says what stops it.
    return true;
  }
  if (outras.empty()) return true;
  // Another workstation's work would meet a structure changing under it.
  Erro = true;
  outrasEstacoes_ = true;
  std::string texto = kOutrasEstacoes;
  for (const std::string& o : outras) texto += "\n" + o;
  texto += "\n" + std::string(kOutrasEstacoesFaca);
  InsereProgresso(passo, "Erro: " + texto);
  OnMain([&] {
    Aviso = texto;
    BarraErro = true;
    Changed();
  });
  return false;
}

// Must run once before FormShow: the task uses the objects and handlers set here. Handlers that
// touch the window's lists go through InsereTopo, InsereProgresso or OnMain, as the work happens
// on the task's thread.
void TStatusAtualizar::FormCreate() {
  Erro = false;
  fProgressos_ = std::make_unique<TPelmoraStringList>();
  tarefas_ = std::make_unique<TPelmoraTSPList>();
  tarefas_->OnInicioTSP = [](TPelmoraTSP*, int, const std::string&) {};
  tarefas_->OnProgresso = [](TPelmoraTSP*, int, const std::string&, const std::string&, int) {};
  tarefas_->OnFimTSP = [this](TPelmoraTSP*, int, const std::string&) { TarefaFinalizada(); };
  tmrFecha_ = std::make_unique<QTimer>();
  tmrFecha_->setInterval(1000);
  tmrFecha_->setSingleShot(false);
  // The timer repeats, so its first tick stops it before asking for the close; otherwise OnFechar
  // would be called again each second while the window still exists.
  QObject::connect(tmrFecha_.get(), &QTimer::timeout, [this] {
    tmrFecha_->stop();
    if (OnFechar) OnFechar();
  });

  // The settings come first, because the customer's address below is made from servidor_ and
  // caminho_.
  LerConfiguracao();
  DadosVelhos = CustomerDatabaseAddress(programDir_, servidor_, caminho_);
  DadosNovo = programDir_ + "BaseNova/BANCO.GDB";

  DBCVelha.Name = "DBCVelha";
  DBCVelha.SetDatabase(&BaseVelha);
  DBCNova.Name = "DBCNova";
  DBCNova.SetDatabase(&BaseNova);
  // Opening a connection reports its failure through this text, not through a return value.
  // ExtrairBases clears it before each attempt and reads it when Connected() is false.
  const auto connectionError = [this](void*, const std::string& text) { lastConnectionError_ = text; };
  DBCVelha.OnErrorMessage = connectionError;
  DBCNova.OnErrorMessage = connectionError;

  IBSQLExec1.Name = "IBSQLExec1";
  IBSQLExec1.SetDBCConnection(&DBCVelha);
  IBSQLExec1.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  IBSQLExec1.OnErrorMessage = [this](void*, const std::string& text) {
    InsereTopo(cxErros, Hora() + " Script -> " + text);
  };
  IBSQLExec1.StopRequested = [this] { return interrompido_.load(); };
  IBSQLExec1.OnProgressUpdate = [this](void*, int value, int max) {
    OnMain([&] {
      // An unknown total (max 0) shows as 0 instead of dividing by zero; 30 of 120 gives 25.
      pbProgress = max != 0 ? value * 100 / max : 0;
      Changed();
    });
  };
  IBSQLExec1.OnLoadScript = [this](void*, const std::string&, std::vector<std::string>& script, bool&) {
    OnMain([&] {
      cxScript = script;
      ++RevScript;
      Changed();
    });
  };

  IBSQLExecVersao.Name = "IBSQLExecVersao";
  IBSQLExecVersao.SetDBCConnection(&DBCVelha);
  IBSQLExecVersao.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  // A refused version insert is an error of the run, shown in the list, never a
  // modal box that would hold an unattended run.
  IBSQLExecVersao.OnErrorMessage = [this](void*, const std::string& text) {
    lastVersionError_ = text;
    InsereTopo(cxErros, Hora() + " Versao -> " + text);
  };
  IBSQLExecVersao.StopRequested = [this] { return interrompido_.load(); };

  dbComparer.DatabaseType = TDatabaseType::dbInterBase;
  dbComparer.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  dbComparer.SetSQLExec(&IBSQLExec1);
  // The reference is the master and the customer's base the target. IBSQLExec1, which runs the
  // generated script, is bound to the target's connection, so these two must not be swapped.
  dbComparer.DBCMaster = &DBCNova;
  dbComparer.DBCTarget = &DBCVelha;
  dbComparer.OnBeforeExtractTarget = [this] { InsereProgresso(kPasso2, Hora() + " -> Base Alvo Inicio..."); };
  dbComparer.OnAfterExtractTarget = [this] { InsereProgresso(kPasso2, Hora() + " -> Base Alvo Fim..."); };
  dbComparer.OnBeforeExtractMaster = [this] { InsereProgresso(kPasso2, Hora() + " -> Base Master Inicio..."); };
  dbComparer.OnAfterExtractMaster = [this] { InsereProgresso(kPasso2, Hora() + " -> Base Master Fim..."); };
  dbComparer.OnBeforeCompare = [this] { InsereProgresso(kPasso3, Hora() + " -> Inicio..."); };
  dbComparer.OnAfterCompare = [this] { InsereProgresso(kPasso3, Hora() + " -> Fim..."); };
  dbComparer.OnErrorMessage = [this](void*, const std::string& text) {
    InsereTopo(cxErros, "ERRO : " + Hora() + " Compare -> " + text);
  };
  dbComparer.OnErrorTarget = [this](void*, const std::string& text) { InsereTopo(cxErros, Hora() + " Velha -> " + text); };
  dbComparer.OnErrorMaster = [this](void*, const std::string& text) { InsereTopo(cxErros, Hora() + " Nova -> " + text); };
  dbComparer.OnLogTarget = [this](void*, const std::string& text) {
    InsereTopo(cxBox2, Hora() + " -> " + LinhaLeitura(text));
  };
  dbComparer.OnLogMaster = [this](void*, const std::string& text) {
    InsereTopo(cxBox, Hora() + " -> " + LinhaLeitura(text));
  };
  // The comparison names each object its script drops: a change, not a line read.
  dbComparer.OnLogNextLine = [this](void*, const std::string& text) {
    InsereTopo(cxBox2, Hora() + " -> " + (text == "Comparing databases..." ? std::string("Comparando as bases...")
                                                                            : "no script: " + text));
  };
}

// Called by FormCreate and again at the start of each run, so that settings changed in between are
// taken up.
void TStatusAtualizar::LerConfiguracao() {
  // The administrator's password comes from the environment or the local
  // settings file (kept encrypted there), never from the program.
  configError_.clear();
  try {
    const platform::db::TLocalConfig cfg = platform::db::ReadLocalConfig(programDir_);
    servidor_ = cfg.servidor;
    caminho_ = cfg.caminhoBanco;
    password_ = cfg.senha;
  } catch (const std::exception& e) {
    // When the full settings cannot be read, server and path are still fetched one by one. The
    // reason stays in configError_, and Executa reports it in place of making a backup.
    servidor_ = LeIni(programDir_, platform::db::kLocalIniFile, platform::db::kLocalSection, "SERVIDOR");
    caminho_ = LeIni(programDir_, platform::db::kLocalIniFile, platform::db::kLocalSection, "CaminhoBanco");
    password_.clear();
    configError_ = e.what();
  }
  if (password_.empty())
    if (const char* env = std::getenv("ISC_PASSWORD")) password_ = env;
}

void TStatusAtualizar::FormShow() {
  tarefas_->NovaTarefa([this](TPelmoraTSP* t) { IniciaBackup(t); }, "Teste", "Teste");
}

// The tasks go first, because a running one still uses the other members. It can be called more
// than once: the destructor calls it too, and by then the pointers are empty.
void TStatusAtualizar::FormDestroy() {
  tarefas_.reset();  // stops, awaits and frees any task still listed
  if (fProgressos_) fProgressos_->Clear();
  fProgressos_.reset();
  tmrFecha_.reset();
}

// Body of the worker task and the last place where exceptions are caught. An error that arrives
// after a stop request is taken as its result and not reported by itself; the interruption is
// recorded once, unless the run had already finished.
void TStatusAtualizar::IniciaBackup(TPelmoraTSP* task) {
  passo_ = kPasso1;
  concluido_ = false;
  try {
    Executa(task);
  } catch (const EInterrompido&) {
    // heard below
  } catch (const std::exception& e) {
    if (!interrompido_) {
      Erro = true;
      InsereProgresso(passo_, "Erro: " + HidePassword(ErroBanco(e.what()), password_));
    }
  }
  if (interrompido_ && !concluido_) RegistraInterrupcao();
  // The connections belong to this thread: close them here.
  DBCVelha.SetConnected(false);
  DBCNova.SetConnected(false);
}

// Makes the backup and goes on to the other steps only when it succeeded. Each early return leaves
// concluido_ false, so CodigoSaida cannot give 0 for it.
void TStatusAtualizar::Executa(TPelmoraTSP* task) {
  const std::string pasta = programDir_ + "BackupsAtualizacoes";
  platform::util::ForceDirectories(pasta);
  // What a killed run was writing is no backup.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec))
    if (platform::util::EndsStr(".bck.parcial", e.path().filename().string())) std::filesystem::remove(e.path(), ec);
  InsereProgresso(kPasso1, Hora() + " -> Inicio...");
  LerConfiguracao();
  const platform::db::TConnectionParams params = BaseCliente();
  const std::string arquivo = pasta + "/" + FormatDateTime("ddmmyyyyhhnnss", Now()) + ".bck";
  // Written under a name of its own until it is whole, so that a backup cut
  // short (the program killed) is never taken for a good one. A server on
  // another machine writes the file there, out of our reach.
  const bool local = ServidorLocal(servidor_);
  const std::string parcial = local ? arquivo + ".parcial" : arquivo;
  platform::db::TBackupOptions opcoes;
  opcoes.ignoreLimbo = true;
  opcoes.noGarbageCollection = true;
  // The service then writes a line for each thing it handles. The callback needs these lines,
  // since it is there that a stop is noticed and an error text is picked up.
  opcoes.verbose = true;
  std::string erro, ultimoAguarde;
  bool parado = false;
  bool ok = false;
  if (!configError_.empty()) {
    erro = configError_;
  } else if (caminho_.empty()) {
    erro = "Banco de dados não configurado em " + std::string(platform::db::kLocalIniFile) + " (CaminhoBanco).";
  } else if (!SozinhoNaBase(params, kPasso1)) {
    return;
  } else {
    try {
      platform::db::BackupDatabase(
          params, parcial,
          [&](const std::string& line) {
            if (interrompido_ || (task && task->StopRequested())) {
              parado = true;
              // Returning false ends the backup; parado remembers that this was a request, so what
              // follows is not reported as a failure.
              return false;
            }
            // gbak also reports its failures in the output ("gbak: ERROR:...").
            if (erro.empty() && platform::util::ContainsText(line, "ERROR:")) erro = Trim(line);
            // The window shows one "Aguarde" a second: the same line again
            // would add nothing, and the service writes thousands of lines.
            std::string aguarde = Hora() + " -> Aguarde...";
            if (aguarde != ultimoAguarde) {
              ultimoAguarde = std::move(aguarde);
              InsereProgresso(kPasso1, ultimoAguarde);
            }
            return true;
          },
          opcoes);
      // A backup call that returns normally is still a failure if its output held an error line.
      // That first line is also preferred over the text of a later exception.
      ok = erro.empty();
    } catch (const std::exception& e) {
      if (erro.empty()) erro = e.what();
    }
  }
  if (parado || interrompido_) {
    // a stop request is not an error; what the backup wrote is no backup
    if (local) {
      std::error_code ec;
      std::filesystem::remove(parcial, ec);
    }
    return;
  }
  if (ok && local) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(parcial, ec);
    // ec is looked at first because file_size returns the largest possible number on failure,
    // which would pass the size test.
    if (ec || size < kMenorBackupPlausivel) {
      ok = false;
      erro = "Arquivo de backup não gerado: " + arquivo;
    } else {
      // Renaming is the last step: only a file that was finished and checked gets the plain .bck
      // name.
      std::filesystem::rename(parcial, arquivo, ec);
      if (ec) {
        ok = false;
        erro = "Arquivo de backup não gravado: " + arquivo + " (" + ec.message() + ")";
      }
    }
  }
  if (!ok) {
    if (local) {
      std::error_code ec;
      std::filesystem::remove(parcial, ec);
    }
    // Nothing changes the database without a backup to go back to.
    Erro = true;
    InsereProgresso(kPasso1, "Erro: " + (erro.empty() ? std::string("falha no backup")
                                                       : HidePassword(ErroBanco(erro), password_)));
    return;
  }
  InsereProgresso(kPasso1, Hora() + " -> Fim...");
  passo_ = kPasso2;
  // Only a run with a backup behind it may drop what the reference lacks.
  dbComparer.AllowDrops = true;
  if (ExtrairBases()) AtualizaVersao();
}

// Returns false when the run must stop here. It returns true even if the script ended with errors:
// scriptFalhou_ then tells AtualizaVersao not to record the version.
bool TStatusAtualizar::ExtrairBases() {
  BaseVelha.Close();
  BaseNova.Close();
  BaseVelha.Database = DadosVelhos;
  BaseNova.Database = ReferenceDatabaseAddress(servidor_, DadosNovo);
  BaseVelha.Password = password_;
  BaseNova.Password = password_;
  lastConnectionError_.clear();
  DBCVelha.SetConnected(true);
  // The stop is tested before the connection, because a cancelled attempt also leaves it closed
  // and would be shown as a database error.
  if (interrompido_) return false;
  if (!DBCVelha.Connected()) {
    Erro = true;
    InsereProgresso(kPasso2, "Erro ao abrir Base Antiga:" + ErroBanco(lastConnectionError_));
    return false;
  }
  lastConnectionError_.clear();
  DBCNova.SetConnected(true);
  if (interrompido_) return false;
  if (!DBCNova.Connected()) {
    Erro = true;
    InsereProgresso(kPasso2, "Erro ao abrir Base Atual:" + ErroBanco(lastConnectionError_));
    return false;
  }
  try {
    if (!dbComparer.ExtractDatabases()) {
      Erro = true;
      return false;
    }
    if (interrompido_) return false;
    passo_ = kPasso3;
    GerarScript();
    if (interrompido_) return false;
    std::vector<std::string> script;
    IBSQLExec1.GetScript(script, true);
    // The password is masked before the lines reach cxScript, as that list is shown and may later
    // be written to disk by GravaArquivos.
    for (auto& l : script) l = HidePassword(l, password_);
    OnMain([&] {
      cxScript.insert(cxScript.end(), script.begin(), script.end());
      ++RevScript;
      Changed();
    });
    passo_ = kPasso4;
    // Someone may have attached while the backup and the comparison ran.
    if (!SozinhoNaBase(BaseCliente(), kPasso4)) return false;
    InsereProgresso(kPasso4, "Iniciando...");
    const bool ok = IBSQLExec1.ExecuteScript();
    if (interrompido_) return false;
    if (ok) {
      InsereProgresso(kPasso4, "Finalizado com Sucesso...");
    } else {
      Erro = true;
      scriptFalhou_ = true;
      InsereProgresso(kPasso4, "Finalizado com Erros...");
      OnMain([&] {
        GravaArquivos();
        BarraErro = true;
        // The first error the script met is the last of the list (newest first).
        std::string primeiro;
        // The 11 is the length of " Script -> ", so "10:20:30 Script -> erro" leaves "erro". Lines
        // from other sources lack this mark and are passed over.
        for (auto it = cxErros.rbegin(); it != cxErros.rend() && primeiro.empty(); ++it)
          if (it->find(" Script -> ") != std::string::npos) primeiro = it->substr(it->find(" Script -> ") + 11);
        Aviso = "O script terminou com " + std::to_string(IBSQLExec1.Errors()) + " erro(s)" +
                (primeiro.empty() ? std::string() : ": " + primeiro) + "\nErros gravados em " + ArquivoErros +
                " e script em " + ArquivoScript + ", na pasta " + PastaArquivos + ".";
        Changed();
      });
    }
  } catch (const EInterrompido&) {
    // Passed on ahead of the general handler, so that IniciaBackup treats it as a stop and not as
    // an error.
    throw;
  } catch (const std::exception& e) {
    if (interrompido_) return false;
    Erro = true;
    InsereProgresso(passo_, "Erro: " + HidePassword(e.what(), password_));
    return false;
  }
  return true;
}

// Writes to the current working directory, which PastaArquivos records for the message, and not to
// the program folder. Both callers run it inside OnMain, since it reads cxErros and cxScript.
void TStatusAtualizar::GravaArquivos() {
  std::error_code ec;
  PastaArquivos = std::filesystem::current_path(ec).string();
  ArquivoErros = NomeArquivoAtu("ErrosAtu");
  SaveAnsi(ArquivoErros, cxErros);
  if (!cxScript.empty()) {
    ArquivoScript = NomeArquivoAtu("ScriptAtu");
    SaveAnsi(ArquivoScript, cxScript);
  }
}

void TStatusAtualizar::RegistraInterrupcao() {
  Erro = true;
  const std::string sinal = NomeSinal(sinal_);
  InsereProgresso(passo_, Hora() + " -> Interrompido pelo sinal " + sinal + ".");
  OnMain([&] {
    // Inserted directly, as this block is already inside OnMain, and before GravaArquivos, so that
    // the saved error file holds the line too.
    cxErros.insert(cxErros.begin(), Hora() + " Atualização interrompida pelo sinal " + sinal + " no passo \"" +
                                        passo_ + "\"; a versão não foi registrada.");
    GravaArquivos();
    BarraErro = true;
    Changed();
  });
}

void TStatusAtualizar::AtualizaVersao() {
  passo_ = kPasso5;
  InsereProgresso(kPasso5, "Iniciando...");
  if (interrompido_) return;
  if (scriptFalhou_) {
    // A database the script left half updated must not claim the new version.
    InsereProgresso(kPasso5, "Versão não registrada: o script terminou com erros.");
    // The run counts as finished although nothing was recorded; scriptFalhou_ still makes
    // CodigoSaida return 2.
    concluido_ = true;
    return;
  }
  try {
    std::vector<TVersaoArquivo> versoes;
    // Either file may be missing. With neither present no version is written, and the step still
    // ends as finished.
    for (const char* nome : {"versao.txt", "versaoCTE.txt"}) {
      const std::string arq = platform::util::FindFileNoCase(programDir_, nome);
      if (arq.empty()) continue;
      platform::util::TMemIniFile ini(arq);
      TVersaoArquivo v{ini.ReadString("Controle", "SVN"), ini.ReadString("Controle", "versao"),
                       ini.ReadString("Controle", "Release"), {}, {}};
      SeparaDataHora(ini.ReadString("Controle", "Data_Compilacao"), v.data, v.hora);
      versoes.push_back(std::move(v));
    }
    if (!versoes.empty()) {
      if (interrompido_) return;
      IBSQLExecVersao.LoadScript(ScriptVersao(versoes));
      lastVersionError_.clear();
      const bool ok = IBSQLExecVersao.ExecuteScript();
      if (interrompido_) return;
      if (!ok) {
        Erro = true;
        InsereProgresso(kPasso5, "Erro: " + (lastVersionError_.empty() ? std::string("falha ao gravar a versão") : lastVersionError_));
        return;
      }
    }
    // The version is recorded: a stop from here on stops nothing of it.
    concluido_ = true;
    // The version rows took keys of their own: a sequence the script created
    // moves past them too, so that the next row its trigger numbers is free.
    if (!dbComparer.GeneratorStarts.empty()) {
      // The runner still holds the insert; without clearing it, the insert would be run again with
      // the sequence statements.
      IBSQLExecVersao.Clear();
      for (const std::string& s : dbComparer.GeneratorStarts)
        IBSQLExecVersao.Add(s, TStatType::stProcedure, "", TDbObject::dboGenerator, TDbOperation::odbAlter);
      IBSQLExecVersao.ExecuteScript();
    }
  } catch (const EInterrompido&) {
    throw;
  } catch (const std::exception& e) {
    if (interrompido_) return;
    Erro = true;
    InsereProgresso(kPasso5, "Erro: " + std::string(e.what()));
    return;
  }
  concluido_ = true;
  InsereProgresso(kPasso5, "Finalizado.");
}

void TStatusAtualizar::TarefaFinalizada() {
  Finalizado = true;
  if (Erro) BarraErro = true;
  // Only an unattended run that met no error closes by itself, one second later. After an error
  // the window stays open, with the error bar set.
  if (!Erro && !args_.empty() && args_[0] == "AUTO") {
    FechaAgendado = true;
    tmrFecha_->start();
  }
  Changed();
}

}  // namespace updater
