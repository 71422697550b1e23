/*
 * Runs the login window: it collects the name and password, hands them to LoginLogic and turns the
 * answer into focus changes or an accepted dialog. An event filter on both boxes handles Enter and
 * clears the password whenever the name is entered again. Messages to the user come from
 * LoginLogic, so the window itself shows none.
 */
#include "shell/inicio/frm_senha.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "platform/ui/digitacao.h"
#include "ui_frm_senha.h"

namespace app {

TFrmSenha::TFrmSenha(LoginLogic& logic, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::TFrmSenha>()), logic_(logic) {
  ui_->setupUi(this);
  setFixedSize(800, 600);
  ui_->edtUsu->installEventFilter(this);
  ui_->edtSenha->installEventFilter(this);
  connect(ui_->cxButton1, &QPushButton::clicked, this, &TFrmSenha::BtnOKClick);
  connect(ui_->cxButton2, &QPushButton::clicked, this, &TFrmSenha::BtnCancelarClick);
}

TFrmSenha::~TFrmSenha() = default;

void TFrmSenha::showEvent(QShowEvent* event) {
  // The name remembered here is chosen whole when the box is entered: typing replaces it.
  platform::ui::ValorPadrao(ui_->edtUsu, QString::fromStdString(logic_.UltimoUsuario()));
  ui_->edtSenha->clear();
  ui_->edtUsu->setFocus();
  QDialog::showEvent(event);
}

bool TFrmSenha::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && watched == ui_->edtUsu) ui_->edtSenha->clear();
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == ui_->edtUsu) ui_->edtSenha->setFocus();
      if (watched == ui_->edtSenha) BtnOKClick();
      // Enter stops here and does not reach the dialog, whose default button could otherwise react
      // to the same key.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFrmSenha::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    BtnCancelarClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFrmSenha::BtnOKClick() {
  switch (logic_.Entrar(ui_->edtUsu->text().toStdString(), ui_->edtSenha->text().toStdString())) {
    case LoginLogic::Resultado::Entrou:
      // The typed password is wiped before the dialog closes, so it does not linger in the box.
      ui_->edtSenha->clear();
      accept();
      break;
    case LoginLogic::Resultado::UsuarioNaoCadastrado:
      // Taking the focus back to the name also clears the password, through the FocusIn branch of
      // eventFilter.
      ui_->edtUsu->setFocus();
      break;
    case LoginLogic::Resultado::SenhaInvalida:
      ui_->edtSenha->setFocus();
      ui_->edtSenha->selectAll();
      break;
    case LoginLogic::Resultado::Erro:
      // Both boxes keep their contents, so the user can try again after a database error.
      break;
  }
}

// Ends the dialog directly, without asking PodeFechar, which stays false until a login succeeds.
void TFrmSenha::BtnCancelarClick() { done(QDialog::Rejected); }

void TFrmSenha::closeEvent(QCloseEvent* event) {
  // The system's close command does not get past the login.
  if (!logic_.PodeFechar()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace app
