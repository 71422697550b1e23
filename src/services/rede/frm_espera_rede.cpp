#include "services/rede/frm_espera_rede.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

#include "data/user_prompts.h"
#include "services/backup/backup_segundo_plano.h"

namespace services {

const char* const kAguardeRede = "Aguarde o fim da comunicação em andamento com a SEFAZ.";

namespace {
// Steps waiting in the whole program: the windows share the data module's
// components, which one worker at a time may use.
int gEmAndamento = 0;
}  // namespace

TEsperaRede::TEsperaRede(QWidget& janela, data::TAskInform& ai) : QObject(&janela), janela_(janela), ai_(ai) {
  setObjectName("esperaRede");
}

TEsperaRede& TEsperaRede::DaJanela(QWidget& janela, data::TAskInform& ai) {
  if (auto* r = janela.findChild<TEsperaRede*>(QString(), Qt::FindDirectChildrenOnly)) return *r;
  return *new TEsperaRede(janela, ai);
}

TRodaRede TEsperaRede::Gancho() {
  QPointer<TEsperaRede> eu(this);
  return [eu](const std::string& situacao, const std::function<void()>& passo) {
    if (eu)
      eu->Roda(situacao, passo);
    else
      passo();
  };
}

bool TEsperaRede::eventFilter(QObject* o, QEvent* e) {
  if (ocupada_ && e->type() == QEvent::Close) {
    e->ignore();
    return true;
  }
  return QObject::eventFilter(o, e);
}

void TEsperaRede::Roda(const std::string& situacao, const std::function<void()>& passo) {
  if (gEmAndamento > 0) throw std::runtime_error(kAguardeRede);
  QPointer<QWidget> foco = QApplication::focusWidget();
  struct TFim {
    TEsperaRede& r;
    QPointer<QWidget>& foco;
    ~TFim() {
      // What the components told from the worker comes first, then the line closes.
      QCoreApplication::sendPostedEvents();
      r.ai_.HideStatus();
      for (auto it = r.travadas_.rbegin(); it != r.travadas_.rend(); ++it)
        if (*it) {
          (*it)->setEnabled(true);
          (*it)->removeEventFilter(&r);
        }
      r.travadas_.clear();
      if (foco && foco->isEnabled()) foco->setFocus();
      r.ocupada_ = false;
      --gEmAndamento;
    }
  };
  ++gEmAndamento;
  ocupada_ = true;
  TFim fim{*this, foco};
  // The window and whatever in front of it could start another action: a
  // dialog it opened, a window of its own (not the main window around it).
  auto trava = [this](QWidget* w) {
    if (!w || !w->isEnabled() || (w != &janela_ && w == janela_.window())) return;
    if (std::find(travadas_.begin(), travadas_.end(), w) != travadas_.end()) return;
    travadas_.emplace_back(w);
    w->installEventFilter(this);
    w->setEnabled(false);
  };
  trava(&janela_);
  trava(QApplication::activeModalWidget());
  trava(QApplication::activeWindow());
  ai_.ShowStatus(situacao);
  RodaEmSegundoPlano([&](const TEnviaLinha&) { passo(); }, {},
                     [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
}

}  // namespace services
