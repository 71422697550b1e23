#pragma once
// What the updater reads beside it: the local configuration file (found
// without regard to case), the version files, and the database administrator's
// password, which comes from the environment or the local settings file only.
#include <string>

namespace updater {

inline constexpr const char* kIniName = "ZerIvuzozav.ini";
inline constexpr const char* kSecaoLocal = "ConfiguracaoLocal";

// The string under Section/Value of the INI file Arq in `folder`; empty when
// the file, the section or the key is missing.
std::string LeIni(const std::string& folder, const std::string& Arq, const std::string& Section,
                  const std::string& Value);

// ISC_PASSWORD from the environment, else [ConfiguracaoLocal] SenhaAdministrador
// of the local configuration file; empty when neither is set (the embedded
// engine needs none).
std::string AdminPassword(const std::string& folder);

// The address of the customer's database: an empty server opens the file
// through the embedded engine (a relative path lies in the program folder);
// a server name without a port gets "/3050".
std::string CustomerDatabaseAddress(const std::string& folder, const std::string& servidor,
                                    const std::string& caminho);

}  // namespace updater
