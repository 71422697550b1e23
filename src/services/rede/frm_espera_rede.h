#pragma once
// TEsperaRede: the window's runner of the network hook (espera_rede.h). The
// step runs on a worker thread while the window keeps painting, disabled,
// with the status line saying what is happening; it does not close
// meanwhile, and the step's exception reaches the caller.
#include <QObject>
#include <QPointer>
#include <string>
#include <vector>

#include "services/rede/espera_rede.h"

class QWidget;

namespace data {
class TAskInform;
}

namespace services {

class TEsperaRede : public QObject {
  Q_OBJECT
public:
  // The one runner of `janela`, made on first use and freed with it.
  static TEsperaRede& DaJanela(QWidget& janela, data::TAskInform& ai);

  // Raises, running nothing, when another step of the program is still
  // waiting: its window's buttons are off, but another window's are not.
  void Roda(const std::string& situacao, const std::function<void()>& passo);
  TRodaRede Gancho();
  bool Ocupada() const { return ocupada_; }

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  TEsperaRede(QWidget& janela, data::TAskInform& ai);
  QWidget& janela_;
  data::TAskInform& ai_;
  bool ocupada_ = false;
  std::vector<QPointer<QWidget>> travadas_;
};

// Told when a step starts while another is waiting.
extern const char* const kAguardeRede;

}  // namespace services
