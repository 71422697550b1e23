#pragma once
// Settings of the outside services, kept per workstation in zerivuzozav.ini,
// section [ServicosExternos]; nothing of them is built into the program:
//   WebmailDominio, WebmailHost   the web-mail provider handed to the outside sender
//   Preset1Dominio..Preset6Dominio, Preset1Host..Preset6Host   SMTP presets of the settings window
//   SendEmailURL                  HTTPS address of the sender package (path "/sendemail/SendEmail.zip")
//   SendEmailSHA256               SHA-256 (hex) that the package must have
//   ConsultaCNPJURL               base address of the company-registry query page
//   CABundle                      PEM roots trusted besides the system store (optional)
#include <array>
#include <string>

namespace services {

inline constexpr const char* kSecaoServicos = "ServicosExternos";

struct TPresetSMTP {
  std::string dominio, host;
};

struct TConfigServicos {
  std::string webmailDominio, webmailHost;
  std::array<TPresetSMTP, 6> presets;
  std::string sendEmailURL, sendEmailSHA256;
  std::string consultaCNPJURL;
  std::string caBundle;

  static TConfigServicos Ler(const std::string& programFolder);
};

// The sending window hands off when the sender address holds the domain and
// the SMTP host holds the mark; both empty settings never match.
bool UsaEnvioExterno(const TConfigServicos& c, const std::string& remetente, const std::string& host);
// The settings test looks at the sender address alone.
bool UsaEnvioExternoTeste(const TConfigServicos& c, const std::string& remetente);

}  // namespace services
