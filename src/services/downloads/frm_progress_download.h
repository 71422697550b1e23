#pragma once
// TfrmProgressDownload, the download window: shows TDownloadLogic.
#include <QDialog>

#include "services/downloads/download_pacote.h"
#include "services/email/email_config.h"
#include "services/servicos_config.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace services {

class TfrmProgressDownload : public QDialog {
  Q_OBJECT
public:
  TfrmProgressDownload(std::string programFolder, app::IAskInform& ui, QWidget* parent = nullptr);
  TDownloadLogic& Logic() { return logic_; }
  // Opens the window modally for the outside sender's package of the settings.
  static TAbreDownload Abridor(const std::string& programFolder, app::IAskInform& ui, const TConfigServicos& cfg,
                               QWidget* parent);

protected:
  void reject() override;  // Esc and the close box act as "Fechar"

private:
  void Mostra();
  TDownloadLogic logic_;
  QLabel* lbMsg;
  QProgressBar* ProgressBar;
  QPushButton *btnIniciar, *btnCancelar, *btnInstall, *btnLeiaMais;
  QWidget* pnlGeral;
  QPlainTextEdit* mMemoMsg;
};

}  // namespace services
