#pragma once
// The values of the enveloped signature of a signed document, and the writer
// that puts the Signature element back when the document is written again.
#include <string>

#include "dfe/ssl/types.h"
#include "dfe/xml/writer.h"

namespace dfe {

class TSignature {
public:
  TGerador Gerador;
  std::string URI;
  std::string DigestValue;
  std::string SignatureValue;
  std::string X509Certificate;
  // The digest the signature was made with. The element names the methods of
  // this digest, so a SHA-256 signature is not written back as SHA-1.
  TSSLDgst Digest = TSSLDgst::dgstSHA1;

  // Writes the element into Gerador.ArquivoFormatoXML (cleared first); true
  // when the writer holds no alert, including those of earlier calls.
  bool GerarXML();
  void Clear();
  void Assign(const TSignature& Source);
};

}  // namespace dfe
