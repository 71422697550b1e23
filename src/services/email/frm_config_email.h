#pragma once
// TfrmConfigEmail, "Configurações de Email SMTP": binds its controls to
// TConfigEmailLogic (the company's PARAMETROS mail columns).
#include <QDialog>

#include "services/email/email_config.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform::ui {
class TLigacoes;
}

namespace services {

class TfrmConfigEmail : public QDialog {
  Q_OBJECT
public:
  TfrmConfigEmail(data::TDM& dm, app::IAskInform& ui, TConfigServicos cfg, TAbreDownload abre,
                  QWidget* parent = nullptr);
  ~TfrmConfigEmail() override;
  // Creates the window, shows it modally, frees it.
  static void ShowConfigEmail(data::TDM& dm, app::IAskInform& ui, QWidget* parent = nullptr);
  TConfigEmailLogic& Logic() { return logic_; }

  // Esc and the title bar's close alike: what was typed is not dropped unasked.
  void reject() override;

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  // The company's value of a mail column; null when empty.
  QVariant Campo(const char* coluna);
  TConfigEmailLogic logic_;
  platform::ui::TLigacoes* ligacoes_;
  QLineEdit *edtSMTP_HOST, *edtSMTP_PORTA, *edtSMTP_EMAIL, *edtSMTP_NOME, *edtSMTP_USUARIO, *edtSMTP_SENHA,
      *edtSMTP_ASSUNTO, *edtEmailRetorno;
  QComboBox *RzDBComboBox1, *cbAut;
  QPlainTextEdit* edtSMTP_MEN;
  QPushButton *cxButton3, *btnTesteEmail, *btnConfigPadrao;
};

}  // namespace services
