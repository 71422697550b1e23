#pragma once
// The CT-e OS correction-letter window: a thin binding over
// TCartaCorrecaoCTeOSLogic.
#include <QDialog>
#include <functional>
#include <memory>

#include "issuing/cteos/carta/carta_cteos.h"

class QLineEdit;
class QPushButton;

namespace platform::ui {
class DataGrid;
}

namespace app {

class TfrmCartaCorrecaoCTEOS : public QDialog {
public:
  TfrmCartaCorrecaoCTEOS(data::TDM& dm, IAskInform& ai, std::function<int32_t()> CodCTeOS, QWidget* parent = nullptr);
  ~TfrmCartaCorrecaoCTEOS() override;
  TCartaCorrecaoCTeOSLogic& Logic() { return *logic_; }
  // Runs the send's network step on a worker while the window, disabled,
  // keeps painting; returns when it has ended, its exception carried back.
  void Transmitir(const std::function<void()>& rede);

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void Atualiza();
  IAskInform& ai_;
  std::unique_ptr<TCartaCorrecaoCTeOSLogic> logic_;
  QLineEdit* edtValor_;
  QPushButton *btnNovo_, *btnSalvar_, *btnCancelar_, *btnCampos_, *btnSair_, *btnEnviar_, *btnImprimir_;
  platform::ui::DataGrid* grade_;
  bool mostrado_ = false, carregando_ = false;
};

// Opens the letters of the CT-e OS `cod` modally.
void AbreCartaCorrecaoCTeOS(QWidget* pai, data::TDM& dm, IAskInform& ai, int32_t cod);

}  // namespace app
