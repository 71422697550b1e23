#pragma once
// The correction-letter windows: the default letter screen, its group and
// field lookups, the field activation and the older free-typed screen, each
// a thin binding over the logic of carta_correcao.h.
#include <QDialog>
#include <functional>
#include <memory>

#include "issuing/cte/carta/carta_correcao.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class DataGrid;
}

namespace app {

class TfrmCartaCorrecao : public QDialog {
public:
  TfrmCartaCorrecao(data::TDM& dm, IAskInform& ai, TdmFuncoesCte& funcoes, std::function<int32_t()> CodCte,
                    QWidget* parent = nullptr);
  ~TfrmCartaCorrecao() override;
  TCartaCorrecaoLogic& Logic() { return *logic_; }
  // Opens a lookup; replaced by tests.
  std::function<void(bool campo)> AbreConsulta;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void Atualiza();
  void Consulta(bool campo);
  data::TDM& dm_;
  IAskInform& ai_;
  std::unique_ptr<TCartaCorrecaoLogic> logic_;
  QLineEdit *edtGrupo_, *edtCampo_, *edtValor_;
  QLabel *descGrupo_, *descCampo_, *pnAguarde_;
  QPushButton *btnNovo_, *btnGravar_, *btnCancelar_, *btnCampo_, *btnSair_, *btnEnviar_, *btnImprimir_,
      *btnBuscaGrupo_, *btnBuscaCampo_;
  platform::ui::DataGrid* grade_;
  bool mostrado_ = false, carregando_ = false;
  // The codes are being checked before a save: a refusal opens a message.
  bool conferindo_ = false;
};

// The group (`campo` false) or field lookup; a choice goes to `carta` when Tag is 0.
class TFrmConsCorrecao : public QDialog {
public:
  TFrmConsCorrecao(data::TDM& dm, bool campo, TCartaCorrecaoLogic* carta, const std::string& grupoDaCarta,
                   QWidget* parent = nullptr);
  ~TFrmConsCorrecao() override;
  TConsCorrecaoLogic& Logic() { return logic_; }
  void Pesquisar();
  // A double click on `linha`.
  void Escolhe(int linha);

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TConsCorrecaoLogic logic_;
  TCartaCorrecaoLogic* carta_;
  bool campo_;
  QLineEdit* busca_;
  QButtonGroup* criterio_;
  platform::ui::DataGrid* grade_;
};

class TFrmConsGrupoCorrecao : public TFrmConsCorrecao {
public:
  TFrmConsGrupoCorrecao(data::TDM& dm, TCartaCorrecaoLogic* carta, QWidget* parent = nullptr)
      : TFrmConsCorrecao(dm, false, carta, {}, parent) {}
};

class TFrmConsCampoCorrecao : public TFrmConsCorrecao {
public:
  TFrmConsCampoCorrecao(data::TDM& dm, TCartaCorrecaoLogic* carta, const std::string& grupoDaCarta,
                        QWidget* parent = nullptr)
      : TFrmConsCorrecao(dm, true, carta, grupoDaCarta, parent) {}
};

class TfrmCamposCartaCorrecao : public QDialog {
public:
  explicit TfrmCamposCartaCorrecao(data::TDM& dm, QWidget* parent = nullptr);
  ~TfrmCamposCartaCorrecao() override;
  TCamposCartaLogic& Logic() { return logic_; }

private:
  void Pesquisar();
  TCamposCartaLogic logic_;
  QLineEdit* busca_;
  QButtonGroup* criterio_;
  platform::ui::DataGrid* grade_;
};

// The older screen: group, field, value and item number typed freely.
class TfrmCartaCorrecaoCte : public QDialog {
public:
  TfrmCartaCorrecaoCte(data::TDM& dm, IAskInform& ai, TdmFuncoesCte& funcoes, int32_t CodCte,
                       QWidget* parent = nullptr);
  ~TfrmCartaCorrecaoCte() override;
  static void EditarCarta(data::TDM& dm, IAskInform& ai, TdmFuncoesCte& funcoes, int32_t CodCte, int32_t CodEmp,
                          QWidget* parent = nullptr);
  TCartaCorrecaoLogic& Logic() { return *logic_; }

private:
  void Atualiza();
  std::unique_ptr<TCartaCorrecaoLogic> logic_;
  QLineEdit *edtGrupo_, *edtCampo_, *edtValor_, *edtNumero_;
  QPushButton* btnValidar_ = nullptr;
  platform::ui::DataGrid* grade_;
  bool carregando_ = false;
};

}  // namespace app
