/*
 * Sets up a first installation: it decides whether one is due, obtains the administrator's name
 * and password, and only then touches the disk. The reference database is backed up and restored
 * under a temporary name, and CarimbaVersao and CriaAdministrador write into that copy. The
 * finished file is then renamed to its final name, and a missing settings file is written last.
 */
#include "data/instalacao.h"

#include <optional>
#include <cstdlib>
#include <filesystem>

#include <QDate>
#include <QTime>

#include "data/texto_limitado.h"
#include "data/senhas.h"
#include "platform/db/local_config.h"
#include "platform/db/query.h"
#include "platform/db/secrets.h"
#include "platform/db/services.h"
#include "platform/util/exceptions.h"
#include "platform/util/files/files.h"
#include "platform/util/ini/ini.h"
#include "platform/util/text/text.h"

namespace data {

namespace fs = std::filesystem;
using platform::db::TQuery;
using platform::util::EVAZaException;

namespace {

// Tries the formats in order and takes the first that fits: "2024.03.15" fails both day-first
// patterns and matches the third. A text that fits none gives a null date, which the caller tests
// with isValid.
QDate ParseDate(const std::string& s) {
  for (const char* f : {"dd.MM.yyyy", "d.M.yyyy", "yyyy.MM.dd", "dd.MM.yy"}) {
    QDate d = QDate::fromString(QString::fromStdString(s), f);
    if (d.isValid()) return d;
  }
  return {};
}

// An unset variable and an empty one both give an empty string, so either way the user is asked.
std::string EnvOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

void CarimbaVersao(platform::db::TTransaction& tr, const std::string& programFolder) {
  for (const char* arquivo : {"versao.txt", "versaoCTE.txt"}) {
    std::string path = platform::util::FindFileNoCase(programFolder, arquivo);
    // A missing file is no error; it simply gets no VERSAO row.
    if (path.empty()) continue;
    platform::util::TMemIniFile ini(path);
    std::string dataHora = ini.ReadString("Controle", "Data_Compilacao");
    // "15/03/2024 10:20:30" splits at p = 10: the date becomes "15.03.2024", and nine characters
    // from the blank on, once trimmed, give "10:20:30". Without a blank the date stays empty and
    // the text is tried as a time.
    size_t p = dataHora.find(' ');
    std::string data = platform::util::Trim(p == std::string::npos ? std::string() : dataHora.substr(0, p + 1));
    for (auto& c : data)
      if (c == '-' || c == '/') c = '.';
    std::string hora = platform::util::Trim(dataHora.substr(p == std::string::npos ? 0 : p, 9));
    TQuery q(tr,
             "INSERT INTO VERSAO (SVN, NUM_VERSAO, NUM_RELEASE, DATA_COMPILACAO, HORA_COMPILACAO) "
             "VALUES (:SVN, :VERSAO, :RELEASE, :DATA, :HORA)");
    q.ParamByName("SVN") = ini.ReadString("Controle", "SVN");
    q.ParamByName("VERSAO") = ini.ReadString("Controle", "versao");
    q.ParamByName("RELEASE") = ini.ReadString("Controle", "Release");
    QDate d = ParseDate(data);
    QTime t = QTime::fromString(QString::fromStdString(hora), "hh:mm:ss");
    // An unreadable date or time is bound as an empty QVariant instead of stopping the set-up.
    q.ParamByName("DATA") = d.isValid() ? QVariant(d) : QVariant();
    q.ParamByName("HORA") = t.isValid() ? QVariant(t) : QVariant();
    q.ExecSQL();
  }
}

void CriaAdministrador(platform::db::TTransaction& tr, const std::string& nome, const std::string& senha) {
  tr.Run([&] {
    // COALESCE covers the empty table: the first user gets code 1, and a highest code of 7 gives
    // 8.
    TQuery max(tr, "SELECT COALESCE(MAX(COD_USU), 0) + 1 AS COD FROM USUARIO");
    max.Open();
    int cod = max.FieldByName("COD").AsInteger();
    // Group 1 is the group that LoadFuncoes gives every function, so no rights are granted here.
    TQuery u(tr,
             "INSERT INTO USUARIO (COD_USU, NOME_USU, SENHA_USU, COD_GRUPO, PORTA, PROTOCOLOSSL, AUTENTICACAO) "
             "VALUES (:COD, :NOME, :SENHA, 1, '587', 1, 1)");
    u.ParamByName("COD") = cod;
    u.ParamByName("NOME") = nome;
    u.ParamByName("SENHA") = HashSenha(senha);
    u.ExecSQL();
    // Links only the companies present now; an empty EMPRESA adds no rows.
    TQuery e(tr, "INSERT INTO EMPRESA_USUARIO (COD_USU, COD_EMP) SELECT :COD, COD_EMP FROM EMPRESA");
    e.ParamByName("COD") = cod;
    e.ExecSQL();
  });
}

bool PreparaNovaInstalacao(const std::string& programFolder, TAskInform& ui) {
  std::string folder = platform::util::PathWithDelim(programFolder);
  bool iniExiste = !platform::util::FindFileNoCase(folder, platform::db::kLocalIniFile).empty();
  platform::db::TLocalConfig cfg;
  if (iniExiste) {
    cfg = platform::db::ReadLocalConfig(folder);
    if (!cfg.servidor.empty() || cfg.caminhoBanco.empty()) return false;  // a server's database is not ours to make
  } else {
    cfg.programFolder = folder;
    cfg.caminhoBanco = "Dados/DUNEL.FDB";
  }
  std::string destino = cfg.Params().database;
  // Settings that name a missing database file continue from here: the database is made at that
  // path and the settings file is left as it is.
  if (iniExiste && fs::exists(destino)) return false;

  std::string referencia = platform::util::FindFileNoCase(folder + "BaseNova", "BANCO.GDB");
  if (referencia.empty()) throw EVAZaException("Base de referência não encontrada: " + folder + "BaseNova/BANCO.GDB");

  // The first administrator, before anything is written.
  std::string nome = EnvOr("DUNEL_ADMIN_USUARIO"), senha = EnvOr("DUNEL_ADMIN_SENHA");
  if (nome.empty()) {
    // The box takes no more than the column; a name still too long is asked again.
    // An empty name is asked again; Cancel ends.
    for (;;) {
      const std::string pergunta = "Nome do primeiro administrador:";
      // A prompt that implements ITextoLimitado is given the limit; any other takes free text,
      // which is why the length is checked again below.
      auto* limitado = dynamic_cast<ITextoLimitado*>(&ui);
      const std::optional<std::string> digitado =
          limitado ? limitado->AskTextMax(pergunta, kTituloInstalacao, false, kMaxNomeUsuario)
                   : ui.AskText(pergunta, kTituloInstalacao, false);
      // Cancel leaves the name empty, which skips the password loop and ends in the exception
      // below.
      if (!digitado) break;
      nome = platform::util::Trim(*digitado);
      if (nome.empty()) continue;
      // QString counts UTF-16 units, not UTF-8 bytes: "João" counts as 4 although the std::string
      // holds 5 bytes.
      if (QString::fromStdString(nome).size() <= kMaxNomeUsuario) break;
      ui.Inform(kNomeUsuarioLongo, kTituloInstalacao, TDialogKind::Info);
    }
  }
  // An empty password is asked again, and every password twice: a slip of
  // the finger would otherwise lock the only administrator out. Cancel ends.
  while (!nome.empty() && senha.empty()) {
    const std::optional<std::string> primeira =
        ui.AskText("Senha do administrador " + nome + ":", kTituloInstalacao, true);
    if (!primeira) break;
    if (primeira->empty()) {
      ui.Inform(kSenhaAdministradorVazia, kTituloInstalacao, TDialogKind::Info);
      continue;
    }
    const std::optional<std::string> confirmacao =
        ui.AskText("Confirme a senha do administrador " + nome + ":", kTituloInstalacao, true);
    if (!confirmacao) break;
    if (*confirmacao != *primeira) {
      ui.Inform(kSenhasDiferentes, kTituloInstalacao, TDialogKind::Info);
      continue;
    }
    // Set only once both entries match, which ends the loop. Unlike the name, the password is not
    // trimmed, so its blanks count.
    senha = *primeira;
  }
  // A name from the environment skipped the loop above, so it is trimmed and measured here, still
  // before anything is written.
  nome = platform::util::Trim(nome);
  if (nome.empty() || senha.empty()) throw EVAZaException("Instalação cancelada: o administrador precisa de nome e senha.");
  if (QString::fromStdString(nome).size() > kMaxNomeUsuario) throw EVAZaException(kNomeUsuarioLongo);

  // The restore takes seconds: the status window stays until the login opens
  // (closed by the caller; here only on failure).
  ui.ShowStatus(kCriandoBanco);
  fs::create_directories(fs::path(destino).parent_path());
  // The work happens beside the final file, so a file under the final name appears only when it is
  // complete. An interrupted run can leave a ".part" behind, which is removed first.
  std::string parcial = destino + ".part";
  std::string copia = destino + ".fbk";
  std::error_code ec;
  fs::remove(parcial, ec);
  try {
    platform::db::TConnectionParams ref;
    ref.database = referencia;
    platform::db::BackupDatabase(ref, copia);
    platform::db::TConnectionParams novo;
    novo.database = parcial;
    platform::db::RestoreDatabase(copia, novo);
    fs::remove(copia, ec);
    {
      // The inner block ends the connection before the file is renamed.
      platform::db::TDatabase db(novo);
      auto& tr = db.DefaultTransaction();
      tr.Run([&] {
        CarimbaVersao(tr, folder);
        CriaAdministrador(tr, nome, senha);
      });
      db.Close();
    }
    // An existing key is kept; a new one is made and saved only when none loads. This comes before
    // the rename, so a key that cannot be saved leaves no new database in place.
    if (platform::db::LoadInstallationKey(folder).empty() &&
        !platform::db::SaveInstallationKey(folder, platform::db::NewInstallationKey()))
      throw EVAZaException("Não foi possível gravar a chave da instalação em " + folder);
    fs::rename(parcial, destino);
  } catch (...) {
    // The error_code overloads do not throw on a file that is absent or locked, so the original
    // exception is the one passed on.
    fs::remove(parcial, ec);
    fs::remove(copia, ec);
    ui.HideStatus();
    throw;
  }
  if (!iniExiste) {
    platform::util::TMemIniFile ini(folder + platform::db::kLocalIniFile);
    // The empty SERVIDOR marks a local database: the next start passes the server test, finds the
    // file and returns false.
    ini.WriteString(platform::db::kLocalSection, "SERVIDOR", "");
    ini.WriteString(platform::db::kLocalSection, "CaminhoBanco", cfg.caminhoBanco);
    if (!ini.UpdateFile()) {
      ui.HideStatus();
      throw EVAZaException("Não foi possível gravar " + std::string(platform::db::kLocalIniFile));
    }
  }
  return true;
}

}  // namespace data
