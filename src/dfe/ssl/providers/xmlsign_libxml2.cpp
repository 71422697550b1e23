/*
 * Signs XML documents with XML-DSig, verifies such signatures and validates documents against XSD
 * schemas, all on libxml2 trees. Text enters through LerXml and is owned by a DocGuard, LookUpNode
 * and FindSignatureNode locate elements, and CanonC14n yields the bytes to hash. Signing and
 * verifying share that canonical form, so a change there alters both. Hashing and key work go to
 * the facade and the certificate store. Parsed schemas are kept between calls in a process-wide
 * cache behind a mutex.
 */
#include "dfe/ssl/providers/xmlsign_libxml2.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>

#include "dfe/util.h"
#include "dfe/ssl/providers/signature_template.h"
#include "platform/certstore/certstore.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/text/encoding.h"
#include "platform/util/text/text.h"

namespace util = platform::util;

namespace dfe {

namespace libxml2_detail {

namespace {

// Swallows libxml2's structured errors, which would otherwise go to stderr; the library still
// records the last one for MensagemDetalhada.
void Silencio(void*, xmlErrorPtr) {}

std::string LocalName(const std::string& name) {
  size_t p = name.find(':');
  return p == std::string::npos ? name : name.substr(p + 1);
}

// libxml2 keeps the prefix apart from node->name, so name must come without one, as LocalName
// returns it. A null or empty ns accepts any namespace.
bool NodeWasFound(xmlNode* node, const std::string& name, const char* ns) {
  if (!node || node->type != XML_ELEMENT_NODE) return false;
  if (name != reinterpret_cast<const char*>(node->name)) return false;
  if (ns && *ns) return node->ns && node->ns->href && std::string(reinterpret_cast<const char*>(node->ns->href)) == ns;
  return true;
}

// Visible nodes of an element's subtree for the canonical form of a node set.
int NoSubconjunto(void* apex, xmlNodePtr node, xmlNodePtr parent) {
  xmlNodePtr n = node;
  // Namespace declarations are xmlNs records without a parent link, so the climb starts from the
  // parent the canonicaliser passes in; attributes are treated the same way.
  if (!n || n->type == XML_NAMESPACE_DECL || n->type == XML_ATTRIBUTE_NODE) n = parent;
  for (; n; n = n->parent)
    if (n == static_cast<xmlNodePtr>(apex)) return 1;
  return 0;
}

}  // namespace

// Returns a tree the caller must free, or nullptr when the text is not well formed. A known
// codificacao overrides the declared encoding: the handler is switched in and XML_PARSE_IGNORE_ENC
// keeps the declaration from switching it back. An unknown name leaves h null and the declaration
// counts.
xmlDoc* LerXml(const std::string& xml, const char* codificacao) {
  xmlResetLastError();
  xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(xml.data(), static_cast<int>(xml.size()));
  if (!ctxt) return nullptr;
  xmlCharEncodingHandlerPtr h = codificacao ? xmlFindCharEncodingHandler(codificacao) : nullptr;
  if (h) xmlSwitchToEncoding(ctxt, h);
  // No entity substitution, no DTD loading, no network: received XML must not
  // reach outside. Set on the context itself, so that process-wide defaults
  // switched on elsewhere do not carry over into this parse.
  xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | (h ? XML_PARSE_IGNORE_ENC : 0));
  ctxt->options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
  ctxt->replaceEntities = 0;
  ctxt->loadsubset = 0;
  ctxt->validate = 0;
  xmlParseDocument(ctxt);
  xmlDoc* doc = ctxt->myDoc;
  if (!ctxt->wellFormed && doc) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  // xmlFreeParserCtxt does not free the tree; detaching it leaves doc as the single owner.
  ctxt->myDoc = nullptr;
  xmlFreeParserCtxt(ctxt);
  return doc;
}

// Depth-first search that tests start itself before its children and returns the first match in
// document order. ds:Signature is looked up as Signature. A blank name returns start, so an empty
// infElement means the root when the search begins there.
xmlNode* LookUpNode(xmlNode* start, const std::string& rawName, const char* ns) {
  const std::string name = LocalName(rawName);
  if (util::Trim(name).empty()) return start;
  if (!start) return nullptr;
  if (NodeWasFound(start, name, ns)) return start;
  for (xmlNode* c = start->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (xmlNode* r = LookUpNode(c, name, ns)) return r;
  }
  return nullptr;
}

// Canonical XML 1.0 without comments; an empty result or a failure throws. A null node or the root
// takes the whole document. Another element is rendered with the namespaces it inherits, so a
// child b of an element declaring xmlns="u" comes out with xmlns="u" on b itself.
std::string CanonC14n(xmlDoc* doc, xmlNode* node) {
  xmlChar* out = nullptr;
  int n;
  if (!node || node == xmlDocGetRootElement(doc)) {
    n = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
  } else {
    // The element as a node set inside its document, with the namespaces in scope
    // there, as a verifier computes it.
    xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
    // Stays negative if the buffer or the canonicalisation fails, so control falls to the shared
    // check at the end, which throws.
    n = -1;
    if (buf) {
      if (xmlC14NExecute(doc, NoSubconjunto, node, XML_C14N_1_0, nullptr, 0, buf) >= 0) {
        const xmlChar* content = xmlOutputBufferGetContent(buf);
        size_t size = xmlOutputBufferGetSize(buf);
        std::string r(reinterpret_cast<const char*>(content), size);
        xmlOutputBufferClose(buf);
        if (r.empty()) throw EVAZaDFeException("Erro ao aplicar transformação C14N");
        return r;
      }
      xmlOutputBufferClose(buf);
    }
  }
  std::string r;
  if (n > 0 && out) r.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
  if (out) xmlFree(out);
  if (r.empty()) throw EVAZaDFeException("Erro ao aplicar transformação C14N");
  return r;
}

std::string Serializar(xmlDoc* doc) {
  xmlBufferPtr b = xmlBufferCreate();
  // XML_SAVE_NO_EMPTY writes an empty element as a start and end tag pair. The buffer is read
  // after xmlSaveClose, which flushes the pending output into it.
  xmlSaveCtxtPtr s = xmlSaveToBuffer(b, "UTF-8", XML_SAVE_NO_EMPTY);
  std::string r;
  if (s) {
    xmlSaveDoc(s, doc);
    xmlSaveClose(s);
    r.assign(reinterpret_cast<const char*>(xmlBufferContent(b)), static_cast<size_t>(xmlBufferLength(b)));
  }
  xmlBufferFree(b);
  return r;
}

// With msg "Falha" and a last error of code 76 the result reads "Falha --> 76 - " plus the
// library's text, whose closing newline TrimRight drops. Without a recorded error msg returns
// unchanged.
std::string MensagemDetalhada(const std::string& msg) {
  xmlErrorPtr e = xmlGetLastError();
  if (!e || !e->message) return msg;
  return msg + " --> " + std::to_string(e->code) + " - " + util::TrimRight(e->message);
}

// Line breaks inside texts go before signing, so the text finally kept (which
// carries none) is exactly the text signed.
void TirarQuebrasDeLinha(xmlNode* n) {
  for (; n; n = n->next) {
    if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content) {
      std::string t = reinterpret_cast<const char*>(n->content);
      if (t.find_first_of("\r\n") != std::string::npos) {
        // The breaks are dropped with no space in their place: "a\nb" becomes "ab", and a text of
        // breaks alone becomes empty while its node stays. Attribute values are not visited.
        std::string s;
        for (char c : t)
          if (c != '\r' && c != '\n') s += c;
        xmlNodeSetContentLen(n, reinterpret_cast<const xmlChar*>(s.data()), static_cast<int>(s.size()));
      }
    }
    if (n->type == XML_ELEMENT_NODE) TirarQuebrasDeLinha(n->children);
  }
}

}  // namespace libxml2_detail

using namespace libxml2_detail;

namespace {

// The digest's name as the certificate store knows it.
const char* NomeResumo(TSSLDgst d) {
  // Indexed by the enumerator's value, so the order must match TSSLDgst and a new enumerator needs
  // its name here.
  static const char* n[] = {"md2", "md4", "md5", "rmd160", "sha", "sha1", "sha256", "sha512"};
  return n[static_cast<int>(d)];
}

constexpr const char* kInterpretar = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"";

// Frees the tree on each way out of the scope, exceptions included. Copying a guard would free the
// same tree twice.
struct DocGuard {
  xmlDoc* d;
  ~DocGuard() {
    if (d) xmlFreeDoc(d);
  }
};

// The node that carries the signature, as the document keeps it.
xmlNode* FindSignatureNode(xmlDoc* doc, const std::string& infElement) {
  const char* ns = ssl_detail::kDSigNS;
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!root) return nullptr;
  auto target = [&](xmlNode* n) {
    return n && n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == "Signature" &&
           n->ns && std::string(reinterpret_cast<const char*>(n->ns->href)) == ns;
  };
  // Tries the places nearest to infElement first: its following siblings, scanned from the last
  // one back, so the latest signature wins. Failing that, the root's last child and then the nodes
  // after the root are tried.
  if (!infElement.empty()) {
    if (xmlNode* inf = LookUpNode(root, infElement)) {
      if (inf->parent && inf->parent->type == XML_ELEMENT_NODE) {
        for (xmlNode* c = inf->parent->last; c && c != inf; c = c->prev)
          if (target(c)) return c;
      }
      for (xmlNode* c = inf->next; c; c = c->next)
        if (target(c)) return c;
    }
  }
  if (target(root->last)) return root->last;
  for (xmlNode* c = root->next; c; c = c->next)
    if (target(c)) return c;
  return nullptr;
}

std::string SemQuebras(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != '\r' && c != '\n') r += c;
  return r;
}

std::string Conteudo(xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string r = c ? reinterpret_cast<const char*>(c) : "";
  if (c) xmlFree(c);
  return r;
}

// Parsed schemas, by path and modification time: each XSD set is read once per process.
struct SchemaEntry {
  // Nanoseconds since the epoch, or 0 when stat fails. Together with size it decides whether a
  // cached schema still matches its file.
  long long mtime = 0;
  long long size = 0;
  // Shared, so a validation in progress keeps its schema alive when another thread replaces the
  // entry.
  std::shared_ptr<xmlSchema> schema;
};
std::mutex g_schemaMutex;
std::map<std::string, SchemaEntry>& SchemaCache() {
  static std::map<std::string, SchemaEntry> m;
  return m;
}

}  // namespace

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& ssl) : TDFeSSLXmlSignClass(ssl) {}

void TDFeSSLXmlSignLibXml2::InicializarLibXml2() {
  if (FLibXml2Inicializada) return;
  // Only the parser's own set-up: every option is given per call, never globally.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
  FLibXml2Inicializada = true;
}

void TDFeSSLXmlSignLibXml2::VerificarValoresPadrao(std::string& SignatureNode, std::string& SelectionNamespaces) {
  SignatureNode = "Signature";
  SelectionNamespaces = ssl_detail::kDSigNS;
}

// The order of steps carries the result: the old signature and the line breaks go first, the data
// is digested, the empty template is attached and DigestValue is filled. SignedInfo is
// canonicalised and signed after that, since it contains the digest. Failures throw, and the
// guards free both trees.
std::string TDFeSSLXmlSignLibXml2::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                                           const std::string& infElement, const std::string& SignatureNode,
                                           const std::string& SelectionNamespaces, const std::string& IdSignature,
                                           const std::string& IdAttr, const std::string& IdSignatureValue) {
  InicializarLibXml2();
  std::string sigNode = SignatureNode, selNs = SelectionNamespaces;
  VerificarValoresPadrao(sigNode, selNs);
  // The raw text is parsed as it is: a line break between attributes is
  // markup. Only the texts inside (below) and the serialised result lose theirs.
  std::string xml = ConteudoXML;
  bool adicionouDeclaracao = false;
  // Text without a UTF-8 declaration gets one for the parse and is returned without any.
  if (!XmlDeclaraUTF8(xml)) {
    xml = std::string(util::kDeclaracaoUTF8) + util::RemoverDeclaracaoXML(xml);
    adicionouDeclaracao = true;
  }
  const std::string uri = EncontrarURI(xml, docElement, IdAttr);
  DocGuard doc{LerXml(xml)};
  if (!doc.d) throw EVAZaDFeException(MensagemDetalhada(kInterpretar));
  xmlNode* root = xmlDocGetRootElement(doc.d);
  if (!root) throw EVAZaDFeException(MensagemDetalhada(kInterpretar));

  // Signing again replaces the earlier signature. Left in, it would also enter the digest when the
  // whole document is covered.
  if (xmlNode* antiga = FindSignatureNode(doc.d, infElement)) {
    xmlUnlinkNode(antiga);
    xmlFreeNode(antiga);
  }
  TirarQuebrasDeLinha(root);

  // What the reference covers, before the signature goes in (the enveloped transform leaves it out).
  std::string dados;
  // An Id found means infElement is digested, no Id means the whole document; VerificarAssinatura
  // splits the same way on the Reference URI.
  if (!uri.empty()) {
    xmlNode* inf = LookUpNode(root, infElement);
    if (!inf) throw EVAZaDFeException("Erro: Falha ao localizar o nó de Assinatura");
    dados = CanonC14n(doc.d, inf);
  } else {
    dados = CanonC14n(doc.d, nullptr);
  }

  // The template, parsed inside a wrapper and appended to docElement.
  const std::string modelo = "<a>" +
                             SignatureElement(uri, true, IdSignature, FpDFeSSL.SSLDgst, IdSignatureValue) +
                             "</a>";
  DocGuard tpl{LerXml(modelo)};
  if (!tpl.d) throw EVAZaDFeException(MensagemDetalhada(kInterpretar));
  xmlNode* destino = docElement.empty() ? root : LookUpNode(root, docElement);
  if (!destino) throw EVAZaDFeException("Nenhum elemento encontrado");
  xmlNode* assinatura = nullptr;
  for (xmlNode* c = xmlDocGetRootElement(tpl.d)->children; c; c = c->next) {
    // Copied because the originals belong to tpl, which frees them with its own tree; the 1 asks
    // for a deep copy.
    xmlNode* copia = xmlDocCopyNode(c, doc.d, 1);
    if (!copia) throw EVAZaDFeException("Erro ao selecionar os elementos do XML.");
    xmlAddChild(destino, copia);
    if (!assinatura && copia->type == XML_ELEMENT_NODE) assinatura = copia;
  }
  if (!assinatura) throw EVAZaDFeException("Nenhum elemento encontrado");

  xmlNode* digestValue = LookUpNode(assinatura, "DigestValue", ssl_detail::kDSigNS);
  if (!digestValue) throw EVAZaDFeException("Node DigestValue não encontrado");
  // The last argument tells a plain digest (false) from a signature made with the key (true), as
  // used for SignedInfo further down.
  const std::string digest = FpDFeSSL.CalcHash(dados, FpDFeSSL.SSLDgst, TSSLHashOutput::outBase64, false);
  xmlNodeSetContent(digestValue, reinterpret_cast<const xmlChar*>(digest.c_str()));

  xmlNode* signedInfo = LookUpNode(assinatura, "SignedInfo", ssl_detail::kDSigNS);
  if (!signedInfo) throw EVAZaDFeException("Node SignedInfo não encontrado");
  // Canonicalised inside the document, so namespaces declared on its ancestors enter the signed
  // bytes. Changing those declarations afterwards would invalidate the signature.
  const std::string canonSignedInfo = CanonC14n(doc.d, signedInfo);
  const std::string valor = FpDFeSSL.CalcHash(canonSignedInfo, FpDFeSSL.SSLDgst, TSSLHashOutput::outBase64, true);
  xmlNode* signatureValue = LookUpNode(assinatura, "SignatureValue", ssl_detail::kDSigNS);
  if (!signatureValue) throw EVAZaDFeException("Node SignatureValue não encontrado");
  xmlNodeSetContent(signatureValue, reinterpret_cast<const xmlChar*>(valor.c_str()));

  xmlNode* x509 = LookUpNode(assinatura, "X509Certificate", ssl_detail::kDSigNS);
  if (!x509) throw EVAZaDFeException("Node X509Certificate não encontrado");
  // SignedInfo does not cover KeyInfo, so the certificate can go in after signing.
  const std::string der = FpDFeSSL.DadosCertificado().DERBase64;
  xmlNodeSetContent(x509, reinterpret_cast<const xmlChar*>(der.c_str()));

  std::string r = Serializar(doc.d);
  if (adicionouDeclaracao) r = util::RemoverDeclaracaoXML(r);
  return SemQuebras(r);
}

// Two checks must both pass: the digest of the data against DigestValue, then SignatureValue over
// SignedInfo with the key of the embedded certificate.
bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                                const std::string& infElement, const std::string& SignatureNode,
                                                const std::string& SelectionNamespaces, const std::string&,
                                                const std::string&) {
  MsgErro.clear();
  std::string sigNode = SignatureNode, selNs = SelectionNamespaces;
  VerificarValoresPadrao(sigNode, selNs);
  InicializarLibXml2();
  DocGuard doc{LerXml(ConteudoXML)};
  if (!doc.d) {
    MsgErro = MensagemDetalhada(kInterpretar);
    return false;
  }
  xmlNode* root = xmlDocGetRootElement(doc.d);
  if (!root) {
    MsgErro = "Erro: Falha ao localizar o nó Raiz";
    return false;
  }
  xmlNode* assinatura = FindSignatureNode(doc.d, infElement);
  if (!assinatura) {
    MsgErro = "Erro: Falha ao localizar o nó de Assinatura";
    return false;
  }
  std::string textoAssinatura;
  {
    xmlBufferPtr b = xmlBufferCreate();
    xmlNodeDump(b, doc.d, assinatura, 0, 0);
    textoAssinatura.assign(reinterpret_cast<const char*>(xmlBufferContent(b)), static_cast<size_t>(xmlBufferLength(b)));
    xmlBufferFree(b);
  }
  std::string uri;
  {
    const std::string marca = "<Reference URI=\"";
    // A Reference with URI="#A1" gives uri "#A1"; an empty URI or no match leaves it empty and
    // selects the whole document.
    size_t p = textoAssinatura.find(marca);
    if (p != std::string::npos) {
      p += marca.size();
      size_t e = textoAssinatura.find("\">", p);
      if (e != std::string::npos) uri = textoAssinatura.substr(p, e - p);
    }
  }
  TSSLDgst alg;
  std::string digestEsperado;
  try {
    alg = GetSignDigestAlgorithm(textoAssinatura);
    xmlNode* dv = LookUpNode(assinatura, "DigestValue", ssl_detail::kDSigNS);
    // A missing DigestValue decodes to an empty digest, which the comparison further down refuses.
    digestEsperado = util::DecodeBase64(dv ? Conteudo(dv) : "");
  } catch (const std::exception& e) {
    MsgErro = e.what();
    return false;
  }

  std::string dados;
  try {
    if (!uri.empty()) {
      xmlNode* inf = LookUpNode(root, infElement);
      if (!inf) {
        MsgErro = "Erro: Falha ao localizar o nó de Assinatura";
        return false;
      }
      dados = CanonC14n(doc.d, inf);
    } else {
      xmlNode* pai = assinatura->parent;
      // Mirrors the enveloped transform: the digest was taken without the signature. It is put
      // back on both paths, since later steps search the tree for its parts and an unlinked node
      // would not be freed with the document.
      xmlUnlinkNode(assinatura);
      try {
        dados = CanonC14n(doc.d, nullptr);
      } catch (...) {
        xmlAddChild(pai, assinatura);
        throw;
      }
      xmlAddChild(pai, assinatura);
    }
  } catch (const EVAZaDFeException& e) {
    MsgErro = e.what();
    return false;
  }

  if (digestEsperado.empty() || !FpDFeSSL.ValidarHash(dados, alg, digestEsperado, false)) {
    MsgErro = "DigestValue não confere. Conteúdo de \"" + infElement + "\" foi alterado";
    return false;
  }

  // The signer's certificate is checked on its own: the company certificate
  // loaded for signing stays as it is.
  xmlNode* x509 = LookUpNode(assinatura, "X509Certificate", ssl_detail::kDSigNS);
  platform::certstore::TCertificate certificado;
  try {
    // No element, bad Base64 or bad DER that throws all end in an empty certificate, answered by
    // one message below.
    if (x509) certificado = platform::certstore::TCertificate::FromDER(util::DecodeBase64(util::Trim(Conteudo(x509))));
  } catch (const std::exception&) {
    certificado = {};
  }
  if (!certificado) {
    MsgErro = "Erro obter a Chave Publica de <X509Certificate>";
    return false;
  }
  xmlNode* signedInfo = LookUpNode(root, "SignedInfo");
  xmlNode* sv = LookUpNode(assinatura, "SignatureValue", ssl_detail::kDSigNS);
  if (!signedInfo || !sv) {
    MsgErro = "Erro: Falha ao localizar o nó de Assinatura";
    return false;
  }
  std::string valor;
  try {
    valor = util::DecodeBase64(Conteudo(sv));
  } catch (const std::exception& e) {
    MsgErro = e.what();
    return false;
  }
  if (valor.empty()) return false;
  // Raw digest bytes, hashed here and not signed: VerifyDigest checks them against the decoded
  // SignatureValue.
  const std::string resumo = FpDFeSSL.CalcHash(CanonC14n(doc.d, signedInfo), alg, TSSLHashOutput::outBinary, false);
  try {
    return platform::certstore::VerifyDigest(certificado, NomeResumo(alg), resumo, valor);
  } catch (const std::exception& e) {
    MsgErro = e.what();
    return false;
  }
}

bool TDFeSSLXmlSignLibXml2::Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) {
  MsgErro.clear();
  InicializarLibXml2();
  DocGuard doc{LerXml(ConteudoXML)};
  if (!doc.d || !xmlDocGetRootElement(doc.d)) {
    MsgErro = MensagemDetalhada(kInterpretar);
    return false;
  }

  std::shared_ptr<xmlSchema> schema;
  {
    struct stat st {};
    const bool temStat = ::stat(ArqSchema.c_str(), &st) == 0;
    // 5 s and 7 ns give 5000000007, so two writes within the same second can be told apart.
    const long long mtime = temStat ? static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec : 0;
    // Held during the parse too, so threads asking for the same unchanged schema parse it once.
    // Validation itself runs after the release, with a context of its own.
    std::lock_guard<std::mutex> g(g_schemaMutex);
    auto it = SchemaCache().find(ArqSchema);
    if (it != SchemaCache().end() && it->second.mtime == mtime && it->second.size == st.st_size) {
      schema = it->second.schema;
    } else {
      xmlResetLastError();
      xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(ArqSchema.c_str());
      if (!pctx) {
        MsgErro = MensagemDetalhada("Error: não foi possivel criar um contexto de validação para o Schema");
        return false;
      }
      xmlSchemaSetParserStructuredErrors(pctx, Silencio, nullptr);
      xmlSchemaPtr s = xmlSchemaParse(pctx);
      xmlSchemaFreeParserCtxt(pctx);
      if (!s) {
        MsgErro = MensagemDetalhada("Erro: Schema inválido");
        return false;
      }
      schema = std::shared_ptr<xmlSchema>(s, xmlSchemaFree);
      SchemaCache()[ArqSchema] = SchemaEntry{mtime, static_cast<long long>(st.st_size), schema};
    }
  }

  xmlResetLastError();
  xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema.get());
  if (!vctx) {
    MsgErro = MensagemDetalhada("Erro: Não foi possivel criar um contexto para o Schema");
    return false;
  }
  xmlSchemaSetValidStructuredErrors(vctx, Silencio, nullptr);
  // 0 means valid; a positive error code and the -1 of an internal failure both count as invalid.
  const int r = xmlSchemaValidateDoc(vctx, doc.d);
  xmlSchemaFreeValidCtxt(vctx);
  if (r == 0) return true;
  // With an empty msg the text starts at " --> "; it is empty when libxml2 recorded no error, and
  // then the generic sentence takes over. When several rules fail, the last recorded error is
  // quoted.
  MsgErro = MensagemDetalhada("");
  if (MsgErro.empty()) MsgErro = "Erro indefinido, ao validar o Documento com o Schema";
  return false;
}

}  // namespace dfe
