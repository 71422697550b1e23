// The registry lookup against a loopback HTTP server with a captcha PNG and answer pages.
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include "services/receita/busca_cnpj.h"
#include "services/receita/lista_threads.h"
#include "services/servicos_teste.h"

using namespace services_test;
using services::TBuscaCNPJLogic;
using services::TVAZaConsultaCNPJ;

namespace {

// The registry's answer page, in the shape of its certificate of registration.
const char* kPagina = R"(<html><body><table>
<tr><td><font face="Arial" style="font-size: 6pt">NÚMERO DE INSCRIÇÃO</font><br>
<font face="Arial" style="font-size: 8pt"><b>12.345.678/0001-95</b></font><br><b>MATRIZ</b></td></tr>
<tr><td><font>NOME EMPRESARIAL</font><br><font><b>TRANSPORTES   ÁVILA &amp; FILHOS LTDA</b></font></td></tr>
<tr><td><font>TÍTULO DO ESTABELECIMENTO (NOME DE FANTASIA)</font><br><font><b>ÁVILA CARGAS</b></font></td></tr>
<tr><td><font>LOGRADOURO</font><br><font><b>R DOS TROPEIROS</b></font></td>
<td><font>NÚMERO</font><br><font><b>1500</b></font></td><td><font>COMPLEMENTO</font><br><font><b>GALPAO 2</b></font></td></tr>
<tr><td><font>CEP</font><br><font><b>01.234-567</b></font></td><td><font>BAIRRO/DISTRITO</font><br><font><b>BRAS</b></font></td>
<td><font>MUNICÍPIO</font><br><font><b>SAO PAULO</b></font></td><td><font>UF</font><br><font><b>SP</b></font></td></tr>
<tr><td><font>ENDEREÇO ELETRÔNICO</font><br><font><b>FISCAL@AVILA.TEST</b></font></td>
<td><font>TELEFONE</font><br><font><b>(11) 3333-4444</b></font></td></tr>
</table></body></html>)";

// Runs the lookup logic without its window, against a server process on the loopback address.
// SetUp writes the captcha picture and one answer page; a test then calls Inicia and only
// afterwards Janela, because the component needs the server's port. Captcha and query run as
// background jobs, so the tests wait until Ocupado() is false before reading the fields a window
// would show. The server's log tells which requests really arrived.
class ConsultaCNPJTest : public ::testing::Test {
protected:
  void SetUp() override {
    App();
    QImage img(120, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    // Kept so that the captcha received can be compared byte by byte with the one served.
    png_ = png.toStdString();
    dir_.Write("captcha.png", png_);
    // Named by the digits of the CNPJ; a query for another number finds no page.
    dir_.Write("respostas/12345678000195.html", kPagina);
  }
  // atraso is handed to the server as text and holds back the captcha, which gives a test time to
  // act while a job is still running.
  void Inicia(const std::string& atraso = "0") {
    srv_ = std::make_unique<TServidor>(dir_.path, std::vector<std::string>{
        "http", "--captcha", dir_.path + "/captcha.png", "--captcha-text", "XK7P2", "--answers",
        dir_.path + "/respostas", "--log", dir_.path + "/pedidos.log", "--captcha-delay", atraso});
  }
  // Needs a running server: srv_ is null until Inicia has been called.
  TVAZaConsultaCNPJ Componente() {
    TVAZaConsultaCNPJ c;
    c.URL = "http://127.0.0.1:" + std::to_string(srv_->Port()) + "/";
    return c;
  }
  std::unique_ptr<TBuscaCNPJLogic> Janela() {
    auto l = std::make_unique<TBuscaCNPJLogic>(Componente());
    // Data that does not decode as PNG gives a null image of width 0, so the picture is refused.
    l->ValidaImagem = [](const std::string& p) {
      return QImage::fromData(reinterpret_cast<const uchar*>(p.data()), static_cast<int>(p.size()), "PNG").width() > 0;
    };
    l->OnSucesso = [this] { sucesso_ = true; };
    return l;
  }
  // Counts occurrences of the text, not log lines. A query line also contains "captcha=", so
  // counting "captcha" gives the number of pictures fetched only while no query has been made.
  int Pedidos(const std::string& tipo) {
    std::string log = Le(dir_.path + "/pedidos.log");
    int n = 0;
    for (size_t p = 0; (p = log.find(tipo, p)) != std::string::npos; ++p) ++n;
    return n;
  }

  test_support::TempDir dir_;
  std::unique_ptr<TServidor> srv_;
  std::string png_;
  bool sucesso_ = false;
};

TEST_F(ConsultaCNPJTest, CaptchaAndAnswerPageFillTheCompany) {
  Inicia();
  auto l = Janela();
  l->BuscaCaptcha();
  ASSERT_TRUE(Espera([&] { return !l->Ocupado(); }));
  EXPECT_EQ(l->captchaPng, png_);
  EXPECT_TRUE(l->btnBuscarEnabled);
  EXPECT_FALSE(l->progressVisivel);

  l->edtCnpj = "12345678000195";
  l->edtCaptcha = "";
  l->BuscaEmpresa();  // Enter with no captcha text does nothing
  EXPECT_FALSE(l->Ocupado());
  l->edtCaptcha = "XK7P2";
  l->BuscaEmpresa();
  // The label changes within the call itself, so it is checked before waiting for the answer.
  EXPECT_EQ(l->lblCarrega, "Buscando Dados na Receita...");
  ASSERT_TRUE(Espera([&] { return !l->Ocupado(); }));
  EXPECT_TRUE(sucesso_);
  EXPECT_EQ(l->lblCarrega, "Consulta Concluida...");
  EXPECT_FALSE(l->btnBuscarEnabled);
  const auto& d = l->DadosEmpresa;
  EXPECT_TRUE(d.Localizado);
  // The page has three blanks and "&amp;" in this name: runs of blanks shrink to one and entities
  // are decoded.
  EXPECT_EQ(d.RAZAO_EMP, "TRANSPORTES ÁVILA & FILHOS LTDA");
  EXPECT_EQ(d.FANTASIA_EMP, "ÁVILA CARGAS");
  EXPECT_EQ(d.END_EMP, "R DOS TROPEIROS");
  EXPECT_EQ(d.NUMERO_EMP, "1500");
  // The postal code keeps its punctuation, while the telephone below is reduced to digits.
  EXPECT_EQ(d.CEP_EMP, "01.234-567");
  EXPECT_EQ(d.BAI_EMP, "BRAS");
  // The cell has a second bold text, MATRIZ; only the first one is taken.
  EXPECT_EQ(d.CNPJ_CLI, "12.345.678/0001-95");
  EXPECT_EQ(d.TEL_EMP, "1133334444");
  // The page carries no municipality code, so this one has to be worked out from the city and
  // state, SAO PAULO and SP.
  EXPECT_EQ(d.CODIGO_MUNICIPIO, "3550308");
  // The CNPJ went formatted, with the captcha's session.
  EXPECT_EQ(Pedidos("consulta cnpj=12.345.678/0001-95 captcha=XK7P2 cookie=sessao=s123"), 1);

  auto cols = services::ColunasCliente(d);
  ASSERT_EQ(cols.size(), 9u);
  EXPECT_EQ(cols.front(), (std::pair<std::string, std::string>{"NOME_CLI", d.RAZAO_EMP}));
  EXPECT_EQ(cols.back(), (std::pair<std::string, std::string>{"CNPJ_CLI", d.CNPJ_CLI}));
}

TEST_F(ConsultaCNPJTest, RefusedQueriesAndBrokenPicturesLeaveNothingFound) {
  Inicia();
  struct Caso {
    std::string cnpj, captcha;
  };
  auto l = Janela();
  l->BuscaCaptcha();
  ASSERT_TRUE(Espera([&] { return !l->Ocupado(); }));
  // The first case has an answer page but the wrong captcha text, the second the right text but a
  // number with no page. Both use the same logic object, so a failed query must leave it able to
  // run another.
  for (const Caso& c : std::vector<Caso>{{"12345678000195", "ERRADO"}, {"11444777000161", "XK7P2"}}) {
    SCOPED_TRACE(c.cnpj + " " + c.captcha);
    l->edtCnpj = c.cnpj;
    l->edtCaptcha = c.captcha;
    l->BuscaEmpresa();
    ASSERT_TRUE(Espera([&] { return !l->Ocupado(); }));
    EXPECT_EQ(l->lblCarrega, "Erro ao Consultar...");
    EXPECT_FALSE(l->DadosEmpresa.Localizado);
    EXPECT_FALSE(sucesso_);
  }
  // A picture that is not a PNG, and a server that is gone.
  dir_.Write("captcha.png", "não é png");
  auto l2 = Janela();
  l2->ValidaImagem = [](const std::string&) { return false; };
  l2->BuscaCaptcha();
  ASSERT_TRUE(Espera([&] { return !l2->Ocupado(); }));
  EXPECT_EQ(l2->lblCarrega, "Erro ao Carregar Captcha...");
  srv_.reset();
  // Without captcha text BuscaEmpresa does nothing, and the wait would end at once with the old
  // label still showing.
  l2->edtCaptcha = "XK7P2";
  l2->BuscaEmpresa();
  ASSERT_TRUE(Espera([&] { return !l2->Ocupado(); }));
  EXPECT_EQ(l2->lblCarrega, "Erro ao Consultar...");
}

TEST_F(ConsultaCNPJTest, SecondClickWhileLoadingStartsNoJobAndClosingAwaitsTheJob) {
  // The delay keeps the first load running when the second call arrives.
  Inicia("0.6");
  auto l = Janela();
  l->BuscaCaptcha();
  l->BuscaCaptcha();
  ASSERT_TRUE(Espera([&] { return !l->Ocupado(); }));
  EXPECT_EQ(Pedidos("captcha"), 1);

  // Closing while a captcha is loading waits for it; its screen calls are skipped.
  int mudancas = 0;
  // Set only after the first load has finished, so the counter sees just the changes of the load
  // started next.
  l->OnChange = [&] { ++mudancas; };
  l->BuscaCaptcha();
  ASSERT_TRUE(Espera([&] { return mudancas == 1; }));  // "Carregando Captcha..." shown
  auto t0 = std::chrono::steady_clock::now();
  // Blocks until the running job ends. The limit of 6 seconds leaves ample room over the 0.6
  // second delay but still catches a close that hangs.
  l->Fechar();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(6));
  // The condition is never true, so this just lets time pass for any late screen call to arrive;
  // the counter must still be 1 afterwards.
  Espera([] { return false; }, 200);
  EXPECT_EQ(mudancas, 1);
  l.reset();
  // With the logic destroyed, no job may remain in the shared thread list.
  EXPECT_EQ(services::ListaThreads().Count(), 0);
}

}  // namespace
