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
#include <cstdio>
#include <exception>

#include "platform/db/db_error.h"
#include "platform/ui/digitacao.h"
#include "platform/ui/numeros.h"

namespace platform::ui {

namespace {

TAvisos& AvisosGuardados() {
  static TAvisos a;
  return a;
}

}  // namespace

void DefineAvisos(TAvisos avisos) { AvisosGuardados() = std::move(avisos); }
const TAvisos& Avisos() { return AvisosGuardados(); }

void DesligaFilhos(QObject* janela) {
  for (QObject* o : janela->findChildren<QObject*>()) QObject::disconnect(o, nullptr, janela, nullptr);
}

namespace {

void Avisa(const std::function<void(const std::string&)>& aviso, const std::string& erro) {
  // An error raised while the notice of another is on screen (a paint that
  // keeps failing behind the dialog) goes to the standard error only, or the
  // notices would pile up without end.
  static int mostrando = 0;
  if (mostrando == 0 && aviso) {
    ++mostrando;
    try {
      aviso(erro);
    } catch (...) {
      std::fprintf(stderr, "%s\n", erro.c_str());
    }
    --mostrando;
    return;
  }
  std::fprintf(stderr, "%s\n", erro.c_str());
}

}  // namespace

void AvisaErro(const std::string& erro) { Avisa(Avisos().erro, erro); }

void AvisaConexao(const std::string& erro) { Avisa(Avisos().conexao ? Avisos().conexao : Avisos().erro, erro); }

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacao::notify(QObject* receiver, QEvent* event) {
  // The handler's own work stops where it failed; the window, its boxes and
  // the row being typed stay as they are, and the next event is taken.
  try {
    return QApplication::notify(receiver, event);
  } catch (const platform::db::EConnectionError& e) {
    AvisaConexao(e.what());
  } catch (const std::exception& e) {
    AvisaErro(e.what());
  } catch (...) {
    AvisaErro("erro desconhecido");
  }
  return true;
}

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
  InstalaDigitacao(app);
}

}  // namespace platform::ui
