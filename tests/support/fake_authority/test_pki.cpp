/*
 * Builds two separate certificate hierarchies by running the openssl command once per step, each
 * step reading files that earlier ones wrote. Keys come first, then the two self-signed CAs, then
 * the leaf certificates they sign, and last the PFX bundles. The lambdas in Make share one config
 * file, one log, one leaf key and a running serial number. A failing command throws and leaves the
 * files made so far in the folder.
 */
#include "support/fake_authority/test_pki.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "support/fake_authority/process.h"

namespace test_support {

namespace {

// The section names are used as the -extensions arguments in Make, so both must change together.
// The two server sections differ only in subjectAltName, which leaves the host name as the one
// reason to refuse a "wronghost" certificate. The CN under [dn] is replaced by -subj in each
// request.
const char* kConfig = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = unused
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
[wronghost]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:wrong.invalid
[client]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment,nonRepudiation
extendedKeyUsage = clientAuth
)";

}  // namespace

TTestPki TTestPki::Make(const std::string& folder, const std::string& pfxPassword) {
  TTestPki p;
  p.Folder = folder;
  p.PfxPassword = pfxPassword;
  auto f = [&](const std::string& name) { return folder + "/" + name; };
  const std::string cnf = f("pki.cnf"), log = f("openssl.log");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // openssl reads it.
  std::ofstream(cnf) << kConfig;
  const std::string ssl = DUNEL_OPENSSL;
  // Passed through the environment, the password stays out of the argument list, which process
  // listings show.
  const std::vector<std::string> passEnv{"DUNEL_TEST_PFX_PASS=" + pfxPassword};
  auto run = [&](std::vector<std::string> argv, const std::vector<std::string>& env = {}) {
    // After this insert argv[1] is the openssl subcommand, such as "req", which the error message
    // names.
    argv.insert(argv.begin(), ssl);
    if (RunProgram(argv, log, env) != 0)
      throw std::runtime_error("openssl " + argv[1] + " failed:\n" + ReadFile(log));
  };
  auto key = [&](const std::string& out) {
    run({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", out});
  };
  auto makeCA = [&](const std::string& k, const std::string& out, const std::string& cn) {
    run({"req", "-x509", "-new", "-config", cnf, "-extensions", "ca", "-key", k, "-subj", "/CN=" + cn,
         "-days", "3", "-out", out});
  };
  // Incremented before use, so the five leaf certificates get 1001 to 1005. The counter runs
  // across both CAs, which keeps serials unique within each issuer.
  int serial = 1000;
  auto issue = [&](const std::string& caCert, const std::string& caKey, const std::string& subj,
                   const std::string& ext, const std::string& out) {
    const std::string csr = out + ".csr";
    // The request carries just the subject and the public key; the extensions are added when the
    // CA signs it below. The key is read through p, so ServerKey must be set and its file made
    // before the first call.
    run({"req", "-new", "-config", cnf, "-key", p.ServerKey, "-subj", subj, "-out", csr});
    run({"x509", "-req", "-in", csr, "-CA", caCert, "-CAkey", caKey, "-set_serial",
         std::to_string(++serial), "-days", "2", "-extfile", cnf, "-extensions", ext, "-out", out});
  };
  auto pfx = [&](const std::string& cert, const std::string& chain, const std::string& out) {
    // The key is the shared leaf key, so it fits whichever leaf certificate is passed in. The
    // issuing CA's certificate travels in the bundle as well.
    run({"pkcs12", "-export", "-in", cert, "-inkey", p.ServerKey, "-certfile", chain, "-name", "empresa",
         "-passout", "env:DUNEL_TEST_PFX_PASS", "-out", out},
        passEnv);
  };

  p.CA = f("ca.pem");
  p.CAKey = f("ca.key");
  p.RogueCA = f("rogue-ca.pem");
  const std::string rogueKey = f("rogue-ca.key");
  p.ServerKey = f("leaf.key");
  p.ClientKey = p.ServerKey;
  key(p.CAKey);
  key(rogueKey);
  key(p.ServerKey);
  makeCA(p.CAKey, p.CA, "Dunel Test CA");
  makeCA(rogueKey, p.RogueCA, "Rogue Test CA");

  p.ServerCert = f("server.pem");
  p.WrongHostCert = f("wronghost.pem");
  p.RogueServerCert = f("rogue-server.pem");
  p.ClientCert = f("client.pem");
  const std::string rogueClient = f("rogue-client.pem");
  issue(p.CA, p.CAKey, "/CN=localhost", "server", p.ServerCert);
  issue(p.CA, p.CAKey, "/CN=wrong.invalid", "wronghost", p.WrongHostCert);
  issue(p.RogueCA, rogueKey, "/CN=localhost", "server", p.RogueServerCert);
  const std::string company = "/C=BR/O=ICP-Brasil/OU=Teste/CN=TRANSPORTADORA TESTE LTDA:12345678000195";
  issue(p.CA, p.CAKey, company, "client", p.ClientCert);
  // Same subject, key and extensions as the client certificate above, so a server has to tell the
  // two apart by their issuer.
  issue(p.RogueCA, rogueKey, company, "client", rogueClient);

  p.ClientPfx = f("client.pfx");
  p.RogueClientPfx = f("rogue-client.pfx");
  pfx(p.ClientCert, p.CA, p.ClientPfx);
  pfx(rogueClient, p.RogueCA, p.RogueClientPfx);
  return p;
}

}  // namespace test_support
