#pragma once
// TfrmCriaRota, the route window: origin and destination by abbreviation or
// address, the way points, the alternatives and the steps beside the drawn route.
#include <QWidget>
#include <memory>

#include "registry/consulta_tags.h"
#include "registry/frota/cria_rota.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;

namespace platform::maps {
class TMapView;
}

namespace registry {

// The route lookup (TfrmConsRota), shown modally; a choice stays the current
// row of TDM.QRotas (true), otherwise the query is closed.
bool ConsultaRota(data::TDM& dm, QWidget* parent);

class TfrmCriaRota : public QWidget {
public:
  TfrmCriaRota(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
  ~TfrmCriaRota() override;
  TCriaRotaLogic& Logica() { return *logica_; }
  // Shows the logic's state in the widgets.
  void Atualiza();

private:
  void LeCampos();
  void Calcula(const std::function<void()>& acao);
  void AbreConsultaSigla(TTagConsulta tag);
  void CarregaRota();

  data::TDM& dm_;
  app::IAskInform& ai_;
  std::unique_ptr<TCriaRotaLogic> logica_;
  QToolButton *novo_, *gravar_, *excluir_, *carrega_, *sair_;
  QLabel *displayRota_, *lblDistancia_, *lblErro_;
  QLineEdit *edtDe_, *edtSiglaD_, *edtPara_, *edtSiglaPara_, *edtEndPoint_, *edtTituloPoint_;
  QCheckBox* chkParar_;
  QGroupBox* pnlPoints_;
  QWidget* principal_;
  QTreeWidget *tvParadas_, *tvRotas_, *tvSteps_;
  platform::maps::TMapView* mapa_;
};

}  // namespace registry
