/*
 * Checks the signature element that the program writes, with xmlsec1 as outside signer and
 * verifier. A template from SignatureElement goes into an unsigned document, xmlsec1 fills it,
 * TLeitor reads the values back and TSignature writes the element anew, which has to verify again.
 * The fixture makes its key pair in SetUp, before any signing or checking, and passes text to the
 * tools through files in one temporary folder. The tests without the fixture look at the model's
 * text, copying and limits in memory.
 */
#include "dfe/ssl/signature.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dfe/util.h"
#include "dfe/xml/reader.h"
#include "platform/util/files/files.h"
#include "support/command.h"
#include "support/temp_dir.h"

using namespace dfe;
using testing::HasSubstr;

namespace {

int Executar(const std::string& cmd, std::string* saida = nullptr) {
  auto r = test_support::RunShell(cmd);
  if (saida) *saida = r.output;
  return r.status;
}

class SignatureXmlsec : public testing::Test {
protected:
  void SetUp() override {
    // -nodes leaves the key without a password, so xmlsec1 can read it with no prompt. The
    // self-signed certificate has to last just for the run.
    ASSERT_EQ(Executar("openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + P("key.pem") + "' -out '" +
                       P("cert.pem") + "' -subj /CN=Teste -days 2"),
              0);
  }
  std::string P(const std::string& nome) const { return tmp.path + "/" + nome; }

  // Signs the template with xmlsec1; the signed text.
  std::string Assinar(const std::string& xml) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before xmlsec1 opens it.
    std::ofstream(P("in.xml"), std::ios::binary) << xml;
    std::string out;
    // The certificate after the comma is the one that goes into KeyInfo. --id-attr declares Id as
    // an ID attribute of infCte; with no DTD, xmlsec1 could not resolve the "#CTe..." reference
    // otherwise.
    int rc = Executar("xmlsec1 --sign --privkey-pem '" + P("key.pem") + "," + P("cert.pem") + "' --id-attr:Id " + kIdAttr +
                          " --output '" + P("signed.xml") + "' '" + P("in.xml") + "'",
                      &out);
    EXPECT_EQ(rc, 0) << out;
    return *platform::util::ReadFileBytes(P("signed.xml"));
  }
  bool Verificar(const std::string& xml, std::string& out) {
    std::ofstream(P("check.xml"), std::ios::binary) << xml;
    return Executar("xmlsec1 --verify --pubkey-cert-pem '" + P("cert.pem") + "' --id-attr:Id " + kIdAttr + " '" +
                        P("check.xml") + "'",
                    &out) == 0;
  }

  static constexpr const char* kIdAttr = "http://www.portalfiscal.inf.br/cte:infCte";
  // The end tag of CTe is not part of the text: callers append the Signature and then the end tag,
  // so the Signature becomes the last child of the root.
  static constexpr const char* kDoc =
      "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe35240311222333000181570010000001231102030401\" "
      "versao=\"4.00\"><ide><cUF>35</cUF><natOp>Frete</natOp></ide></infCte>";
  test_support::TempDir tmp;
};

}  // namespace

// The template is filled by an outside signer, and the element our model writes
// back from the values read verifies again, for SHA-1 and SHA-256 alike.
TEST_F(SignatureXmlsec, TemplateSignsAndModelWritesItBack) {
  for (TSSLDgst dgst : {TSSLDgst::dgstSHA1, TSSLDgst::dgstSHA256}) {
    SCOPED_TRACE(static_cast<int>(dgst));
    std::string id = EncontrarURI(kDoc, "infCte");
    std::string assinado = Assinar(std::string(kDoc) + SignatureElement(id, true, "", dgst) + "</CTe>");
    std::string out;
    ASSERT_TRUE(Verificar(assinado, out)) << out;
    ASSERT_TRUE(XmlEstaAssinado(assinado));

    TLeitor l;
    l.Arquivo = assinado;
    ASSERT_FALSE(l.rExtrai(1, "Signature").empty());
    TSignature s;
    // The digest is set by hand and has to match the one used for signing, because it picks the
    // algorithm names inside SignedInfo.
    s.Digest = dgst;
    s.URI = l.rAtributo("URI", "Reference");
    s.DigestValue = l.rCampo(TpcnTipoCampo::tcStr, "DigestValue").AsString();
    s.SignatureValue = l.rCampo(TpcnTipoCampo::tcStr, "SignatureValue").AsString();
    s.X509Certificate = l.rCampo(TpcnTipoCampo::tcStr, "X509Certificate").AsString();
    EXPECT_EQ(s.URI, "#" + id);
    // False reports an alert but does not stop the writing: the complete text is used just below.
    EXPECT_FALSE(s.GerarXML());  // a real certificate is longer than the field's 999 characters
    EXPECT_THAT(s.Gerador.ListaDeAlertas.back(), HasSubstr("Tamanho maior que o máximo permitido"));

    // SignatureValue covers SignedInfo, so the model must reproduce it as the template had it; one
    // extra space between its tags would break the signature although the digest still matched.
    std::string reescrito = std::string(kDoc) + s.Gerador.ArquivoFormatoXML + "</CTe>";
    EXPECT_TRUE(Verificar(reescrito, out)) << out << "\n" << reescrito;

    // The same values under the other digest's names must not verify.
    TSignature errada;
    errada.Assign(s);
    // Set after Assign so that nothing copied can override it.
    errada.Digest = dgst == TSSLDgst::dgstSHA1 ? TSSLDgst::dgstSHA256 : TSSLDgst::dgstSHA1;
    errada.GerarXML();
    EXPECT_FALSE(Verificar(std::string(kDoc) + errada.Gerador.ArquivoFormatoXML + "</CTe>", out));
  }
}

TEST(TSignature, EmptyModelIsOneLine) {
  TSignature s;
  EXPECT_TRUE(s.GerarXML());
  EXPECT_EQ(s.Gerador.ArquivoFormatoXML,
            "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
            "<Reference URI=\"\"><Transforms>"
            "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
            "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
            "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");
  // Written again, the text is replaced, not appended.
  EXPECT_TRUE(s.GerarXML());
  // The search starts at 1 to skip the tag at the start; a second hit would mean that the text was
  // appended.
  EXPECT_EQ(s.Gerador.ArquivoFormatoXML.find("<Signature xmlns", 1), std::string::npos);
}

TEST(TSignature, ValuesUnescapedAssignAndClear) {
  TSignature s;
  s.URI = "#CTe1";
  s.DigestValue = "ab+/cd==";
  s.SignatureValue = "x+y/z=";
  s.X509Certificate = "MII+/=";
  s.Gerador.Opcoes.IdentarXML = true;
  EXPECT_TRUE(s.GerarXML());
  EXPECT_THAT(s.Gerador.ArquivoFormatoXML, HasSubstr("<DigestValue>ab+/cd==</DigestValue>"));
  EXPECT_THAT(s.Gerador.ArquivoFormatoXML, HasSubstr("<Reference URI=\"#CTe1\">"));

  TSignature c;
  c.Assign(s);
  EXPECT_EQ(c.URI, s.URI);
  EXPECT_EQ(c.DigestValue, s.DigestValue);
  EXPECT_EQ(c.SignatureValue, s.SignatureValue);
  EXPECT_EQ(c.X509Certificate, s.X509Certificate);
  // Assign copies the values, but neither this option nor the generated text.
  EXPECT_FALSE(c.Gerador.Opcoes.IdentarXML);
  EXPECT_EQ(c.Gerador.ArquivoFormatoXML, "");
  c.Clear();
  EXPECT_EQ(c.URI + c.DigestValue + c.SignatureValue + c.X509Certificate, "");

  TSignature longo;
  // 1200 characters exceed the field's limit of 999, which gives an alert, but the value is
  // written in full.
  longo.X509Certificate = std::string(1200, 'A');
  EXPECT_FALSE(longo.GerarXML());
  EXPECT_THAT(longo.Gerador.ArquivoFormatoXML, HasSubstr(std::string(1200, 'A') + "</X509Certificate>"));
  EXPECT_THAT(longo.Gerador.ArquivoFormatoXML, testing::EndsWith("</Signature>"));
}
