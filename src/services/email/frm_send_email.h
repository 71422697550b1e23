#pragma once
// TfrmSendEmail, "Envio de Email": binds its controls to TSendEmailLogic.
#include <QDialog>

#include "services/email/email_envio.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace services {

class TfrmSendEmail : public QDialog {
  Q_OBJECT
public:
  TfrmSendEmail(data::TDM& dm, app::IAskInform& ui, TConfigServicos cfg, TAbreDownload abre,
                QWidget* parent = nullptr);
  TSendEmailLogic& Logic() { return logic_; }
  void Carrega();
  // Creates the window filled with the company's subject and message and the files, shows it modally, frees it.
  static void EnviarEmail(data::TDM& dm, app::IAskInform& ui, const std::string& EmailDest,
                          const std::vector<std::string>& ArquivosEnv, QWidget* parent = nullptr);
  // The same with a subject and message of the caller's own (the monthly XML archives).
  static void EnviarEmail(data::TDM& dm, app::IAskInform& ui, const std::string& EmailDest,
                          const std::vector<std::string>& ArquivosEnv, const std::string& assunto,
                          const std::string& mensagem, QWidget* parent = nullptr);

private:
  void btnEnviarClick();
  TSendEmailLogic logic_;
  QLineEdit *edtPara, *edtAssunto;
  QPlainTextEdit* edtMen;
  QListWidget* cxFiles;
  QRadioButton *rbSim, *rbNao;
  QPushButton* btnEnviar;
};

}  // namespace services
