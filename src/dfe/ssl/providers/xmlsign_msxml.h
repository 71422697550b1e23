#pragma once
// The text-template signers: the template goes into the text first, the
// signature engine fills it, and the signed text is adjusted afterwards. The
// engine is libxml2 (a small layer in the .cpp), with the digests and the RSA
// signature of the facade's certificate provider.
#include <string>

#include "dfe/ssl/facade.h"

namespace dfe {

class TDFeSSLXmlSignMsXml : public TDFeSSLXmlSignClass {
public:
  explicit TDFeSSLXmlSignMsXml(TDFeSSL& ssl);
  const char* ClassName() const override { return "TDFeSSLXmlSignMsXml"; }

  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                      const std::string& SignatureNode, const std::string& SelectionNamespaces,
                      const std::string& IdSignature, const std::string& IdAttr,
                      const std::string& IdSignatureValue) override;
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) override;
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                           const std::string& SignatureNode, const std::string& SelectionNamespaces,
                           const std::string& IdSignature, const std::string& IdAttr) override;

  // Empty SignatureNode: ".//ds:Signature"; SelectionNamespaces always declares ds.
  void VerificarValoresPadrao(std::string& SignatureNode, std::string& SelectionNamespaces);

protected:
  // Template, signature, adjustment. With `capicom` the messages and the
  // certificate handling of the certificate-object road.
  std::string AssinarComum(const std::string& ConteudoXML, const std::string& docElement,
                           const std::string& SignatureNode, const std::string& SelectionNamespaces,
                           const std::string& IdSignature, const std::string& IdAttr,
                           const std::string& IdSignatureValue, bool capicom);
};

class TDFeSSLXmlSignMsXmlCapicom : public TDFeSSLXmlSignMsXml {
public:
  explicit TDFeSSLXmlSignMsXmlCapicom(TDFeSSL& ssl);
  const char* ClassName() const override { return "TDFeSSLXmlSignMsXmlCapicom"; }

  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                      const std::string& SignatureNode, const std::string& SelectionNamespaces,
                      const std::string& IdSignature, const std::string& IdAttr,
                      const std::string& IdSignatureValue) override;
};

}  // namespace dfe
