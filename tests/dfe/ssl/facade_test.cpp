// The security facade: certificate naming, the password, digests and HMAC
// against openssl, the CNPJ check, provider selection and HTTP sends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "dfe/ssl/facade.h"
#include "dfe/support/ssl_test_support.h"
#include "platform/util/crypto/crypto.h"

using namespace dfe;
using dfe_test::TStoreTemporaria;
using dunel::test::RunCommand;
using dunel::test::ShellQuote;
using dunel::test::TempDir;

namespace {

// Returns the exception's text so that it can be compared directly. A call that does not throw
// gives a marker that matches none of the expected messages.
std::string Msg(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no exception>";
}

// openssl's digest or HMAC of a file, as uppercase hex.
std::string OpenSSLDgst(const std::string& alg, const std::string& file, const std::string& hmacKey = "") {
  std::string out;
  // With -r the digest comes first, followed by a space, so the text up to the first space is the
  // hex value.
  std::string cmd = "openssl dgst -" + alg + " -r ";
  if (!hmacKey.empty()) cmd += "-hmac " + ShellQuote(hmacKey) + " ";
  EXPECT_EQ(RunCommand(cmd + ShellQuote(file), &out), 0) << out;
  std::string hex = out.substr(0, out.find(' '));
  // The cast is needed because toupper is undefined for negative char values. Capitals match the
  // form CalcHash gives for outHexa.
  for (auto& c : hex) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return hex;
}

// The name serves both as the openssl option and as the suffix of the test's name.
struct DigestCase {
  TSSLDgst dgst;
  const char* name;
};

class DigestTest : public ::testing::TestWithParam<DigestCase> {};

}  // namespace

TEST_P(DigestTest, CalcHashAndCalcHMACAgreeWithOpensslDgst) {
  TempDir tmp;
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  // 70000 bytes: more than two read blocks; and keys shorter and longer than the block.
  std::string data;
  for (int i = 0; i < 70000; ++i) data += static_cast<char>('a' + i % 26);
  dfe_test::WriteFile(tmp.file("data"), data);
  // The reference value comes from a separate program, so an error shared by the facade's own
  // functions cannot hide.
  const std::string hex = OpenSSLDgst(GetParam().name, tmp.file("data"));
  EXPECT_EQ(ssl.CalcHash(data, GetParam().dgst, TSSLHashOutput::outHexa), hex);
  // Compares two ways to the same bytes: the file read as binary against the in-memory data as
  // Base64, decoded.
  EXPECT_EQ(ssl.CalcHashArquivo(tmp.file("data"), GetParam().dgst, TSSLHashOutput::outBinary),
            platform::util::DecodeBase64(ssl.CalcHash(data, GetParam().dgst, TSSLHashOutput::outBase64)));
  // ValidarHash takes the digest in binary form. One extra byte of data must make it fail.
  EXPECT_TRUE(ssl.ValidarHash(data, GetParam().dgst, ssl.CalcHash(data, GetParam().dgst, TSSLHashOutput::outBinary)));
  EXPECT_FALSE(ssl.ValidarHash(data + "x", GetParam().dgst,
                               ssl.CalcHash(data, GetParam().dgst, TSSLHashOutput::outBinary)));

  // The HMAC block is 64 bytes for SHA-1 and SHA-256 and 128 for SHA-512. Length 5 is below both,
  // 64 fills the smaller block exactly, 100 exceeds only the smaller one, and 129 exceeds both, so
  // that key is hashed first for every digest.
  for (const std::string& key : {std::string("chave"), std::string(64, 'k'), std::string(100, 'K'), std::string(129, 'z')}) {
    EXPECT_EQ(platform::util::ToHex(ssl.CalcHMAC(data, key, GetParam().dgst), true),
              OpenSSLDgst(GetParam().name, tmp.file("data"), key))
        << "key length " << key.size();
  }
}

INSTANTIATE_TEST_SUITE_P(Digests, DigestTest,
                         ::testing::Values(DigestCase{TSSLDgst::dgstSHA1, "sha1"},
                                           DigestCase{TSSLDgst::dgstSHA256, "sha256"},
                                           DigestCase{TSSLDgst::dgstSHA512, "sha512"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Facade, DigestArgumentsAndUnsupportedDigests) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  // The cast picks the stream overload, since a bare nullptr would not say which one is meant.
  EXPECT_EQ(Msg([&] { ssl.CalcHash(static_cast<std::istream*>(nullptr), TSSLDgst::dgstSHA1); }), "Stream inválido");
  EXPECT_EQ(Msg([&] { ssl.CalcHash(std::string(), TSSLDgst::dgstSHA1); }), "Stream vazio");
  EXPECT_EQ(Msg([&] { ssl.ValidarHash(std::string("x"), TSSLDgst::dgstSHA1, ""); }), "Hash vazio");
  EXPECT_EQ(Msg([&] { ssl.CalcHash(std::string("x"), TSSLDgst::dgstRMD160); }),
            "Digest dgstRMD160 não suportado em TDFeWinCrypt");
  // This refusal differs from the one for dgstRMD160: it carries an error code after the
  // algorithm's name.
  EXPECT_EQ(Msg([&] { ssl.CalcHash(std::string("x"), TSSLDgst::dgstMD2); }),
            "O Provedor de Criptografia não suporta o algoritmo: dgstMD2 , erro: $80090008");
  // No cryptography library was chosen here, so the base class answers, and its class name appears
  // in the message.
  TDFeSSL nenhum;
  EXPECT_EQ(Msg([&] { nenhum.CalcHash(std::string("x"), TSSLDgst::dgstSHA1); }),
            "\"CalcHash\" não suportado em: TDFeSSLCryptClass");
}

TEST(Facade, CertificateNamesExcludeEachOther) {
  TDFeSSL ssl;
  ssl.SetNumeroSerie(" 1f c3 ab ");
  EXPECT_EQ(ssl.NumeroSerie(), "1FC3AB");
  // Naming the certificate in one way drops the earlier way, so the facade does not have to choose
  // between two.
  ssl.SetArquivoPFX("/tmp/x.pfx");
  EXPECT_EQ(ssl.NumeroSerie(), "");
  ssl.SetDadosPFX("bytes");
  EXPECT_EQ(ssl.ArquivoPFX(), "");
  ssl.SetURLPFX("https://example.invalid/c.pfx");
  EXPECT_EQ(ssl.DadosPFX(), "");
  ssl.SetArquivoPFX("/tmp/cache.pfx");  // the address keeps its cache file
  EXPECT_EQ(ssl.URLPFX(), "https://example.invalid/c.pfx");
  // A serial number clears the address together with its cache file.
  ssl.SetNumeroSerie("AB");
  EXPECT_EQ(ssl.URLPFX(), "");
  EXPECT_EQ(ssl.ArquivoPFX(), "");

  TDFeSSL vazio;
  // A provider is selected, so the failure comes from the missing certificate name alone.
  vazio.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  EXPECT_EQ(Msg([&] { vazio.CarregarCertificado(); }),
            "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
}

TEST(Facade, PasswordIsHeldScrambledAndReadBack) {
  TDFeSSL ssl;
  ssl.SetSenha("segredo-1234");
  EXPECT_EQ(ssl.Senha(), "segredo-1234");
  // Nothing of the facade's memory holds the text in the clear.
  const char* begin = reinterpret_cast<const char*>(&ssl);
  EXPECT_EQ(std::string(begin, sizeof(TDFeSSL)).find("segredo"), std::string::npos);
  // An empty password has to read back as empty, not as the previous one.
  ssl.SetSenha("");
  EXPECT_EQ(ssl.Senha(), "");
}

TEST(Facade, CnpjCheckComparesTheCompanyRoot) {
  TStoreTemporaria st;
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  ssl.SetDadosPFX(dunel::test::PkiRead("empresa.pfx"));
  ssl.SetSenha(dunel::test::kPkiPassword);
  // The certificate is for 12345678000195, and the first eight digits are what counts.
  // 12345678000276 differs only in branch and check digits and passes, while 11444777000161 has
  // another root and is refused.
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("12.345.678/0001-95"));
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("12345678000276"));  // a branch
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("1234567800019"));   // 13 digits: not checked
  EXPECT_EQ(Msg([&] { ssl.ValidarCNPJCertificado("11444777000161"); }),
            "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
  // The root matches, but the check digits 00 are wrong (95 belongs to this branch), so the number
  // itself is rejected with a different message.
  EXPECT_EQ(Msg([&] { ssl.ValidarCNPJCertificado("12345678000100"); }).rfind("Erro CNPJ Documento: ", 0), 0u);

  TDFeSSL cpf;  // a CPF holder's certificate skips the check
  cpf.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  cpf.SetDadosPFX(dunel::test::PkiRead("cpf.pfx"));
  cpf.SetSenha(dunel::test::kPkiPassword);
  // The same number was refused above for the company certificate.
  EXPECT_NO_THROW(cpf.ValidarCNPJCertificado("11444777000161"));
}

TEST(Facade, ProviderSelection) {
  TDFeSSL ssl;
  ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
  EXPECT_STREQ(ssl.SSLXmlSignClass().ClassName(), "TDFeSSLXmlSignLibXml2");
  // The failed call still replaces the signer: the LibXml2 one chosen before is gone, and the base
  // class takes its place. Code that catches this error must select a signer again before signing.
  EXPECT_EQ(Msg([&] { ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsXmlSec); }),
            "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou {$DEFINE DFE_SEM_XMLSEC}");
  // Still usable afterwards, with the base signer.
  EXPECT_STREQ(ssl.SSLXmlSignClass().ClassName(), "TDFeSSLXmlSignClass");
  // The base signer can be called, but it throws.
  EXPECT_EQ(Msg([&] { ssl.Assinar("<a/>", "a", "a"); }), "TDFeSSLXmlSignClass.Assinar, não implementado");
  ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  EXPECT_STREQ(ssl.SSLCryptClass().ClassName(), "TDFeOpenSSL");
  ssl.SetSSLCryptLib(TSSLCryptLib::cryCapicom);
  EXPECT_STREQ(ssl.SSLCryptClass().ClassName(), "TDFeCapicom");
  EXPECT_EQ(Msg([&] { TDFeSSL b; b.LerCertificadosStore(); }), "\"LerCertificadosStore\" não suportado em: TDFeSSLCryptClass");
}

// ---- HTTP: a stand-in transport answering from memory ----------------------------------

namespace {

// The answers are static because the facade creates and owns its transport objects: a test sets
// them, and reads the last body sent, without holding an instance.
struct FakeHttp : TDFeSSLHttpClass {
  static inline int status = 200;
  static inline std::string body = "<ok/>";
  static inline int delayMs = 0;
  static inline std::string lastBody;
  explicit FakeHttp(TDFeSSL& s) : TDFeSSLHttpClass(s) {}
  const char* ClassName() const override { return "FakeHttp"; }
  std::unique_ptr<TDFeSSLHttpClass> NewInstance(TDFeSSL& s) const override { return std::make_unique<FakeHttp>(s); }
  void Execute() override {
    TDFeSSLHttpClass::Execute();
    lastBody = DataReq;
    // Sleeps in steps of 10 ms and looks at the abort flag between them, so a 3000 ms delay ends
    // shortly after Abortar instead of running to its end.
    for (int i = 0; i < delayMs / 10 && !aborted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    HTTPResultCode = status;
    DataResp = body;
  }
  void Abortar() override { aborted = true; }
  // Atomic because Abortar may be called from another thread while Execute is sleeping.
  std::atomic<bool> aborted{false};
};

struct HttpTest : ::testing::Test {
  void SetUp() override {
    // Registration has to come before SetSSLHttpLib below, which looks up the factory for
    // httpIndy.
    RegisterSSLHttpClass(TSSLHttpLib::httpIndy, [](TDFeSSL& s) { return std::make_unique<FakeHttp>(s); });
    // The statics outlive each test, so they are put back here; otherwise a status or delay would
    // leak into the next one.
    FakeHttp::status = 200;
    FakeHttp::body = "<ok/>";
    FakeHttp::delayMs = 0;
    ssl.UseCertificateHTTP = false;
    ssl.SetSSLHttpLib(TSSLHttpLib::httpIndy);
  }
  TDFeSSL ssl;
};

}  // namespace

TEST_F(HttpTest, StatusCheckAndItsMessage) {
  EXPECT_EQ(ssl.Enviar("<a/>", "https://h/ws", "acao"), "<ok/>");
  EXPECT_EQ(FakeHttp::lastBody, "<a/>");
  FakeHttp::status = 500;
  FakeHttp::body = "falhou";
  // With the last argument false the body is returned whatever the status is. Left at its default,
  // the same answer throws, and the message carries status, address and body.
  EXPECT_EQ(ssl.Enviar("<a/>", "https://h/ws", "acao", "", "", false), "falhou");
  EXPECT_EQ(Msg([&] { ssl.Enviar("<a/>", "https://h/ws", "acao"); }),
            "Erro Interno: 0\r\nErro HTTP: 500\r\nURL: https://h/ws\r\n\r\nfalhou");
  // The status stays readable after the exception.
  EXPECT_EQ(ssl.HTTPResultCode(), 500);
}

TEST_F(HttpTest, ThreadedSendAnswersOrTimesOut) {
  ssl.TimeOutPorThread = true;
  ssl.TimeOut = 1500;
  EXPECT_EQ(ssl.Enviar("<a/>", "https://h/ws", ""), "<ok/>");
  // Twice the time allowed, so the wait has to end before the answer arrives.
  FakeHttp::delayMs = 3000;
  // A steady clock, so that a change of the system time cannot disturb the measurement.
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(Msg([&] { ssl.Enviar("<a/>", "https://h/ws", ""); }),
            "Timeout - Não foi possível obter a resposta do servidor");
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_LT(waited, std::chrono::milliseconds(1500));  // 1500 ms rounds down to one second
  // An empty message is refused with its own text and not reported as a timeout.
  EXPECT_EQ(Msg([&] { ssl.Enviar("", "https://h/ws", ""); }), "TDFeSendThread, parâmetros inválidos");
}

TEST_F(HttpTest, PfxAddressMustBeHttpsAndItsAnswerChecked) {
  TempDir tmp;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  ssl.SetSenha(dunel::test::kPkiPassword);
  ssl.SetURLPFX("http://example.invalid/c.pfx");
  EXPECT_EQ(Msg([&] { ssl.CarregarCertificado(); }), "Certificado obtido de http://example.invalid/c.pfx é inválido");
  ssl.SetURLPFX("https://example.invalid/c.pfx");
  // The https address gets as far as the request, so the error reports the HTTP status and not the
  // content.
  FakeHttp::status = 404;
  EXPECT_EQ(Msg([&] { ssl.CarregarCertificado(); }), "Http erro 404, baixando Certificado de https://example.invalid/c.pfx");
  FakeHttp::status = 200;
  FakeHttp::body = dunel::test::PkiRead("empresa.pfx");
  // Set after the address, which stays in place: the file now names where the download is stored.
  // The "cache" folder does not exist yet and is made while loading.
  ssl.SetArquivoPFX(tmp.file("cache/empresa.pfx"));
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.CertCNPJ(), "12345678000195");
  EXPECT_EQ(dfe_test::ReadFile(tmp.file("cache/empresa.pfx")), FakeHttp::body);  // the cache file

  // A cached certificate far from its end of validity is used without a download.
  FakeHttp::status = 500;
  ssl.SetURLPFX("https://example.invalid/c.pfx");
  ssl.SetArquivoPFX(tmp.file("cache/empresa.pfx"));
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.CertCNPJ(), "12345678000195");
}
