#include "platform/ui/recusa.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QString>

namespace platform::ui {

namespace {

constexpr const char* kMotivo = "dunelRecusa";
constexpr const char* kEstilo = "dunel.estiloAntes";
constexpr const char* kDica = "dunel.dicaAntes";
// The frame of the box alone: the line edit inside a spin box keeps its own.
constexpr const char* kMarcada = "dunelRecusada";
const QString kMarca = QStringLiteral("\n*[dunelRecusada=\"true\"]{border: 2px solid #c62828;}");
// Long enough to be read, short enough not to hide the status panels for good.
constexpr int kTempoStatus = 10000;

QStatusBar* BarraDe(QWidget* caixa) {
  auto* janela = qobject_cast<QMainWindow*>(caixa->window());
  return janela ? janela->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void DesmarcaCaixa(QWidget* caixa) {
  const QString motivo = MotivoRecusa(caixa);
  if (motivo.isEmpty()) return;
  caixa->setProperty(kMotivo, QVariant());
  caixa->setProperty(kMarcada, QVariant());
  caixa->setStyleSheet(caixa->property(kEstilo).toString());
  caixa->setToolTip(caixa->property(kDica).toString());
  if (QStatusBar* b = BarraDe(caixa); b && b->currentMessage() == motivo) b->clearMessage();
}

namespace {

// The box's next change of text takes the mark off.
void DesmarcaAoMudar(QWidget* caixa) {
  if (caixa->property("dunel.desmarcaLigado").toBool()) return;
  caixa->setProperty("dunel.desmarcaLigado", true);
  auto desmarca = [caixa] { DesmarcaCaixa(caixa); };
  if (auto* m = qobject_cast<QPlainTextEdit*>(caixa)) QObject::connect(m, &QPlainTextEdit::textChanged, caixa, desmarca);
  else if (auto* s = qobject_cast<QAbstractSpinBox*>(caixa); s && s->findChild<QLineEdit*>())
    QObject::connect(s->findChild<QLineEdit*>(), &QLineEdit::textChanged, caixa, desmarca);
  else if (auto* e = qobject_cast<QLineEdit*>(caixa)) QObject::connect(e, &QLineEdit::textChanged, caixa, desmarca);
}

}  // namespace

void RecusaNaCaixa(QWidget* caixa, const QString& motivo) {
  QApplication::beep();
  if (!caixa) return;
  if (MotivoRecusa(caixa).isEmpty()) {
    caixa->setProperty(kEstilo, caixa->styleSheet());
    caixa->setProperty(kDica, caixa->toolTip());
    caixa->setProperty(kMotivo, motivo);
    caixa->setProperty(kMarcada, true);
    caixa->setStyleSheet(caixa->styleSheet() + kMarca);
    DesmarcaAoMudar(caixa);
  } else {
    caixa->setProperty(kMotivo, motivo);
  }
  caixa->setToolTip(motivo);
  if (QStatusBar* b = BarraDe(caixa)) b->showMessage(motivo, kTempoStatus);
}

QString MotivoRecusa(const QWidget* caixa) { return caixa ? caixa->property(kMotivo).toString() : QString(); }

}  // namespace platform::ui
