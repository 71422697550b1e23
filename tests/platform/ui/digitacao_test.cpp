// The typing rules every box of the programs follows, on real widgets in the
// programs' own application: where a click into a masked box leaves the
// caret, a remembered value typed over, a text longer than its box refused
// with the field's name, and an exception of a handler caught at the top.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/aplicacao.h"
#include "platform/ui/digitacao.h"
#include "platform/ui/recusa.h"

namespace {

using platform::ui::TAvisos;

// A window with a box to start from and the box under test, named by its label.
struct Janela {
  QWidget w;
  QLineEdit* antes;
  QLineEdit* caixa;
  QPushButton* botao;
  explicit Janela(const QString& rotulo = "Campo") {
    auto* f = new QFormLayout(&w);
    antes = new QLineEdit(&w);
    caixa = new QLineEdit(&w);
    botao = new QPushButton("Salvar", &w);
    botao->setFocusPolicy(Qt::NoFocus);  // a tool button of the toolbars takes none either
    f->addRow("Antes", antes);
    f->addRow(rotulo, caixa);
    f->addRow(botao);
    w.resize(400, 120);
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
    antes->setFocus();
  }
};

class Avisos : public ::testing::Test {
protected:
  void SetUp() override {
    TAvisos a;
    a.erro = [this](const std::string& e) { erros.push_back(e); };
    a.textoLongo = [this](const std::string& campo, int maximo) {
      longos.push_back(campo + "|" + std::to_string(maximo));
      return campo + " aceita " + std::to_string(maximo);
    };
    platform::ui::DefineAvisos(std::move(a));
  }
  void TearDown() override { platform::ui::DefineAvisos({}); }
  std::vector<std::string> erros, longos;
};

enum class Onde { Direita, Meio, Tab };

void Entra(Janela& j, Onde onde) {
  switch (onde) {
    case Onde::Direita:
      QTest::mouseClick(j.caixa, Qt::LeftButton, {}, QPoint(j.caixa->width() - 4, j.caixa->height() / 2));
      break;
    case Onde::Meio: QTest::mouseClick(j.caixa, Qt::LeftButton, {}, j.caixa->rect().center()); break;
    case Onde::Tab: QTest::keyClick(j.antes, Qt::Key_Tab); break;
  }
  ASSERT_TRUE(j.caixa->hasFocus());
}

TEST_F(Avisos, AMaskedBoxTakesTheDigitsFromItsFirstBlankWhereverItIsClicked) {
  struct Caso {
    const char* nome;
    QString mascara;
    QString antes;  // typed first, then the box is left
    Onde onde;
    QString digitado, esperado;
  };
  const Caso casos[] = {
      {"CPF, empty, clicked at its right", "000\\.000\\.000\\-00", "", Onde::Direita, "52998224725", "529.982.247-25"},
      {"CPF, empty, clicked at its middle", "000\\.000\\.000\\-00", "", Onde::Meio, "52998224725", "529.982.247-25"},
      {"CPF, empty, by Tab", "000\\.000\\.000\\-00", "", Onde::Tab, "52998224725", "529.982.247-25"},
      {"CPF, partly typed, clicked past it", "000\\.000\\.000\\-00", "529", Onde::Direita, "98224725", "529.982.247-25"},
      {"CEP with '_' blanks, clicked at its right", "00000-000;_", "", Onde::Direita, "13010000", "13010-000"},
      {"CNPJ with '_' blanks, clicked at its middle", "00-000-000/0000-00;_", "", Onde::Meio, "11222333000181",
       "11-222-333/0001-81"},
      {"date, clicked at its right", "99/99/9999", "", Onde::Direita, "01022026", "01/02/2026"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Janela j("CPF");
    j.caixa->setInputMask(c.mascara);
    if (!c.antes.isEmpty()) {
      j.caixa->setFocus(Qt::TabFocusReason);
      QTest::keyClicks(j.caixa, c.antes);
      j.antes->setFocus(Qt::TabFocusReason);
    }
    Entra(j, c.onde);
    QTest::keyClicks(j.caixa, c.digitado);
    EXPECT_EQ(j.caixa->text(), c.esperado);
  }
}

TEST_F(Avisos, AClickInsideWhatWasTypedStillPlacesTheCaret) {
  Janela j("CPF");
  j.caixa->setInputMask("000\\.000\\.000\\-00");
  j.caixa->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(j.caixa, "52998224725");
  // Over the first digit: the clerk corrects it there.
  const int x = j.caixa->fontMetrics().horizontalAdvance("5") / 2 + 4;
  QTest::mouseClick(j.caixa, Qt::LeftButton, {}, QPoint(x, j.caixa->height() / 2));
  EXPECT_LT(j.caixa->cursorPosition(), 3);
}

TEST_F(Avisos, ARememberedValueIsTypedOverHoweverTheBoxIsEntered) {
  for (Onde onde : {Onde::Direita, Onde::Meio, Onde::Tab}) {
    SCOPED_TRACE(static_cast<int>(onde));
    Janela j("Usuário");
    platform::ui::ValorPadrao(j.caixa, "DEMO");
    Entra(j, onde);
    QTest::keyClicks(j.caixa, "ANA");
    EXPECT_EQ(j.caixa->text(), "ANA");
    // Once typed, it is the clerk's: a click places the caret again.
    j.antes->setFocus(Qt::TabFocusReason);
    Entra(j, Onde::Direita);
    QTest::keyClicks(j.caixa, "X");
    EXPECT_EQ(j.caixa->text(), "ANAX");
  }
  // A value given before the window is shown, the box focused by the window.
  QWidget w;
  auto* f = new QFormLayout(&w);
  auto* caixa = new QLineEdit(&w);
  f->addRow("Usuário", caixa);
  platform::ui::ValorPadrao(caixa, "DEMO");
  caixa->setFocus();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
  QTest::keyClicks(caixa, "DEMO");
  EXPECT_EQ(caixa->text(), "DEMO");
  // A row's value shown in a box is no default: a click places the caret.
  Janela j;
  j.caixa->setText("RUA A");
  Entra(j, Onde::Direita);
  QTest::keyClicks(j.caixa, "B");
  EXPECT_EQ(j.caixa->text(), "RUA AB");
}

TEST_F(Avisos, ATextLongerThanItsBoxIsRefusedWithTheFieldsNameNeverCut) {
  Janela j("Telefone");
  j.caixa->setMaxLength(15);
  j.caixa->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(j.caixa, "(19) 99999-8888");
  EXPECT_EQ(j.caixa->text(), "(19) 99999-8888");
  EXPECT_TRUE(longos.empty());
  QTest::keyClicks(j.caixa, "9");
  EXPECT_EQ(j.caixa->text(), "(19) 99999-8888");
  ASSERT_EQ(longos.size(), 1u);
  EXPECT_EQ(longos[0], "Telefone|15");
  // Refused in place: the box is marked with why, nothing opens, the caret stays.
  EXPECT_EQ(platform::ui::MotivoRecusa(j.caixa), "Telefone aceita 15");
  // Its frame, painted in the mark's red.
  const QColor moldura = j.caixa->grab().toImage().pixelColor(1, j.caixa->height() / 2);
  EXPECT_GT(moldura.red(), 150) << moldura.name().toStdString();
  EXPECT_LT(moldura.green(), 100) << moldura.name().toStdString();
  EXPECT_EQ(j.caixa->toolTip(), "Telefone aceita 15");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(j.caixa->hasFocus());
  // A paste that does not fit is refused whole; one that fits is taken.
  j.caixa->clear();
  EXPECT_EQ(platform::ui::MotivoRecusa(j.caixa), "");  // a change of its text takes the mark off
  EXPECT_NE(j.caixa->grab().toImage().pixelColor(1, j.caixa->height() / 2), moldura);
  EXPECT_EQ(j.caixa->toolTip(), "");
  QGuiApplication::clipboard()->setText("(19) 3333-4444 ramal 12");
  QTest::keyClick(j.caixa, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(j.caixa->text(), "");
  ASSERT_EQ(longos.size(), 2u);
  EXPECT_EQ(platform::ui::MotivoRecusa(j.caixa), "Telefone aceita 15");
  QGuiApplication::clipboard()->setText("(19) 3333-4444");
  QTest::keyClick(j.caixa, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(j.caixa->text(), "(19) 3333-4444");
  // The box's own menu pastes under the same rule.
  j.caixa->clear();
  QGuiApplication::clipboard()->setText("(19) 3333-4444 ramal 12");
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The entry that pastes: the one the box's shortcut is written beside.
    for (QAction* a : menu->actions())
      if (a->text().endsWith(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText))) a->trigger();
    menu->close();
  });
  QContextMenuEvent menu(QContextMenuEvent::Mouse, j.caixa->rect().center(), j.caixa->mapToGlobal(j.caixa->rect().center()));
  QApplication::sendEvent(j.caixa, &menu);
  EXPECT_EQ(j.caixa->text(), "");
  ASSERT_EQ(longos.size(), 3u);
  QGuiApplication::clipboard()->setText("(19) 3333-4444");
  j.caixa->setFocus(Qt::TabFocusReason);
  QTest::keyClick(j.caixa, Qt::Key_V, Qt::ControlModifier);
  // Typed over a choice, the box only needs room for what replaces it.
  j.caixa->selectAll();
  QTest::keyClicks(j.caixa, "1");
  EXPECT_EQ(j.caixa->text(), "1");
  EXPECT_EQ(longos.size(), 3u);
}

// A box of digits: a letter typed or a text pasted that its rule does not
// take is refused in place, naming the field; the digits around it go on.
TEST_F(Avisos, AKeyItsValidatorRefusesIsRefusedInPlace) {
  Janela j("Código");
  j.caixa->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), j.caixa));
  QTest::mouseClick(j.caixa, Qt::LeftButton, {}, j.caixa->rect().center());
  QTest::keyClicks(j.caixa, "12a3");
  EXPECT_EQ(j.caixa->text(), "123");
  // Marked at the letter; the digit after it changed the text, so the mark went.
  EXPECT_EQ(platform::ui::MotivoRecusa(j.caixa), "");
  QTest::keyClicks(j.caixa, "x");
  EXPECT_EQ(platform::ui::MotivoRecusa(j.caixa), "O campo Código não aceita \"x\".");
  QGuiApplication::clipboard()->setText("45b");
  QTest::keyClick(j.caixa, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(j.caixa->text(), "123");
  EXPECT_EQ(platform::ui::MotivoRecusa(j.caixa), "O campo Código não aceita o texto colado.");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(j.caixa->hasFocus());
  QGuiApplication::clipboard()->setText("45");
  QTest::keyClick(j.caixa, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(j.caixa->text(), "12345");
  EXPECT_TRUE(erros.empty());
  EXPECT_TRUE(longos.empty());
}

TEST_F(Avisos, WhatAHandlerThrowsIsToldAndTheWindowGoesOn) {
  ASSERT_NE(dynamic_cast<platform::ui::TAplicacao*>(QCoreApplication::instance()), nullptr);
  Janela j;
  int cliques = 0;
  QObject::connect(j.botao, &QPushButton::clicked, &j.w, [&] {
    ++cliques;
    throw std::runtime_error("string right truncation");
  });
  j.caixa->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(j.caixa, "TEXTO DIGITADO");
  QTest::mouseClick(j.botao, Qt::LeftButton);
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0], "string right truncation");
  EXPECT_TRUE(j.w.isVisible());
  EXPECT_EQ(j.caixa->text(), "TEXTO DIGITADO");
  // The program goes on: the box takes keys, the button clicks again.
  QTest::keyClicks(j.caixa, " E MAIS");
  EXPECT_EQ(j.caixa->text(), "TEXTO DIGITADO E MAIS");
  QTest::mouseClick(j.botao, Qt::LeftButton);
  EXPECT_EQ(cliques, 2);
  EXPECT_EQ(erros.size(), 2u);
}

}  // namespace
