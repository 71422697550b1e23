#include "platform/db/local_config.h"

#include "platform/db/secrets.h"
#include "platform/util/files.h"
#include "platform/util/ini.h"

namespace platform::db {

namespace {

std::string Trim(std::string s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

}  // namespace

TConnectionParams TLocalConfig::Params() const {
  TConnectionParams p;
  p.server = servidor;
  p.database = caminhoBanco;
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
  if (file.empty()) return c;
  platform::util::TMemIniFile ini(file);
  c.servidor = Trim(ini.ReadString(kLocalSection, "SERVIDOR"));
  c.caminhoBanco = Trim(ini.ReadString(kLocalSection, "CaminhoBanco"));
  c.usuario = Trim(ini.ReadString(kLocalSection, "USUARIO"));
  std::string stored = Trim(ini.ReadString(kLocalSection, "SENHA"));
  if (!stored.empty()) {
    auto plain = DecryptSecret(LoadInstallationKey(programFolder), stored);
    if (!plain)
      throw EConnectionError("A senha da base de dados em " + std::string(kLocalIniFile) +
                             " não abre com a chave da instalação.");
    c.senha = *plain;
  }
  return c;
}

}  // namespace platform::db
