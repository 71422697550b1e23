// The CT-e OS window's binding: toolbar, document buttons, the status cell,
// the taker box, the pages and the busy send, with pictures of the list and
// of each page for people to look at.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include "cliques.h"
#include "cteos_tela_fixture.h"
#include "issuing/cteos/tela/frm_cteos.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/lista.h"
#include "platform/ui/numeros.h"
#include "support/teclado.h"
#include "platform/ui/recusa.h"
#include "registry/busca_colada.h"
#include "shell/dialogos/frm_dialog.h"

namespace {

using platform::db::TDataSetState;

class CTeOSForm : public cteos_tela_test::TelaCTeOSBanco {
protected:
  void Foto(QWidget& w, const QString& nome) {
    const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
    if (pasta.isEmpty()) return;
    QApplication::processEvents();
    w.grab().save(QString::fromUtf8(pasta) + "/cteos_" + nome + ".png");
  }
  void Liga(app::TfrmCTeOS& f) {
    auto l = Tela();  // only for its recording table
    f.CTeOS().Acoes = l->Acoes;
    f.CTeOS().SetAcesso([this](std::string_view, std::string_view) { return permitido; });
  }
  // After a save of the window `f`: the window browsing, or, with `recusa`,
  // that message told, the caret back in `caixa` to mend it, and the change
  // cancelled.
  void ConfereGravacao(app::TfrmCTeOS& f, QWidget* caixa, const QString& recusa) {
    auto& q = f.CTeOS().QCTEOS();
    if (recusa.isEmpty()) {
      EXPECT_EQ(q.State(), TDataSetState::dsBrowse) << Ultima();
    } else {
      EXPECT_EQ(QString::fromStdString(Ultima()), recusa);
      EXPECT_EQ(QApplication::focusWidget(), caixa);
      QTest::mouseClick(f.findChild<QToolButton*>("cancelar"), Qt::LeftButton);
    }
    ASSERT_EQ(q.State(), TDataSetState::dsBrowse);
  }
  // Bound as above, shown at a clerk's size, and active.
  void Mostra(app::TfrmCTeOS& f) {
    Liga(f);
    f.resize(1280, 760);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
  }
};

TEST_F(CTeOSForm, BindsTheListThePagesAndTheSend) {
  app::TLigaAvisos avisos(ai);
  app::TfrmCTeOS f(*dm, ai);
  Liga(f);
  f.resize(1280, 760);
  f.show();
  f.activateWindow();
  QApplication::processEvents();
  EXPECT_EQ(f.windowTitle(), "CTe-OS");
  auto& l = f.CTeOS();
  auto& q = l.QCTEOS();
  ASSERT_EQ(q.RecordCount(), 6);
  Foto(f, "lista");

  // The status cell: text, bold, colour.
  auto* grade = f.findChild<platform::ui::DataGrid*>("VisualizaConsulta");
  ASSERT_NE(grade, nullptr);
  const auto sistema = grade->palette().color(QPalette::Disabled, QPalette::Text);
  struct Caso {
    int cod;
    const char* texto;
    QColor cor;
  } casos[] = {{5, "217 ( Erro )", sistema}, {2, "100 - Autorizado", QColor(0, 128, 0)},
               {3, "101 - Cancelado", QColor(255, 0, 0)}, {1, "0 - Não Enviado", sistema}};
  for (const auto& c : casos) {
    ASSERT_TRUE(q.Locate("COD", c.cod));
    QStyleOptionViewItem o;
    o.palette = grade->palette();
    f.EstiloStatus(o, grade->model()->index(q.RecNo(), 14));
    EXPECT_EQ(o.text, QString::fromUtf8(c.texto));
    EXPECT_TRUE(o.font.bold());
    EXPECT_EQ(o.palette.color(QPalette::Text), c.cor) << c.cod;
  }

  // Document buttons: on with a row and an action, calling it for the row.
  auto* enviar = f.findChild<QPushButton*>("btnValidar");
  ASSERT_NE(enviar, nullptr);
  ASSERT_TRUE(q.Locate("COD", 2));
  f.Atualiza();
  EXPECT_TRUE(enviar->isEnabled());
  enviar->click();
  EXPECT_EQ(Ultima(), "CTe-OS já foi transmitida!");
  EXPECT_TRUE(chamadas.empty());
  f.findChild<QPushButton*>("btnCartaCorrecaoCTEOS")->click();
  EXPECT_EQ(chamadas, std::vector<std::string>{"CartaCorrecao:2"});
  f.CTeOS().Acoes.Inutilizar = nullptr;
  f.Atualiza();
  EXPECT_FALSE(f.findChild<QPushButton*>("btnInutilizar")->isEnabled());
  for (const char* b : {"btnStatus", "btnConsultar", "btnCancelar", "btnImprimir", "btnEmail"})
    EXPECT_TRUE(f.findChild<QPushButton*>(b)->isEnabled()) << b;

  // A new row: the taker box checks its code, Enter moves on.
  f.findChild<QToolButton*>("novo")->click();
  ASSERT_EQ(q.State(), TDataSetState::dsInsert);
  EXPECT_FALSE(enviar->isEnabled());
  auto* paginas2 = f.Paginas2();
  EXPECT_FALSE(paginas2->isTabVisible(2));  // "Percurso" waits for a code
  auto* tomador = f.findChild<QLineEdit*>("cxDBCod_TOMADOR");
  ASSERT_NE(tomador, nullptr);
  tomador->setFocus();
  ai.registros.clear();
  QTest::keyClicks(tomador, "999");
  QTest::keyClick(tomador, Qt::Key_Return);
  EXPECT_TRUE(ai.registros.empty()) << Ultima();
  EXPECT_EQ(platform::ui::MotivoRecusa(tomador), "Tomador não cadastrado");
  EXPECT_EQ(tomador->text(), "999");
  EXPECT_TRUE(q.FieldByName("TOMADOR").IsNull());
  tomador->setFocus();
  tomador->clear();
  QTest::keyClicks(tomador, "1");
  QTest::keyClick(tomador, Qt::Key_Return);
  EXPECT_EQ(q.FieldByName("TOMADOR").AsInteger(), 1);
  EXPECT_NE(QApplication::focusWidget(), tomador);
  EXPECT_EQ(f.findChild<QComboBox*>("cbTOMADOR")->currentText(), "REMETENTE EXEMPLO SA");
  auto* valor = f.findChild<QLineEdit*>("edtVALOR_PREST");
  valor->setFocus();
  QTest::keyClicks(valor, "2000");
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_PREST").AsFloat(), 2000.0);
  EXPECT_EQ(f.findChild<QComboBox*>("cbDESC_SERVICO")->currentText(), "TRANSPORTE DE PESSOAS");
  Foto(f, "dados");
  paginas2->setCurrentIndex(1);
  auto* cst = f.findChild<QComboBox*>("cbIMP_CST");
  ASSERT_NE(cst, nullptr);
  for (const char* c : {"00", "40", "41", "51", "90", "SN"}) EXPECT_GE(cst->findData(c), 0) << c;
  EXPECT_EQ(cst->currentData().toString(), "00");
  Foto(f, "impostos");
  // The observation takes the document's 2000 characters, a longer paste is
  // refused at the box with a word and the stored text is what was shown.
  paginas2->setCurrentIndex(0);
  auto* obs = f.findChild<QPlainTextEdit*>("edtOBS");
  ASSERT_NE(obs, nullptr);
  obs->setFocus();
  QTest::keyClicks(obs, "IDA E VOLTA ");
  // The company's own observation goes after it at the first save.
  const int daEmpresa = QString::fromStdString(
      Valor("select coalesce(OBSERVACAO, '') from PARAMETROS_CTE where COD_EMP = 1").AsString()).size();
  QApplication::clipboard()->setText(QString(2400, 'X'));
  QTest::keyClick(obs, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(obs->toPlainText().size(), 2000 - daEmpresa);
  EXPECT_EQ(platform::ui::MotivoRecusa(obs),
            QString("O campo Observação aceita no máximo %1 caracteres.").arg(2000 - daEmpresa));
  QTest::keyClick(obs, Qt::Key_Y);
  EXPECT_EQ(obs->toPlainText().size(), 2000 - daEmpresa);
  f.findChild<QToolButton*>("gravar")->click();
  ASSERT_EQ(q.State(), TDataSetState::dsBrowse) << Ultima();
  EXPECT_EQ(Valor("select char_length(OBS) from CTE_OS where COD = 7").AsInteger(), 2000);
  EXPECT_EQ(Valor("select substring(OBS from 1 for 12) from CTE_OS where COD = 7").AsString(), "IDA E VOLTA ");
  EXPECT_EQ(f.findChild<QTabWidget*>("Paginas")->currentIndex(), 0);
  EXPECT_EQ(paginas2->currentIndex(), 0);
  EXPECT_DOUBLE_EQ(Valor("select VALOR_IMPRENDA_CLI from CTE_OS where COD = 7").AsFloat(), 30.0);

  // The route page of a stored row.
  ASSERT_TRUE(q.Locate("COD", 1));
  l.VisualizaConsultaDblClick();
  f.Atualiza();
  ASSERT_TRUE(paginas2->isTabVisible(2));
  paginas2->setCurrentIndex(2);
  EXPECT_TRUE(l.QPercurso().Active());
  auto* uf = f.findChild<QComboBox*>("cbEstadoPercurso");
  uf->setCurrentIndex(uf->findText("MG"));
  Q_EMIT uf->activated(uf->currentIndex());
  EXPECT_EQ(l.QPercurso().RecordCount(), 1);
  Foto(f, "percurso");
  paginas2->setCurrentIndex(0);
  EXPECT_FALSE(l.QPercurso().Active());

  // The send's network step runs on a worker while the window waits, disabled.
  bool desligada = false;
  f.Transmitir([&] {
    desligada = !f.isEnabled();
    QThread::msleep(30);
  });
  EXPECT_TRUE(desligada);
  EXPECT_TRUE(f.isEnabled());
  EXPECT_EQ(ai.status, (std::vector<std::string>{"Enviando CTe-OS...", ""}));
  EXPECT_THROW(f.Transmitir([] { throw std::runtime_error("Falha na conexão"); }), std::runtime_error);
  EXPECT_TRUE(f.isEnabled());

  // The complement from the list's menu opens for its value.
  ASSERT_TRUE(q.Locate("COD", 2));
  auto* comp = grade->findChild<QAction*>("EmitirCTeOSComplementar");
  ASSERT_NE(comp, nullptr);
  comp->trigger();
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  EXPECT_EQ(l.CodCTeOS(), 8);
  EXPECT_EQ(QApplication::focusWidget(), valor);
  // Closing while editing asks; "no" keeps the window.
  ai.respostas = {false};
  f.close();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(Ultima(), "Registro está sendo editado e será cancelado.");
  l.cancelarClick();
}

// The value boxes typed as a clerk types them: Brazilian numbers reach the
// row; letters or more digits than the document takes are refused in the
// box, marked with why, the focus going on; nothing of them reaches the row.
TEST_F(CTeOSForm, ValueBoxesTakeBrazilianNumbersAndRefuseTheRest) {
  app::TfrmCTeOS f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.CTeOS().QCTEOS();
  f.findChild<QToolButton*>("novo")->click();
  ASSERT_EQ(q.State(), TDataSetState::dsInsert);
  struct Caso {
    const char* caixa;
    const char* campo;
    QString texto, meio;
    std::optional<double> esperado;
    QString recusa;
  } casos[] = {
      {"edtVALOR_PREST", "VALOR_PREST", "2.103,50", {}, 2103.5, {}},
      {"edtVALOR_PREST", "VALOR_PREST", "2000", ",5", 200.5, {}},  // Home, Right x3, ",5"
      {"edtQUANT_CARGA", "QUANT_CARGA", "1.500,5", {}, 1500.5, {}},
      {"edtVALOR_PREST", "VALOR_PREST", "12abc,5x", {}, std::nullopt, "Valor"},
      {"edtQUANT_CARGA", "QUANT_CARGA", "99999999999999999999", {}, std::nullopt, "Quantidade"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    ai.registros.clear();
    auto* e = f.findChild<QLineEdit*>(c.caixa);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, c.texto);
    if (!c.meio.isEmpty()) {
      QTest::keyClick(e, Qt::Key_Home);
      for (int i = 0; i < 3; ++i) QTest::keyClick(e, Qt::Key_Right);
      QTest::keyClicks(e, c.meio);
    }
    QTest::keyClick(e, Qt::Key_Tab);
    if (c.esperado) {
      EXPECT_DOUBLE_EQ(q.FieldByName(c.campo).AsFloat(), *c.esperado);
      EXPECT_TRUE(ai.registros.empty()) << Ultima();
    } else {
      EXPECT_EQ(e->text(), c.texto);  // kept in its box, never written as empty
      EXPECT_TRUE(ai.registros.empty()) << Ultima();
      EXPECT_EQ(platform::ui::MotivoRecusa(e), platform::ui::MsgNumeroInvalido(c.recusa, c.texto));
      EXPECT_NE(QApplication::focusWidget(), e);  // where Tab put it
    }
  }
  q.Cancel();
}

// The emission's date and time on the identity line read as a Brazilian
// reads them, seconds too.
TEST_F(CTeOSForm, TheEmissionReadsTheBrazilianWay) {
  Exec("update CTE_OS set DH_EMISS = '2026-12-18 02:15:18'");
  app::TfrmCTeOS f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto* emissao = f.findChild<QLineEdit*>("edtDH_EMISS");
  ASSERT_NE(emissao, nullptr);
  EXPECT_EQ(emissao->text(), "18/12/2026 02:15:18");
}

using issuing_test::Clica;

}  // namespace

// A stored CT-e OS changed as a clerk does: a click into the box, the value
// typed over it, "Salvar" clicked (or F6) with the caret still there.
// Delete on the route grid takes out the state the clerk clicked, not the
// one the route stood on.
TEST_F(CTeOSForm, DeleteOnTheRouteTakesOutTheClickedState) {
  for (const char* linha : {"1, 'MG'", "2, 'PR'", "3, 'GO'"})
    Exec(std::string("insert into CTE_OS_PERCURSO (COD_EMP, COD, ORDEM, UF) values (1, 1, ") + linha + ")");
  app::TfrmCTeOS f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& l = f.CTeOS();
  ASSERT_TRUE(l.QCTEOS().Locate("COD", 1));
  l.VisualizaConsultaDblClick();
  f.Atualiza();
  auto* paginas2 = f.Paginas2();
  ASSERT_TRUE(paginas2->isTabVisible(2));
  QTest::mouseClick(paginas2->tabBar(), Qt::LeftButton, {}, paginas2->tabBar()->tabRect(2).center());
  ASSERT_EQ(paginas2->currentIndex(), 2);
  auto* grade = f.findChild<platform::ui::DataGrid*>("gridPercurso");
  ASSERT_NE(grade, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return grade->isVisible() && grade->model()->rowCount() == 3; }, 60000));
  ASSERT_TRUE(l.QPercurso().Locate("UF", "GO"));
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(1, 0)).center());
  QTest::keyClick(grade, Qt::Key_Delete);
  EXPECT_EQ(Valor("select list(UF, ',') from (select UF from CTE_OS_PERCURSO where COD = 1 order by ORDEM)").AsString(),
            "MG,GO")
      << Ultima();
}

TEST_F(CTeOSForm, SalvarRightAfterTypingStoresTheValueOrRefusesIt) {
  app::TfrmCTeOS f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.CTeOS().QCTEOS();
  struct Caso {
    const char* caixa;
    QString texto;
    bool f6;
    const char* campo;
    const char* esperado;
    QString recusa;
  } casos[] = {
      {"edtVALOR_PREST", "12abc,5x", false, "CAST(CAST(VALOR_PREST AS NUMERIC(15, 2)) AS VARCHAR(20))", "100.00",
       platform::ui::MsgNumeroInvalido("Valor", "12abc,5x")},
      {"edtVALOR_PREST", "-5", true, "CAST(CAST(VALOR_PREST AS NUMERIC(15, 2)) AS VARCHAR(20))", "100.00",
       platform::ui::MsgNumeroInvalido("Valor", "-5")},
      {"edtVALOR_PREST", "2.500,75", false, "CAST(CAST(VALOR_PREST AS NUMERIC(15, 2)) AS VARCHAR(20))", "2500.75", {}},
      {"edtFRETAMENTO_DH", "01/02/2026 08:30", true, "CAST(FRETAMENTO_DH AS VARCHAR(24))", "2026-02-01 08:30:00.0000",
       {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    ai.registros.clear();
    ASSERT_TRUE(q.Locate("COD", 1));
    QTest::mouseClick(f.findChild<QToolButton*>("alterar"), Qt::LeftButton);
    ASSERT_EQ(q.State(), TDataSetState::dsEdit);
    auto* e = f.findChild<QLineEdit*>(c.caixa);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->isVisible() && e->isEnabled());
    Clica(e);
    if (!QString(c.caixa).contains("FRETAMENTO")) QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, c.texto);
    if (c.f6) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
      // F6 clicks "Salvar" a moment later: wait for the save or its refusal.
      EXPECT_TRUE(QTest::qWaitFor([&] { return q.State() == TDataSetState::dsBrowse || !ai.registros.empty(); }, 60000));
    } else {
      QTest::mouseClick(f.findChild<QToolButton*>("gravar"), Qt::LeftButton);
    }
    EXPECT_EQ(Os(c.campo, 1), c.esperado);
    ConfereGravacao(f, e, c.recusa);
  }
}

// "Valor" left by a click with what is no number: nothing opens, the box
// keeps its text and is marked, and the date and observation typed next go
// into their own boxes. "Salvar" then refuses naming "Valor" and puts the
// caret there; mended, all three are stored.
TEST_F(CTeOSForm, AValueLeftUnreadableIsMarkedAndTheNextBoxesKeepTheirText) {
  app::TfrmCTeOS f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.CTeOS().QCTEOS();
  ASSERT_TRUE(q.Locate("COD", 1));
  QTest::mouseClick(f.findChild<QToolButton*>("alterar"), Qt::LeftButton);
  ASSERT_EQ(q.State(), TDataSetState::dsEdit);
  auto* valor = f.findChild<QLineEdit*>("edtVALOR_PREST");
  auto* data = f.findChild<QLineEdit*>("edtFRETAMENTO_DH");
  auto* obs = f.findChild<QPlainTextEdit*>("edtOBS");
  ASSERT_TRUE(valor && data && obs);
  ASSERT_TRUE(valor->isVisible() && data->isVisible() && obs->isVisible());
  ai.registros.clear();
  Clica(valor);
  QTest::keyClick(valor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(valor, "12abc");
  Clica(data);
  QTest::keyClicks(data, "01/04/2026 08:30");
  QTest::mouseClick(obs->viewport(), Qt::LeftButton, {}, obs->viewport()->rect().center());
  QTest::keyClick(obs, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(obs, " CARGA FRAGIL");
  EXPECT_TRUE(ai.registros.empty()) << Ultima();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(valor->text(), "12abc");
  EXPECT_EQ(platform::ui::MotivoRecusa(valor), platform::ui::MsgNumeroInvalido("Valor", "12abc"));
  EXPECT_EQ(data->text(), "01/04/2026 08:30");
  EXPECT_TRUE(obs->toPlainText().endsWith(" CARGA FRAGIL")) << obs->toPlainText().toStdString();
  EXPECT_EQ(QApplication::focusWidget(), obs);
  QTest::mouseClick(f.findChild<QToolButton*>("gravar"), Qt::LeftButton);
  EXPECT_EQ(QString::fromStdString(Ultima()), platform::ui::MsgNumeroInvalido("Valor", "12abc"));
  EXPECT_EQ(QApplication::focusWidget(), valor);
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  QTest::keyClick(valor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(valor, "2.500,75");
  EXPECT_EQ(platform::ui::MotivoRecusa(valor), "");
  QTest::mouseClick(f.findChild<QToolButton*>("gravar"), Qt::LeftButton);
  ASSERT_EQ(q.State(), TDataSetState::dsBrowse) << Ultima();
  EXPECT_EQ(Os("CAST(CAST(VALOR_PREST AS NUMERIC(15, 2)) AS VARCHAR(20)) || '|' || CAST(FRETAMENTO_DH AS VARCHAR(24))", 1),
            "2500.75|2026-04-01 08:30:00.0000");
  EXPECT_TRUE(QString::fromStdString(Os("OBS", 1)).endsWith(" CARGA FRAGIL")) << Os("OBS", 1);
}

// A taker code no customer has, left by a click into "Valor": nothing opens,
// the value typed next goes into its box, the code stays in its own, marked
// with why. "Salvar" then refuses it in a message, puts the caret there and
// writes nothing.
TEST_F(CTeOSForm, ATakerCodeNoCustomerHasIsMarkedAndRefusedAtTheSave) {
  app::TfrmCTeOS f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.CTeOS().QCTEOS();
  ASSERT_TRUE(q.Locate("COD", 1));
  const std::string antes = Os("TOMADOR || '|' || VALOR_PREST", 1);
  QTest::mouseClick(f.findChild<QToolButton*>("alterar"), Qt::LeftButton);
  ASSERT_EQ(q.State(), TDataSetState::dsEdit);
  auto* tomador = f.findChild<QLineEdit*>("cxDBCod_TOMADOR");
  auto* valor = f.findChild<QLineEdit*>("edtVALOR_PREST");
  ASSERT_TRUE(tomador && valor);
  ai.registros.clear();
  Clica(tomador);
  QTest::keyClick(tomador, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(tomador, "999");
  Clica(valor);
  QTest::keyClick(valor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(valor, "3.100,50");
  EXPECT_TRUE(ai.registros.empty()) << Ultima();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), valor);
  EXPECT_EQ(valor->text(), "3.100,50");
  EXPECT_EQ(tomador->text(), "999");
  EXPECT_EQ(platform::ui::MotivoRecusa(tomador), "Tomador não cadastrado");
  QTest::mouseClick(f.findChild<QToolButton*>("gravar"), Qt::LeftButton);
  ASSERT_EQ(ai.registros.size(), 1u);
  EXPECT_EQ(Ultima(), "Tomador não cadastrado");
  EXPECT_EQ(QApplication::focusWidget(), tomador);
  EXPECT_EQ(tomador->text(), "999");
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  EXPECT_EQ(Os("TOMADOR || '|' || VALOR_PREST", 1), antes);
}

// A page pasted into the CT-e OS list's filter and search, on the code
// first shown, the taker's name and the plate: refused in each box, and the
// list and its toolbar stay as they were, with no database error.
TEST_F(CTeOSForm, APagePastedIntoTheListsFilterAndSearchLeavesItUsable) {
  app::TLigaAvisos avisos(ai);
  for (auto [coluna, limite] : {std::pair{-1, 20}, std::pair{5, 60}, std::pair{8, 7}}) {
    SCOPED_TRACE(coluna);
    app::TfrmCTeOS f(*dm, ai);
    Mostra(f);
    ASSERT_FALSE(HasFatalFailure());
    registry_test::ColaPaginaNaBusca(f, coluna, limite, ai);
  }
}

// A municipality's name typed whole into its list and "Salvar" clicked at
// once: the choice is stored, as when the list is left first.
TEST_F(CTeOSForm, ANameTypedWholeIntoAListIsTheChoiceAtTheSave) {
  app::TfrmCTeOS f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.CTeOS().QCTEOS();
  ASSERT_TRUE(q.Locate("COD", 1));
  QTest::mouseClick(f.findChild<QToolButton*>("alterar"), Qt::LeftButton);
  auto* c = f.findChild<QComboBox*>("cbMUN_FIM");
  ASSERT_NE(c, nullptr);
  int escolha = -1;
  for (int i = 1; i < c->count() && escolha < 0; ++i) {
    const QString t = c->itemText(i);
    bool ascii = true;
    for (QChar ch : t) ascii = ascii && ch.unicode() < 128;
    if (ascii && c->itemData(i).toInt() != 3304557) escolha = i;
  }
  ASSERT_GE(escolha, 0);
  Clica(c->lineEdit());
  QTest::keyClick(c->lineEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(c->lineEdit(), c->itemText(escolha));
  QTest::mouseClick(f.findChild<QToolButton*>("gravar"), Qt::LeftButton);
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse) << Ultima();
  EXPECT_EQ(Os("MUN_FIM", 1), c->itemData(escolha).toString().toStdString());
}

// The list boxes take what is typed whole: a municipality by its name in any
// case and with or without accents, with its state, or by its IBGE code, a
// CFOP by its code; left by Tab, Enter, or "Salvar" at once. A name that
// names none, or several, is kept in its box, marked there, and refused by
// the save with the field's name: the row keeps what it held.
TEST_F(CTeOSForm, AListBoxTakesWhatIsTypedWhole) {
  using test_support::Saida;
  app::TfrmCTeOS f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.CTeOS().QCTEOS();
  struct Caso {
    const char* caixa;
    QString texto;
    Saida saida;
    const char* campo;
    const char* esperado;
    QString recusa;  // empty when it is saved
  } casos[] = {
      {"cbMUN_FIM", "Campinas", Saida::Tab, "MUN_FIM", "3509502", {}},
      {"cbMUN_FIM", "Campinas / SP", Saida::Enter, "MUN_FIM", "3509502", {}},
      {"cbMUN_FIM", "3550308", Saida::Enter, "MUN_FIM", "3550308", {}},
      {"cbMUN_FIM", "são paulo", Saida::Salvar, "MUN_FIM", "3550308", {}},
      {"cbMUN_INI", "campinas sp", Saida::Salvar, "MUN_INI", "3509502", {}},
      {"cbCFOP", "5353", Saida::Tab, "CFOP", "5353", {}},
      {"cbMUN_FIM", "Campinaz", Saida::Tab, "MUN_FIM", "3304557",
       platform::ui::MsgListaSemItem("Município Fim", "Campinaz")},
      {"cbMUN_FIM", "Bom Jesus", Saida::Salvar, "MUN_FIM", "3304557",
       platform::ui::MsgListaAmbigua("Município Fim", "Bom Jesus")},
  };
  auto* gravar = f.findChild<QToolButton*>("gravar");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    ai.registros.clear();
    Exec("update CTE_OS set MUN_INI = 3550308, MUN_FIM = 3304557, CFOP = null where COD = 1");
    QTest::mouseClick(f.findChild<QToolButton*>("Atualizar"), Qt::LeftButton);
    ASSERT_TRUE(q.Locate("COD", 1));
    QTest::mouseClick(f.findChild<QToolButton*>("alterar"), Qt::LeftButton);
    ASSERT_EQ(q.State(), TDataSetState::dsEdit);
    auto* caixa = f.findChild<platform::ui::TComboLista*>(c.caixa);
    ASSERT_NE(caixa, nullptr);
    test_support::DigitaNaLista(caixa, c.texto, c.saida, nullptr);
    if (!c.recusa.isEmpty() && c.saida != Saida::Salvar) {
      // Refused where it stands: no dialog, the text kept and the box marked.
      EXPECT_TRUE(ai.registros.empty()) << Ultima();
      EXPECT_EQ(caixa->currentText(), c.texto);
      EXPECT_EQ(caixa->Aviso(), c.recusa);
    }
    QTest::mouseClick(gravar, Qt::LeftButton);
    EXPECT_EQ(Os(c.campo, 1), c.esperado);
    if (!c.recusa.isEmpty()) {
      EXPECT_EQ(caixa->currentText(), c.texto);  // kept to be mended
    }
    ConfereGravacao(f, caixa, c.recusa);
  }
}

// While the CFOP's offers are open below it, the clerk clicks into
// "Quantidade" and "Valor" and types there: the offers close as the caret
// leaves (an open list would take the keys the keyboard sends), each box
// shows what was typed into it, and the CFOP box keeps its own text.
TEST_F(CTeOSForm, BoxesShowWhatIsTypedWhileAListsOffersAreOpen) {
  app::TfrmCTeOS f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(f.CTeOS().QCTEOS().Locate("COD", 1));
  QTest::mouseClick(f.findChild<QToolButton*>("alterar"), Qt::LeftButton);
  auto* cfop = f.findChild<QComboBox*>("cbCFOP");
  Clica(cfop->lineEdit());
  QTest::keyClicks(QApplication::focusWidget(), "535");
  ASSERT_TRUE(cfop->completer()->popup()->isVisible());
  for (auto [nome, texto] : {std::pair{"edtQUANT_CARGA", "4.242"}, std::pair{"edtVALOR_PREST", "2.350,50"}}) {
    auto* e = f.findChild<QLineEdit*>(nome);
    Clica(e);
    EXPECT_FALSE(cfop->completer()->popup()->isVisible()) << nome;
    ASSERT_EQ(QApplication::focusWidget(), e);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, texto);
    EXPECT_EQ(e->displayText(), texto) << nome;
  }
  EXPECT_EQ(cfop->currentText(), "535");
  QTest::mouseClick(f.findChild<QToolButton*>("cancelar"), Qt::LeftButton);
}
