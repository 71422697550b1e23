#pragma once
// The updater's window: steps, progress, the collapsible log and script panes.
// It only binds controls to the run's state and redraws when that changes.
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "updater/core/run/status_atualizar.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace updater {

class TfrmStatusAtualizar : public QWidget {
public:
  TfrmStatusAtualizar(const std::string& programDir, const std::vector<std::string>& args);
  ~TfrmStatusAtualizar() override;

  TStatusAtualizar& Logica() { return *logic_; }
  // A stop signal, from any thread while the window lives: the run stops,
  // the window closes once it has ended and the application quits.
  void PedirParada(int sinal);
  int Sinal() const { return sinal_; }
  // What the program exits with: 128 + the signal that stopped it, else the
  // run's own status.
  int CodigoSaida() const { return sinal_ ? 128 + sinal_ : logic_->CodigoSaida(); }

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void Refresh();
  std::unique_ptr<TStatusAtualizar> logic_;
  bool started_ = false;
  bool fechando_ = false;
  int sinal_ = 0;
  QLabel *lblStatus_, *lblStatus2_, *lblAviso_;
  QProgressBar *pbProgress_, *pbTotal_;
  QTreeWidget* grid_;
  QToolButton *btnScript_, *btnLog_;
  QWidget *paneScript_, *paneLog_;
  QPlainTextEdit *cxScript_, *cxErros_;
  QListWidget *cxBox_, *cxBox2_;
  // What the controls already show of the run's state.
  size_t linhasMostradas_ = 0, errosMostrados_ = 0;
  int revScript_ = -1;
  bool barraErro_ = false;
  QTimer refresh_;
  std::map<std::string, QTreeWidgetItem*, std::greater<>> grupos_;
};

}  // namespace updater
