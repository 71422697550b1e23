#pragma once
// The empty signature template and the search of the element to sign, shared
// by the signers.
#include <string>

#include "dfe/ssl/types.h"

namespace dfe::ssl_detail {

inline constexpr const char* kDSigNS = "http://www.w3.org/2000/09/xmldsig#";

std::string SignatureElement(const std::string& URI, bool AddX509Data, const std::string& IdSignature,
                             TSSLDgst Digest, const std::string& IdSignatureValue);
std::string EncontrarURI(const std::string& AXML, const std::string& docElement, const std::string& IdAttr);

}  // namespace dfe::ssl_detail
