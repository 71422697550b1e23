// Two workstations of one private server, each a data module with its own
// program folder, and the CT-e that the first one sent: printed on the second
// without and with a shared "Local Base". And the company wizard, on a server,
// asks before saving a "Local Base" that only its own workstation reaches.
#include <fstream>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "banco_servidor.h"
#include "data/cad_empresa.h"
#include "data/login_context.h"
#include "issuing/cte/acoes_cte.h"
#include "issuing/cte/funcoes_cte.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/empresa/frm_cad_emp.h"
#include "platform/util/text/text.h"
#include "support/pki/pki.h"

namespace {

namespace fs = std::filesystem;

// The authorised CT-e of the fixture: its key, issued by the seeded company.
constexpr const char* kChave = "35240312345678000195570010000001231000000016";

// One workstation: its program folder, its data module on the server and the CT-e screen's actions.
struct TEstacao {
  TEstacao(const std::string& programa, const platform::db::TConnectionParams& p) : pasta(programa) {
    fs::create_directories(pasta);
    dm = std::make_unique<data::TDM>(pasta, ai);
    dm->Conectar(p);
    funcoes = std::make_unique<app::TdmFuncoesCte>(*dm);
    acoes = std::make_unique<app::TAcoesCte>(*dm, *funcoes, ai);
    acoes->ImprimirDACTE = [this] { ++impressoes; };
  }
  ~TEstacao() {
    acoes.reset();
    funcoes.reset();
    dm.reset();
  }
  // Where this workstation keeps (and looks for) the XML of CT-e 1.
  std::string ArquivoXml() {
    EXPECT_TRUE(dm->CarregaParametros(false));
    dm->DACQR().MostraStatus = false;
    auto& q = funcoes->QCTe();
    q.Close();
    q.ParamByName("cod_emp") = 1;
    q.ParamByName("cod") = 1;
    q.Open();
    const std::string a = funcoes->ArquivoXml(q);
    q.Close();
    return a;
  }
  // CT-e 1 as its send leaves it on this workstation: the authorised XML in its folder.
  void Envia() {
    const std::string a = ArquivoXml();
    ASSERT_FALSE(a.empty());
    fs::create_directories(fs::path(a).parent_path());
    fs::copy_file(std::string(DATA_TEST_SOURCE_DIR) + "/tests/fixtures/cte/cte_rodo_proc_v400.xml", a,
                  fs::copy_options::overwrite_existing);
  }
  std::string Ultima() const {
    if (ai.registros.empty()) return "(nada)";
    const auto& r = ai.registros.back();
    return r.tipo + "|" + r.titulo + "|" + r.texto + "|" + r.detalhes;
  }

  std::string pasta;
  app::ScriptedAskInform ai;
  std::unique_ptr<data::TDM> dm;
  std::unique_ptr<app::TdmFuncoesCte> funcoes;
  std::unique_ptr<app::TAcoesCte> acoes;
  int impressoes = 0;
};

class ArquivosEntreEstacoes : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(banco.Abre()) << banco.Why();
    auto exec = [this](const std::string& sql) { banco.Exec(sql); };
    issuing_test::SemearEmpresa(exec);
    issuing_test::SemearCte(exec, 1);
    banco.Exec(std::string("update CTE set ENVIO_CHAVE = '") + kChave +
               "', ENVIO_DATA = '2024-03-10', ENVIO_HORA = '10:00:00', ENVIO_STATUS_TRANSMITIDA = 'S', "
               "ENVIO_STATUS_RECEBIDO = 'S', PROTOCOLO = '135240000000001' where COD = 1");
    data::iEmp = 1;
    data::sCNPJEmpresa = "12345678000195";
    data::UsuarioStr = "CLERK";
    raiz = banco.server.DataFolder() + "/estacoes";
    const auto p = issuing_test::ComoSysdba(banco.server, banco.p);
    a = std::make_unique<TEstacao>(raiz + "/estacao-a/", p);
    b = std::make_unique<TEstacao>(raiz + "/estacao-b/", p);
  }
  void TearDown() override {
    b.reset();
    a.reset();
    data::LimpaContextoLogin();
  }
  void Base(const std::string& pasta) {
    banco.Exec("update PARAMETROS_CTE set PASTA_BASE = '" + pasta + "' where COD_EMP = 1");
  }

  issuing_test::TBancoNoServidor banco;
  std::string raiz;
  std::unique_ptr<TEstacao> a, b;
};

TEST_F(ArquivosEntreEstacoes, ImprimirUmCTeQueAOutraEstacaoEnviou) {
  // Each workstation's own program folder: the other is told where it looked
  // and that the one which sent the document may keep it.
  Base("");
  a->Envia();
  const std::string procurado = b->ArquivoXml();
  EXPECT_EQ(procurado.rfind(b->pasta, 0), 0u) << procurado;
  b->ai.registros.clear();
  b->acoes->btnImprimirClick(1);
  EXPECT_EQ(b->impressoes, 0);
  ASSERT_EQ(b->ai.registros.size(), 1u) << b->Ultima();
  const auto& r = b->ai.registros[0];
  EXPECT_EQ(r.tipo + "|" + r.texto, "INFO2|Arquivo não Encontrado");
  EXPECT_EQ(r.detalhes.rfind("Procurado em: " + procurado + "\r", 0), 0u) << r.detalhes;
  EXPECT_NE(r.detalhes.find("outra estação"), std::string::npos) << r.detalhes;
  EXPECT_NE(r.detalhes.find("\"Local Base\""), std::string::npos) << r.detalhes;
  // Its e-mail says the same before the message window opens without the XML.
  std::vector<std::string> anexos{"?"};
  b->acoes->AbrirEmail = [&](const std::string&, const std::vector<std::string>& a) { anexos = a; };
  b->ai.registros.clear();
  b->acoes->btnEmailClick({1});
  ASSERT_EQ(b->ai.registros.size(), 1u) << b->Ultima();
  EXPECT_EQ(b->ai.registros[0].texto, "Arquivo não Encontrado");
  EXPECT_EQ(b->ai.registros[0].detalhes.rfind("Procurado em: " + procurado + "\r", 0), 0u);
  EXPECT_TRUE(anexos.empty());

  // A shared "Local Base": the second prints what the first sent, and the
  // PDF it writes there is the one the first finds for its e-mail.
  const std::string compartilhada = raiz + "/rede/xml";
  Base(compartilhada);
  a->Envia();
  EXPECT_EQ(b->ArquivoXml(), a->ArquivoXml());
  b->ai.registros.clear();
  b->acoes->btnImprimirClick(1);
  EXPECT_TRUE(b->ai.registros.empty()) << b->Ultima();
  EXPECT_EQ(b->impressoes, 1);
  const std::string pdf = compartilhada + "/12345678000195/CTe/PDFs/" + kChave + "-cte.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  std::string texto;
  ASSERT_EQ(dunel::test::RunCommand("pdftotext -layout " + dunel::test::ShellQuote(pdf) + " -", &texto), 0);
  EXPECT_NE(platform::util::OnlyNumber(texto).find(kChave), std::string::npos);
  a->ArquivoXml();
  auto& q = a->funcoes->QCTe();
  q.Open();
  EXPECT_EQ(a->funcoes->ArquivoPdf(q), pdf);
  q.Close();
}

// On a server the wizard asks before saving an empty "Local Base" or one in
// its own program folder; "Não" saves nothing, a shared folder asks nothing.
TEST_F(ArquivosEntreEstacoes, AssistentePedeUmaLocalBaseCompartilhada) {
  struct Caso {
    std::string base;
    std::vector<bool> respostas;
    std::string pergunta;  // empty: nothing asked
    std::string guardada;  // PASTA_BASE afterwards
  };
  const std::string compartilhada = raiz + "/rede/xml";
  const Caso casos[] = {
      {"", {false}, data::kLocalBaseVazia, "antes"},
      {a->pasta + "XMLs", {false}, data::kLocalBaseDaEstacao, "antes"},
      {"", {true}, data::kLocalBaseVazia, ""},
      {compartilhada, {}, "", compartilhada},
  };
  for (const Caso& c : casos) {
    Base("antes");
    a->ai.registros.clear();
    a->ai.respostas = {c.respostas.begin(), c.respostas.end()};
    {
      data::TCadEmpresa w(*a->dm, a->ai, 1, 1);
      w.FormShow();
      w.Avancar();
      w.Avancar();
      ASSERT_TRUE(w.ConcluirHabilitado()) << a->Ultima();
      w.Parametros().basePath = c.base;
      const bool gravou = w.Concluir();
      EXPECT_EQ(gravou, c.guardada != "antes") << c.base;
      EXPECT_EQ(w.Pagina(), gravou ? 2 : 1) << c.base;
    }
    if (c.pergunta.empty()) {
      EXPECT_TRUE(a->ai.registros.empty()) << c.base << ": " << a->Ultima();
    } else {
      ASSERT_FALSE(a->ai.registros.empty()) << c.base;
      EXPECT_EQ(a->ai.registros[0].tipo + "|" + a->ai.registros[0].titulo + "|" + a->ai.registros[0].texto,
                "PERGUNTA|Cadastro de Empresa|" + c.pergunta);
    }
    platform::db::TQuery q(banco.dm->TRAux(), "select coalesce(PASTA_BASE, '') from PARAMETROS_CTE where COD_EMP = 1");
    banco.dm->TRAux().Run([&] { q.Open(); });
    EXPECT_EQ(q.Field(0).AsString(), c.guardada) << c.base;
  }
}

// The same through the wizard's window, as a clerk goes: "&Concluir" with
// "Local Base" empty asks; "Não" brings him back into that box, where he types
// the shared folder, and the next "&Concluir" saves it without a word.
TEST_F(ArquivosEntreEstacoes, AssistenteVoltaALocalBaseEGuardaAPastaDigitada) {
  Base("");
  const std::string compartilhada = raiz + "/rede/xml";
  a->ai.registros.clear();
  a->ai.respostas = {false};
  app::TfrmCadEmp janela(*a->dm, a->ai, 1, 1);
  janela.show();
  QApplication::setActiveWindow(&janela);
  auto* base = janela.findChild<QLineEdit*>("edtBasePath");
  auto* concluir = janela.findChild<QPushButton*>("btnConcluir");
  ASSERT_TRUE(base && concluir);
  QTest::keyClick(&janela, Qt::Key_F6);
  QTest::keyClick(&janela, Qt::Key_F6);
  ASSERT_TRUE(concluir->isEnabled());
  QTest::mouseClick(concluir, Qt::LeftButton, {}, concluir->rect().center());
  ASSERT_EQ(a->ai.registros.size(), 1u) << a->Ultima();
  EXPECT_EQ(a->ai.registros[0].texto, data::kLocalBaseVazia);
  EXPECT_TRUE(janela.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), base);
  QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(compartilhada));
  QTest::keyClick(&janela, Qt::Key_F6);
  QTest::mouseClick(concluir, Qt::LeftButton, {}, concluir->rect().center());
  EXPECT_EQ(janela.result(), QDialog::Accepted) << a->Ultima();
  EXPECT_EQ(a->ai.registros.size(), 1u) << a->Ultima();
  platform::db::TQuery q(banco.dm->TRAux(), "select coalesce(PASTA_BASE, '') from PARAMETROS_CTE where COD_EMP = 1");
  banco.dm->TRAux().Run([&] { q.Open(); });
  EXPECT_EQ(q.Field(0).AsString(), compartilhada);
}

// A workstation keeps the company wizard open while the other sends
// documents or changes the company's folders: its "&Concluir" writes nothing
// over that change (a number written back would be given twice), says so and
// shows the parameters as they now are; the next "&Concluir" saves.
TEST_F(ArquivosEntreEstacoes, AssistenteNaoDevolveONumeroQueAOutraEstacaoAvancou) {
  const std::string compartilhada = raiz + "/rede/xml";
  struct Caso {
    const char* mudanca;  // the other workstation's committed change
    const char* coluna;   // what it changed, read back after each "&Concluir"
    const char* caixa;    // where the wizard shows it
    std::string valor;
  };
  const std::vector<Caso> casos = {
      {"update PARAMETROS_CTE set NUMERO_INICIAL = 8 where COD_EMP = 1", "NUMERO_INICIAL", "edtNumeroCte", "8"},
      {"update PARAMETROS_CTE set MDFE_NUMERO = 5 where COD_EMP = 1", "MDFE_NUMERO", "edtNumeroMDFe", "5"},
      {"update PARAMETROS_CTE set PASTA_BASE = '/mnt/outra' where COD_EMP = 1", "PASTA_BASE", "edtBasePath",
       "/mnt/outra"},
  };
  auto coluna = [&](const std::string& c) {
    platform::db::TQuery q(banco.dm->TRAux(), "select coalesce(" + c + ", '') from PARAMETROS_CTE where COD_EMP = 1");
    std::string v;
    banco.dm->TRAux().Run([&] {
      q.Open();
      v = q.Field(0).AsString();
    });
    return v;
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.coluna);
    banco.Exec("update PARAMETROS_CTE set NUMERO_INICIAL = 2, MDFE_NUMERO = 1, RNTRC = '1234567', PASTA_BASE = '" +
               compartilhada + "' where COD_EMP = 1");
    a->ai.registros.clear();
    app::TfrmCadEmp janela(*a->dm, a->ai, 1, 1);
    janela.show();
    QApplication::setActiveWindow(&janela);
    auto* concluir = janela.findChild<QPushButton*>("btnConcluir");
    auto* rntrc = janela.findChild<QLineEdit*>("edtRNTRC");
    ASSERT_TRUE(concluir && rntrc);
    QTest::keyClick(&janela, Qt::Key_F6);
    QTest::mouseClick(rntrc, Qt::LeftButton, {}, rntrc->rect().center());
    QTest::keyClick(rntrc, Qt::Key_End);
    QTest::keyClicks(rntrc, "8");
    b->dm->TRPrinc().Run([&] { platform::db::TQuery(b->dm->TRPrinc(), c.mudanca).ExecSQL(); });
    QTest::keyClick(&janela, Qt::Key_F6);
    ASSERT_TRUE(concluir->isEnabled());
    QTest::mouseClick(concluir, Qt::LeftButton, {}, concluir->rect().center());
    ASSERT_EQ(a->ai.registros.size(), 1u) << a->Ultima();
    EXPECT_EQ(a->ai.registros[0].texto, data::kParametrosMudaram);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(coluna(c.coluna), c.valor);
    EXPECT_EQ(coluna("RNTRC"), "1234567");
    QWidget* caixa = janela.findChild<QWidget*>(c.caixa);
    ASSERT_TRUE(caixa);
    EXPECT_EQ((caixa->property("text").isValid() ? caixa->property("text") : caixa->property("value")).toString(),
              QString::fromStdString(c.valor));
    EXPECT_EQ(rntrc->text(), "1234567");
    // Seen and concluded again: saved, the other workstation's change kept.
    QTest::mouseClick(concluir, Qt::LeftButton, {}, concluir->rect().center());
    EXPECT_EQ(janela.result(), QDialog::Accepted) << a->Ultima();
    EXPECT_EQ(coluna(c.coluna), c.valor);
  }
}

}  // namespace
