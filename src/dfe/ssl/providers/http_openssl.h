#pragma once
// The OpenSSL road's HTTP provider: one request through the platform HTTP
// client, with the client certificate given as PFX data and its password.
#include <memory>
#include <string>

#include "dfe/ssl/facade.h"
#include "platform/http/http_client.h"

namespace dfe {

class TDFeHttpOpenSSL : public TDFeSSLHttpClass {
public:
  explicit TDFeHttpOpenSSL(TDFeSSL& ssl);
  ~TDFeHttpOpenSSL() override;
  const char* ClassName() const override { return "TDFeHttpOpenSSL"; }
  std::unique_ptr<TDFeSSLHttpClass> NewInstance(TDFeSSL& ssl) const override;

  void ConfigConnection() override;
  std::string GetLastErrorDesc() override;
  void Execute() override;
  void Abortar() override;

protected:
  void CheckSSLType();
  [[noreturn]] void DoException(const std::string& AMessage);

  platform::http::THttpClient FHTTP;
  platform::http::THttpRequest FRequest;
  std::string FLastErrorMsg;
};

}  // namespace dfe
