#pragma once
// The company selection window over SelecaoEmpresaLogic. Accepted when a
// company was entered (Escolhida()); rejected by "Sair".
#include <QDialog>
#include <memory>
#include <optional>

#include "shell/empresa/selecao_empresa.h"

class QStandardItemModel;

namespace Ui {
class TFrmSelEmp;
}

namespace app {

class TFrmSelEmp : public QDialog {
  Q_OBJECT
public:
  TFrmSelEmp(SelecaoEmpresaLogic& logic, QWidget* parent = nullptr);
  ~TFrmSelEmp() override;

  const std::optional<EmpresaUsuario>& Escolhida() const { return escolhida_; }
  // The outcome of "Sair": end the program or only close.
  SelecaoEmpresaLogic::Saida SaidaPedida() const { return saida_; }

  void BtnOkClick();
  void BtnSairClick();

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void Preenche();
  std::unique_ptr<Ui::TFrmSelEmp> ui_;
  SelecaoEmpresaLogic& logic_;
  QStandardItemModel* modelo_;
  std::optional<EmpresaUsuario> escolhida_;
  SelecaoEmpresaLogic::Saida saida_ = SelecaoEmpresaLogic::Saida::Fecha;
  bool mostrado_ = false;
};

}  // namespace app
