#pragma once
// Throw-away certificates for transport tests, made with the openssl command
// in a folder of the caller's: a trusted CA, a server certificate for
// 127.0.0.1/localhost, a client certificate (PEM and PFX), and a second CA
// that nobody trusts with a server and a client certificate of its own.
#include <string>

namespace test_support {

struct TTestPki {
  std::string Folder;
  std::string CA, CAKey;            // the trusted CA (PEM)
  std::string ServerCert;           // 127.0.0.1 and localhost, from CA
  std::string ServerKey;            // key of every leaf certificate below
  std::string WrongHostCert;        // from CA, for the host "wrong.invalid" only
  std::string RogueCA;              // a CA neither side trusts
  std::string RogueServerCert;      // 127.0.0.1 and localhost, from RogueCA
  std::string ClientCert, ClientKey;  // from CA, in the ICP-Brasil name form
  std::string ClientPfx;            // ClientCert + key + CA, protected by PfxPassword
  std::string RogueClientPfx;       // a client certificate from RogueCA, same password
  std::string PfxPassword;

  // Raises std::runtime_error (with openssl's log) when a step fails.
  static TTestPki Make(const std::string& folder, const std::string& pfxPassword);
};

}  // namespace test_support
