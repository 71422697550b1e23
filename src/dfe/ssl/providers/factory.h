#pragma once
// Makes the provider of each family for the selection the configuration
// stores; the facade's setters call these and own what they return.
#include <memory>

#include "dfe/ssl/facade.h"

namespace dfe {

std::unique_ptr<TDFeSSLCryptClass> CriarSSLCryptClass(TDFeSSL& ssl, TSSLCryptLib lib);
// A transport registered for the selection (RegisterSSLHttpClass) stands in for the built-in one.
std::unique_ptr<TDFeSSLHttpClass> CriarSSLHttpClass(TDFeSSL& ssl, TSSLHttpLib lib);
// Raises for a signer this build leaves out.
std::unique_ptr<TDFeSSLXmlSignClass> CriarSSLXmlSignClass(TDFeSSL& ssl, TSSLXmlSignLib lib);

}  // namespace dfe
