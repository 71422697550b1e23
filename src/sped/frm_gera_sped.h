#pragma once
// TfrmGeraSped, the SPED generation screen: the period, "SPED Fiscal", and the
// status and progress of the generation. It only binds its controls to
// TGeraSpedLogic.
#include <QDateTime>
#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "sped/gera_sped.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform::ui {
class TEditData;
class TLigacoes;
}  // namespace platform::ui

namespace Ui {
class TfrmGeraSped;
}

namespace sped {

class TfrmGeraSped : public QDialog {
  Q_OBJECT
public:
  TfrmGeraSped(TGeraSpedLogic& logic, QWidget* parent = nullptr);
  ~TfrmGeraSped() override;

  // Opens the screen modally over `pai` and frees it when it closes.
  static void ShowForm(TDMSped& dm, app::IAskInform& ai, const std::filesystem::path& pastaPrograma,
                       const std::string& cnpjEmpresa, QWidget* pai = nullptr);

  void btnGeraSpedEFDClick();
  // How "Abrir pasta" of the end message opens the file's folder (the system's file manager by default).
  void SetAbrePasta(std::function<void(const QString&)> abre) { abrePasta_ = std::move(abre); }
  // Esc: closes, but not while a generation runs.
  void reject() override;

  platform::ui::TEditData* EdtIni() const;
  platform::ui::TEditData* EdtFim() const;
  QPushButton* BtnGeraSpedEFD() const;
  QLabel* LblStatus() const;
  QProgressBar* PgStatus() const;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void FormShow();
  std::unique_ptr<Ui::TfrmGeraSped> ui_;
  TGeraSpedLogic& logic_;
  bool mostrado_ = false;
  // The period as the boxes hold it, read and checked before each generation.
  QDateTime ini_, fim_;
  platform::ui::TLigacoes* ligacoes_;
  std::function<void(const QString&)> abrePasta_;
};

}  // namespace sped
