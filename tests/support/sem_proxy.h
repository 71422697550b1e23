#pragma once
// The loopback servers of a test are reached without the machine's proxy:
// the proxy variables are taken out of the environment while the object
// lives, and put back as they were when it goes, for the next test.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class TSemProxy {
public:
  TSemProxy() {
    for (const char* v : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
      if (const char* valor = std::getenv(v)) antes_.emplace_back(v, valor);
      unsetenv(v);
    }
  }
  ~TSemProxy() {
    for (const auto& [nome, valor] : antes_) setenv(nome.c_str(), valor.c_str(), 1);
  }
  TSemProxy(const TSemProxy&) = delete;
  TSemProxy& operator=(const TSemProxy&) = delete;

private:
  std::vector<std::pair<std::string, std::string>> antes_;
};

}  // namespace test_support
