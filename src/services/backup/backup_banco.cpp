/*
 * Saves the database into a dated ".vorq" package, lists the packages as a history by day, and
 * restores a chosen one over the live database. Both operations take the program's own connection
 * away with TomaConexao, run the engine's work through RodaEmSegundoPlano, and give the connection
 * back with DevolveConexao. emAndamento bars a second operation in the process, ocupado_ in the
 * window. Historico must have run before Restaurar, because a tree node names its package only by
 * a row number in TEMP_BACKUPS; a successful restore replaces that table, so the history is built
 * again.
 */
#include "services/backup/backup_banco.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <thread>
#include <system_error>

#include "data/senhas.h"
#include "platform/db/attachments.h"
#include "platform/db/local_config.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "platform/util/files/files.h"
#include "platform/util/ini/ini.h"
#include "platform/util/text/text.h"
#include "platform/zip/zip.h"
#include "services/backup/backup_segundo_plano.h"
#include "services/backup/documentos_enviados.h"
#include "shell/dialogos/mensagens.h"

namespace services {

namespace fs = std::filesystem;
using platform::db::TQuery;

// Counts the living objects of this class: the constructor adds one and the destructor takes it
// away.
int TBackupBancoLogic::abertas_ = 0;

namespace {

// Backup or restore running in some window of this process.
bool emAndamento = false;

struct TEstagio {
  std::array<std::string_view, 2> contem;  // the engine's backup and restore wording
  std::string_view rotulo;
};

// Each line gets the label of the first entry it contains: the longer
// wordings come before the shorter ones they begin with.
constexpr TEstagio kEstagios[] = {
    {{"writing domains", "restoring domain"}, "Domínios..."},
    {{"writing shadow files", "restoring shadow"}, "Arquivos Ocultos..."},
    {{"writing data for table", "restoring data for table"}, "Registros..."},
    {{"writing table constraints", "restoring table constraint"}, "Chaves..."},
    {{"writing tables", "restoring table"}, "Tabelas..."},
    {{"writing functions", "restoring function"}, "Funções..."},
    {{"writing types", "restoring type"}, "Tipos..."},
    {{"writing filters", "restoring filter"}, "Filtros..."},
    {{"writing id generators", "restoring generator"}, "Geradores..."},
    {{"writing stored procedures", "restoring stored procedure"}, "Procedimentos..."},
    {{"writing exceptions", "restoring exception"}, "Exceções..."},
    {{"writing character sets", "restoring character set"}, "Tipo de Caracteres..."},
    {{"writing collations", "restoring collation"}, "Collations..."},
    {{"writing trigger messages", "restoring trigger message"}, "Mensagens..."},
    {{"writing triggers", "restoring trigger"}, "Gatilhos..."},
    {{"writing privilege", "restoring privilege"}, "Privilégios..."},
    {{"writing referential constraints", "restoring referential"}, "Referências..."},
    {{"writing check constraints", "restoring check constraint"}, "Verificações..."},
    {{"creating indexes", "creating indexes"}, "Índices..."},
    {{"writing SQL roles", "restoring SQL role"}, "Papéis..."},
};

// Pads a day or month to two digits: 7 gives "07", 12 stays "12".
std::string Dois(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// An empty text is refused, so a caller may convert the digits without testing for emptiness
// first.
bool SoDigitos(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Finds the file in whatever letter case it has on disk, so that a case-sensitive file system does
// not end up with a second one. Without any, the standard name is returned for the first write to
// create.
std::string IniLocal(const fs::path& pasta) {
  std::string achado = platform::util::FindFileNoCase(pasta.string(), platform::db::kLocalIniFile);
  return achado.empty() ? (pasta / platform::db::kLocalIniFile).string() : achado;
}

// A fresh folder of our own for the restore's extracted files.
fs::path PastaTemporaria() {
  // mkdtemp replaces the six X in the text itself, so it needs a writable buffer, and `modelo`
  // holds the real folder name afterwards.
  std::string modelo = (fs::temp_directory_path() / "Temp_Dunel-XXXXXX").string();
  if (!mkdtemp(modelo.data())) throw std::runtime_error("Não foi possível criar a pasta temporária.");
  return modelo;
}

}  // namespace

// The first match in table order wins. A line with "restoring table constraint" also contains
// "restoring table", but the constraint entry stands earlier and gives "Chaves...". A line that
// matches nothing gives no label.
std::optional<std::string_view> EstagioDaLinha(std::string_view linha) {
  for (const TEstagio& e : kEstagios)
    for (std::string_view c : e.contem)
      if (linha.find(c) != std::string_view::npos) return e.rotulo;
  return std::nullopt;
}

// The table's length, 20 stages, is the upper end of the progress bar.
int TotalEstagios() { return static_cast<int>(std::size(kEstagios)); }

// 5 March 2024 at 14:07 gives "05032024_1407". DataDoPacote reads this form back from the
// package's name, so the two must change together. Seconds are dropped: two runs within one minute
// get the same names.
std::string Carimbo(const QDateTime& quando) {
  return quando.toString("ddMMyyyy_HHmm").toStdString();
}

std::optional<QDateTime> DataDoPacote(std::string_view nome) {
  constexpr std::string_view prefixo = "BackupDUNEL_", sufixo = ".vorq";
  // The stamp takes 13 characters: 8 for the date, the underscore and 4 for the time. With the
  // prefix of 12 and the suffix of 5 a name has exactly 30, and the fixed offsets below stay
  // inside it.
  if (nome.size() != prefixo.size() + 13 + sufixo.size()) return std::nullopt;
  if (nome.substr(0, prefixo.size()) != prefixo || nome.substr(nome.size() - sufixo.size()) != sufixo)
    return std::nullopt;
  std::string_view data = nome.substr(prefixo.size(), 8), hora = nome.substr(prefixo.size() + 9, 4);
  if (nome[prefixo.size() + 8] != '_' || !SoDigitos(data) || !SoDigitos(hora)) return std::nullopt;
  QDate d = QDate::fromString(QString::fromLatin1(data.data(), 8), "ddMMyyyy");
  QTime t = QTime::fromString(QString::fromLatin1(hora.data(), 4), "HHmm");
  // Digits alone do not make a date: "31022024" passes the test above and is refused here.
  if (!d.isValid() || !t.isValid()) return std::nullopt;
  return QDateTime(d, t);
}

TBackupBancoLogic::TBackupBancoLogic(fs::path pastaPrograma, TConexaoBackup conexao, app::IAskInform& ai,
                                     app::IEmpresasBanco& administrador, TTelaBackup& tela)
    : pasta_(std::move(pastaPrograma)), conexao_(std::move(conexao)), ai_(ai), administrador_(administrador),
      tela_(tela) {
  ++abertas_;
}

TBackupBancoLogic::~TBackupBancoLogic() { --abertas_; }

void TBackupBancoLogic::Mostra() {
  platform::util::TMemIniFile ini(IniLocal(pasta_));
  local_ = ini.ReadString(kSecaoBackup, kChaveLocal);
  // Only "S" switches the ten-day filter on; any other value reads as off.
  ultimosDias_ = ini.ReadString(kSecaoBackup, kChaveDias) == "S";
  // No folder chosen yet (a new installation): the folder "Backup" beside an
  // embedded database, else beside the program.
  if (platform::util::Trim(local_).empty()) {
    fs::path base = pasta_;
    // Settings that cannot be read are no reason to stop here: the folder beside the program is
    // then used.
    try {
      const platform::db::TLocalConfig cfg = platform::db::ReadLocalConfig(pasta_.string());
      // A database path without a server means an embedded database, whose file lies on this
      // machine and so has a usable parent folder.
      if (platform::util::Trim(cfg.servidor).empty() && !platform::util::Trim(cfg.caminhoBanco).empty())
        base = fs::path(cfg.Params().database).parent_path();
    } catch (const std::exception&) {
    }
    // The default is only held in memory. It is not written to the ini file, and FazerBackup asks
    // before creating the folder.
    local_ = (base / "Backup").string();
  }
}

// The choice is written at once, while the ten-day filter waits for Fecha.
void TBackupBancoLogic::EscolhePasta(const std::string& pasta) {
  local_ = pasta;
  platform::util::TMemIniFile ini(IniLocal(pasta_));
  ini.WriteString(kSecaoBackup, kChaveLocal, pasta);
  ini.UpdateFile();
}

void TBackupBancoLogic::Fecha() {
  platform::util::TMemIniFile ini(IniLocal(pasta_));
  ini.WriteString(kSecaoBackup, kChaveDias, ultimosDias_ ? "S" : "N");
  ini.UpdateFile();
}

platform::db::TConnectionParams TBackupBancoLogic::Servico() const {
  // The live database that the settings name, as the services reach it.
  platform::db::TLocalConfig cfg = platform::db::ReadLocalConfig(pasta_.string());
  // Blanks around the values would change their meaning: a server made of spaces must count as no
  // server. The settings are read anew on each call, and a read error passes on to the caller.
  cfg.servidor = platform::util::Trim(cfg.servidor);
  cfg.caminhoBanco = platform::util::Trim(cfg.caminhoBanco);
  return cfg.Params();
}

void TBackupBancoLogic::Linha(const std::string& l) {
  tela_.LinhaStatus(l);
}

void TBackupBancoLogic::Estagio(const std::string& linhaServico) {
  std::optional<std::string_view> rotulo = EstagioDaLinha(linhaServico);
  if (!rotulo) return;
  const std::string r(*rotulo);
  // The screen's own lines serve as the memory of stages already shown, which is why FazerBackup
  // clears them first. The engine writes one line per table, but "Registros..." appears and moves
  // the bar once.
  const std::vector<std::string> ja = tela_.LinhasStatus();
  if (std::find(ja.begin(), ja.end(), r) != ja.end()) return;
  tela_.LinhaStatus(r);
  // FazerBackup sets the progress to 1 before the engine starts, so the first stage recognised
  // shows 2 of 20.
  tela_.Progresso(++progresso_, TotalEstagios());
}

bool TBackupBancoLogic::TomaConexao(bool restauracao) {
  // The other windows are asked before anything is closed. A refusal returns with the connection
  // still open, so the caller has nothing to undo.
  if (conexao_.fechaOutrasJanelas && !conexao_.fechaOutrasJanelas(restauracao)) return false;
  if (platform::db::TDatabase* db = conexao_.banco) {
    // What the screens left open is committed, not rolled back by the close;
    // the close then lets go every connection of every data module, its
    // open cursors included, so the engine holds none of this program's.
    for (platform::db::TTransaction* tr : db->Transactions())
      if (tr->InTransaction()) tr->Commit();
    db->Close();
  }
  return true;
}

// Does nothing when the database is already open, so FazerBackup can call it early and again on
// leaving. Errors are shown here and not passed on, since it also runs in a destructor, where an
// escaping exception would end the program.
void TBackupBancoLogic::DevolveConexao() {
  if (platform::db::TDatabase* db = conexao_.banco) {
    try {
      if (!db->Connected()) db->Open();
    } catch (const std::exception& e) {
      ai_.Inform("Erro ao conectar na base de dados!", std::string(kCaptionBackupBanco), data::TDialogKind::Erro,
                 e.what());
    }
  }
}

// True only when the whole run succeeded. The refusals before feito_ is set, such as a declined
// folder or unreadable settings, leave the window able to try again.
bool TBackupBancoLogic::FazerBackup(const QDateTime& agora) {
  if (feito_ || ocupado_) return false;
  // ocupado_ covers this window only; this flag covers a backup or restore started from another
  // one.
  if (emAndamento) {
    ai_.Informa(std::string(kBackupEmAndamento), std::string(kCaptionBackupBanco));
    return false;
  }
  tela_.LimpaStatus();
  progresso_ = 0;
  tela_.Progresso(0, TotalEstagios());
  const fs::path local = local_;
  std::error_code ec;
  if (local_.empty() || !fs::is_directory(local, ec)) {
    if (!ai_.Pergunta(std::string(kPastaInexistente), std::string(kCaptionBackupBanco))) {
      ai_.Informa(std::string(kBackupNaoExecutado), std::string(kCaptionBackupBanco));
      return false;
    }
    // create_directories also returns false without an error code when it created nothing; that
    // too ends the run.
    if (local_.empty() || !fs::create_directories(local, ec) || ec) {
      ai_.Inform(std::string(kBackupNaoExecutado), std::string(kCaptionBackupBanco), data::TDialogKind::Erro,
                 local_.empty() ? std::string("Nenhuma pasta de backup informada.")
                                : (ec ? ec.message() + ": " : std::string()) + local_);
      return false;
    }
  }

  platform::db::TConnectionParams servico;
  try {
    // The settings are read while the connection is still open, so bad ones end the run without
    // disturbing the program.
    servico = Servico();
  } catch (const std::exception& e) {
    ai_.Inform(std::string(kBackupNaoExecutado), std::string(kCaptionBackupBanco), data::TDialogKind::Erro, e.what());
    return false;
  }
  if (!TomaConexao(false)) return false;
  ocupado_ = emAndamento = true;
  feito_ = true;  // once per window, also after a failure
  // Every way out from here passes through this guard, which clears both flags and reconnects. It
  // stands outside the try block, so it acts after Junta has joined the packing thread, and after
  // an error message has been answered.
  struct Libera {
    TBackupBancoLogic& l;
    ~Libera() {
      l.ocupado_ = emAndamento = false;
      l.DevolveConexao();
    }
  } libera{*this};

  // One stamp for the whole run, so the package, the engine's file and the XML zips can be matched
  // by name.
  const std::string carimbo = Carimbo(agora);
  const fs::path bck = local / ("DunelBKP_" + carimbo + ".bck");
  const fs::path pacote = local / ("BackupDUNEL_" + carimbo + ".vorq");
  auto eventos = [this] { tela_.ProcessaEventos(); };
  try {
    Linha("--> INICIO DO BACKUP");
    Linha("--> BACKUP BASE DE DADOS");
    tela_.Progresso(progresso_ = 1, TotalEstagios());
    // The package holds every file of the folder but the packages; the
    // engine's backup is deflated while the engine still writes it, so the
    // package costs little more than the backup itself.
    std::vector<fs::path> arquivos;
    for (const auto& e : fs::directory_iterator(local)) {
      // The engine's file is added by hand below. One left over from the same minute would
      // otherwise be listed twice.
      if (!e.is_regular_file() || e.path() == bck) continue;
      const std::string nome = e.path().filename().string();
      // Earlier packages stay out, or each new package would contain the ones before it.
      if (platform::util::EndsStr(".vorq", nome)) continue;
      arquivos.push_back(e.path());
    }
    // This file does not exist yet when the list is made; the packing thread follows it as it
    // grows.
    arquivos.push_back(bck);
    std::sort(arquivos.begin(), arquivos.end());
    // Written by this thread and read by the packing thread, hence atomic. It goes from Writing to
    // Complete, or to Abandoned when the engine fails.
    std::atomic<platform::zip::TFileState> estadoBck{platform::zip::TFileState::Writing};
    // Filled by the packing thread and read only after the join, so it needs no lock.
    std::exception_ptr erroPacote;
    // The thread must catch everything itself, because an exception leaving a thread's function
    // ends the program. The error is carried over in erroPacote.
    std::thread empacota([&] {
      try {
        // The engine's backup is large and compresses well even at the
        // fastest level.
        platform::zip::TZipWriter z(pacote.string());
        for (const fs::path& a : arquivos) {
          if (a == bck)
            z.AddGrowingFile(a.filename().string(), a.string(), [&] { return estadoBck.load(); }, 1);
          else
            z.AddFile(a.filename().string(), a.string(), 1);
        }
        z.Close();
      } catch (...) {
        erroPacote = std::current_exception();
      }
    });
    // Destroying a std::thread that is still joinable ends the program, so an exception from the
    // engine must pass through this join. Abandoned is set first, as the packer would otherwise
    // wait for a file that will not be finished.
    struct Junta {
      std::thread& t;
      std::atomic<platform::zip::TFileState>& estado;
      ~Junta() {
        if (!t.joinable()) return;
        estado = platform::zip::TFileState::Abandoned;  // only when the backup failed
        t.join();
      }
    } junta{empacota, estadoBck};
    RodaEmSegundoPlano(
        [&](const TEnviaLinha& envia) {
          platform::db::TBackupOptions o;
          o.noGarbageCollection = true;
          // Estagio matches the engine's verbose lines, so without them the bar would not move
          // during the backup.
          o.verbose = true;
          platform::db::BackupDatabase(servico, bck.string(), [&](const std::string& l) { envia(l); return true; },
                                       o);
        },
        [this](const std::string& l) { Estagio(l); }, eventos);
    // Set only once the engine has returned, when the file has its final size and the packer can
    // read to its end.
    estadoBck = platform::zip::TFileState::Complete;
    Linha("--> BASE OK");
    // The engine is finished and packing needs no database, so the program gets its connection
    // back early. The guard's later call then finds it open.
    DevolveConexao();

    Linha("--> Compactando...");
    // The wait itself is moved to the background so that the window keeps answering. After it the
    // thread is no longer joinable, and Junta has nothing left to do.
    RodaEmSegundoPlano([&](const TEnviaLinha&) { empacota.join(); }, {}, eventos);
    // This must stay ahead of the deletion below: when packing failed, the engine's file and the
    // earlier zips are still on disk.
    if (erroPacote) std::rethrow_exception(erroPacote);
    Linha("--> Compactado para " + pacote.string());

    Linha("--> Deletando arquivos");
    int removidos = 0;
    for (const fs::path& a : arquivos) {
      const std::string nome = a.filename().string();
      // Other files in the folder are packed too but not deleted. Only the engine's file and zips
      // with the program's own prefixes go, as their content is now in the package.
      const bool nosso = a == bck || platform::util::StartsStr("BKPBANCO_", nome) ||
                         platform::util::StartsStr("BKPXML_", nome);
      if (!nosso) continue;
      // The error code keeps a file that cannot be removed from stopping the run.
      fs::remove(a, ec);
      tela_.Progresso(++removidos, static_cast<int>(arquivos.size()));
    }
    Linha("--> Arquivos Deletados");
    Linha("--> FIM DO BACKUP DA BASE DE DADOS");

    Linha("--> INICIO BACKUP DO XML");
    Linha("Compactando XML...");
    // These zips are written after the package is closed, so they are not in it. They stay in the
    // folder until the next run packs and deletes them by their "BKPXML_" prefix.
    const fs::path xmls = pasta_ / "XMLs";
    if (fs::is_directory(xmls, ec)) {
      std::vector<fs::path> pastas;
      for (const auto& e : fs::directory_iterator(xmls))
        if (e.is_directory()) pastas.push_back(e.path());
      std::sort(pastas.begin(), pastas.end());
      for (const fs::path& p : pastas) {
        Linha("Compactando a pasta " + p.string());
        // A folder "2024" saved on 5 March 2024 at 14:07 becomes "BKPXML_2024_05032024_1407.zip".
        const fs::path destino = local / ("BKPXML_" + p.filename().string() + "_" + carimbo + ".zip");
        RodaEmSegundoPlano(
            [&](const TEnviaLinha&) {
              platform::zip::TZipWriter z(destino.string());
              // Entries are named relative to the folder, with forward slashes, so subfolders
              // survive and files of the same name in different ones do not collide.
              for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) z.AddFile(fs::relative(e.path(), p).generic_string(), e.path().string());
              z.Close();
            },
            {}, eventos);
      }
    }
    Linha("--> FIM DO BACKUP");
  } catch (const std::exception& e) {
    Linha(e.what());
    ai_.Inform(std::string(kBackupNaoExecutado), std::string(kCaptionBackupBanco), data::TDialogKind::Erro, e.what());
    return false;
  }
  ai_.Informa(std::string(kBackupConcluido), std::string(kCaptionBackupBanco));
  return true;
}

// No value means that the history could not be read; an empty list means that no package falls in
// the period.
std::optional<std::vector<TDiaHistorico>> TBackupBancoLogic::Historico(const QDate& hoje) {
  std::error_code ec;
  if (local_.empty() || !fs::is_directory(local_, ec) || !conexao_.banco) return std::nullopt;
  try {
    platform::db::TTransaction& aux = conexao_.banco->Transaction("TRAux");
    // A transaction left open under this name is closed first, so that a new one can start.
    if (aux.InTransaction()) aux.Commit();
    aux.StartTransaction();
    try {
      TQuery(aux, "DELETE FROM TEMP_BACKUPS").ExecSQL();
      // The insert below gives no COD, so the database numbers the rows. Resetting the generator
      // restarts that numbering for each new listing, and nodes from an earlier listing no longer
      // fit.
      aux.SetGenerator("GEN_TEMP_BACKUPS_ID", 0);
      aux.Commit();
    } catch (...) {
      // Ends the transaction before the error reaches the outer handler, which turns it into no
      // value.
      aux.Rollback();
      throw;
    }
    std::vector<fs::path> pacotes;
    for (const auto& e : fs::directory_iterator(local_))
      if (e.is_regular_file() && platform::util::EndsStr(".vorq", e.path().filename().string()))
        pacotes.push_back(e.path());
    // Fixes the order in which rows are numbered, but not by date: "01122024" sorts before
    // "05032024". The query below does the ordering by time.
    std::sort(pacotes.begin(), pacotes.end());
    for (const fs::path& p : pacotes) {
      std::optional<QDateTime> quando = DataDoPacote(p.filename().string());
      if (!quando) return std::nullopt;
      aux.Run([&] {
        TQuery q(aux, "INSERT INTO TEMP_BACKUPS (ARQ, DATA, HORA) VALUES (:ARQ, :DATA, :HORA)");
        q.ParamByName("ARQ") = p.string();
        q.ParamByName("DATA") = quando->date();
        q.ParamByName("HORA") = quando->time();
        q.ExecSQL();
      });
    }
    std::vector<TDiaHistorico> dias;
    aux.Run([&] {
      TQuery q(aux, std::string("SELECT COD, DATA, HORA FROM TEMP_BACKUPS") +
                        (ultimosDias_ ? " WHERE DATA > :LIMITE" : "") + " ORDER BY DATA DESC, HORA DESC");
      // The comparison is strict: on 20 March the limit is 10 March, so packages from 11 March on
      // are listed, ten days counting today.
      if (ultimosDias_) q.ParamByName("LIMITE") = hoje.addDays(-10);
      q.Open();
      QDate anterior;
      for (; !q.Eof(); q.Next()) {
        const QDate d = q.FieldByName("DATA").AsDate();
        const QTime t = q.FieldByName("HORA").AsTime();
        // Grouping by comparing with the previous row works only because the query orders by date.
        // The test for an empty list covers the first row, when `anterior` is not yet a valid
        // date.
        if (dias.empty() || d != anterior) {
          dias.push_back({"Dia " + Dois(d.day()) + " de " + Dois(d.month()) + " de " + std::to_string(d.year()), {}});
          anterior = d;
        }
        const int cod = q.FieldByName("COD").AsInteger();
        // Gives for example "7 - 05/03/2024 Hora 14:07:00". Restaurar reads the number before " -
        // " back from this text and recognises day nodes by the word "Dia", so both formats are
        // part of its input.
        dias.back().pacotes.push_back({cod, std::to_string(cod) + " - " + d.toString("dd/MM/yyyy").toStdString() +
                                                " Hora " + t.toString("HH:mm:ss").toStdString()});
      }
    });
    return dias;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Asks again after a wrong password. The loop ends with the right one, with a cancelled dialog, or
// with an error during the check, which is shown and counts as a refusal.
bool TBackupBancoLogic::ConfereDireito() {
  for (;;) {
    const std::optional<std::string> senha = ai_.AskText(std::string(kTextoSenhaRestauracao),
                                                         std::string(kTituloSenhaRestauracao), true);
    if (!senha) return false;
    try {
      if (administrador_.ConfereSenhaAdministrador(*senha)) return true;
    } catch (const std::exception& e) {
      ai_.Inform(std::string(kErroRestauracao), std::string(kCaptionBackupBanco), data::TDialogKind::Erro, e.what());
      return false;
    }
    ai_.Inform(std::string(kSenhaInvalida), std::string(kTituloSenhaRestauracao), data::TDialogKind::Erro);
  }
}

// Puts each station on its own line between the warning and the instruction. Restaurar uses it
// both before the restore and after a failed one.
void TBackupBancoLogic::AvisaOutrasEstacoes(const std::vector<std::string>& estacoes) {
  std::string texto(kOutrasEstacoes);
  for (const std::string& e : estacoes) texto += "\r" + e;
  texto += "\r" + std::string(kOutrasEstacoesFaca);
  ai_.Inform(texto, std::string(kCaptionBackupBanco), data::TDialogKind::Erro);
}

// Works in three parts: find the package and obtain permission, restore with the connection
// closed, then reconnect and repair numbering and history. False covers both a refusal and a
// failure; a day node is refused without a message.
bool TBackupBancoLogic::Restaurar(const std::string& textoNo) {
  if (textoNo.find("Dia") != std::string::npos || ocupado_) return false;
  if (emAndamento) {
    ai_.Informa(std::string(kBackupEmAndamento), std::string(kCaptionBackupBanco));
    return false;
  }
  std::string arq;
  try {
    const size_t sep = textoNo.find(" - ");
    // "7 - 05/03/2024 Hora 14:07:00" gives "7". A text without the separator gives an empty code,
    // which the digit test below turns into an error.
    const std::string cod = sep == std::string::npos ? std::string() : platform::util::Trim(textoNo.substr(0, sep));
    if (!SoDigitos(cod) || !conexao_.banco) throw std::runtime_error(textoNo);
    platform::db::TTransaction& aux = conexao_.banco->Transaction("TRAux");
    aux.Run([&] {
      TQuery q(aux, "SELECT ARQ FROM TEMP_BACKUPS WHERE COD = :COD");
      // A number too large for an int makes stoi throw, and the handler below reports it like any
      // other unusable node.
      q.ParamByName("COD") = std::stoi(cod);
      q.Open();
      if (!q.Eof()) arq = q.FieldByName("ARQ").AsString();
    });
    if (arq.empty()) {
      // The database no longer holds the history this node was listed from.
      Historico();
      throw std::runtime_error(std::string(kPacoteForaDoHistorico) + "\n" + textoNo);
    }
  } catch (const std::exception& e) {
    ai_.Inform(std::string(kErroRestauracao), std::string(kCaptionBackupBanco), data::TDialogKind::Erro, e.what());
    return false;
  }
  // Overwriting the database is for the administrators.
  if (!ConfereDireito()) return false;

  platform::db::TConnectionParams servico;
  std::vector<TDocumentoEnviado> enviados, outroAmbiente;
  try {
    servico = Servico();
    // The numbering and the sent documents must be read now: the connection is closed later and
    // the current data is overwritten. `enviados` is kept for ElevaNumeracao after the restore.
    const std::vector<TNumeracaoEmpresa> empresas = LeNumeracao(*conexao_.banco, pasta_);
    enviados = DocumentosNasPastas(empresas);
    outroAmbiente = SeparaOutroAmbiente(enviados, empresas);
  } catch (const std::exception& e) {
    ai_.Inform(std::string(kErroRestauracao), std::string(kCaptionBackupBanco), data::TDialogKind::Erro, e.what());
    return false;
  }
  // What the clerk is about to give up: everything saved since the backup,
  // and by name the documents authorised since, which the folders hold.
  {
    // A package whose name carries no readable date still gets the confirmation, but without the
    // lines on what would be lost since then.
    const std::optional<QDateTime> quando = DataDoPacote(fs::path(arq).filename().string());
    std::string texto(kConfirmaRestauracao);
    // A box the screen can hold: the first ones by name, the rest counted.
    auto nomeia = [&texto](const std::vector<std::string>& nomes) {
      // With 25 documents, 20 are named and the closing line counts the other 5.
      constexpr size_t kNomeados = 20;
      for (size_t i = 0; i < nomes.size() && i < kNomeados; ++i) texto += "\r" + nomes[i];
      if (nomes.size() > kNomeados)
        texto += "\r" + app::Formata(kRestauracaoOutrosDocumentos, {std::to_string(nomes.size() - kNomeados)});
    };
    if (quando) {
      texto += "\r" + app::Formata(kRestauracaoPerdeDados, {quando->date().toString("dd/MM/yyyy").toStdString(),
                                                            quando->time().toString("HH:mm").toStdString()});
      std::vector<std::string> depois;
      // The package's name keeps the minute: a document of that minute counts as after it.
      for (const TDocumentoEnviado& d : enviados)
        if (d.autorizado && d.gravado.isValid() && d.gravado >= *quando) depois.push_back(DescreveDocumento(d));
      if (!depois.empty()) {
        texto += "\r" + std::string(kRestauracaoLevaDocumentos);
        nomeia(depois);
      }
    }
    if (!outroAmbiente.empty()) {
      std::vector<std::string> nomes;
      for (const TDocumentoEnviado& d : outroAmbiente)
        nomes.push_back(DescreveDocumento(d) + (d.tpAmb == 2 ? ", homologação" : ", produção"));
      texto += "\r" + std::string(kRestauracaoOutroAmbiente);
      nomeia(nomes);
    }
    texto += "\r" + std::string(kConfirmaContinuar);
    // The connection is still open up to this point, so a "no" can simply return.
    if (!ai_.Pergunta(texto, std::string(kTituloAtencao))) return false;
  }

  if (!TomaConexao(true)) return false;
  // Unlike FazerBackup, no guard object undoes this. A return added below must clear both flags
  // and call DevolveConexao itself, as the branch for other stations does.
  ocupado_ = emAndamento = true;
  fs::path trabalho;
  std::string falha;
  std::vector<std::string> estacoes;
  std::error_code ec;
  try {
    // Asked after this program's own connections are closed, so that what is found belongs to
    // others.
    estacoes = platform::db::OtherAttachments(servico);
  } catch (const std::exception&) {
    // Not told: the restore below says what stops it.
  }
  if (!estacoes.empty()) {
    ocupado_ = emAndamento = false;
    DevolveConexao();
    AvisaOutrasEstacoes(estacoes);
    return false;
  }
  try {
    tela_.MostraRestauracao(true);
    tela_.LinhaRestauracao({});
    tela_.LinhaRestauracao("### RESTAURANDO ###");
    tela_.LinhaRestauracao(" ");
    // `trabalho` is declared outside the try block so that the folder can be removed after a
    // failure as well as after a success.
    trabalho = PastaTemporaria();
    std::vector<std::string> extraidos;
    RodaEmSegundoPlano([&](const TEnviaLinha&) { extraidos = platform::zip::ExtractAll(arq, trabalho.string()); },
                       {}, [this] { tela_.ProcessaEventos(); });
    std::string bck;
    // Picks the engine's file by its extension, because a package may also hold other files from
    // the backup folder.
    for (const auto& e : fs::directory_iterator(trabalho))
      if (e.is_regular_file() && platform::util::EndsStr(".bck", e.path().filename().string())) {
        bck = e.path().string();
        break;
      }
    if (bck.empty()) throw std::runtime_error(std::string(kSemArquivoBackup));
    tela_.LinhaRestauracao("-> RESTAURANDO BASE DE DADOS");
    tela_.LinhaRestauracao(" ");
    tela_.LogRestauracao({});
    std::vector<std::string> estagios;
    RodaEmSegundoPlano(
        [&](const TEnviaLinha& envia) {
          // A package that does not restore must not cost the live database:
          // it is restored beside it first, and over it only once that
          // worked. The copy beside it goes whatever happens.
          platform::db::TConnectionParams prova = servico;
          // The trial copy uses the same server and settings as the live database and differs only
          // in the suffix of its file name.
          prova.database = servico.database + ".restauracao";
          // Drops the trial copy when its block ends, by success or by exception. If the engine
          // cannot drop it, the file is deleted directly, but only without a server, since a
          // server's path does not name a file on this machine. Nothing may leave this destructor,
          // hence the handlers.
          struct Remove {
            const platform::db::TConnectionParams& p;
            ~Remove() {
              std::error_code e;
              try {
                platform::db::DropDatabase(p);
              } catch (const std::exception&) {
                if (p.server.empty()) fs::remove(p.database, e);
              }
            }
          };
          platform::db::TRestoreOptions o;
          // Lets a restore overwrite an existing database. The live one needs it, and so does a
          // trial copy left behind by an interrupted run.
          o.replace = true;
          o.verbose = true;
          {
            // The inner block removes the trial copy before the live restore begins. If the trial
            // fails, the exception leaves here and the live database is not touched.
            Remove remove{prova};
            platform::db::RestoreDatabase(bck, prova, [&](const std::string& l) { envia(l); return true; }, o);
          }
          // The stages were already shown during the trial, so the second restore runs without
          // sending lines.
          o.verbose = false;
          platform::db::RestoreDatabase(bck, servico, {}, o);
        },
        [&](const std::string& l) {
          // The clerk reads the stages in Portuguese; the engine's lines stay in the log.
          tela_.LogRestauracao(l);
          std::optional<std::string_view> r = EstagioDaLinha(l);
          // This wording is not in the stage table, so it is given the label for indexes here.
          if (!r && l.find("deferred index") != std::string::npos) r = "Índices...";
          // A label is shown once, however many engine lines belong to it.
          if (r && std::find(estagios.begin(), estagios.end(), *r) == estagios.end()) {
            estagios.emplace_back(*r);
            tela_.LinhaRestauracao(std::string(*r));
          }
        },
        [this] { tela_.ProcessaEventos(); });
    tela_.LinhaRestauracao(" ");
    tela_.LinhaRestauracao("### FIM DO RESTAURAR ###");
  } catch (const std::exception& e) {
    // The text is kept so that cleaning up and reconnecting happen first. Further down, a
    // non-empty `falha` is what marks the restore as failed.
    falha = e.what();
  }
  // The form with an error code is used so that leftover files cannot turn a finished restore into
  // an exception.
  if (!trabalho.empty()) fs::remove_all(trabalho, ec);
  if (!falha.empty()) {
    // Someone attached meanwhile: said as before it started.
    try {
      // Asked before this program reconnects, as in the check before the restore. If the question
      // fails too, the original error alone is reported.
      estacoes = platform::db::OtherAttachments(servico);
    } catch (const std::exception&) {
    }
  }
  ocupado_ = emAndamento = false;
  DevolveConexao();
  tela_.MostraRestauracao(false);
  if (!falha.empty()) {
    tela_.LinhaRestauracao(falha);
    if (!estacoes.empty())
      AvisaOutrasEstacoes(estacoes);
    else if (falha.find("in use") != std::string::npos)
      // Attached where the monitoring tables did not show it (another user's).
      ai_.Inform(std::string(kOutrasEstacoes) + "\r" + std::string(kOutrasEstacoesFaca),
                 std::string(kCaptionBackupBanco), data::TDialogKind::Erro, falha);
    else
      ai_.Inform(std::string(kErroRestauracao), std::string(kCaptionBackupBanco), data::TDialogKind::Erro, falha);
    return false;
  }
  // The restored database has the numbers of the backup: none goes back to a
  // number the folders show was sent. And its history is the backup's: it is
  // made again from the folder, so the tree's nodes name its rows again.
  std::string fim(kFimRestauracao);
  // Needs the connection that DevolveConexao has just reopened. An error here is shown, but the
  // restore itself still counts as done and the function goes on to return true.
  try {
    const std::vector<std::string> ajustes = ElevaNumeracao(*conexao_.banco, enviados);
    if (!ajustes.empty()) {
      fim += "\r" + std::string(kNumeracaoAjustada);
      for (const std::string& a : ajustes) fim += "\r" + a;
    }
  } catch (const std::exception& e) {
    ai_.Inform(std::string(kNumeracaoNaoConferida), std::string(kCaptionBackupBanco), data::TDialogKind::Erro,
               e.what());
  }
  // Its result is not used: what matters is that TEMP_BACKUPS matches the folder again, so that
  // nodes can be looked up in the restored database.
  Historico();
  ai_.Informa(fim, std::string(kTituloInformacao));
  return true;
}

}  // namespace services
