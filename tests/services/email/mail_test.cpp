// The mail component against a real SMTP server on 127.0.0.1 (aiosmtpd):
// plain, STARTTLS and SSL, the message read back by Python's own e-mail parser.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include "data/dm.h"
#include "platform/mail/smtp.h"
#include "services/servicos_teste.h"
#include "support/fake_authority/test_pki.h"

using namespace services_test;
using platform::mail::TMailStatus;
using platform::mail::TVAZaMailSMTP;

namespace {

// Sends messages through the SMTP component to a server process started for each case, then
// compares what the server stored with what was set. The certificates are made once and shared by
// the tests, while each test has its own temporary folder for the server's output. The server has
// to be started first, because Configura needs its port; after the send, LeMensagem reads the
// stored message back. Synchronous sends report failure by exception, the threaded one through
// callbacks.
struct TPkiComum {
  // Must stay declared before pki: members initialize in declaration order and pki's initializer
  // reads dir.path.
  test_support::TempDir dir;
  test_support::TTestPki pki = test_support::TTestPki::Make(dir.path, "1234");
};
// Built on the first call and reused afterwards, so the certificates are not generated again for
// each test or server.
TPkiComum& Pki() {
  static TPkiComum p;
  return p;
}

class MailTest : public ::testing::Test {
protected:
  // The trusted and the rogue certificate go out with the same key, so certConfiavel changes only
  // whether the client can verify the server. The caller owns the process through the returned
  // pointer.
  std::unique_ptr<TServidor> Servidor(const std::string& modo, bool certConfiavel = true) {
    auto& p = Pki().pki;
    return std::make_unique<TServidor>(dir_.path, std::vector<std::string>{
        "smtp", "--mode", modo, "--cert", certConfiavel ? p.ServerCert : p.RogueServerCert, "--key", p.ServerKey,
        "--user", "emissor@transportes.test", "--password", "s3nh@ certa", "--out", dir_.path});
  }
  // User and password repeat what Servidor gives the server, so a case that wants a refusal must
  // change them afterwards. "plain" leaves SetSSL and SetTLS both false; the other two modes turn
  // on exactly one.
  void Configura(TVAZaMailSMTP& m, int porta, const std::string& modo) {
    m.Host = "127.0.0.1";
    m.Port = porta;
    m.Username = "emissor@transportes.test";
    m.Password = "s3nh@ certa";
    m.From = "emissor@transportes.test";
    m.FromName = "Transportes Ávila";
    m.SetSSL = modo == "ssl";
    m.SetTLS = modo == "starttls";
    m.CABundleFile = Pki().pki.CA;
    m.Timeout = 10000;
    m.Attempts = 1;
  }
  // Output that is not JSON parses to an empty object, so a missing message shows up as failed
  // comparisons of empty fields and not as a crash.
  QJsonObject LeMensagem(int n = 1) {
    std::string eml = dir_.path + "/msg-" + std::to_string(n) + ".eml";
    std::string json = Saida(std::string(SERVICES_PYTHON3) + " " + SERVICES_SERVERS_SCRIPT + " dump " + eml);
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
  }
  // sha256sum prints the 64 hex digits first and the file name after them, hence the cut. The
  // quotes let the path hold blanks, but not a single quote.
  std::string Sha256(const std::string& f) { return Saida("sha256sum '" + f + "'").substr(0, 64); }

  test_support::TempDir dir_;
};

TEST_F(MailTest, CompanyTemplateWithTwoAttachmentsArrivesOverEachKindOfConnection) {
  std::string xml = dir_.Write("anexos/35200112345678000195570010000000011000000019-cte.xml",
                               "<cteProc versao=\"4.00\"><CTe/></cteProc>");
  std::string pdfBytes;
  // Steps of 7 run through all 256 byte values before repeating (i = 36 gives 252, i = 37 wraps to
  // 3), so the attachment holds zero bytes and line-break bytes that a text-mode transfer would
  // damage.
  for (int i = 0; i < 70000; ++i) pdfBytes.push_back(static_cast<char>(i * 7));
  std::string pdf = dir_.Write("anexos/35200112345678000195570010000000011000000019-cte.pdf", pdfBytes);
  const std::string pagina = data::PaginaEmailHTML("Segue o CT-e autorizado.\r\nAtenciosamente, <b>Expedição</b>");

  for (std::string modo : {"plain", "starttls", "ssl"}) {
    SCOPED_TRACE(modo);
    // The rounds share one folder. A port file left behind belongs to a server that is gone, and
    // an old msg-1.eml would let a round that delivered nothing pass.
    std::filesystem::remove(dir_.path + "/port");
    std::filesystem::remove(dir_.path + "/msg-1.eml");
    auto srv = Servidor(modo);
    TVAZaMailSMTP m;
    Configura(m, srv->Port(), modo);
    // Called after Configura, so the send also depends on Clear leaving host, port and login as
    // they were.
    m.Clear();
    m.AddAddress("tomador@cliente.test");
    m.SetSubject("CT-e nº 1 - Transportes Ávila");
    m.SetBody(pagina);
    m.AddAttachmentFile(xml);
    m.AddAttachmentFile(pdf);
    try {
      m.Send();
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    QJsonObject msg = LeMensagem();
    EXPECT_EQ(msg["subject"].toString().toStdString(), "CT-e nº 1 - Transportes Ávila");
    EXPECT_EQ(msg["from"].toString().toStdString(), "Transportes Ávila <emissor@transportes.test>");
    EXPECT_EQ(msg["to"].toString().toStdString(), "tomador@cliente.test");
    // The ten lines of the template, the message unchanged as the eighth.
    QString html = msg["html"].toString();
    // Line breaks are brought to one form before comparing, so the check is on the lines and not
    // on how the transport ended them.
    html.replace("\r\n", "\n");
    EXPECT_EQ(html.toStdString(),
              "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n<title>E-Mail</title>\n"
              "</head>\n<body>\nSegue o CT-e autorizado.\nAtenciosamente, <b>Expedição</b>\n</body>\n</html>");
    QJsonArray anexos = msg["attachments"].toArray();
    ASSERT_EQ(anexos.size(), 2);
    EXPECT_EQ(anexos[0].toObject()["name"].toString().toStdString(),
              "35200112345678000195570010000000011000000019-cte.xml");
    EXPECT_EQ(anexos[0].toObject()["sha256"].toString().toStdString(), Sha256(xml));
    EXPECT_EQ(anexos[1].toObject()["sha256"].toString().toStdString(), Sha256(pdf));
    EXPECT_EQ(anexos[1].toObject()["size"].toInt(), 70000);
  }
}

TEST_F(MailTest, WrongPasswordAndUntrustedCertificateGiveClearErrors) {
  struct Caso {
    std::string modo;
    bool confiavel;
    std::string senha, espera;
  };
  // Each case has a single fault: the first has a good certificate and a wrong password, the other
  // two the right password and the rogue certificate.
  for (const Caso& c : std::vector<Caso>{{"starttls", true, "errada", "usuário ou senha recusados"},
                                         {"starttls", false, "s3nh@ certa", "não é confiável"},
                                         {"ssl", false, "s3nh@ certa", "não é confiável"}}) {
    SCOPED_TRACE(c.modo + " " + c.espera);
    std::filesystem::remove(dir_.path + "/port");
    auto srv = Servidor(c.modo, c.confiavel);
    TVAZaMailSMTP m;
    Configura(m, srv->Port(), c.modo);
    m.Password = c.senha;
    m.AddAddress("tomador@cliente.test");
    m.SetSubject("x");
    m.SetBody("<p>x</p>");
    try {
      m.Send();
      // ADD_FAILURE records the failure and goes on, so the check for a delivered file below still
      // runs.
      ADD_FAILURE() << "sent";
    } catch (const platform::mail::EVAZaMailException& e) {
      std::string t = e.what();
      EXPECT_NE(t.find(c.espera), std::string::npos) << t;
      // Only the first case uses this password; there it proves that the error text does not
      // repeat it.
      EXPECT_EQ(t.find("errada"), std::string::npos) << "the password must not show";
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.path + "/msg-1.eml"));
  }
}

TEST_F(MailTest, OnItsOwnThreadTheStagesAndTheFailureArriveOnTheMainThread) {
  App();
  auto srv = Servidor("starttls");
  std::vector<TMailStatus> etapas;
  std::vector<std::string> erros;
  bool foraDoPrincipal = false;
  {
    // The inner block destroys the component before the final checks. The lists and the flag its
    // callbacks write to are declared outside, so they outlive it.
    TVAZaMailSMTP m;
    Configura(m, srv->Port(), "starttls");
    m.UseThread = true;
    m.OnMailProcess = [&](TMailStatus s) {
      // The |= keeps one call from a wrong thread on record even if later calls arrive on the
      // right one.
      foraDoPrincipal |= QThread::currentThread() != QCoreApplication::instance()->thread();
      etapas.push_back(s);
    };
    m.OnMailException = [&](const std::string& e) { erros.push_back(e); };
    m.AddAddress("tomador@cliente.test");
    m.SetSubject("assíncrono");
    m.SetBody("<p>ok</p>");
    m.Send();
    // The message was copied: changing it now does not change what goes.
    m.SetSubject("mudou depois");
    // The first job must be over before the password is changed and Send is called again;
    // otherwise the stages of both sends could mix.
    ASSERT_TRUE(Espera([&] { return !etapas.empty() && etapas.back() == TMailStatus::pmsDone; }));
    m.Password = "errada";
    m.Send();
    ASSERT_TRUE(Espera([&] { return !erros.empty(); }));
  }
  EXPECT_FALSE(foraDoPrincipal);
  EXPECT_EQ(etapas.front(), TMailStatus::pmsStartProcess);
  EXPECT_NE(std::find(etapas.begin(), etapas.end(), TMailStatus::pmsStartSends), etapas.end());
  EXPECT_EQ(etapas.back(), TMailStatus::pmsError);
  EXPECT_NE(erros[0].find("usuário ou senha"), std::string::npos);
  // The first message is the one read: it carries the subject set before Send, and the second send
  // failed at the login.
  EXPECT_EQ(LeMensagem()["subject"].toString().toStdString(), "assíncrono");
}

}  // namespace
