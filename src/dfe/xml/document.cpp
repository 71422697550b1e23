/*
 * Wraps a libxml2 tree in C++ objects and turns the text of its nodes into typed values. Loading
 * goes through one parse routine, then one object is built for the root and, recursively, for the
 * nodes below it. The node objects own the libxml2 nodes, while attribute and namespace objects
 * only point into them, so each change is made in both the library tree and the object lists. Node
 * objects have to be destroyed before the libxml2 document they belong to. The typed readers at
 * the end take a node, or none, and convert its trimmed text according to a field type.
 */
#include "dfe/xml/document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <cmath>
#include <mutex>
#include <sstream>

#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace dfe {

namespace pu = platform::util;

// Empty until a caller sets it. ObterConteudoTag for nodes reads it with no lock, so it should be
// set before several threads start reading.
TObterConteudoTag OnObterConteudoTag;

namespace {

// The pointer is borrowed from the string and dies with it. That is why callers first copy a
// string_view into a local std::string, which also supplies the terminating zero that libxml2
// expects.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
// A null from libxml2, such as the prefix of a default namespace, becomes empty text.
std::string S(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

// Both the parse routine and the document constructor come through here, so the library is set up
// whichever is used first. With call_once, a second thread waits until the first has finished the
// set-up.
void IniciarBiblioteca() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// Outside documents are parsed with no network, no external DTD and no entity
// substitution: an answer or a file cannot make the parser read anything else.
constexpr int kOpcoesLeitura = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Tries the given error first, then the last error libxml2 recorded for this thread, and falls
// back to the default text when neither has a message.
std::string MensagemErro(const xmlError* e, const char* padrao) {
  if (e && e->message) {
    std::string m = pu::Trim(e->message);
    if (!m.empty()) return m;
  }
  const xmlError* g = xmlGetLastError();
  if (g && g->message) {
    std::string m = pu::Trim(g->message);
    if (!m.empty()) return m;
  }
  return padrao;
}

// Returns a document the caller must free with xmlFreeDoc, or nullptr with the reason in erro. A
// null encoding leaves the choice to the document's own declaration; a given one takes precedence
// over it.
xmlDocPtr Analisar(std::string_view bytes, const char* encoding, std::string& erro) {
  IniciarBiblioteca();
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    erro = "Sem memória para o analisador XML";
    return nullptr;
  }
  xmlDocPtr d = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, kOpcoesLeitura);
  if (!d || !ctxt->wellFormed) {
    // The message has to be copied here because the error record belongs to the context, which is
    // freed below.
    erro = MensagemErro(xmlCtxtGetLastError(ctxt), "Documento XML inválido");
    if (d) xmlFreeDoc(d);
    d = nullptr;
  }
  xmlFreeParserCtxt(ctxt);
  return d;
}

}  // namespace

// An empty result means the text is well formed. No schema is checked, and the parsed tree is
// thrown away at once.
std::string ProblemaDoXML(std::string_view texto) {
  if (pu::Trim(texto).empty()) return "XML vazio";
  std::string erro;
  xmlDocPtr d = Analisar(texto, nullptr, erro);
  if (d) {
    xmlFreeDoc(d);
    return {};
  }
  return "XML incompleto ou mal formado: " + erro;
}

namespace {

// Writes one node with its subtree and no XML declaration. A namespace declared on an ancestor is
// not repeated, so the result may carry a prefix whose declaration lies outside it.
std::string Serializar(xmlDocPtr doc, xmlNodePtr node, int format) {
  xmlBufferPtr buf = xmlBufferCreate();
  xmlNodeDump(buf, doc, node, 0, format);
  std::string r(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return r;
}

// The date parts in the order the format names them, then an optional time
// after "T" or a blank; a zone suffix ("Z", "+hh:mm", "-hh:mm") is disregarded.
enum class Ordem { AMD, DMA, MDA };

// Only the first y, m and d count, so the minutes in "dd/mm/yyyy hh:mm" do no harm. For
// "dd/mm/yyyy" the positions are d=0, m=3, y=6, which gives DMA; "mm/dd/yyyy" gives MDA. A format
// lacking one of the letters is read as AMD.
Ordem OrdemDoFormato(std::string_view fmt) {
  std::string f = pu::LowerCase(fmt);
  size_t y = f.find('y'), m = f.find('m'), d = f.find('d');
  if (y == std::string::npos || m == std::string::npos || d == std::string::npos) return Ordem::AMD;
  if (y < m && m < d) return Ordem::AMD;
  if (m < d) return Ordem::MDA;
  return Ordem::DMA;
}

[[noreturn]] void DataInvalida(std::string_view s) {
  throw pu::EConvertError("'" + std::string(s) + "' is not a valid date and time");
}

// Splits the text into date and time, reads each into integers, and checks ranges before encoding.
// Empty text gives the default value, while text that cannot be read raises EConvertError. For
// example, "2024-01-31T10:20:30-03:00" becomes the date "2024-01-31" and the time "10:20:30".
pu::TDateTime LerDataHora(std::string_view in, Ordem ordem) {
  std::string s = pu::Trim(in);
  if (s.empty()) return {};
  std::string data = s, hora;
  size_t sep = s.find_first_of("T ");
  if (sep != std::string::npos) {
    data = s.substr(0, sep);
    hora = pu::Trim(s.substr(sep + 1));
  } else if (s.find(':') != std::string::npos && s.find_first_of("-/.") > s.find(':')) {
    // A time alone.
    data.clear();
    // A colon before any date separator marks a time alone. "10:20:30-03:00" also lands here, as
    // its colon is at 2 and its first dash at 8.
    hora = s;
  }
  // Parts that the text does not give stay 0, so a date alone means midnight and "10:20" means
  // 10:20:00.
  int a = 0, m = 0, d = 0, h = 0, n = 0, seg = 0;
  if (data.empty()) {
    // time only
  } else if (pu::IsAllDigits(data) && (data.size() == 8 || data.size() == 14) && ordem == Ordem::AMD) {
    // The run-together forms yyyymmdd and yyyymmddhhnnss.
    a = pu::StrToInt(data.substr(0, 4));
    m = pu::StrToInt(data.substr(4, 2));
    d = pu::StrToInt(data.substr(6, 2));
    // "20240131102030" gives 2024, 1, 31 and then 10, 20, 30. The other two orders do not accept
    // run-together digits: without separators they fail the three-part check below.
    if (data.size() == 14) {
      h = pu::StrToInt(data.substr(8, 2));
      n = pu::StrToInt(data.substr(10, 2));
      seg = pu::StrToInt(data.substr(12, 2));
    }
  } else {
    std::vector<std::string> p;
    std::string atual;
    for (char c : data) {
      if (c == '-' || c == '/' || c == '.') {
        p.push_back(atual);
        atual.clear();
      } else {
        atual += c;
      }
    }
    // No separator follows the last part, so it is added after the loop.
    p.push_back(atual);
    // Fewer than three parts is an error; parts after the third are ignored.
    if (p.size() < 3) DataInvalida(s);
    auto num = [&](const std::string& t) {
      auto v = pu::TryStrToInt(t);
      if (!v || t.empty()) DataInvalida(s);
      return *v;
    };
    switch (ordem) {
      case Ordem::AMD: a = num(p[0]); m = num(p[1]); d = num(p[2]); break;
      case Ordem::DMA: d = num(p[0]); m = num(p[1]); a = num(p[2]); break;
      case Ordem::MDA: m = num(p[0]); d = num(p[1]); a = num(p[2]); break;
    }
  }
  if (!hora.empty()) {
    // The cut is made without converting, so the clock time is kept as written and not moved to
    // another zone.
    size_t z = hora.find_first_of("Z+-");
    if (z != std::string::npos) hora = hora.substr(0, z);
    auto partes = pu::Split(hora, ':');
    // Drops a fraction of a second, so "30.123" is read as 30.
    auto num = [&](const std::string& t) {
      size_t ponto = t.find('.');
      std::string inteiro = ponto == std::string::npos ? t : t.substr(0, ponto);
      auto v = pu::TryStrToInt(inteiro);
      if (!v || inteiro.empty()) DataInvalida(s);
      return *v;
    };
    if (partes.size() >= 1) h = num(partes[0]);
    if (partes.size() >= 2) n = num(partes[1]);
    if (partes.size() >= 3) seg = num(partes[2]);
  }
  pu::TDateTime r;
  // 30 December 1899 is day zero of the Delphi-style date count, so a time alone is left as just
  // the fraction of a day.
  if (data.empty()) {
    a = 1899;
    m = 12;
    d = 30;
  }
  if (!pu::TryEncodeDate(a, m, d, r)) DataInvalida(s);
  // Hours stop at 23 and seconds at 59, so "24:00:00" and a leap second written as 60 are both
  // refused.
  if (h > 23 || n > 59 || seg > 59 || h < 0 || n < 0 || seg < 0) DataInvalida(s);
  // Adds the time to the date as a fraction of a day, so 12:00 adds one half.
  return pu::TDateTime(r.Value() + pu::EncodeTime(h, n, seg).Value());
}

// Reads hour, minute and second at fixed positions. A part that starts past the end of the text,
// or is not a number, counts as 0, so short text does not raise here.
pu::TDateTime LerHora(const std::string& t, size_t ph, size_t pm, size_t ps, size_t len) {
  auto parte = [&](size_t pos) { return pos < t.size() ? pu::StrToIntDef(t.substr(pos, len), 0) : 0; };
  return pu::EncodeTime(parte(ph), parte(pm), parte(ps));
}

}  // namespace

// ---- Lists ------------------------------------------------------------------

TVAZaXmlNode* TVAZaXMLNodeListEnumerator::Current() const { return list_.Items(index_); }
// The index starts at -1, so MoveNext has to be called once before Current gives the first item.
// Past the end, Current gives nullptr through the range check in Items.
bool TVAZaXMLNodeListEnumerator::MoveNext() { return ++index_ < list_.Count(); }
TVAZaXmlAttribute* TVAZaXMLAttributeListEnumerator::Current() const { return list_.Items(index_); }
bool TVAZaXMLAttributeListEnumerator::MoveNext() { return ++index_ < list_.Count(); }
TVAZaXmlNamespace* TVAZaXMLNamespaceListEnumerator::Current() const { return list_.Items(index_); }
bool TVAZaXMLNamespaceListEnumerator::MoveNext() { return ++index_ < list_.Count(); }

// An index out of range gives nullptr rather than an exception, so callers have to test the
// result.
TVAZaXmlNode* TVAZaXMLNodeList::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

TVAZaXmlNode* TVAZaXMLNodeList::Find(std::string_view Name) const {
  for (const auto& n : items_)
    if (n->Name() == Name) return n.get();
  return nullptr;
}

TVAZaXmlNode* TVAZaXMLNodeList::FindAnyNs(std::string_view Name) const {
  for (const auto& n : items_)
    if (n->LocalName() == Name) return n.get();
  return nullptr;
}

std::vector<TVAZaXmlNode*> TVAZaXMLNodeList::FindAll(std::string_view Name) const {
  std::vector<TVAZaXmlNode*> r;
  for (const auto& n : items_)
    if (n->Name() == Name) r.push_back(n.get());
  return r;
}

std::vector<TVAZaXmlNode*> TVAZaXMLNodeList::FindAllAnyNs(std::string_view Name) const {
  std::vector<TVAZaXmlNode*> r;
  for (const auto& n : items_)
    if (n->LocalName() == Name) r.push_back(n.get());
  return r;
}

// Erasing the entry runs the node's destructor, which unlinks and frees the library node with its
// subtree. Item and any pointer to something below it are invalid afterwards. A node that is not a
// direct child raises.
void TVAZaXMLNodeList::Remove(TVAZaXmlNode* Item) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() == Item) {
      items_.erase(it);
      return;
    }
  }
  throw EVAZaXmlException("Item não se encontra na lista.");
}

TVAZaXmlAttribute* TVAZaXMLAttributeList::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

TVAZaXmlAttribute* TVAZaXMLAttributeList::Items(std::string_view AName) const {
  for (const auto& a : items_)
    if (a->Name() == AName) return a.get();
  return nullptr;
}

void TVAZaXMLAttributeList::Remove(TVAZaXmlAttribute* Item) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() == Item) {
      // Unlike a node, an attribute object does not free what it points to, so the library
      // attribute is released here, while the object still holds the pointer.
      xmlRemoveProp(Item->attr_);
      items_.erase(it);
      return;
    }
  }
  throw EVAZaXmlException("Item não se encontra na lista.");
}

TVAZaXmlNamespace* TVAZaXMLNamespaceList::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

TVAZaXmlNamespace& TVAZaXMLNamespaceList::Add(std::string_view ANamespace, std::string_view APrefix) {
  if (pu::Trim(ANamespace).empty()) throw EVAZaXmlException("Erro Namespace não pode ser vazio ou nulo");
  std::string href(ANamespace), prefix(APrefix);
  // xmlNewNs gives null when this element already declares the same prefix, and that ends in the
  // exception below.
  xmlNsPtr ns = xmlNewNs(parent_->node_, X(href), prefix.empty() ? nullptr : X(prefix));
  if (!ns) throw EVAZaXmlException("Erro ao adicionar namespace");
  // This puts the node itself in the new namespace; TVAZaXmlNode::SetNamespace only declares it.
  xmlSetNs(parent_->node_, ns);
  items_.push_back(std::make_unique<TVAZaXmlNamespace>(parent_, ns));
  return *items_.back();
}

namespace {
// Nothing below the node may keep pointing at a declaration that goes away.
void EsquecerNs(xmlNodePtr node, xmlNsPtr ns) {
  // Visits the siblings of the given node too, so callers pass the first child and deal with the
  // parent element themselves.
  for (xmlNodePtr n = node; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (n->ns == ns) n->ns = nullptr;
    for (xmlAttrPtr a = n->properties; a; a = a->next)
      if (a->ns == ns) a->ns = nullptr;
    EsquecerNs(n->children, ns);
  }
}
}  // namespace

// Unhooks the declaration from the element, clears every reference to it in the element and its
// subtree, and only then frees it. Elements that used it end up in no namespace and are written
// without its prefix.
void TVAZaXMLNamespaceList::Remove(TVAZaXmlNamespace* Item) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() != Item) continue;
    xmlNodePtr node = parent_->node_;
    xmlNsPtr ns = Item->ns_;
    // Pointing at the link rather than at the item lets the first declaration and a later one be
    // unhooked in the same way.
    xmlNsPtr* elo = &node->nsDef;
    while (*elo && *elo != ns) elo = &(*elo)->next;
    if (*elo) {
      *elo = ns->next;
      ns->next = nullptr;
      if (node->ns == ns) node->ns = nullptr;
      for (xmlAttrPtr a = node->properties; a; a = a->next)
        if (a->ns == ns) a->ns = nullptr;
      EsquecerNs(node->children, ns);
      xmlFreeNs(ns);
    }
    items_.erase(it);
    return;
  }
  throw EVAZaXmlException("Item não se encontra na lista.");
}

// ---- Attribute and namespace ------------------------------------------------

std::string TVAZaXmlAttribute::Name() const { return S(attr_->name); }

// libxml2 attributes are replaced here rather than renamed. The value and the owning element are
// read first because xmlRemoveProp frees the attribute, and attr_ is then pointed at the new one.
void TVAZaXmlAttribute::SetName(std::string_view AName) {
  if (pu::Trim(AName).empty()) throw EVAZaXmlException("O nome do atributo não pode ser vazio.");
  std::string conteudo = Content();
  xmlNodePtr dono = attr_->parent;
  xmlRemoveProp(attr_);
  std::string nome(AName);
  attr_ = xmlSetProp(dono, X(nome), X(conteudo));
  if (!attr_) throw EVAZaXmlException("Erro ao adicionar atributo");
}

std::string TVAZaXmlAttribute::Content() const {
  // xmlNodeGetContent returns a fresh copy that the caller must release with xmlFree.
  xmlChar* c = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr_));
  std::string r = S(c);
  xmlFree(c);
  return r;
}

void TVAZaXmlAttribute::SetContent(std::string_view AContent) {
  std::string nome = Name(), conteudo(AContent);
  attr_ = xmlSetProp(attr_->parent, X(nome), X(conteudo));
  if (!attr_) throw EVAZaXmlException("Erro ao adicionar atributo");
}

std::string TVAZaXmlNamespace::Prefixo() const { return S(ns_->prefix); }

void TVAZaXmlNamespace::SetPrefixo(std::string_view APrefixo) {
  // The declaration is changed in place, so every element in it stays in it.
  if (ns_->prefix) xmlFree(const_cast<xmlChar*>(ns_->prefix));
  std::string p(APrefixo);
  // An empty prefix turns this into the default namespace, written as plain xmlns. The text is
  // duplicated with libxml2's allocator because the library later frees it itself.
  ns_->prefix = p.empty() ? nullptr : xmlStrdup(X(p));
}

std::string TVAZaXmlNamespace::Content() const { return S(ns_->href); }

void TVAZaXmlNamespace::SetContent(std::string_view AContent) {
  if (pu::Trim(AContent).empty()) throw EVAZaXmlException("Erro Namespace não pode ser vazio ou nulo");
  if (ns_->href) xmlFree(const_cast<xmlChar*>(ns_->href));
  std::string h(AContent);
  ns_->href = xmlStrdup(X(h));
}

// ---- Node -------------------------------------------------------------------

TVAZaXmlNode::TVAZaXmlNode(TVAZaXmlDocument* document, _xmlNode* node)
    : node_(node), document_(document), namespaces_(this), childrens_(this), attributes_(this) {
  // Building one object builds the objects for its whole subtree, since each child made below runs
  // this same constructor.
  if (!document) throw EVAZaXmlException("XmlDocument não pode ser nulo.");
  if (!node) throw EVAZaXmlException("XmlNode não pode ser nulo.");
  // An entity reference's children are the entity's declaration, not ours.
  if (node_->type == XML_ENTITY_REF_NODE) return;
  for (xmlNodePtr c = node_->children; c; c = c->next)
    childrens_.items_.push_back(std::make_unique<TVAZaXmlNode>(document_, c));
  // Only elements carry attributes and declarations. Several other libxml2 structures share just
  // their first fields with xmlNode, so reading these two on them would be invalid.
  if (node_->type != XML_ELEMENT_NODE) return;
  for (xmlAttrPtr a = node_->properties; a; a = a->next)
    if (a->type == XML_ATTRIBUTE_NODE) attributes_.items_.push_back(std::make_unique<TVAZaXmlAttribute>(this, a));
  for (xmlNsPtr n = node_->nsDef; n; n = n->next)
    namespaces_.items_.push_back(std::make_unique<TVAZaXmlNamespace>(this, n));
}

TVAZaXmlNode::~TVAZaXmlNode() {
  // Children have to go first: each unlinks and frees its own library node while the parent still
  // exists. If they were left to the automatic member destruction, which runs after this body, the
  // parent would already have freed them.
  childrens_.items_.clear();
  attributes_.items_.clear();
  namespaces_.items_.clear();
  // The pointer is null after Detach, when libxml2 has already freed the node. Otherwise
  // xmlFreeNode also releases the attributes and namespace declarations.
  if (node_) {
    xmlUnlinkNode(node_);
    xmlFreeNode(node_);
  }
}

std::string TVAZaXmlNode::Name() const { return S(node_->name); }

void TVAZaXmlNode::SetName(std::string_view AName) {
  if (pu::Trim(AName).empty()) throw EVAZaXmlException("O nome do nó não pode ser vazio.");
  std::string n(AName);
  xmlNodeSetName(node_, X(n));
}

// Parsing normally moves a declared prefix out of the name, but a name given with a colon to
// CreateElement or SetName keeps it. For "a:b" this gives "b".
std::string TVAZaXmlNode::LocalName() const {
  std::string n = Name();
  size_t p = n.find(':');
  return p == std::string::npos ? n : n.substr(p + 1);
}

// Joins the text of all descendants, not only that of the direct text children.
std::string TVAZaXmlNode::Content() const {
  xmlChar* c = xmlNodeGetContent(node_);
  std::string r = S(c);
  xmlFree(c);
  return r;
}

// Adds to the existing content instead of replacing it, so a second call appends.
void TVAZaXmlNode::SetContent(std::string_view AContent) {
  std::string texto(AContent);
  if (texto.find("CDATA") != std::string::npos) {
    // The marks are stripped because the library writes them itself when it saves a CDATA section.
    std::string dentro = pu::RetornarConteudoEntre(texto, "<![CDATA[", "]]>");
    xmlNodePtr cdata = xmlNewCDataBlock(document_->Handle(), X(dentro), static_cast<int>(dentro.size()));
    xmlAddChild(node_, cdata);
    childrens_.items_.push_back(std::make_unique<TVAZaXmlNode>(document_, cdata));
    return;
  }
  // The library merges the text into a last text child when there is one;
  // only a child it really added needs an object of ours.
  xmlNodeAddContent(node_, X(texto));
  // Compares library children with the known objects, so a merged text gets no second owner, which
  // would free it twice.
  for (xmlNodePtr c = node_->children; c; c = c->next) {
    bool conhecido = false;
    for (const auto& item : childrens_.items_)
      if (item->node_ == c) conhecido = true;
    if (!conhecido) childrens_.items_.push_back(std::make_unique<TVAZaXmlNode>(document_, c));
  }
}

std::string TVAZaXmlNode::OuterXml() const { return Serializar(document_->Handle(), node_, 0); }

// Text children are included and come out escaped, as they would in the full document.
std::string TVAZaXmlNode::InnerXml() const {
  std::string r;
  for (xmlNodePtr c = node_->children; c; c = c->next) r += Serializar(document_->Handle(), c, 0);
  return r;
}

TVAZaXmlNodeType TVAZaXmlNode::NodeType() const {
  // Numbers 1 to 21 are the ones that have an enumerator; anything else is reported as unknown.
  int t = static_cast<int>(node_->type);
  if (t < 1 || t > 21) return TVAZaXmlNodeType::ntUnknown;
  return static_cast<TVAZaXmlNodeType>(t);
}

TVAZaXmlNode& TVAZaXmlNode::AddChild(std::string_view AName, std::string_view ANamespace, std::string_view APrefix) {
  return AppendChild(document_->CreateElement(AName, ANamespace, APrefix));
}

// Takes ownership of the node and returns a reference to the object that now stands for it, which
// may be an older one. The reference stays valid as the list grows, because the list holds
// pointers and not the nodes themselves.
TVAZaXmlNode& TVAZaXmlNode::AppendChild(std::unique_ptr<TVAZaXmlNode> ANode) {
  if (!ANode) throw EVAZaXmlException("XmlNode não pode ser nulo.");
  xmlNodePtr n = ANode->node_;
  xmlNodePtr r = xmlAddChild(node_, n);
  if (!r) throw EVAZaXmlException("Erro ao adicionar nó");
  // xmlAddChild merges a text node into a last text child, frees the given node and returns the
  // existing one. The given object must then let go of its pointer or it would free the node
  // again.
  if (r != n) {
    // Merged into a text child that is already ours: the given node is gone.
    ANode->Detach();
    ANode->childrens_.items_.clear();
    for (auto& c : childrens_.items_)
      if (c->node_ == r) return *c;
    childrens_.items_.push_back(std::make_unique<TVAZaXmlNode>(document_, r));
    return *childrens_.items_.back();
  }
  childrens_.items_.push_back(std::move(ANode));
  return *childrens_.items_.back();
}

// Adds the top-level elements of the fragment as children, copying each with its subtree. For
// "<x>1</x> <y/>" it adds x and y and drops the blank between them. An empty string changes
// nothing.
void TVAZaXmlNode::ImportXml(std::string_view AXmlString) {
  if (AXmlString.empty()) return;
  // A temporary root lets a fragment with several top-level elements parse. It also means the
  // fragment cannot start with an XML declaration, which is allowed only at the very beginning of
  // a document.
  std::string texto = "<a>" + std::string(AXmlString) + "</a>";
  std::string erro;
  xmlDocPtr temp = Analisar(texto, "UTF-8", erro);
  if (!temp) throw EVAZaXmlException(erro);
  xmlNodePtr raiz = xmlDocGetRootElement(temp);
  for (xmlNodePtr c = raiz ? raiz->children : nullptr; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    // The copy is made for this document, so it outlives the temporary one freed at the end.
    xmlNodePtr copia = xmlDocCopyNode(c, document_->Handle(), 1);
    if (!copia) continue;
    AppendChild(std::make_unique<TVAZaXmlNode>(document_, copia));
  }
  xmlFreeDoc(temp);
}

// An existing attribute of that name gets the new value, and the loop below then returns the
// object already held for it instead of adding a second.
TVAZaXmlAttribute& TVAZaXmlNode::SetAttribute(std::string_view AName, std::string_view AContent) {
  std::string nome(AName), conteudo(AContent);
  xmlAttrPtr a = xmlSetProp(node_, X(nome), X(conteudo));
  if (!a) throw EVAZaXmlException("Erro ao adicionar atributo");
  for (auto& item : attributes_.items_)
    if (item->attr_ == a) return *item;
  attributes_.items_.push_back(std::make_unique<TVAZaXmlAttribute>(this, a));
  return *attributes_.items_.back();
}

// Declares the namespace on this element but leaves the element and its children in the namespaces
// they had.
TVAZaXmlNamespace& TVAZaXmlNode::SetNamespace(std::string_view AHref, std::string_view APrefix) {
  if (pu::Trim(AHref).empty()) throw EVAZaXmlException("Erro Namespace não pode ser vazio ou nulo");
  std::string href(AHref), prefix(pu::Trim(APrefix));
  xmlNsPtr ns = xmlNewNs(node_, X(href), prefix.empty() ? nullptr : X(prefix));
  if (!ns) throw EVAZaXmlException("Erro ao adicionar namespace");
  namespaces_.items_.push_back(std::make_unique<TVAZaXmlNamespace>(this, ns));
  return *namespaces_.items_.back();
}

namespace {
// The position lives in the node between calls. With two items the calls give the first, the
// second, then false with the index back at -1. A loop left early resumes where it stopped, and
// nested loops over the same list of one node share one position.
template <class List, class T>
bool Proximo(const List& list, int& index, T*& out) {
  ++index;
  if (index < list.Count()) {
    out = list.Items(index);
    return true;
  }
  index = -1;
  out = nullptr;
  return false;
}
}  // namespace

bool TVAZaXmlNode::GetNextChild(TVAZaXmlNode*& ANode) { return Proximo(childrens_, childIndex_, ANode); }
bool TVAZaXmlNode::GetNextAttribute(TVAZaXmlAttribute*& AAttribute) {
  return Proximo(attributes_, attributeIndex_, AAttribute);
}
bool TVAZaXmlNode::GetNextNamespace(TVAZaXmlNamespace*& ANamespace) {
  return Proximo(namespaces_, namespaceIndex_, ANamespace);
}

std::string TVAZaXmlNode::AsString() const { return Content(); }
// The whole trimmed text is converted here, while ObterConteudoTag first reduces it with
// OnlyNumber and falls back to 0.
int TVAZaXmlNode::AsInteger() const { return pu::StrToInt(pu::Trim(Content())); }
double TVAZaXmlNode::AsDouble() const { return pu::StringToFloat(Content()); }
pu::TDateTime TVAZaXmlNode::AsDateTime(std::string_view Format) const {
  return LerDataHora(Content(), OrdemDoFormato(Format));
}
// Both short forms return exactly what AsDateTime does, so a time in the text remains in the
// value.
pu::TDateTime TVAZaXmlNode::AsDate(std::string_view Format) const { return AsDateTime(Format); }
pu::TDateTime TVAZaXmlNode::AsTime(std::string_view Format) const { return AsDateTime(Format); }

// ---- Document -----------------------------------------------------------------

TVAZaXmlDocument::TVAZaXmlDocument(std::string_view AName, std::string_view ANamespace, std::string_view APrefix) {
  IniciarBiblioteca();
  doc_ = xmlNewDoc(BAD_CAST "1.0");
  // Without a name the document starts with no root, and Root gives nullptr until one is set or
  // loaded.
  if (!AName.empty()) SetRoot(CreateElement(AName, ANamespace, APrefix));
}

TVAZaXmlDocument::~TVAZaXmlDocument() {
  // The node objects must release their nodes while the document still exists; xmlFreeDoc then
  // frees whatever remains. In the other order the nodes would be freed twice.
  root_.reset();
  if (doc_) xmlFreeDoc(doc_);
}

std::string TVAZaXmlDocument::Name() const { return doc_ && doc_->name ? std::string(doc_->name) : std::string(); }

void TVAZaXmlDocument::SetRoot(std::unique_ptr<TVAZaXmlNode> ANode) {
  // The old root and everything below it is freed first, so pointers into it become invalid.
  // Passing null just leaves the document without a root.
  root_.reset();
  if (!ANode) return;
  xmlDocSetRootElement(doc_, ANode->node_);
  root_ = std::move(ANode);
}

// The libxml2 document itself stays, so new elements can still be created for it.
void TVAZaXmlDocument::Clear() { root_.reset(); }

std::string TVAZaXmlDocument::Xml() const {
  xmlBufferPtr buf = xmlBufferCreate();
  xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf, "UTF-8", SaveOptions);
  if (!ctxt) {
    xmlBufferFree(buf);
    throw EVAZaXmlException(MensagemErro(nullptr, "Erro ao salvar o XML"));
  }
  long r = xmlSaveDoc(ctxt, doc_);
  // Closing flushes the remaining output into the buffer, so it has to come before the buffer is
  // read.
  xmlSaveClose(ctxt);
  if (r < 0) {
    xmlBufferFree(buf);
    throw EVAZaXmlException(MensagemErro(nullptr, "Erro ao salvar o XML"));
  }
  std::string xml(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return xml;
}

// Parses into a new document before touching the current one, so malformed input raises and leaves
// the old content in place. On success every node pointer taken from the old content is invalid.
void TVAZaXmlDocument::Carregar(std::string_view bytes, const char* encoding) {
  std::string erro;
  xmlDocPtr novo = Analisar(bytes, encoding, erro);
  if (!novo) throw EVAZaXmlException(erro);
  root_.reset();
  if (doc_) xmlFreeDoc(doc_);
  doc_ = novo;
  xmlNodePtr raiz = xmlDocGetRootElement(doc_);
  if (!raiz) throw EVAZaXmlException(MensagemErro(nullptr, "Documento XML sem elemento raiz"));
  root_ = std::make_unique<TVAZaXmlNode>(this, raiz);
}

// The text is taken as UTF-8 whatever its declaration says, so a string already converted to UTF-8
// but still declaring ISO-8859-1 reads correctly.
void TVAZaXmlDocument::LoadFromXml(std::string_view AXmlDocument) { Carregar(AXmlDocument, "UTF-8"); }

void TVAZaXmlDocument::LoadFromFile(const std::string& AFilename) {
  auto bytes = pu::ReadFileBytes(AFilename);
  if (!bytes) throw EVAZaXmlException("Não foi possível ler o arquivo " + AFilename);
  // A file says its own encoding in its declaration.
  Carregar(*bytes, nullptr);
}

void TVAZaXmlDocument::LoadFromStream(std::istream& AStream) {
  std::ostringstream ss;
  ss << AStream.rdbuf();
  // A stream is therefore treated as UTF-8 too, unlike a file.
  LoadFromXml(ss.str());
}

void TVAZaXmlDocument::SaveToFile(const std::string& AFilename) const {
  // The text is produced before the write begins, so a failure to serialize leaves an existing
  // file untouched.
  if (!pu::WriteFileAtomic(AFilename, Xml()))
    throw EVAZaXmlException("Não foi possível gravar o arquivo " + AFilename);
}

void TVAZaXmlDocument::SaveToStream(std::ostream& AStream) const { AStream << Xml(); }

// The element belongs to the document but is not yet in its tree. The caller owns it until
// AppendChild or SetRoot takes it, and dropping it frees it. A prefix given without a namespace is
// ignored.
std::unique_ptr<TVAZaXmlNode> TVAZaXmlDocument::CreateElement(std::string_view AName, std::string_view ANamespace,
                                                              std::string_view APrefix) {
  if (pu::Trim(AName).empty()) throw EVAZaXmlException("O nome do nó não pode ser vazio.");
  std::string nome(AName);
  xmlNodePtr n = xmlNewDocNode(doc_, nullptr, X(nome), nullptr);
  auto node = std::make_unique<TVAZaXmlNode>(this, n);
  if (!ANamespace.empty()) node->Namespaces().Add(ANamespace, APrefix);
  return node;
}

// Takes the bare content, without the CDATA marks, which are added on saving.
std::unique_ptr<TVAZaXmlNode> TVAZaXmlDocument::CreateCDATA(std::string_view AContent) {
  std::string c(AContent);
  xmlNodePtr n = xmlNewCDataBlock(doc_, X(c), static_cast<int>(c.size()));
  return std::make_unique<TVAZaXmlNode>(this, n);
}

// ---- Typed readers ----------------------------------------------------------

std::string ObterConteudoTag(const TVAZaXmlAttribute* AAtt) { return AAtt ? pu::Trim(AAtt->Content()) : std::string(); }

// Numbers that cannot be read become 0, but a date that is not empty and cannot be read raises
// EConvertError from LerDataHora.
TValor ObterConteudoTag(const TVAZaXmlNode* ANode, TVAZaTipoCampo Tipo) {
  std::string texto = ANode ? pu::Trim(ANode->Content()) : std::string();
  // The handler is asked before any conversion, also for an absent node, so it must accept a null
  // ANode. Its value is used only when it sets the handled flag.
  if (OnObterConteudoTag) {
    bool tratado = false;
    TValor v;
    OnObterConteudoTag(ANode, Tipo, texto, tratado, v);
    if (tratado) return v;
  }
  bool floatIsInt = ANode && ANode->FloatIsIntString;
  auto decimal = [&](int casas) -> TValor {
    if (texto.empty()) return 0.0;
    // Here the text is an integer with implied decimals: "1234" read with two places gives 1234 /
    // 100 = 12.34. Without the flag the same text gives 1234.
    if (floatIsInt) {
      auto n = pu::TryStrToInt64(pu::OnlyNumber(texto));
      return n ? static_cast<double>(*n) / std::pow(10.0, casas) : 0.0;
    }
    return pu::StringToFloatDef(texto, 0.0);
  };
  switch (Tipo) {
    case TVAZaTipoCampo::tcStr:
    case TVAZaTipoCampo::tcEsp:
    case TVAZaTipoCampo::tcStrOrig:
    case TVAZaTipoCampo::tcNumStr:
      return texto;
    case TVAZaTipoCampo::tcInt: {
      auto n = pu::TryStrToInt(pu::OnlyNumber(texto));
      return n ? *n : 0;
    }
    case TVAZaTipoCampo::tcInt64: {
      auto n = pu::TryStrToInt64(pu::OnlyNumber(texto));
      // The cast fixes the type handed to TValor, as a 64-bit integer may be plain long on some
      // platforms.
      return static_cast<long long>(n ? *n : 0);
    }
    case TVAZaTipoCampo::tcDe2: return decimal(2);
    case TVAZaTipoCampo::tcDe3: return decimal(3);
    case TVAZaTipoCampo::tcDe4: return decimal(4);
    case TVAZaTipoCampo::tcDe5: return decimal(5);
    case TVAZaTipoCampo::tcDe6: return decimal(6);
    case TVAZaTipoCampo::tcDe7: return decimal(7);
    case TVAZaTipoCampo::tcDe8: return decimal(8);
    case TVAZaTipoCampo::tcDe10: return decimal(10);
    case TVAZaTipoCampo::tcHor:
      if (texto.empty()) return pu::TDateTime();
      // Positions 0, 3 and 6 fit "10:20:30".
      return LerHora(texto, 0, 3, 6, 2);
    case TVAZaTipoCampo::tcHorCFe:
      if (texto.empty()) return pu::TDateTime();
      // Positions 0, 2 and 4 fit the form without separators, "102030".
      return LerHora(texto, 0, 2, 4, 2);
    case TVAZaTipoCampo::tcDat:
    case TVAZaTipoCampo::tcDatHor:
    case TVAZaTipoCampo::tcDatCFe:
    case TVAZaTipoCampo::tcDatHorCFe:
      // One reader serves the four types, since it accepts both "2024-01-31" and "20240131", with
      // or without a time.
      return LerDataHora(texto, Ordem::AMD);
    case TVAZaTipoCampo::tcDatVcto:
      return LerDataHora(texto, Ordem::DMA);
    case TVAZaTipoCampo::tcDatUSA:
      return LerDataHora(texto, Ordem::MDA);
    case TVAZaTipoCampo::tcBool:
      // Only the word true counts, in upper or lower case; "1" gives false.
      return pu::LowerCase(texto) == "true";
  }
  // Each enumerator returns above, so only a number cast to the enum from outside its values gets
  // here.
  throw pu::EVAZaException("Node <" + (ANode ? ANode->Name() : std::string()) + "> com conteúdo inválido. " + texto);
}

// An unknown value also returns taProducao, so the result means something only when ok is true.
// The text is not trimmed: " 1" is not recognised.
TVAZaTipoAmbiente StrToTipoAmbiente(bool& ok, std::string_view s) {
  ok = true;
  if (s == "1") return TVAZaTipoAmbiente::taProducao;
  if (s == "2") return TVAZaTipoAmbiente::taHomologacao;
  ok = false;
  return TVAZaTipoAmbiente::taProducao;
}

// Anything other than the word true, including "1" and empty text, gives "False".
std::string NormatizarBoolean(std::string_view aBool) { return pu::LowerCase(aBool) == "true" ? "True" : "False"; }

}  // namespace dfe
