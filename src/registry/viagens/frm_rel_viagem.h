#pragma once
// TfrmRelViagem, the trip report window: period, type, origin and
// destination, and for the analytic report the account and product filters.
#include <QDialog>
#include <memory>

#include "registry/viagens/rel_viagem.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace registry {

class TfrmRelViagem : public QDialog {
  Q_OBJECT
public:
  TfrmRelViagem(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
  ~TfrmRelViagem() override;
  TRelViagemLogic& Logica() { return *logica_; }
  static void Mostra(data::TDM& dm, app::IAskInform& ai, QWidget* parent);

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void ParaTela();
  void DaTela();
  void Executa(bool visualizar);
  void Foca();
  data::TDM& dm_;
  std::unique_ptr<TRelViagemLogic> logica_;
  QDateEdit *ini_, *fim_;
  QRadioButton *analitico_, *sintetico_;
  QComboBox *origem_, *destino_;
  QLineEdit *conta_, *centroCusto_, *codProduto_, *produto_;
  QPushButton *btnConta_, *btnProduto_, *visualizar_, *imprimir_;
  bool ligando_ = false;
};

}  // namespace registry
