#pragma once
// Shared set-up of the security tests: a facade with a chosen bundle, a
// certificate store in a temporary folder, the fixtures and the schemas.
#include <cstdlib>
#include <fstream>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "dfe/ssl/facade.h"
#include "platform/certstore/certstore.h"
#include "support/pki/pki.h"

namespace dfe_test {

inline std::string SourceDir() {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return s ? s : ".";
}
inline std::string SchemaCTe(const std::string& name = "cte_v4.00.xsd") {
  return SourceDir() + "/resources/SchemasCTe/" + name;
}
inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
inline void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}
inline std::string Fixture(const std::string& name) { return ReadFile(SourceDir() + "/tests/fixtures/dfe/" + name); }

// Dates of certificates are local time: the tests fix the zone while the
// object lives, and give the process its own zone back after.
class TFusoHorario {
public:
  TFusoHorario() {
    if (const char* tz = std::getenv("TZ")) antes_ = tz;
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
  }
  ~TFusoHorario() {
    if (antes_) setenv("TZ", antes_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  TFusoHorario(const TFusoHorario&) = delete;
  TFusoHorario& operator=(const TFusoHorario&) = delete;

private:
  std::optional<std::string> antes_;
};

// A user store under a temporary root, holding the test company's certificate.
struct TStoreTemporaria {
  dunel::test::TempDir dir;
  platform::certstore::TStore store;
  TStoreTemporaria()
      : store(platform::certstore::TStore::OpenOrCreate(dir.path() + "/My")) {
    platform::certstore::SetStoreRoot(platform::certstore::TStoreLocation::CurrentUser, dir.path());
  }
  ~TStoreTemporaria() {
    platform::certstore::SetStoreRoot(platform::certstore::TStoreLocation::CurrentUser, "");
  }
  std::string Importar(const std::string& pfx,
                       platform::certstore::TKeyKind kind = platform::certstore::TKeyKind::Software) {
    return store.ImportPFX(dunel::test::PkiRead(pfx), dunel::test::kPkiPassword, kind).SerialNumber();
  }
};

// xmlsec1's verdict on a signed CT-e, trusting only the test CA.
inline int XmlSecVerify(const std::string& xml, const std::string& tmpDir, std::string* out = nullptr) {
  const std::string path = tmpDir + "/verify.xml";
  WriteFile(path, xml);
  return dunel::test::RunCommand("xmlsec1 --verify --trusted-pem " +
                                     dunel::test::ShellQuote(dunel::test::PkiFile("ca.pem")) +
                                     " --id-attr:Id http://www.portalfiscal.inf.br/cte:infCte " +
                                     dunel::test::ShellQuote(path),
                                 out);
}

}  // namespace dfe_test
