#pragma once
// Typing across a form as a clerk does: Tab from the box that holds the
// caret into the next one, and the text typed there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <utility>
#include <vector>

namespace test_support {

// For each (box, text) in turn: Tab, the caret must then be in `box`, and
// `text` is typed into it.
inline ::testing::AssertionResult TabEDigita(const std::vector<std::pair<const char*, const char*>>& caixas) {
  for (const auto& [caixa, texto] : caixas) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* w = QApplication::focusWidget();
    if (!w) return ::testing::AssertionFailure() << "nothing holds the caret where " << caixa << " should";
    if (w->objectName() != QLatin1String(caixa))
      return ::testing::AssertionFailure() << "Tab went to " << w->objectName().toStdString() << ", not " << caixa;
    QTest::keyClicks(w, QString::fromUtf8(texto));
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test_support

#include <QComboBox>
#include <QLineEdit>

namespace test_support {

// Types `texto` into `w` key by key; an accented letter as a keyboard sends
// it, a key with its text.
inline void Digita(QWidget* w, const QString& texto) {
  for (const QChar ch : texto) {
    if (ch.unicode() < 128) QTest::keyClick(w, ch.toLatin1());
    else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// How the clerk leaves a list box he typed into.
enum class Saida { Tab, Enter, Salvar };

// Clicks into the list box at its middle, types `texto` over all it shows and
// leaves it by `saida`; for Salvar, `salvar` is clicked with the caret still
// in the box.
inline void DigitaNaLista(QComboBox* c, const QString& texto, Saida saida, QWidget* salvar) {
  QTest::mouseClick(c->lineEdit(), Qt::LeftButton, {}, c->lineEdit()->rect().center());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  Digita(QApplication::focusWidget(), texto);
  switch (saida) {
    case Saida::Tab: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); break;
    case Saida::Enter: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
    case Saida::Salvar: break;
  }
  if (salvar) QTest::mouseClick(salvar, Qt::LeftButton, {}, salvar->rect().center());
}

}  // namespace test_support
