#pragma once
// The login window: user name and password over LoginLogic. Accepted after a
// successful login; rejected when the user cancels or presses Escape, which
// ends the program.
#include <QDialog>
#include <memory>

#include "shell/inicio/login.h"

namespace Ui {
class TFrmSenha;
}

namespace app {

class TFrmSenha : public QDialog {
  Q_OBJECT
public:
  TFrmSenha(LoginLogic& logic, QWidget* parent = nullptr);
  ~TFrmSenha() override;

  void BtnOKClick();
  void BtnCancelarClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  std::unique_ptr<Ui::TFrmSenha> ui_;
  LoginLogic& logic_;
};

}  // namespace app
