// Loading the company certificate through the main road's provider (the
// store layer) and through the OpenSSL one: by serial, from PFX data and from
// a PFX file; the data read from it; the failures a user meets.
#include <gtest/gtest.h>

#include <functional>

#include "dfe/ssl/facade.h"
#include "dfe/support/ssl_test_support.h"
#include "dfe/ssl/providers/crypt_wincrypt.h"
#include "platform/util/dates/datetime.h"

using namespace dfe;
using dfe_test::TStoreTemporaria;
using dunel::test::PkiFile;
using dunel::test::PkiRead;
using dunel::test::PkiText;
using platform::certstore::TKeyKind;

namespace {

// Returns the text of the exception thrown by f. The marker returned when f succeeds makes a
// missing failure show up as a plain text mismatch, and an exception not derived from
// std::exception passes through to the test runner.
std::string Msg(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no exception>";
}

enum class Via { Serie, Dados, Arquivo };

struct Caso {
  TSSLCryptLib lib;
  Via via;
  const char* nome;
};

// A new fixture, with its own temporary store, is built for each test and each Caso, so
// certificates imported by one case are not left for the next.
class CarregarTest : public ::testing::TestWithParam<Caso> {
protected:
  // The expired-certificate test compares a local time: midnight UTC must read as 21:00 of the day
  // before, which needs a zone three hours behind UTC whatever the machine's own setting.
  dfe_test::TFusoHorario fuso;
  // Tells the facade where the certificate is and its password, but loads nothing itself: the
  // tests either call CarregarCertificado or let the first getter do the reading. For Via::Serie
  // the PFX is first imported into st, and the serial that Importar returns is what the facade
  // will look up.
  void Nomear(TDFeSSL& ssl, const std::string& cert) {
    ssl.SetSSLCryptLib(GetParam().lib);
    switch (GetParam().via) {
      case Via::Serie: ssl.SetNumeroSerie(st.Importar(cert + ".pfx")); break;
      case Via::Dados: ssl.SetDadosPFX(PkiRead(cert + ".pfx")); break;
      case Via::Arquivo: ssl.SetArquivoPFX(PkiFile(cert + ".pfx")); break;
    }
    ssl.SetSenha(dunel::test::kPkiPassword);
  }
  TStoreTemporaria st;
};

}  // namespace

TEST_P(CarregarTest, CompanyCertificateData) {
  TDFeSSL ssl;
  Nomear(ssl, "empresa");
  ssl.CarregarCertificado();
  EXPECT_TRUE(ssl.GetCertificadoLido());
  const TDadosCertificado& d = ssl.DadosCertificado();
  EXPECT_EQ(d.NumeroSerie, PkiText("empresa.serial"));
  EXPECT_EQ(d.RazaoSocial, "EMPRESA TESTE LTDA");
  EXPECT_EQ(d.CNPJ, "12345678000195");
  EXPECT_EQ(d.Certificadora, "AC Teste Dunel");
  EXPECT_EQ(d.Tipo, TSSLTipoCertificado::tpcA1);
  EXPECT_EQ(d.ThumbPrint.size(), 40u);
  EXPECT_FALSE(d.DERBase64.empty());
  // Both comparisons use the clock, so they hold only while today lies within the validity of the
  // certificate in empresa.pfx.
  EXPECT_GT(d.DataVenc, platform::util::Now());
  EXPECT_LT(d.DataInicioValidade, platform::util::Now());
  // The difference of two dates is in days: two years of 365 days make 730, and the tolerance of 1
  // also admits the 731 days of a span with a leap day.
  EXPECT_NEAR(static_cast<double>(d.DataVenc - d.DataInicioValidade), 730.0, 1.0);
}

TEST_P(CarregarTest, CnpjFromTheExtensionAndCpfHolder) {
  TDFeSSL ssl;
  Nomear(ssl, "empresa_filial");
  EXPECT_EQ(ssl.CertCNPJ(), "12345678000276");  // not in the subject: from 2.16.76.1.3.3
  EXPECT_EQ(ssl.CertRazaoSocial(), "EMPRESA TESTE LTDA FILIAL");
  // A second facade, so that nothing read from the first certificate can answer for this one. In
  // the serial cases both certificates then sit in the same store.
  TDFeSSL pf;
  Nomear(pf, "cpf");
  EXPECT_EQ(pf.CertCNPJ(), "12345678909");
  EXPECT_EQ(pf.CertRazaoSocial(), "FULANO DE TAL");
}

// An expired certificate must not raise on reading: the caller gets its dates and holder and can
// judge the validity itself.
TEST_P(CarregarTest, ExpiredCertificateIsReadWithItsValidity) {
  TDFeSSL ssl;
  Nomear(ssl, "vencido");
  // Valid until 2021-01-01 00:00 UTC: 21:00 of the day before in São Paulo.
  EXPECT_EQ(platform::util::FormatDateTime("dd/mm/yyyy hh:nn", ssl.CertDataVenc()), "31/12/2020 21:00");
  EXPECT_LT(ssl.CertDataVenc(), platform::util::Now());
  EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
}

TEST_P(CarregarTest, SignatureOfTheQrCodeKindVerifiesWithOpenssl) {
  TDFeSSL ssl;
  Nomear(ssl, "empresa");
  const std::string chave = "35240312345678000195570010000001231000000016";
  // With the last argument true the result is a signature made with the private key, not the bare
  // digest: SHA-1 alone would give 20 bytes, a 2048-bit RSA key gives 256.
  const std::string sig = ssl.CalcHash(chave, TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary, true);
  ASSERT_EQ(sig.size(), 256u);
  // The facade checks its own signature first. That alone could hide an error common to signing
  // and checking, so the openssl command below repeats the check with the public key from the PEM
  // file.
  EXPECT_TRUE(ssl.ValidarHash(chave, TSSLDgst::dgstSHA1, sig, true));
  dunel::test::TempDir tmp;
  dfe_test::WriteFile(tmp.file("d"), chave);
  dfe_test::WriteFile(tmp.file("s"), sig);
  std::string out;
  // The <( ) form is process substitution, which bash has and a plain POSIX shell lacks, so
  // RunCommand depends on such a shell. Exit code 0 means verified; the command's output is
  // printed otherwise.
  EXPECT_EQ(dunel::test::RunCommand("openssl dgst -sha1 -verify <(openssl x509 -in " + PkiFile("empresa.pem") +
                                        " -pubkey -noout) -signature " + tmp.file("s") + " " + tmp.file("d"),
                                    &out),
            0)
      << out;
}

// Not each library is paired with each source: Capicom has no case from data and OpenSSL none by
// serial. The nome field becomes the test's suffix, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Roads, CarregarTest,
                         ::testing::Values(Caso{TSSLCryptLib::cryWinCrypt, Via::Serie, "WinCryptSerie"},
                                           Caso{TSSLCryptLib::cryWinCrypt, Via::Dados, "WinCryptDados"},
                                           Caso{TSSLCryptLib::cryWinCrypt, Via::Arquivo, "WinCryptArquivo"},
                                           Caso{TSSLCryptLib::cryCapicom, Via::Serie, "CapicomSerie"},
                                           Caso{TSSLCryptLib::cryCapicom, Via::Arquivo, "CapicomArquivo"},
                                           Caso{TSSLCryptLib::cryOpenSSL, Via::Dados, "OpenSSLDados"},
                                           Caso{TSSLCryptLib::cryOpenSSL, Via::Arquivo, "OpenSSLArquivo"}),
                         [](const auto& info) { return std::string(info.param.nome); });

// One facade goes through the WinCrypt failures in turn, so each setter must also displace the
// source named before it; a leftover PFX would give the wrong message in the next step.
TEST(Certificado, FailuresAUserMeets) {
  TStoreTemporaria st;
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  ssl.SetDadosPFX(PkiRead("empresa.pfx"));
  ssl.SetSenha("senha-errada");
  const std::string msg = Msg([&] { ssl.CarregarCertificado(); });
  EXPECT_EQ(msg, "PFXDataToCertContextWinApi: Senha informada está errada");
  EXPECT_EQ(msg.find("senha-errada"), std::string::npos);

  // The wrong password is still set here, yet the message is about the data: content that is no
  // PFX is reported as such before the password matters.
  ssl.SetDadosPFX("isto nao e um pfx");
  EXPECT_EQ(Msg([&] { ssl.CarregarCertificado(); }), "PFXDataToCertContextWinApi: DadosPFX informado não são válidos");

  ssl.SetArquivoPFX("/nao/existe.pfx");
  EXPECT_EQ(Msg([&] { ssl.CarregarCertificado(); }), "Arquivo: /nao/existe.pfx não encontrado");

  ssl.SetNumeroSerie("00AA");
  EXPECT_EQ(Msg([&] { ssl.CarregarCertificado(); }), "Certificado Série: \"00AA\", não encontrado!");

  // The store is opened before the serial is searched, so the failure names the store and not
  // certificate 00AB.
  ssl.StoreName = "Outra";
  ssl.SetNumeroSerie("00AB");
  EXPECT_EQ(Msg([&] { ssl.CarregarCertificado(); }), "TDFeWinCrypt. Erro ao abrir StoreName: Outra Location: 2");

  TDFeSSL os;
  os.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  os.SetDadosPFX(PkiRead("empresa.pfx"));
  os.SetSenha("senha-errada");
  const std::string m2 = Msg([&] { os.CarregarCertificado(); });
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // prefix and leaves the rest of the message free.
  EXPECT_EQ(m2.rfind("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\n", 0), 0u) << m2;
  EXPECT_EQ(m2.find("senha-errada"), std::string::npos);
}

TEST(Certificado, StoreKeyNeedsTheCertificatePassword) {
  TStoreTemporaria st;
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  const std::string serie = st.Importar("empresa.pfx");
  ssl.SetNumeroSerie(serie);
  ssl.SetSenha("errada");
  EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA1);  // data need no key
  // Which certificate could not be opened, and why.
  EXPECT_EQ(Msg([&] { ssl.CalcHash(std::string("x"), TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa, true); }),
            "O recipiente da chave não pôde ser aberto (certificado série " + serie + ", " + ssl.CertSubjectName() +
                "): A senha do certificado não confere. , erro: $80090016");
  ssl.SetSenha("");
  EXPECT_NE(Msg([&] { ssl.CalcHash(std::string("x"), TSSLDgst::dgstSHA1, TSSLHashOutput::outHexa, true); })
                .find("): A senha do certificado não foi informada. , erro: $80090016"),
            std::string::npos);
}

// With a hardware key the wrong PIN fails on loading already, where a software key fails only on
// signing. The order matters: fail, set the PIN again, load, use, unload.
TEST(Certificado, TokenPinRoad) {
  TStoreTemporaria st;
  const std::string serie = st.Importar("empresa.pfx", TKeyKind::Hardware);
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  ssl.SetNumeroSerie(serie);
  ssl.SetSenha("0000");
  EXPECT_EQ(Msg([&] { ssl.CarregarCertificado(); }),
            "O cartão não pode ser acessado porque o PIN errado foi apresentado.");
  EXPECT_EQ(ssl.Senha(), "");  // not tried again
  ssl.SetSenha(dunel::test::kPkiPassword);
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.CertTipo(), TSSLTipoCertificado::tpcA3);
  // The list is reached through the class, not the facade, and holds the serial followed by a
  // comma from the load until DescarregarCertificado.
  EXPECT_NE(TDFeWinCrypt::CertificadosA3ComPin().find(serie + ","), std::string::npos);
  EXPECT_EQ(ssl.CalcHash(std::string("x"), TSSLDgst::dgstSHA256, TSSLHashOutput::outBinary, true).size(), 256u);
  try {
    ssl.SSLCryptClass().GetCertPFXData();
    FAIL();
  } catch (const EVAZaDFeExceptionNoPrivateKey& e) {
    EXPECT_STREQ(e.what(), "Certificado não permite Exportar Chave Privada.");
  }
  ssl.DescarregarCertificado();
  EXPECT_EQ(TDFeWinCrypt::CertificadosA3ComPin().find(serie + ","), std::string::npos);
}

TEST(Certificado, PickerAndStoreListing) {
  TStoreTemporaria st;
  const std::string a = st.Importar("empresa.pfx");
  const std::string b = st.Importar("cpf.pfx");
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  ssl.SetSenha(dunel::test::kPkiPassword);
  ssl.LerCertificadosStore();
  ASSERT_EQ(ssl.ListaCertificados().Count(), 2);
  // Listing leaves the kind undetermined; a certificate that is loaded reports tpcA1 or tpcA3.
  EXPECT_EQ(ssl.ListaCertificados().Items(0).Tipo, TSSLTipoCertificado::tpcDesconhecido);

  std::string titulo;
  // The picker is a global hook that captures titulo and b by reference, so it has to be removed
  // before they go out of scope. It answers with an index into r.Certificates, or nullopt for no
  // choice.
  platform::certstore::SetPicker([&](const platform::certstore::TPickerRequest& r) -> std::optional<size_t> {
    titulo = r.Title;
    for (size_t i = 0; i < r.Certificates.size(); ++i)
      if (r.Certificates[i].SerialNumber() == b) return i;
    return std::nullopt;
  });
  EXPECT_EQ(ssl.SelecionarCertificado(), b);
  EXPECT_EQ(titulo, "Selecione um Certificado");
  EXPECT_EQ(ssl.NumeroSerie(), b);
  EXPECT_EQ(ssl.CertRazaoSocial(), "FULANO DE TAL");
  platform::certstore::SetPicker(nullptr);
  EXPECT_EQ(ssl.SelecionarCertificado(), "");  // cancelled
  (void)a;
}

TEST(Certificado, PfxOfAStoreCertificateCarriesKeyAndChain) {
  TStoreTemporaria st;
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  ssl.SetNumeroSerie(st.Importar("empresa.pfx"));
  ssl.SetSenha(dunel::test::kPkiPassword);
  // The exported PFX is protected with the facade's current password, which is why the same one
  // opens it again below. Two certificates are expected: the company's own and one from its chain.
  const std::string pfx = ssl.SSLCryptClass().GetCertPFXData();
  auto m = platform::certstore::TMemoryStore::FromPFX(pfx, dunel::test::kPkiPassword);
  EXPECT_EQ(m.Certificates().size(), 2u);
  EXPECT_NE(ssl.GetCertContextWinApi(), nullptr);
  EXPECT_NE(ssl.GetCertContextWinApi()->Key->Handle(), nullptr);
}
