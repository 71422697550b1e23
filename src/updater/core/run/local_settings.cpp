/*
 * Reads single values from INI files and builds the Firebird address strings, server/port:path, by
 * which the customer's database and the reference database are opened. The functions share no
 * state: the caller passes in folder, server and path.
 */
#include "updater/core/run/local_settings.h"

#include "platform/util/files/files.h"
#include "platform/util/ini/ini.h"

namespace updater {

std::string LeIni(const std::string& folder, const std::string& Arq, const std::string& Section,
                  const std::string& Value) {
  const std::string file = platform::util::FindFileNoCase(folder, Arq);
  if (file.empty()) return {};
  platform::util::TMemIniFile ini(file);
  return ini.ReadString(Section, Value);
}

std::string CustomerDatabaseAddress(const std::string& folder, const std::string& servidor,
                                    const std::string& caminho) {
  if (servidor.empty()) {
    if (caminho.empty() || caminho[0] == '/') return caminho;
    return platform::util::PathWithDelim(folder) + caminho;
  }
  if (servidor.find('/') != std::string::npos) return servidor + ":" + caminho;
  return servidor + "/3050:" + caminho;
}

std::string ReferenceDatabaseAddress(const std::string& servidor, const std::string& arquivo) {
  if (servidor.empty()) return arquivo;
  // The reference is read through the server of this machine: the customer's
  // own port when its server is this machine, 3050 otherwise.
  const size_t barra = servidor.find('/');
  const std::string host = servidor.substr(0, barra);
  if (barra != std::string::npos && (host == "127.0.0.1" || host == "localhost"))
    return "127.0.0.1" + servidor.substr(barra) + ":" + arquivo;
  return "127.0.0.1/3050:" + arquivo;
}

}  // namespace updater
