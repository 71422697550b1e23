#pragma once
// TfrmCadViagem, the trip registration form: the base screen's pages with
// the trip's boxes, and the entry panel pnItens with its own buttons and grid.
#include "registry/frm_cad_novo.h"
#include "registry/internal/dono.h"
#include "registry/viagens/cad_viagem.h"

#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class DataGrid;
class TLigacoes;
}

namespace registry {

class TfrmCadViagem : private internal::TDonoLogica<TCadViagemLogic>, public TfrmCadNovo {
public:
  TfrmCadViagem(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
  TCadViagemLogic& Viagem() { return *logica_; }

protected:
  void Atualizado() override;

private:
  void Foca();
  void ItemParaTela();
  void TelaParaItem();
  data::TDM& dm_;
  app::IAskInform& ai_;
  QLineEdit *edtVeiculo_, *edtMotorista_, *edtConta_, *edtProduto_;
  std::vector<QPushButton*> consultas_;  // the "Consultar" of the vehicle and the driver
  QLabel *placa_, *motorista_, *descConta_, *nomeProduto_;
  QComboBox *dc_, *especie_;
  QDoubleSpinBox *quantidade_, *valor_;
  QWidget* pnItens_;
  QPushButton *btnIncluiItem_, *btnSalvar_, *btnCancItem_, *btnExcluiItens_;
  platform::ui::DataGrid* gradeItens_;
  platform::ui::TLigacoes* itens_;  // the entry panel's boxes
  bool ligando_ = false;
};

}  // namespace registry
