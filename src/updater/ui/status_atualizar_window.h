#pragma once
// The updater's window: steps, progress, the collapsible log and script panes.
// It only binds controls to the run's state and redraws when that changes.
#include <QWidget>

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

namespace updater {

class TfrmStatusAtualizar : public QWidget {
public:
  TfrmStatusAtualizar(const std::string& programDir, const std::vector<std::string>& args);
  ~TfrmStatusAtualizar() override;

  TStatusAtualizar& Logica() { return *logic_; }

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void Refresh();
  std::unique_ptr<TStatusAtualizar> logic_;
  bool started_ = false;
  QLabel *lblStatus_, *lblStatus2_;
  QProgressBar *pbProgress_, *pbTotal_;
  QTreeWidget* grid_;
  QToolButton *btnScript_, *btnLog_;
  QWidget *paneScript_, *paneLog_;
  QPlainTextEdit *cxScript_, *cxErros_;
  QListWidget *cxBox_, *cxBox2_;
};

}  // namespace updater
