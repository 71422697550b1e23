// The message dialog and the status window, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/dialogos/frm_dialog.h"
#include "shell/dialogos/frm_status.h"

namespace {

using namespace app;

// Searches the whole widget tree by object name and gives null when no button has it; the callers
// use the result directly.
QPushButton* Botao(QWidget* w, const char* nome) { return w->findChild<QPushButton*>(nome); }

// Runs `acao` on the modal dialog once it is up.
void QuandoAbrir(std::function<void(QWidget*)> acao) {
  // The timer fires only once an event loop runs, and that is the modal dialog's own loop. So this
  // must be called before the blocking call that opens the dialog. The action is captured by copy
  // because this function has returned by then, and it has to end the dialog or the blocking call
  // never returns.
  QTimer::singleShot(0, [acao] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    acao(d);
  });
}

TEST(VDialog, ErrorWithoutDetailsShowsOnlyOk) {
  TfrmDialog d("Erro ao buscar empresa!", "Erro: ", "ERRO", "");
  // A child counts as visible only once its window is shown; without this the hidden-button checks
  // below would pass for the wrong reason.
  d.show();
  EXPECT_EQ(Botao(&d, "Sim")->text(), "OK");
  EXPECT_FALSE(Botao(&d, "Nao")->isVisible());
  EXPECT_FALSE(Botao(&d, "LeiaMais")->isVisible());
  EXPECT_EQ(d.findChild<QLabel*>("lblHeader")->text(), "Erro");
  EXPECT_EQ(d.windowTitle(), "Erro: ");
  // Only the minimum is checked, because the text's width depends on the font.
  EXPECT_GE(d.width(), 270);
}

TEST(VDialog, DetailsOpenAndCloseThroughLeiaMais) {
  TfrmDialog d("Erro ao Selecionar o Usuário", "Erro: Emissor CT-e Halvorin", "ERRO", "falha do banco");
  d.show();
  QPushButton* leia = Botao(&d, "LeiaMais");
  ASSERT_TRUE(leia->isVisible());
  auto* memo = d.findChild<QPlainTextEdit*>("Memo1");
  EXPECT_FALSE(memo->isVisible());
  // Size while closed, the base for both height checks below.
  const QSize fechado = d.size();
  QTest::mouseClick(leia, Qt::LeftButton);
  EXPECT_TRUE(memo->isVisible());
  EXPECT_EQ(memo->toPlainText(), "falha do banco");
  // The same 126 that separates 107 from 233 in the size calculation with and without details.
  EXPECT_EQ(d.height(), fechado.height() + 126);
  EXPECT_GE(d.width(), 430);
  QTest::mouseClick(leia, Qt::LeftButton);
  EXPECT_FALSE(memo->isVisible());
  EXPECT_EQ(d.height(), fechado.height());
}

TEST(VDialog, QuestionAnswersSimTrueAndClosingFalse) {
  // Each action is armed just before its VDialog call, which blocks until the action ends the
  // dialog. The three rounds cover "Sim", closing the window and "Nao"; only the first answers
  // true.
  QuandoAbrir([](QWidget* d) {
    EXPECT_EQ(Botao(d, "Nao")->text(), "&Não");
    QTest::mouseClick(Botao(d, "Sim"), Qt::LeftButton);
  });
  EXPECT_TRUE(VDialog("Confirma?", "Murvalta", "PERGUNTA", ""));
  QuandoAbrir([](QWidget* d) { d->close(); });
  EXPECT_FALSE(VDialog("Confirma?", "Murvalta", "PERGUNTA", ""));
  QuandoAbrir([](QWidget* d) { QTest::mouseClick(Botao(d, "Nao"), Qt::LeftButton); });
  EXPECT_FALSE(VDialog("Confirma?", "Murvalta", "PERGUNTA", ""));
}

TEST(VDialog, LineBreaksOfTheCatalogueShowAsLines) {
  TfrmDialog d("Versão do CTE difere da versão do SERVIDOR!\rVersão do CTE: 3.15", "CTE - Versão", "ERRO", "");
  // The catalogue parts its lines with \r, while the label needs \n to break them.
  EXPECT_EQ(d.findChild<QLabel*>("Men")->text(), "Versão do CTE difere da versão do SERVIDOR!\nVersão do CTE: 3.15");
}

TEST(StatusWindow, ShowsTheStageAndFreesItselfOnClose) {
  QWidget principal;
  principal.resize(800, 600);
  principal.show();
  QtAskInform ai(&principal);
  ai.ShowStatus("Consultando MDF-e...");
  auto* janela = principal.findChild<TfrmStatus*>();
  ASSERT_NE(janela, nullptr);
  EXPECT_TRUE(janela->isVisible());
  EXPECT_EQ(janela->Texto(), "Consultando MDF-e...");
  ai.ShowStatus("Enviando E-mail...");
  // A second stage reuses the window already open, so the pointer taken above still shows the new
  // text.
  EXPECT_EQ(principal.findChildren<TfrmStatus*>().size(), 1);
  EXPECT_EQ(janela->Texto(), "Enviando E-mail...");
  // Becomes null by itself when the window is destroyed, which a raw pointer could not show.
  QPointer<TfrmStatus> vigia(janela);
  ai.HideStatus();
  // A deferred delete waits for an event loop, and this test runs none, so the pending ones are
  // delivered by hand. From here on janela must not be used.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(vigia.isNull());
}

}  // namespace

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

#include "shell/controles.h"

namespace {

TEST(Controles, MemoHighlightsWhileFocusedAndClearAndEnableReachEveryInput) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* memo = new app::TMemo(&form);
  auto* so = new app::TMemo(&form, true);
  auto* edit = new app::TAlignEdit(&form);
  auto* combo = new QComboBox(&form);
  combo->addItems({"A", "B"});
  // Every input starts away from its cleared state, so that Limpaedit has something to change in
  // each.
  combo->setCurrentIndex(1);
  auto* check = new QCheckBox(&form);
  check->setChecked(true);
  auto* numero = new QDoubleSpinBox(&form);
  numero->setValue(3.5);
  for (QWidget* w : std::initializer_list<QWidget*>{memo, so, edit, combo, check, numero}) layout->addWidget(w);
  form.show();
  // Keyboard focus goes only to a widget of the active window, and the highlight checks depend on
  // it.
  QApplication::setActiveWindow(&form);

  EXPECT_EQ(so->Cor(), app::CorReadOnly);
  // Focus is parked on another box first, so that the colour read next is the memo's resting one.
  edit->setFocus();
  QApplication::processEvents();
  const QColor antes = memo->Cor();
  EXPECT_NE(antes, app::CorDestaqueCampo);
  memo->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(memo->Cor(), app::CorDestaqueCampo);
  edit->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(memo->Cor(), antes);

  edit->SetAlignment(Qt::AlignRight);
  EXPECT_EQ(edit->Alignment(), Qt::AlignRight);
  edit->setText("x");
  memo->setPlainText("y");
  app::Limpaedit(&form);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  // Cleared means no item selected, not a return to the first item.
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_FALSE(check->isChecked());
  EXPECT_EQ(numero->value(), 0);

  app::EDedit(&form, false);
  for (QWidget* w : std::initializer_list<QWidget*>{memo, edit, combo, check, numero}) EXPECT_FALSE(w->isEnabled());
  app::EDedit(&form, true);
  EXPECT_TRUE(combo->isEnabled());
}

}  // namespace

#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

#include "platform/ui/aplicacao.h"
#include "support/temp_dir.h"

namespace {

// Every dialog of the ask/inform service opens in the middle of its window.
TEST(AskInform, DialogsAreCentredOnTheirWindow) {
  QWidget principal;
  principal.setGeometry(300, 200, 900, 600);
  principal.show();
  QtAskInform ai(&principal);
  const QPoint centro = principal.frameGeometry().center();
  auto confere = [&](QWidget* d) {
    // Lets pending show and move events take effect before the position is read.
    QApplication::processEvents();
    const QPoint c = d->frameGeometry().center();
    // Compares frame centres, allowing 4 pixels in x and y together for rounding.
    EXPECT_LE((c - centro).manhattanLength(), 4) << d->metaObject()->className();
  };
  QuandoAbrir([&](QWidget* d) {
    // A second zero timer gives the dialog another turn of its loop to settle before it is
    // measured. d is copied because it is a parameter of the outer action, which has ended by
    // then; the other captures live on because the call that opens the dialog is still blocking.
    QTimer::singleShot(0, d, [&, d] {
      confere(d);
      QTest::mouseClick(Botao(d, "Sim"), Qt::LeftButton);
    });
  });
  ai.Inform("Salvo.", "Murvalta", data::TDialogKind::Info);
  QuandoAbrir([&](QWidget* d) {
    QTimer::singleShot(0, d, [&, d] {
      confere(d);
      d->close();
    });
  });
  ai.Informa("Módulo não habilitado", "Murvalta");
}

// The first administrator's name box takes no more than the column holds.
TEST(AskInform, LimitedAnswerStopsAtItsLengthWhileTyping) {
  QWidget principal;
  principal.show();
  QtAskInform ai(&principal);
  QuandoAbrir([](QWidget* d) {
    auto* e = d->findChild<QLineEdit*>();
    ASSERT_NE(e, nullptr);
    // Thirteen letters typed against a limit of 10: the last three, "dor", are refused as they
    // come, not cut afterwards.
    QTest::keyClicks(e, "administrador");
    EXPECT_EQ(e->text(), "administra");
    QTest::keyClick(e, Qt::Key_Return);
  });
  EXPECT_EQ(ai.AskTextMax("Nome do primeiro administrador:", "Nova instalação", false, 10), "administra");
}

// Qt's own dialogs speak Portuguese once the program has prepared itself.
TEST(Aplicacao, QtDialogsArePortuguese) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // The translation installed here and the dialog's history (Qt keeps it in
  // the user's settings) stay with this test: taken off and kept in its folder.
  test_support::TempDir config;
  // Both formats are redirected; the change reaches only QSettings objects created after it.
  for (auto f : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(f, QSettings::UserScope, QString::fromStdString(config.path));
  // A copy, not a reference to the live list: it tells the translators installed later from those
  // already there.
  const QObjectList antes = app->children();
  // A guard object, so the clean-up also runs when an assertion leaves the test early. It is
  // declared after the folder and the snapshot, and is therefore destroyed before them.
  struct Devolve {
    const QObjectList& antes;
    ~Devolve() {
      for (QObject* o : QCoreApplication::instance()->children())
        if (auto* t = qobject_cast<QTranslator*>(o); t && !antes.contains(o)) {
          QCoreApplication::removeTranslator(t);
          delete t;
        }
      for (auto f : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(f, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
  } devolve{antes};
  ASSERT_TRUE(platform::ui::CarregaTraducoes(*app)) << "qt6-translations-l10n is not installed";
  QFileDialog d(nullptr, "Salvar Documento PDF");
  // A native dialog would have no Qt labels or buttons to read.
  d.setOption(QFileDialog::DontUseNativeDialog);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.show();
  QStringList textos;
  for (auto* l : d.findChildren<QLabel*>()) textos << l->text();
  for (auto* b : d.findChildren<QPushButton*>()) textos << b->text();
  const QString todos = textos.join('|');
  EXPECT_FALSE(todos.contains("Look in")) << todos.toStdString();
  // "Cancelar" itself contains "Cancel", so the separator is searched for with it to tell the two
  // apart.
  EXPECT_FALSE(todos.contains("Cancel|")) << todos.toStdString();
  EXPECT_TRUE(todos.contains("Cancelar")) << todos.toStdString();
  const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
  if (!pasta.isEmpty()) d.grab().save(QString::fromUtf8(pasta) + "/dialogo_arquivo_pt.png");
}

}  // namespace
