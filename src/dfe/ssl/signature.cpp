/*
 * Writes the Signature element from values that are already known; nothing is hashed or signed
 * here. GerarXML hands the fields to the writer in the order of the XML signature schema and names
 * the methods that match Digest.
 */
#include "dfe/ssl/signature.h"

namespace dfe {

namespace {
constexpr const char* kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
}

bool TSignature::GerarXML() {
  Gerador.ArquivoFormatoXML.clear();
  Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
  Gerador.IgnorarTagIdentacao =
      "|Reference URI|SignatureMethod|Transform Algorithm=\"http://www.w3.org/TR|/Transforms|/Reference|";

  // The fallback: a Digest other than SHA-256 and SHA-512 is written with the SHA-1 names. Both
  // names change together, as a reader picks its algorithms from them.
  std::string metodo = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
  std::string digest = "http://www.w3.org/2000/09/xmldsig#sha1";
  if (Digest == TSSLDgst::dgstSHA256) {
    metodo = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
    digest = "http://www.w3.org/2001/04/xmlenc#sha256";
  } else if (Digest == TSSLDgst::dgstSHA512) {
    metodo = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
    digest = "http://www.w3.org/2001/04/xmlenc#sha512";
  }

  auto& g = Gerador;
  g.wGrupo("Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"", "XS01");
  g.wGrupo("SignedInfo", "XS02");
  // A trailing slash makes an empty element and a leading one closes a group, so an opened group
  // needs its closing call below.
  g.wGrupo(std::string("CanonicalizationMethod Algorithm=\"") + kC14N + "\"/", "XS03");
  g.wGrupo("SignatureMethod Algorithm=\"" + metodo + "\"/", "XS05");
  g.wGrupo("Reference URI=\"" + URI + "\"", "XS07");
  g.wGrupo("Transforms", "XS10");
  g.wGrupo("Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/", "SX12");
  g.wGrupo(std::string("Transform Algorithm=\"") + kC14N + "\"/", "SX12");
  g.wGrupo("/Transforms");
  g.wGrupo("DigestMethod Algorithm=\"" + digest + "\"/", "XS15");
  g.wCampo(TpcnTipoCampo::tcStr, "XS17", "DigestValue", 0, 999, 1, DigestValue, "Digest Value", false);
  g.wGrupo("/Reference");
  g.wGrupo("/SignedInfo");
  g.wCampo(TpcnTipoCampo::tcStr, "XS18", "SignatureValue", 0, 999, 1, SignatureValue, "Signature Value", false);
  g.wGrupo("KeyInfo", "XS19");
  g.wGrupo("X509Data", "XS20");
  g.wCampo(TpcnTipoCampo::tcStr, "XS21", "X509Certificate", 0, 999, 1, X509Certificate, "X509 Certificate", false);
  g.wGrupo("/X509Data");
  g.wGrupo("/KeyInfo");
  g.wGrupo("/Signature");
  return g.ListaDeAlertas.empty();
}

// Digest and the writer keep their state, so a SHA-256 choice outlasts a Clear.
void TSignature::Clear() {
  URI.clear();
  DigestValue.clear();
  SignatureValue.clear();
  X509Certificate.clear();
}

// Takes Digest along, or a copied SHA-256 signature would name the SHA-1 methods; the writer is
// not copied.
void TSignature::Assign(const TSignature& Source) {
  URI = Source.URI;
  DigestValue = Source.DigestValue;
  SignatureValue = Source.SignatureValue;
  X509Certificate = Source.X509Certificate;
  Digest = Source.Digest;
}

}  // namespace dfe
