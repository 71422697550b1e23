#pragma once
// Secrets of an installation (database, certificate and mail passwords) kept
// encrypted with the installation key: AES-256-GCM, stored as "enc1:" + Base64.
// The key is a setting of the installation, shared by its workstations: the
// environment variable DUNEL_CHAVE_INSTALACAO, else the file ChaveInstalacao.key
// in the program folder. It never appears in the program text.
#include <optional>
#include <string>
#include <string_view>

namespace platform::db {

inline constexpr const char* kInstallationKeyFile = "ChaveInstalacao.key";
inline constexpr const char* kInstallationKeyEnv = "DUNEL_CHAVE_INSTALACAO";

// A new random key as text (Base64 of 32 bytes).
std::string NewInstallationKey();
// The installation's key, or empty when none is set.
std::string LoadInstallationKey(const std::string& programFolder);
// Writes the key file readable by its owner only; false on failure.
bool SaveInstallationKey(const std::string& programFolder, const std::string& key);

bool IsEncryptedSecret(std::string_view stored);
// Raises platform::util::EVAZaException when the key is empty.
std::string EncryptSecret(const std::string& key, std::string_view plain);
// The plain text, or nothing when `stored` is not in the encrypted form or
// does not open with this key.
std::optional<std::string> DecryptSecret(const std::string& key, std::string_view stored);

}  // namespace platform::db
