#pragma once
// The status report windows by period (TfrmRelStatusCTE, TfrmRelStatusCTEOS,
// TfrmRelStatusMDFE): the period and, for the CT-e, the sender and
// recipient filters.
#include <memory>

#include "issuing/relatorios/rel_status.h"
#include "registry/frm_relatorio.h"

class QLineEdit;

namespace app {

class TfrmMenu;

class TfrmRelStatus : public registry::TfrmRelatorio {
  Q_OBJECT
public:
  TfrmRelStatus(data::TDM& dm, IAskInform& ai, TRelStatus r, QWidget* parent = nullptr);
  ~TfrmRelStatus() override;
  TRelStatusLogic& Logica() { return *logica_; }
  static void Mostra(data::TDM& dm, IAskInform& ai, TRelStatus r, QWidget* parent);

protected:
  void showEvent(QShowEvent* e) override;

private:
  void ParaTela() override;
  void DaTela() override;
  std::string& Foco() override;
  void Executa(bool visualizar) override;
  void ConsultaParte(bool remetente);
  data::TDM& dm_;
  std::unique_ptr<TRelStatusLogic> logica_;
  QLineEdit *codRem_ = nullptr, *rem_ = nullptr, *codDest_ = nullptr, *dest_ = nullptr;
};

// The report menu's three entries.
void RegistraRelatoriosStatus(TfrmMenu& menu);

}  // namespace app
