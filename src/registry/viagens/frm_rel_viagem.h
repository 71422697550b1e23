#pragma once
// TfrmRelViagem, the trip report window: period, type, origin and
// destination, and for the analytic report the account and product filters.
#include <memory>

#include "registry/frm_relatorio.h"
#include "registry/viagens/rel_viagem.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace registry {

class TfrmRelViagem : public TfrmRelatorio {
  Q_OBJECT
public:
  TfrmRelViagem(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
  ~TfrmRelViagem() override;
  TRelViagemLogic& Logica() { return *logica_; }
  static void Mostra(data::TDM& dm, app::IAskInform& ai, QWidget* parent);

protected:
  void showEvent(QShowEvent* e) override;

private:
  void ParaTela() override;
  void DaTela() override;
  std::string& Foco() override;
  void Executa(bool visualizar) override;
  data::TDM& dm_;
  std::unique_ptr<TRelViagemLogic> logica_;
  QRadioButton *analitico_, *sintetico_;
  QComboBox *origem_, *destino_;
  QLineEdit *conta_, *centroCusto_, *codProduto_, *produto_;
  QPushButton *btnConta_, *btnProduto_;
};

}  // namespace registry
