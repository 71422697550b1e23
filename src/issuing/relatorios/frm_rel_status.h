#pragma once
// The status report windows by period (TfrmRelStatusCTE, TfrmRelStatusCTEOS,
// TfrmRelStatusMDFE): the period and, for the CT-e, the sender and
// recipient filters.
#include <QDialog>
#include <memory>

#include "issuing/relatorios/rel_status.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace app {

class TfrmMenu;

class TfrmRelStatus : public QDialog {
  Q_OBJECT
public:
  TfrmRelStatus(data::TDM& dm, IAskInform& ai, TRelStatus r, QWidget* parent = nullptr);
  ~TfrmRelStatus() override;
  TRelStatusLogic& Logica() { return *logica_; }
  static void Mostra(data::TDM& dm, IAskInform& ai, TRelStatus r, QWidget* parent);

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void ParaTela();
  void DaTela();
  void Foca();
  void Executa(bool visualizar);
  void ConsultaParte(bool remetente);
  data::TDM& dm_;
  std::unique_ptr<TRelStatusLogic> logica_;
  QDateEdit *ini_, *fim_;
  QLineEdit *codRem_ = nullptr, *rem_ = nullptr, *codDest_ = nullptr, *dest_ = nullptr;
  QPushButton *btnRem_ = nullptr, *btnDest_ = nullptr, *visualizar_, *imprimir_;
  bool ligando_ = false;
};

// The report menu's three entries.
void RegistraRelatoriosStatus(TfrmMenu& menu);

}  // namespace app
