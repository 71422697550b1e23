#pragma once
// TfrmConsRota, the route lookup: the filter box, the current company's
// routes and "Localizar", which leaves the choice as the current row of
// TDM.QRotas. Shown modally by the route window.
#include <QDialog>

#include "registry/frota/cons_rota.h"

class QLineEdit;
class QTreeWidget;

namespace registry {

// The route lookup shown modally; a choice stays the current row of
// TDM.QRotas (true), otherwise the query is closed.
bool ConsultaRota(data::TDM& dm, QWidget* parent);

class TfrmConsRota : public QDialog {
public:
  TfrmConsRota(TConsRotaLogic& l, data::TDM& dm, QWidget* parent = nullptr);

private:
  void Lista();
  void Escolhe();
  TConsRotaLogic& l_;
  data::TDM& dm_;
  QLineEdit* filtro_;
  QTreeWidget* grade_;
};

}  // namespace registry
