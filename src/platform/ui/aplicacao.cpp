#include "platform/ui/aplicacao.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLibraryInfo>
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

void PreparaAplicacao(QApplication& app) {
  CarregaTraducoes(app);
  LocalePadrao();
  RodaSoComFoco(app);
}

}  // namespace platform::ui
