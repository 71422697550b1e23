#pragma once
// A thin object layer over the libxml2 tree, used by the answer readers that
// walk an XML document by element names. Text in and out is UTF-8.
//
// Documents from outside are parsed without loading external DTDs, without
// substituting entities and without network access, so an answer or a file
// cannot make the parser read anything else.
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/xml/field_value.h"
#include "platform/util/exceptions.h"

// libxml2 types, kept out of the callers' view.
struct _xmlDoc;
struct _xmlNode;
struct _xmlAttr;
struct _xmlNs;

namespace dfe {

class EVAZaXmlException : public platform::util::EVAZaException {
public:
  using platform::util::EVAZaException::EVAZaException;
};

// The ordinal equals libxml2's node-type number.
enum class TVAZaXmlNodeType {
  ntUnknown, ntElement, ntAttribute, ntText, ntCData, ntEntityRef, ntEntity, ntProcessingInstr, ntComment,
  ntDocument, ntDocType, ntDocFragment, ntNotation, ntHtmlDocument, ntDtd, ntElementDeclaration,
  ntAttributeDeclaration, ntEntityDeclaration, ntNamespaceDeclaration, ntXIncludeStart, ntXIncludeEnd,
  ntDocbDocument
};

enum class TVAZaTipoCampo {
  tcStr, tcInt, tcInt64, tcDat, tcDatHor, tcEsp, tcDe2, tcDe3, tcDe4, tcDe5, tcDe6, tcDe7, tcDe8, tcDe10, tcHor,
  tcDatCFe, tcHorCFe, tcDatVcto, tcDatHorCFe, tcBool, tcStrOrig, tcNumStr, tcDatUSA
};
enum class TVAZaTipoAmbiente { taProducao, taHomologacao };
enum class TVAZaTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
enum class TVAZaTipoEmissao { teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine };

class TVAZaXmlDocument;
class TVAZaXmlNode;
class TVAZaXmlAttribute;
class TVAZaXmlNamespace;

class TVAZaXMLNodeList;
class TVAZaXMLNodeListEnumerator {
public:
  explicit TVAZaXMLNodeListEnumerator(const TVAZaXMLNodeList& list) : list_(list) {}
  TVAZaXmlNode* Current() const;
  bool MoveNext();

private:
  const TVAZaXMLNodeList& list_;
  int index_ = -1;
};

class TVAZaXMLNodeList {
public:
  explicit TVAZaXMLNodeList(TVAZaXmlNode* parent) : parent_(parent) {}
  TVAZaXmlNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TVAZaXmlNode* Items(int index) const;
  // First child whose name (FindAnyNs: local name) is exactly `Name`; nullptr when none.
  TVAZaXmlNode* Find(std::string_view Name) const;
  TVAZaXmlNode* FindAnyNs(std::string_view Name) const;
  std::vector<TVAZaXmlNode*> FindAll(std::string_view Name) const;
  std::vector<TVAZaXmlNode*> FindAllAnyNs(std::string_view Name) const;
  // Takes the node out of the tree and frees it.
  void Remove(TVAZaXmlNode* Item);
  TVAZaXMLNodeListEnumerator GetEnumerator() const { return TVAZaXMLNodeListEnumerator(*this); }

private:
  friend class TVAZaXmlNode;
  TVAZaXmlNode* parent_;
  std::vector<std::unique_ptr<TVAZaXmlNode>> items_;
};

class TVAZaXMLAttributeList;
class TVAZaXMLAttributeListEnumerator {
public:
  explicit TVAZaXMLAttributeListEnumerator(const TVAZaXMLAttributeList& list) : list_(list) {}
  TVAZaXmlAttribute* Current() const;
  bool MoveNext();

private:
  const TVAZaXMLAttributeList& list_;
  int index_ = -1;
};

class TVAZaXMLAttributeList {
public:
  explicit TVAZaXMLAttributeList(TVAZaXmlNode* parent) : parent_(parent) {}
  TVAZaXmlNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TVAZaXmlAttribute* Items(int index) const;
  // The first attribute of that name; nullptr when none.
  TVAZaXmlAttribute* Items(std::string_view AName) const;
  void Remove(TVAZaXmlAttribute* Item);
  TVAZaXMLAttributeListEnumerator GetEnumerator() const { return TVAZaXMLAttributeListEnumerator(*this); }

private:
  friend class TVAZaXmlNode;
  TVAZaXmlNode* parent_;
  std::vector<std::unique_ptr<TVAZaXmlAttribute>> items_;
};

class TVAZaXMLNamespaceList;
class TVAZaXMLNamespaceListEnumerator {
public:
  explicit TVAZaXMLNamespaceListEnumerator(const TVAZaXMLNamespaceList& list) : list_(list) {}
  TVAZaXmlNamespace* Current() const;
  bool MoveNext();

private:
  const TVAZaXMLNamespaceList& list_;
  int index_ = -1;
};

class TVAZaXMLNamespaceList {
public:
  explicit TVAZaXMLNamespaceList(TVAZaXmlNode* parent) : parent_(parent) {}
  TVAZaXmlNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TVAZaXmlNamespace* Items(int index) const;
  // Declares the namespace on the parent node and puts the node in it.
  TVAZaXmlNamespace& Add(std::string_view ANamespace, std::string_view APrefix = {});
  void Remove(TVAZaXmlNamespace* Item);
  TVAZaXMLNamespaceListEnumerator GetEnumerator() const { return TVAZaXMLNamespaceListEnumerator(*this); }

private:
  friend class TVAZaXmlNode;
  TVAZaXmlNode* parent_;
  std::vector<std::unique_ptr<TVAZaXmlNamespace>> items_;
};

class TVAZaXmlAttribute {
public:
  TVAZaXmlAttribute(TVAZaXmlNode* node, _xmlAttr* attr) : node_(node), attr_(attr) {}
  TVAZaXmlNode* Node() const { return node_; }
  std::string Name() const;
  void SetName(std::string_view AName);
  std::string Content() const;
  void SetContent(std::string_view AContent);

private:
  friend class TVAZaXMLAttributeList;
  friend class TVAZaXmlNode;
  TVAZaXmlNode* node_;
  _xmlAttr* attr_;
};

class TVAZaXmlNamespace {
public:
  TVAZaXmlNamespace(TVAZaXmlNode* node, _xmlNs* ns) : node_(node), ns_(ns) {}
  TVAZaXmlNode* Node() const { return node_; }
  std::string Prefixo() const;
  void SetPrefixo(std::string_view APrefixo);
  std::string Content() const;
  void SetContent(std::string_view AContent);

private:
  friend class TVAZaXMLNamespaceList;
  TVAZaXmlNode* node_;
  _xmlNs* ns_;
};

class TVAZaXmlNode {
public:
  // Raises "XmlDocument não pode ser nulo." / "XmlNode não pode ser nulo.".
  TVAZaXmlNode(TVAZaXmlDocument* document, _xmlNode* node);
  // Takes the library node out of the tree and frees it with its children.
  ~TVAZaXmlNode();
  TVAZaXmlNode(const TVAZaXmlNode&) = delete;
  TVAZaXmlNode& operator=(const TVAZaXmlNode&) = delete;

  TVAZaXmlDocument* Document() const { return document_; }
  std::string Name() const;
  void SetName(std::string_view AName);
  std::string LocalName() const;
  TVAZaXMLNamespaceList& Namespaces() { return namespaces_; }
  TVAZaXMLNodeList& Childrens() { return childrens_; }
  TVAZaXMLAttributeList& Attributes() { return attributes_; }
  std::string Content() const;
  void SetContent(std::string_view AContent);
  std::string OuterXml() const;
  std::string InnerXml() const;
  bool FloatIsIntString = false;
  TVAZaXmlNodeType NodeType() const;

  TVAZaXmlNode& AddChild(std::string_view AName, std::string_view ANamespace = {}, std::string_view APrefix = {});
  // A node made by CreateElement or CreateCDATA of the same document.
  TVAZaXmlNode& AppendChild(std::unique_ptr<TVAZaXmlNode> ANode);
  void ImportXml(std::string_view AXmlString);
  TVAZaXmlAttribute& SetAttribute(std::string_view AName, std::string_view AContent);
  TVAZaXmlNamespace& SetNamespace(std::string_view AHref, std::string_view APrefix = {});

  // True and the next item; at the end false and nullptr, and the next call
  // starts again from the first.
  bool GetNextChild(TVAZaXmlNode*& ANode);
  bool GetNextAttribute(TVAZaXmlAttribute*& AAttribute);
  bool GetNextNamespace(TVAZaXmlNamespace*& ANamespace);

  std::string AsString() const;
  int AsInteger() const;
  double AsDouble() const;
  // `Format` gives the order of the date's parts, as "dd/mm/yyyy" or "yyyy-mm-dd".
  platform::util::TDateTime AsDateTime(std::string_view Format) const;
  platform::util::TDateTime AsDate(std::string_view Format) const;
  platform::util::TDateTime AsTime(std::string_view Format) const;

  _xmlNode* Handle() const { return node_; }

private:
  friend class TVAZaXmlDocument;
  friend class TVAZaXMLNodeList;
  friend class TVAZaXMLAttributeList;
  friend class TVAZaXMLNamespaceList;
  friend class TVAZaXmlAttribute;
  void Detach() { node_ = nullptr; }

  _xmlNode* node_;
  TVAZaXmlDocument* document_;
  TVAZaXMLNamespaceList namespaces_;
  TVAZaXMLNodeList childrens_;
  TVAZaXMLAttributeList attributes_;
  int childIndex_ = -1, attributeIndex_ = -1, namespaceIndex_ = -1;
};

class TVAZaXmlDocument {
public:
  explicit TVAZaXmlDocument(std::string_view AName = {}, std::string_view ANamespace = {},
                            std::string_view APrefix = {});
  ~TVAZaXmlDocument();
  TVAZaXmlDocument(const TVAZaXmlDocument&) = delete;
  TVAZaXmlDocument& operator=(const TVAZaXmlDocument&) = delete;

  std::string Name() const;
  TVAZaXmlNode* Root() const { return root_.get(); }
  void SetRoot(std::unique_ptr<TVAZaXmlNode> ANode);
  std::string Xml() const;
  int SaveOptions = 1 | 32;  // formatted, as XML

  void LoadFromXml(std::string_view AXmlDocument);
  void LoadFromFile(const std::string& AFilename);
  void LoadFromStream(std::istream& AStream);
  void SaveToFile(const std::string& AFilename) const;
  void SaveToStream(std::ostream& AStream) const;
  std::unique_ptr<TVAZaXmlNode> CreateElement(std::string_view AName, std::string_view ANamespace = {},
                                              std::string_view APrefix = {});
  std::unique_ptr<TVAZaXmlNode> CreateCDATA(std::string_view AContent);
  void Clear();

  _xmlDoc* Handle() const { return doc_; }

private:
  void Carregar(std::string_view bytes, const char* encoding);
  _xmlDoc* doc_ = nullptr;
  std::unique_ptr<TVAZaXmlNode> root_;
};

// ---- Typed readers ----------------------------------------------------------

using TObterConteudoTag =
    std::function<void(const TVAZaXmlNode* ANode, TVAZaTipoCampo Tipo, const std::string& Texto, bool& handled,
                       TValor& valor)>;
extern TObterConteudoTag OnObterConteudoTag;

std::string ObterConteudoTag(const TVAZaXmlAttribute* AAtt);
// An absent node gives the empty value of the type (empty text, 0, zero date, false).
TValor ObterConteudoTag(const TVAZaXmlNode* ANode, TVAZaTipoCampo Tipo);
TVAZaTipoAmbiente StrToTipoAmbiente(bool& ok, std::string_view s);
std::string NormatizarBoolean(std::string_view aBool);

}  // namespace dfe
