/*
 * Produces the text of a blank XML-DSig Signature element and finds the Id value its Reference
 * points to. A signer takes the Id from the document with EncontrarURI and hands it to
 * SignatureElement. The digest, signature and certificate elements come out empty for the signer
 * to fill.
 */
#include "dfe/ssl/providers/signature_template.h"

#include "dfe/exceptions.h"

namespace dfe::ssl_detail {

// IdSignature and IdSignatureValue are pasted straight into the tags, so a value must be a whole
// attribute with its leading space, such as Id="S1" after a blank. A Digest other than SHA-256 or
// SHA-512 gets the SHA-1 identifiers.
std::string SignatureElement(const std::string& URI, bool AddX509Data, const std::string& IdSignature,
                             TSSLDgst Digest, const std::string& IdSignatureValue) {
  std::string method, digest;
  switch (Digest) {
    case TSSLDgst::dgstSHA256:
      method = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
      digest = "http://www.w3.org/2001/04/xmlenc#sha256";
      break;
    case TSSLDgst::dgstSHA512:
      method = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
      digest = "http://www.w3.org/2001/04/xmlenc#sha512";
      break;
    default:
      method = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
      digest = "http://www.w3.org/2000/09/xmldsig#sha1";
  }
  const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
  std::string s = std::string("<Signature xmlns=\"") + kDSigNS + "\"" + IdSignature + ">";
  s += "<SignedInfo><CanonicalizationMethod Algorithm=\"" + c14n + "\" />";
  s += "<SignatureMethod Algorithm=\"" + method + "\" />";
  // A URI of A1 becomes "#A1"; an empty one stays "", which in XML-DSig means the whole document.
  s += "<Reference URI=\"" + (URI.empty() ? std::string() : "#" + URI) + "\"><Transforms>";
  s += "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />";
  s += "<Transform Algorithm=\"" + c14n + "\" /></Transforms>";
  s += "<DigestMethod Algorithm=\"" + digest + "\" /><DigestValue></DigestValue></Reference></SignedInfo>";
  s += "<SignatureValue" + IdSignatureValue + "></SignatureValue><KeyInfo>";
  if (AddX509Data) s += "<X509Data><X509Certificate></X509Certificate></X509Data>";
  s += "</KeyInfo></Signature>";
  return s;
}

// Searches the raw text without parsing. With docElement Doc and an inner tag holding Id="A1", the
// search starts at Doc, finds Id= and returns A1. A missing docElement or attribute gives an empty
// string; a missing quote throws.
std::string EncontrarURI(const std::string& AXML, const std::string& docElement, const std::string& IdAttr) {
  const std::string attr = IdAttr.empty() ? "Id" : IdAttr;
  size_t start = 0;
  if (!docElement.empty()) {
    start = AXML.find("<" + docElement);
    if (start == std::string::npos) return "";
  }
  size_t at = AXML.find(attr + "=", start);
  if (at == std::string::npos) return "";
  size_t q1 = AXML.find('"', at + 2);
  if (q1 == std::string::npos) throw EVAZaDFeException("Não encontrei inicio do URI: aspas inicial");
  size_t q2 = AXML.find('"', q1 + 1);
  if (q2 == std::string::npos) throw EVAZaDFeException("Não encontrei inicio do URI: aspas final");
  return AXML.substr(q1 + 1, q2 - q1 - 1);
}

}  // namespace dfe::ssl_detail
