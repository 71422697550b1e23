/*
 * Reads the outside-service settings afresh on each call of Ler and decides, by substring tests,
 * when a message goes to the outside sender. Without a settings file the fields stay empty, which
 * also turns the handover off.
 */
#include "services/servicos_config.h"

#include "platform/db/local_config.h"
#include "platform/util/files/files.h"
#include "platform/util/ini/ini.h"
#include "platform/util/text/text.h"

namespace services {

TConfigServicos TConfigServicos::Ler(const std::string& programFolder) {
  TConfigServicos c;
  std::string folder = platform::util::PathWithDelim(programFolder);
  std::string file = platform::util::FindFileNoCase(folder, platform::db::kLocalIniFile);
  if (file.empty()) return c;
  platform::util::TMemIniFile ini(file);
  auto rd = [&](const std::string& k) { return platform::util::Trim(ini.ReadString(kSecaoServicos, k)); };
  c.webmailDominio = rd("WebmailDominio");
  c.webmailHost = rd("WebmailHost");
  // The keys count from 1 and the array from 0: presets[0] takes Preset1Dominio and Preset1Host.
  for (size_t i = 0; i < c.presets.size(); ++i) {
    c.presets[i].dominio = rd("Preset" + std::to_string(i + 1) + "Dominio");
    c.presets[i].host = rd("Preset" + std::to_string(i + 1) + "Host");
  }
  c.sendEmailURL = rd("SendEmailURL");
  c.sendEmailSHA256 = rd("SendEmailSHA256");
  c.consultaCNPJURL = rd("ConsultaCNPJURL");
  c.caBundle = rd("CABundle");
  return c;
}

bool UsaEnvioExterno(const TConfigServicos& c, const std::string& remetente, const std::string& host) {
  return UsaEnvioExternoTeste(c, remetente) && !c.webmailHost.empty() && host.find(c.webmailHost) != std::string::npos;
}

// The emptiness test must come first, since std::string::find finds an empty text at position 0 of
// any string.
bool UsaEnvioExternoTeste(const TConfigServicos& c, const std::string& remetente) {
  return !c.webmailDominio.empty() && remetente.find(c.webmailDominio) != std::string::npos;
}

}  // namespace services
