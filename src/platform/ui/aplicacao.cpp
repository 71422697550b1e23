#include "platform/ui/aplicacao.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>
#include <QLibraryInfo>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWheelEvent>

#include "platform/ui/numeros.h"

namespace platform::ui {

namespace {

class FiltroRoda : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Wheel && e->type() != QEvent::Polish) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !(qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))) return false;
    if (e->type() == QEvent::Polish) {
      // The wheel alone never gives these the focus; a click or Tab does.
      if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
      return false;
    }
    if (w->hasFocus()) return false;
    // Not theirs: the page beneath scrolls.
    if (QWidget* pai = w->parentWidget()) QCoreApplication::sendEvent(pai, e);
    return true;
  }
};

}  // namespace

bool CarregaTraducoes(QApplication& app) {
  auto* t = new QTranslator(&app);
  if (!t->load(LocaleBR(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QApplication::installTranslator(t);
  return true;
}

void LocalePadrao() { QLocale::setDefault(LocaleBR()); }

void RodaSoComFoco(QApplication& app) {
  app.installEventFilter(new FiltroRoda(&app));
  for (auto* w : QApplication::allWidgets())
    if ((qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) && w->focusPolicy() == Qt::WheelFocus)
      w->setFocusPolicy(Qt::StrongFocus);
}

namespace {
void Centra(QWidget* d, QWidget* sobre) {
  QWidget* janela = sobre ? sobre->window() : nullptr;
  QRect area;
  if (janela && janela->isVisible() && janela != d) area = janela->frameGeometry();
  else if (QScreen* tela = d->screen() ? d->screen() : QGuiApplication::primaryScreen()) area = tela->availableGeometry();
  if (!area.isValid()) return;
  QRect r = d->frameGeometry();
  r.moveCenter(area.center());
  d->move(r.topLeft());
}
}  // namespace

void CentraAoMostrar(QWidget* dialogo, QWidget* sobre) {
  QPointer<QWidget> janela(sobre);
  // After the show, when the dialog has laid itself out at its final size.
  QTimer::singleShot(0, dialogo, [dialogo, janela] { Centra(dialogo, janela.data()); });
}

void PreparaAplicacao(QApplication& app) {
  // Once per application, however many times a program's start runs in it.
  if (app.property("dunel.preparada").toBool()) return;
  app.setProperty("dunel.preparada", true);
  CarregaTraducoes(app);
  LocalePadrao();
  RodaSoComFoco(app);
}

}  // namespace platform::ui
