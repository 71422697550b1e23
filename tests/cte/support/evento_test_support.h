#pragma once
// Shared set-up of the event tests: a valid key, the event signed with the
// test company's certificate, and the outside judges (xmllint, xmlsec1).
#include <cstdlib>
#include <fstream>
#include <string>

#include "cte/evento.h"
#include "dfe/util.h"
#include "dfe/ssl/facade.h"
#include "platform/util/dates/datetime.h"
#include "support/pki/pki.h"
#include "support/temp_dir.h"

namespace cte_evento_test {

inline std::string SourceDir() {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return s ? s : ".";
}
inline std::string Schema(const std::string& nome) { return SourceDir() + "/resources/SchemasCTe/" + nome; }

// The zone of a date-time with zone comes from the state, never from the machine.
inline void FusoPorUF() {
  platform::util::TTimeZoneConf tz;
  tz.SetModoDeteccao(platform::util::TTimeZoneModoDeteccao::tzPCN);
  platform::util::SetProcessTimeZone(tz);
}

// A CT-e key of the test company (São Paulo, series 1, number 123).
inline std::string Chave() {
  return dfe::GerarChaveAcesso(35, platform::util::EncodeDate(2026, 12, 1), "12345678000195", 1, 123, 1, 12345678,
                               57);
}

inline int Xmllint(const std::string& xml, const std::string& xsd, const test_support::TempDir& tmp,
                   std::string* out) {
  const std::string arq = tmp.Write("lint.xml", xml);
  return dunel::test::RunCommand("xmllint --noout --nonet --schema " + dunel::test::ShellQuote(xsd) + " " +
                                     dunel::test::ShellQuote(arq),
                                 out);
}

inline int XmlSecVerify(const std::string& xml, const test_support::TempDir& tmp, std::string* out) {
  const std::string arq = tmp.Write("verify.xml", xml);
  return dunel::test::RunCommand("xmlsec1 --verify --trusted-pem " +
                                     dunel::test::ShellQuote(dunel::test::PkiFile("ca.pem")) +
                                     " --id-attr:Id http://www.portalfiscal.inf.br/cte:infEvento " +
                                     dunel::test::ShellQuote(arq),
                                 out);
}

// Signs eventoCTe on infEvento with the test company's certificate.
inline std::string Assinar(const std::string& xml) {
  dfe::TDFeSSL ssl;
  ssl.SetSSLCryptLib(dfe::TSSLCryptLib::cryOpenSSL);
  ssl.SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
  ssl.SetDadosPFX(dunel::test::PkiRead("empresa.pfx"));
  ssl.SetSenha(dunel::test::kPkiPassword);
  return ssl.Assinar(xml, "eventoCTe", "infEvento");
}

// The detail group as the authority validates it on its own: with the CT-e
// namespace declared on it.
inline std::string Detalhe(const std::string& xml, const std::string& grupo) {
  size_t i = xml.find("<" + grupo + ">");
  size_t f = xml.find("</" + grupo + ">");
  if (i == std::string::npos || f == std::string::npos) return {};
  std::string d = xml.substr(i, f + grupo.size() + 3 - i);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + grupo + " xmlns=\"http://www.portalfiscal.inf.br/cte\">" +
         d.substr(grupo.size() + 2);
}

// Canonical XML 1.0 of a text, by xmllint.
inline std::string Canonico(const std::string& xml, const test_support::TempDir& tmp) {
  const std::string arq = tmp.Write("c14n.xml", xml);
  std::string out;
  dunel::test::RunCommand("xmllint --nonet --c14n " + dunel::test::ShellQuote(arq) + " 2>/dev/null", &out);
  return out;
}

inline std::string SemDeclaracao(const std::string& xml) {
  if (xml.rfind("<?xml", 0) != 0) return xml;
  return xml.substr(xml.find("?>") + 2);
}

}  // namespace cte_evento_test
