/*
 * Shows a small notice centred on the main window, or on the primary screen when there is none.
 * The same window can take one text after another, and closing it deletes it.
 */
#include "shell/dialogos/frm_status.h"

#include <QApplication>
#include <QScreen>

#include "ui_frm_status.h"

namespace app {

TfrmStatus::TfrmStatus(QWidget* janelaPrincipal)
    : QWidget(janelaPrincipal, Qt::Tool | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::TfrmStatus>()),
      principal_(janelaPrincipal) {
  ui_->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_StyledBackground);
}

TfrmStatus::~TfrmStatus() = default;

void TfrmStatus::Mostra(const QString& texto) {
  ui_->Status->setText(texto);
  const QRect area = principal_ ? principal_->frameGeometry()
                                : (QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : QRect());
  move(area.center() - rect().center());
  show();
  raise();
  // Lets the notice paint while the caller stays busy; other pending events run too, so their
  // handlers may execute inside this call.
  QApplication::processEvents();
}

QString TfrmStatus::Texto() const { return ui_->Status->text(); }

}  // namespace app
