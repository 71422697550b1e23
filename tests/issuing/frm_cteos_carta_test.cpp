// The CT-e OS correction-letter window, offscreen: its controls bound to the
// logic, the keys, the state shown, and the send's worker keeping the window
// painted; with a picture for people to look at.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "issuing/cteos/carta/frm_carta_cteos.h"
#include "issuing_fixture.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/recusa.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/dialogos/frm_dialog.h"

namespace {

class CartaCTeOSForm : public issuing_test::Banco {
protected:
  void SetUp() override {
    Banco::SetUp();
    Exec("insert into CTE_OS (COD, COD_EMP, SERIE, NUMERO, DH_EMISS, CHAVE, STATUS, MODELO) values (5, 1, 1, 123, "
         "'2024-03-10 10:00:00', '" + std::string(44, '3') + "', 100, 67)");
    Exec("insert into CTE_OS_CCE (COD, COD_EMP, SEQ, VALOR, STATUS, DH_ENV) values (5, 1, 1, 'JA ENVIADA', 1, "
         "'2024-03-11 09:00:00')");
  }
  void Foto(QWidget& w, const QString& nome) {
    const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
    if (pasta.isEmpty()) return;
    QApplication::processEvents();
    w.grab().save(QString::fromUtf8(pasta) + "/" + nome + ".png");
  }
  app::ScriptedAskInform ai;
};

TEST_F(CartaCTeOSForm, BotoesTeclasEEnvioEmSegundoPlano) {
  app::TLigaAvisos avisos(ai);
  app::TfrmCartaCorrecaoCTEOS f(*dm, ai, [] { return 5; });
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
  EXPECT_EQ(f.windowTitle().toStdString(), "Carta Correção CTe-OS");
  auto botao = [&](const char* nome) {
    auto* b = f.findChild<QPushButton*>(nome);
    EXPECT_NE(b, nullptr) << nome;
    return b;
  };
  auto* novo = botao("btnNovo");
  auto* salvar = botao("btnSalvar");
  auto* enviar = botao("btnEnviar");
  auto* imprimir = botao("btnImprimir");
  ASSERT_TRUE(novo && salvar && enviar && imprimir && botao("btnCancelar") && botao("btnAtivarCampos") &&
              botao("btnSair"));
  auto* valor = f.findChild<QLineEdit*>("edtValor");
  auto* grade = f.findChild<platform::ui::DataGrid*>("DBCartas");
  ASSERT_TRUE(valor && grade);
  std::vector<std::string> titulos;
  for (int c = 0; c < grade->model()->columnCount(); ++c)
    titulos.push_back(grade->model()->headerData(c, Qt::Horizontal).toString().toStdString());
  EXPECT_EQ(titulos, (std::vector<std::string>{"Sequência", "Status", "Emissão"}));
  EXPECT_EQ(grade->model()->index(0, 1).data().toString().toStdString(), "ENVIADO");
  // The sent letter is shown, frozen.
  EXPECT_EQ(valor->text().toStdString(), "JA ENVIADA");
  EXPECT_TRUE(valor->isReadOnly());
  EXPECT_FALSE(salvar->isEnabled());
  EXPECT_TRUE(imprimir->isEnabled());

  // "Novo": the box takes the focus; blank is refused; a text is saved as letter 2.
  novo->click();
  EXPECT_EQ(QApplication::focusWidget(), valor);
  EXPECT_FALSE(valor->isReadOnly());
  EXPECT_TRUE(salvar->isEnabled());
  EXPECT_FALSE(novo->isEnabled());
  EXPECT_FALSE(grade->isEnabled());
  QTest::keyClicks(valor, "   ");
  salvar->click();
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().texto, "Digite algo para correção!");
  EXPECT_EQ(QApplication::focusWidget(), valor);
  valor->selectAll();
  QTest::keyClicks(valor, "EMBARQUE NO TERMINAL");
  Foto(f, "cteos_carta_correcao");
  salvar->click();
  EXPECT_EQ(Valor("select SEQ || '=' || VALOR from CTE_OS_CCE where COD = 5 and STATUS is null").AsString(),
            "2=EMBARQUE NO TERMINAL");
  EXPECT_EQ(grade->model()->rowCount(), 2);
  EXPECT_EQ(grade->currentIndex().row(), 0);
  EXPECT_EQ(grade->model()->index(0, 1).data().toString().toStdString(), "NAO ENVIADO");
  EXPECT_FALSE(valor->isReadOnly());

  // Past the column's 200 characters the box refuses in place, naming the field.
  valor->setFocus();
  QTest::keyClicks(valor, QString(250 - valor->text().size(), 'B'));
  EXPECT_EQ(valor->text().size(), 200);
  EXPECT_EQ(platform::ui::MotivoRecusa(valor), "O campo Valor aceita no máximo 200 caracteres.");
  QTest::keyClick(valor, Qt::Key_Escape);
  EXPECT_EQ(valor->text().toStdString(), "EMBARQUE NO TERMINAL");

  // Typing in the unsent letter edits it; Esc gives the typing up, a second Esc closes.
  valor->setFocus();
  QTest::keyClicks(valor, " X");
  EXPECT_TRUE(salvar->isEnabled());
  EXPECT_EQ(valor->text().toStdString(), "EMBARQUE NO TERMINAL X");
  QTest::keyClick(valor, Qt::Key_Escape);
  EXPECT_FALSE(salvar->isEnabled());
  EXPECT_EQ(valor->text().toStdString(), "EMBARQUE NO TERMINAL");
  EXPECT_TRUE(f.isVisible());

  // The send's network step runs on a worker: the window is disabled and
  // keeps answering meanwhile, and the step's exception comes back here.
  std::atomic<bool> rodando{false};
  std::atomic<int> pintadas{0};
  QTimer relogio;
  QObject::connect(&relogio, &QTimer::timeout, [&] {
    if (rodando) {
      ++pintadas;
      EXPECT_FALSE(f.isEnabled());
    }
  });
  relogio.start(10);
  EXPECT_THROW(f.Transmitir([&] {
    rodando = true;
    // Busy until the window's timer has fired a few times (a minute at most).
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pintadas <= 3 && std::chrono::steady_clock::now() < prazo)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rodando = false;
    throw std::runtime_error("sem resposta");
  }),
               std::runtime_error);
  relogio.stop();
  EXPECT_GT(pintadas, 3);
  EXPECT_TRUE(f.isEnabled());
  EXPECT_EQ(ai.status, (std::vector<std::string>{"Enviando Carta de Correção...", ""}));

  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
}

}  // namespace
