#pragma once
// XML signing, signature check and schema validation over libxml2.
#include <string>

#include "dfe/ssl/facade.h"

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace dfe {

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
public:
  explicit TDFeSSLXmlSignLibXml2(TDFeSSL& ssl);
  const char* ClassName() const override { return "TDFeSSLXmlSignLibXml2"; }

  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                      const std::string& SignatureNode, const std::string& SelectionNamespaces,
                      const std::string& IdSignature, const std::string& IdAttr,
                      const std::string& IdSignatureValue) override;
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) override;
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                           const std::string& SignatureNode, const std::string& SelectionNamespaces,
                           const std::string& IdSignature, const std::string& IdAttr) override;
  virtual void VerificarValoresPadrao(std::string& SignatureNode, std::string& SelectionNamespaces);

private:
  void InicializarLibXml2();
  bool FLibXml2Inicializada = false;
};

// libxml2 helpers shared by the signers of this library.
namespace libxml2_detail {
// Parses without network, external entities or DTD loading; null when not well
// formed. A `codificacao` given is the text's whatever its declaration says.
xmlDoc* LerXml(const std::string& xml, const char* codificacao = nullptr);
xmlNode* LookUpNode(xmlNode* start, const std::string& name, const char* ns = nullptr);
// Canonical XML 1.0 of the element (of the whole document for null or the root).
std::string CanonC14n(xmlDoc* doc, xmlNode* node);
// The document serialised as UTF-8, empty elements with start and end tags.
std::string Serializar(xmlDoc* doc);
// The message followed by libxml2's last error, when there is one.
std::string MensagemDetalhada(const std::string& msg);
// Removes CR and LF from every text and CDATA node below n and its siblings.
void TirarQuebrasDeLinha(xmlNode* n);
}  // namespace libxml2_detail

}  // namespace dfe
