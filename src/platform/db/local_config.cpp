/*
 * Turns the workstation's ini settings into connection parameters and stores the database password
 * encrypted. ReadLocalConfig fills a TLocalConfig, decrypting the password, and Params then builds
 * the connection from it. Reading and saving load the key from the same program folder, so the two
 * must be given the same one.
 */
#include "platform/db/local_config.h"

#include "platform/db/secrets.h"
#include "platform/util/files/files.h"
#include "platform/util/ini/ini.h"
#include "platform/util/text/text.h"

namespace platform::db {

TConnectionParams TLocalConfig::Params() const {
  TConnectionParams p;
  p.server = servidor;
  p.database = caminhoBanco;
  // Only a relative path without a server is joined to the program folder: "data/base" under
  // "/opt/app" becomes "/opt/app/data/base". With a server the path is passed on as written.
  if (servidor.empty() && !caminhoBanco.empty() && caminhoBanco[0] != '/')
    p.database = platform::util::PathWithDelim(programFolder) + caminhoBanco;
  p.user = usuario;
  p.password = senha;
  return p;
}

TLocalConfig ReadLocalConfig(const std::string& programFolder) {
  TLocalConfig c;
  c.programFolder = programFolder;
  std::string file = platform::util::FindFileNoCase(programFolder, kLocalIniFile);
  // A missing file is no error: the settings stay empty except for the folder.
  if (file.empty()) return c;
  platform::util::TMemIniFile ini(file);
  c.servidor = platform::util::Trim(ini.ReadString(kLocalSection, "SERVIDOR"));
  c.caminhoBanco = platform::util::Trim(ini.ReadString(kLocalSection, "CaminhoBanco"));
  c.usuario = platform::util::Trim(ini.ReadString(kLocalSection, "UsuarioBanco"));
  std::string stored = platform::util::Trim(ini.ReadString(kLocalSection, "SenhaBanco"));
  if (!stored.empty()) {
    auto plain = DecryptSecret(LoadInstallationKey(programFolder), stored);
    if (!plain)
      throw EConnectionError("A senha da base de dados (SenhaBanco) em " + std::string(kLocalIniFile) +
                             " não abre com a chave da instalação.");
    c.senha = *plain;
  }
  return c;
}

bool SaveDatabasePassword(const std::string& programFolder, const std::string& password) {
  std::string key = LoadInstallationKey(programFolder);
  // An existing key is reused. A new one must be saved before the password is encrypted with it,
  // or the stored text could not be opened later.
  if (key.empty()) {
    key = NewInstallationKey();
    if (!SaveInstallationKey(programFolder, key)) return false;
  }
  std::string file = platform::util::FindFileNoCase(programFolder, kLocalIniFile);
  if (file.empty()) file = platform::util::PathWithDelim(programFolder) + kLocalIniFile;
  platform::util::TMemIniFile ini(file);
  ini.WriteString(kLocalSection, "SenhaBanco", EncryptSecret(key, password));
  return ini.UpdateFile();
}

}  // namespace platform::db
