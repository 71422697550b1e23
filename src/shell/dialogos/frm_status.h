#pragma once
// The status window: a borderless notice over the main window with the stage
// of a long operation. It blocks nothing and frees itself when closed.
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmStatus;
}

namespace app {

class TfrmStatus : public QWidget {
  Q_OBJECT
public:
  explicit TfrmStatus(QWidget* janelaPrincipal);
  ~TfrmStatus() override;

  // Shows the text, brings the window to the front and lets pending events run.
  void Mostra(const QString& texto);
  QString Texto() const;

private:
  std::unique_ptr<Ui::TfrmStatus> ui_;
  QWidget* principal_;
};

}  // namespace app
