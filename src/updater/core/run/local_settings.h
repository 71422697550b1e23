#pragma once
// What the updater reads beside it: the INI files (found without regard to
// case) and the address of the customer's database.
#include <string>

namespace updater {

// The string under Section/Value of the INI file Arq in `folder`; empty when
// the file, the section or the key is missing.
std::string LeIni(const std::string& folder, const std::string& Arq, const std::string& Section,
                  const std::string& Value);

// The address of the customer's database: an empty server opens the file
// through the embedded engine (a relative path lies in the program folder);
// a server name without a port gets "/3050".
std::string CustomerDatabaseAddress(const std::string& folder, const std::string& servidor,
                                    const std::string& caminho);
// The address the reference database beside the program is opened by.
std::string ReferenceDatabaseAddress(const std::string& servidor, const std::string& arquivo);

}  // namespace updater
