/*
 * Turns the configured library choices into provider objects for certificates, HTTP and XML
 * signing, each created for the given TDFeSSL and owned by the caller. HTTP alone can be
 * overridden at run time: a factory registered for a library is tried before the built-in class.
 * Values without a case get the base class.
 */
#include "dfe/ssl/providers/factory.h"

#include <map>
#include <mutex>

#include "dfe/exceptions.h"
#include "dfe/ssl/providers/crypt_capicom.h"
#include "dfe/ssl/providers/crypt_openssl.h"
#include "dfe/ssl/providers/crypt_wincrypt.h"
#include "dfe/ssl/providers/http_openssl.h"
#include "dfe/ssl/providers/http_winhttp.h"
#include "dfe/ssl/providers/http_wininet.h"
#include "dfe/ssl/providers/xmlsign_libxml2.h"
#include "dfe/ssl/providers/xmlsign_msxml.h"

namespace dfe {

namespace {

std::mutex g_httpFactoryMutex;
// The map is built on first use, so registration also works from static initialisers in other
// files. Callers must hold g_httpFactoryMutex.
std::map<TSSLHttpLib, THttpFactory>& HttpFactories() {
  static std::map<TSSLHttpLib, THttpFactory> m;
  return m;
}

}  // namespace

void RegisterSSLHttpClass(TSSLHttpLib lib, THttpFactory factory) {
  std::lock_guard<std::mutex> g(g_httpFactoryMutex);
  // A later registration replaces the earlier one, and an empty factory brings the built-in class
  // back.
  HttpFactories()[lib] = std::move(factory);
}

std::unique_ptr<TDFeSSLCryptClass> CriarSSLCryptClass(TDFeSSL& ssl, TSSLCryptLib lib) {
  switch (lib) {
    case TSSLCryptLib::cryOpenSSL: return std::make_unique<TDFeOpenSSL>(ssl);
    case TSSLCryptLib::cryCapicom: return std::make_unique<TDFeCapicom>(ssl);
    case TSSLCryptLib::cryWinCrypt: return std::make_unique<TDFeWinCrypt>(ssl);
    default: return std::make_unique<TDFeSSLCryptClass>(ssl);
  }
}

std::unique_ptr<TDFeSSLHttpClass> CriarSSLHttpClass(TDFeSSL& ssl, TSSLHttpLib lib) {
  THttpFactory f;
  {
    // The factory is copied under the lock and called after it is released, so it may itself call
    // RegisterSSLHttpClass without deadlock.
    std::lock_guard<std::mutex> g(g_httpFactoryMutex);
    auto it = HttpFactories().find(lib);
    if (it != HttpFactories().end()) f = it->second;
  }
  if (f) {
    // A factory may decline by returning null, and the built-in choice below then applies.
    if (auto http = f(ssl)) return http;
  }
  switch (lib) {
    case TSSLHttpLib::httpWinINet:
    case TSSLHttpLib::httpWinHttp: return std::make_unique<TDFeHttpWinHttp>(ssl);
    case TSSLHttpLib::httpOpenSSL: return std::make_unique<TDFeHttpOpenSSL>(ssl);
    case TSSLHttpLib::httpIndy: return std::make_unique<TDFeHttpIndy>(ssl);
    default: return std::make_unique<TDFeSSLHttpClass>(ssl);
  }
}

std::unique_ptr<TDFeSSLXmlSignClass> CriarSSLXmlSignClass(TDFeSSL& ssl, TSSLXmlSignLib lib) {
  switch (lib) {
    case TSSLXmlSignLib::xsMsXml: return std::make_unique<TDFeSSLXmlSignMsXml>(ssl);
    case TSSLXmlSignLib::xsMsXmlCapicom: return std::make_unique<TDFeSSLXmlSignMsXmlCapicom>(ssl);
    case TSSLXmlSignLib::xsLibXml2: return std::make_unique<TDFeSSLXmlSignLibXml2>(ssl);
    // This choice throws instead of falling back to the base class as unknown values do.
    case TSSLXmlSignLib::xsXmlSec:
      throw EVAZaDFeException(
          "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou {$DEFINE DFE_SEM_XMLSEC}");
    default: return std::make_unique<TDFeSSLXmlSignClass>(ssl);
  }
}

}  // namespace dfe
