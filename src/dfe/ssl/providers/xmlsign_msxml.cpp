/*
 * Signs and checks enveloped XML signatures on one parsed libxml2 tree, leaving hashing, signing
 * and certificates to the facade behind FpDFeSSL. Both signer classes go through AssinarComum,
 * which sees that a signature template is in the text, parses it and fills the tree in a fixed
 * order: digest, signature value, certificates. Checking builds the same canonical texts again and
 * tests them under the certificate carried in the document, which takes the place of the facade's
 * loaded one for the time of the check. Schema validation is handed to TDFeSSLXmlSignLibXml2.
 */
#include "dfe/ssl/providers/xmlsign_msxml.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "dfe/ssl/providers/crypt_capicom.h"
#include "dfe/ssl/providers/signature_template.h"
#include "dfe/ssl/providers/xmlsign_libxml2.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/text/encoding.h"
#include "platform/util/text/text.h"

namespace util = platform::util;

namespace dfe {

namespace {

constexpr const char* kCRLF = "\r\n";

// ---- The signature engine ------------------------------------------------------

struct Doc {
  // Owns the parsed tree, so an xmlNode pointer taken from it is dead once this object goes out of
  // scope. Null stands for text that did not parse.
  xmlDoc* d = nullptr;
  ~Doc() {
    if (d) xmlFreeDoc(d);
  }
};

// Node set of a reference: the apex subtree (all the document without apex),
// less the signature itself (the enveloped-signature transform).
struct NodeSet {
  // Both pointers may be null: no apex takes in the whole document, no excluded node leaves
  // nothing out.
  xmlNode* apex;
  xmlNode* excluded;
};

// Climbs the parent links, so a node counts as inside itself and a null start gives false.
bool Inside(xmlNode* n, xmlNode* top) {
  for (; n; n = n->parent)
    if (n == top) return true;
  return false;
}

// libxml2 asks this for the nodes it is about to write, 1 to keep and 0 to drop. A namespace node
// has no parent link to climb, so it and the attributes are judged by the element passed as
// parent. The exclusion is tested first, which drops the signature even when it lies inside the
// apex.
int Visible(void* data, xmlNodePtr node, xmlNodePtr parent) {
  auto* s = static_cast<NodeSet*>(data);
  xmlNodePtr n = node;
  if (!n || n->type == XML_NAMESPACE_DECL || n->type == XML_ATTRIBUTE_NODE) n = parent;
  if (s->excluded && Inside(n, s->excluded)) return 0;
  return !s->apex || Inside(n, s->apex) ? 1 : 0;
}

// Gives inclusive Canonical XML 1.0 without comments, in UTF-8. The subtree has to stay in its
// document for this, since namespaces declared on its ancestors are written on the apex; a copy
// cut out of the tree could give other bytes and so another digest.
std::string Canonical(xmlDoc* doc, xmlNode* apex, xmlNode* excluded) {
  NodeSet set{apex, excluded};
  xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
  std::string r;
  if (buf && xmlC14NExecute(doc, Visible, &set, XML_C14N_1_0, nullptr, 0, buf) >= 0)
    r.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buf)), xmlOutputBufferGetSize(buf));
  // Closing frees the content, so r holds its own copy by now, and the throw comes after it so
  // that a failure does not leak the buffer. An empty r covers a failed allocation, a failed
  // transform and a node set with nothing visible.
  if (buf) xmlOutputBufferClose(buf);
  if (r.empty()) throw EVAZaDFeException("Erro ao aplicar transformação C14N");
  return r;
}

// The element whose Id (or ID, id) attribute is `id`.
xmlNode* ById(xmlNode* n, const std::string& id) {
  // Descends into an element before going on to its next sibling, so with a repeated id the first
  // in document order wins.
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    for (const char* a : {"Id", "ID", "id"}) {
      // xmlGetProp hands out an allocated copy, which is freed before the result is acted on.
      xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(a));
      bool hit = v && id == reinterpret_cast<const char*>(v);
      if (v) xmlFree(v);
      if (hit) return n;
    }
    if (xmlNode* r = ById(n->children, id)) return r;
  }
  return nullptr;
}

// The lookup has to reach below direct children: SignedInfo is asked for DigestValue, which sits
// one level further down, in Reference.
xmlNode* Child(xmlNode* parent, const char* name) {
  return libxml2_detail::LookUpNode(parent, name, ssl_detail::kDSigNS);
}

std::string Content(xmlNode* n) {
  xmlChar* c = n ? xmlNodeGetContent(n) : nullptr;
  std::string r = c ? reinterpret_cast<const char*>(c) : "";
  if (c) xmlFree(c);
  return r;
}

// The node chosen by an XPath with the namespaces of a "xmlns:p='uri' ..." text.
xmlNode* Select(xmlDoc* doc, xmlNode* context, const std::string& xpath, const std::string& namespaces) {
  xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
  if (!ctx) return nullptr;
  // With no context the search starts at the document node, so a relative path such as
  // .//ds:Signature also reaches the root element.
  ctx->node = context ? context : reinterpret_cast<xmlNodePtr>(doc);
  size_t p = 0;
  // For xmlns:ds='u' the declaration starts at 0 and '=' is at 8, so the prefix is the 2
  // characters from 6, the quote is read at 9 and the URI ends before its twin at 11. A
  // declaration without '=' or closing quote ends the scan; those registered before it stay.
  while ((p = namespaces.find("xmlns:", p)) != std::string::npos) {
    size_t eq = namespaces.find('=', p);
    if (eq == std::string::npos) break;
    std::string prefix = namespaces.substr(p + 6, eq - p - 6);
    char q = eq + 1 < namespaces.size() ? namespaces[eq + 1] : '"';
    size_t end = namespaces.find(q, eq + 2);
    if (end == std::string::npos) break;
    std::string uri = namespaces.substr(eq + 2, end - eq - 2);
    xmlXPathRegisterNs(ctx, reinterpret_cast<const xmlChar*>(prefix.c_str()), reinterpret_cast<const xmlChar*>(uri.c_str()));
    p = end;
  }
  xmlNode* r = nullptr;
  // A malformed expression or an undeclared prefix gives no object, which ends in the same null as
  // a path that matches nothing.
  xmlXPathObjectPtr o = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx);
  if (o && o->nodesetval && o->nodesetval->nodeNr > 0) r = o->nodesetval->nodeTab[0];
  // The element found belongs to the document, so it outlives the XPath object and the context
  // freed here.
  if (o) xmlXPathFreeObject(o);
  xmlXPathFreeContext(ctx);
  return r;
}

// The referenced data of the signature's Reference, canonical, enveloped signature left out.
std::string ReferencedData(xmlDoc* doc, xmlNode* signature) {
  xmlNode* ref = Child(signature, "Reference");
  if (!ref) throw EVAZaDFeException("Erro ao encontrar nó para Assinatura");
  // A missing URI and an empty one are treated alike: both refer to the whole document.
  xmlChar* u = xmlGetProp(ref, reinterpret_cast<const xmlChar*>("URI"));
  std::string uri = u ? reinterpret_cast<const char*>(u) : "";
  if (u) xmlFree(u);
  xmlNode* apex = nullptr;
  if (!uri.empty()) {
    // "#A1" looks for the id "A1", and a URI without the sign is taken whole. An id that is not
    // found is an error, with no fall back to the whole document.
    apex = ById(xmlDocGetRootElement(doc), uri.substr(uri[0] == '#' ? 1 : 0));
    if (!apex) throw EVAZaDFeException("Erro ao encontrar nó para Assinatura");
  }
  return Canonical(doc, apex, signature);
}

}  // namespace

// ---- TDFeSSLXmlSignMsXml -------------------------------------------------------------

TDFeSSLXmlSignMsXml::TDFeSSLXmlSignMsXml(TDFeSSL& ssl) : TDFeSSLXmlSignClass(ssl) {}

void TDFeSSLXmlSignMsXml::VerificarValoresPadrao(std::string& SignatureNode, std::string& SelectionNamespaces) {
  const std::string ds = std::string("xmlns:ds=\"") + ssl_detail::kDSigNS + "\"";
  if (SignatureNode.empty()) SignatureNode = ".//ds:Signature";
  // 45 is the length of ds: 10 characters up to the opening quote, 34 of the XML signature
  // namespace and the closing quote, so the number has to follow any change to ds. A text that
  // declares ds with single quotes or in second place gets this declaration in front as well, and
  // in Select the later registration replaces the earlier.
  if (SelectionNamespaces.empty()) SelectionNamespaces = ds;
  else if (SelectionNamespaces.substr(0, 45) != ds) SelectionNamespaces = ds + " " + SelectionNamespaces;
}

// The order of steps matters: the digest goes into SignedInfo, SignedInfo is then signed, and
// KeyInfo comes last because neither canonical text covers it. A change to SignedInfo or to the
// referenced data after its step would break the signature. `capicom` picks the error messages and
// the source of the certificates; the computation is the same.
std::string TDFeSSLXmlSignMsXml::AssinarComum(const std::string& ConteudoXML, const std::string& docElement,
                                              const std::string& SignatureNode, const std::string& SelectionNamespaces,
                                              const std::string& IdSignature, const std::string& IdAttr,
                                              const std::string& IdSignatureValue, bool capicom) {
  FpDFeSSL.CarregarCertificadoSeNecessario();
  std::string sigNode = SignatureNode, selNs = SelectionNamespaces;
  VerificarValoresPadrao(sigNode, selNs);
  // Line breaks in texts go before signing: the adjustment afterwards removes
  // them, and the signed text must be the text kept. The markup is parsed as
  // it stands (a break between attributes is no text).
  std::string xml = ConteudoXML;
  // With the default path a signature already in the text is filled again; a text without one, or
  // a SignatureNode of the caller's own, goes through the template step. The test ignores case but
  // wants the name right after '<', so ds:Signature does not count as present.
  if (util::LowerCase(xml).find("<signature") == std::string::npos || sigNode != ".//ds:Signature")
    xml = AdicionarSignatureElement(xml, false, docElement, IdSignature, IdAttr, IdSignatureValue);

  Doc doc{libxml2_detail::LerXml(xml)};
  if (!doc.d) throw EVAZaDFeException(std::string("Não foi possível carregar XML") + kCRLF + xml);
  libxml2_detail::TirarQuebrasDeLinha(xmlDocGetRootElement(doc.d));
  xmlNode* signature = Select(doc.d, nullptr, sigNode, selNs);
  if (!signature)
    throw EVAZaDFeException(capicom ? "É preciso carregar o template antes de assinar."
                                    : "Erro ao encontrar nó para Assinatura");
  xmlNode* signedInfo = Child(signature, "SignedInfo");
  xmlNode* digestValue = signedInfo ? Child(signedInfo, "DigestValue") : nullptr;
  xmlNode* signatureValue = Child(signature, "SignatureValue");
  if (!signedInfo || !digestValue || !signatureValue) throw EVAZaDFeException("Assinatura Falhou.");
  // Read from the document text, so the hash follows the methods named there and not a setting,
  // also when the caller brought the template.
  const TSSLDgst alg = GetSignDigestAlgorithm(libxml2_detail::Serializar(doc.d));

  // The last argument tells a plain hash (false) from a signature with the private key (true,
  // further down).
  const std::string digest =
      FpDFeSSL.CalcHash(ReferencedData(doc.d, signature), alg, TSSLHashOutput::outBase64, false);
  xmlNodeSetContent(digestValue, reinterpret_cast<const xmlChar*>(digest.c_str()));
  std::string valor;
  // A facade error is replaced by the message of the chosen road; exceptions of other types pass
  // through unchanged.
  try {
    valor = FpDFeSSL.CalcHash(Canonical(doc.d, signedInfo, nullptr), alg, TSSLHashOutput::outBase64, true);
  } catch (const EVAZaDFeException&) {
    throw EVAZaDFeException(capicom ? "Erro ao criar a chave do CSP."
                                    : "Falha ao obter a Chave Privada do Certificado para Assinatura.");
  }
  if (valor.empty()) throw EVAZaDFeException("Assinatura Falhou.");
  xmlNodeSetContent(signatureValue, reinterpret_cast<const xmlChar*>(valor.c_str()));

  // The certificates go into KeyInfo, as the signature object writes them.
  xmlNode* keyInfo = Child(signature, "KeyInfo");
  if (!keyInfo) keyInfo = xmlNewChild(signature, signature->ns, reinterpret_cast<const xmlChar*>("KeyInfo"), nullptr);
  std::vector<std::string> certs;
  // The capicom road writes each certificate of CertStoreMem. When that is empty, and on the other
  // road, the loaded certificate goes in alone, so X509Data gets at least one entry.
  if (capicom) {
    if (auto* c = dynamic_cast<TDFeCapicom*>(&FpDFeSSL.SSLCryptClass()))
      for (auto& x : c->CertStoreMem()) certs.push_back(util::EncodeBase64(x.DER()));
  }
  if (certs.empty()) certs.push_back(FpDFeSSL.DadosCertificado().DERBase64);
  xmlNode* x509Data = xmlNewChild(keyInfo, signature->ns, reinterpret_cast<const xmlChar*>("X509Data"), nullptr);
  // xmlNewChild reads its content as XML text with entities, which does no harm to Base64, whose
  // alphabet has no '&'.
  for (auto& c : certs)
    xmlNewChild(x509Data, signature->ns, reinterpret_cast<const xmlChar*>("X509Certificate"),
                reinterpret_cast<const xmlChar*>(c.c_str()));

  std::string out = libxml2_detail::Serializar(doc.d);
  // The XML declaration is kept only for a caller whose text began with one.
  if (util::Trim(ConteudoXML).rfind("<?", 0) != 0) out = util::RemoverDeclaracaoXML(out);
  return AjustarXMLAssinado(out, capicom ? "" : FpDFeSSL.DadosCertificado().DERBase64);
}

std::string TDFeSSLXmlSignMsXml::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                                         const std::string&, const std::string& SignatureNode,
                                         const std::string& SelectionNamespaces, const std::string& IdSignature,
                                         const std::string& IdAttr, const std::string& IdSignatureValue) {
  // infElement is ignored: what gets signed follows from the Reference URI of the signature.
  return AssinarComum(ConteudoXML, docElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr,
                      IdSignatureValue, false);
}

bool TDFeSSLXmlSignMsXml::Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) {
  MsgErro.clear();
  // This tree serves only to report a syntax error with its place; the engine below is given the
  // text again, not the tree.
  Doc doc{libxml2_detail::LerXml(ConteudoXML)};
  if (!doc.d) {
    // libxml2 keeps the last error per thread and it may be null, hence the zeros. For a parser
    // error int2 holds the column.
    xmlErrorPtr e = xmlGetLastError();
    MsgErro = std::string("Não foi possível carregar o arquivo.") + kCRLF + "Err: " + std::to_string(e ? e->code : 0) +
              ", Lin: " + std::to_string(e ? e->line : 0) + ", Pos: " + std::to_string(e ? e->int2 : 0) + " - " +
              (e && e->message ? util::TrimRight(e->message) : "");
    return false;
  }
  // The schema engine is the libxml2 signer's (with its per-process schema cache);
  // this road reports the reason text alone.
  TDFeSSLXmlSignLibXml2 engine(FpDFeSSL);
  std::string msg;
  if (engine.Validar(ConteudoXML, ArqSchema, msg)) return true;
  // Read at once, before another libxml2 call can overwrite it; the engine's message serves when
  // libxml2 left none.
  xmlErrorPtr e = xmlGetLastError();
  MsgErro = e && e->message ? util::TrimRight(e->message) : msg;
  return false;
}

// True means that the digest and the signature value match the certificate carried in the
// document. The text is checked as it stands, without the removal of line breaks done when
// signing. The returns before the certificate is loaded leave the facade's own in place; once it
// is loaded, control runs through to the unload at the end.
bool TDFeSSLXmlSignMsXml::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                              const std::string&, const std::string& SignatureNode,
                                              const std::string& SelectionNamespaces, const std::string&,
                                              const std::string&) {
  MsgErro.clear();
  std::string sigNode = SignatureNode, selNs = SelectionNamespaces;
  VerificarValoresPadrao(sigNode, selNs);
  Doc doc{libxml2_detail::LerXml(ConteudoXML)};
  if (!doc.d) {
    MsgErro = "Não foi possível carregar o arquivo.";
    return false;
  }
  xmlNode* signature = Select(doc.d, nullptr, sigNode, selNs);
  if (!signature) {
    MsgErro = "Não foi possível ler o nó de Assinatura (" + sigNode + ")";
    return false;
  }
  // Searched from the signature, so that among several signatures the certificate is that of the
  // one being checked.
  xmlNode* x509 = Select(doc.d, signature, ".//ds:KeyInfo/ds:X509Data/ds:X509Certificate", selNs);
  if (!x509) {
    MsgErro = "Erro ao ler <X509Data> da Assinatura";
    return false;
  }
  if (!FpDFeSSL.CarregarCertificadoPublico(util::Trim(Content(x509)))) {
    MsgErro = "Erro obter a Chave Publica de <X509Certificate>";
    return false;
  }
  bool ok = false;
  try {
    xmlNode* signedInfo = Child(signature, "SignedInfo");
    xmlNode* digestValue = signedInfo ? Child(signedInfo, "DigestValue") : nullptr;
    xmlNode* signatureValue = Child(signature, "SignatureValue");
    if (!digestValue || !signatureValue) throw EVAZaDFeException("Assinatura Falhou.");
    const TSSLDgst alg = GetSignDigestAlgorithm(libxml2_detail::Serializar(doc.d));
    const std::string digest = util::DecodeBase64(Content(digestValue));
    // Empty values are refused before the facade sees them. As in signing, the last argument tells
    // a digest (false) from a signature (true).
    if (digest.empty() || !FpDFeSSL.ValidarHash(ReferencedData(doc.d, signature), alg, digest, false))
      throw EVAZaDFeException("DigestValue não confere");
    const std::string valor = util::DecodeBase64(Content(signatureValue));
    if (valor.empty() || !FpDFeSSL.ValidarHash(Canonical(doc.d, signedInfo, nullptr), alg, valor, true))
      throw EVAZaDFeException("SignatureValue não confere");
    // Reached only when both checks passed; a standard exception from above, such as a Reference
    // id not found, ends as false with the reason in MsgErro.
    ok = true;
  } catch (const std::exception& e) {
    MsgErro = std::string("Erro ao verificar assinatura do arquivo: ") + e.what();
  }
  // The document's certificate must not stay loaded for a later signing. The answer is settled by
  // now, so a failure to unload does not change it.
  try {
    FpDFeSSL.DescarregarCertificado();
  } catch (...) {
    // The next operation loads the company certificate again anyway.
  }
  return ok;
}

// ---- TDFeSSLXmlSignMsXmlCapicom ---------------------------------------------------------

TDFeSSLXmlSignMsXmlCapicom::TDFeSSLXmlSignMsXmlCapicom(TDFeSSL& ssl) : TDFeSSLXmlSignMsXml(ssl) {}

std::string TDFeSSLXmlSignMsXmlCapicom::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                                                const std::string&, const std::string& SignatureNode,
                                                const std::string& SelectionNamespaces,
                                                const std::string& IdSignature, const std::string& IdAttr,
                                                const std::string& IdSignatureValue) {
  // Checked before any work, as the certificates AssinarComum reads on this road come from
  // TDFeCapicom.
  if (!dynamic_cast<TDFeCapicom*>(&FpDFeSSL.SSLCryptClass()))
    throw EVAZaDFeException("Erro de configuração. SSLCryptClass não é TDFeCapicom");
  return AssinarComum(ConteudoXML, docElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr,
                      IdSignatureValue, true);
}

}  // namespace dfe
