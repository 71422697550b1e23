#pragma once
// The workstation's local settings file, zerivuzozav.ini, shared by the issuer
// and the updater: section ConfiguracaoLocal with SERVIDOR (empty: the embedded
// engine) and CaminhoBanco (the database file; a relative path is taken from
// the program folder when embedded). For a server, the user and password come
// from ISC_USER / ISC_PASSWORD or from UsuarioBanco and SenhaBanco there,
// SenhaBanco kept encrypted with the installation key (secrets.h). The same
// section's Usuario is the issuer's last login name, never the database user.
#include <string>

#include "platform/db/connection.h"

namespace platform::db {

inline constexpr const char* kLocalIniFile = "zerivuzozav.ini";
inline constexpr const char* kLocalSection = "ConfiguracaoLocal";

struct TLocalConfig {
  std::string servidor;
  std::string caminhoBanco;
  std::string usuario;
  std::string senha;  // decrypted; never logged
  std::string programFolder;

  // The connection these settings name (a relative embedded path resolved).
  TConnectionParams Params() const;
};

// Reads the settings of `programFolder`/zerivuzozav.ini (the file name is
// found without regard to case). Raises EConnectionError when SenhaBanco is not in
// the encrypted form or does not open with the installation key.
TLocalConfig ReadLocalConfig(const std::string& programFolder);

// Writes SenhaBanco encrypted with the installation key into the settings
// file of `programFolder` (making the key when the workstation has none yet).
// False when the key or the file cannot be written.
bool SaveDatabasePassword(const std::string& programFolder, const std::string& password);

}  // namespace platform::db
