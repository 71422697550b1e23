#pragma once
// The three small registration forms of the trip entries (cost centres,
// products, units), modal, each with the toolbar that `Botoes` sets.
#include <QDialog>
#include <memory>

#include "registry/internal/dono.h"
#include "registry/viagens/cad_centro_custo.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QFormLayout;

namespace registry {

class TfrmCadSimples : public QDialog {
  Q_OBJECT
public:
  TfrmCadSimples(TCadSimplesLogic& logic, const QString& caption, QWidget* parent);
  // Boxes from the logic and the toolbar from its state.
  void Atualiza();

protected:
  QLineEdit* Caixa(const char* nome, const QString& caption, bool codigo = false);
  QComboBox* Lista(const char* nome, const QString& caption, const std::vector<std::string>& itens);
  virtual void ParaTela() = 0;
  virtual void DaTela() = 0;
  virtual void Consulta() = 0;
  void keyPressEvent(QKeyEvent* e) override;
  QFormLayout* form_;
  bool ligando_ = false;

private:
  void Foca();
  TCadSimplesLogic& logic_;
  QPushButton *novo_, *gravar_, *cancelar_, *alterar_, *excluir_, *consultar_, *sair_;
};

class TfrmCadCentroCusto : private internal::TDonoLogica<TCadCentroCustoLogic>, public TfrmCadSimples {
public:
  TfrmCadCentroCusto(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent = nullptr);
  static void Mostra(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent);
  TCadCentroCustoLogic& Logica() { return *logica_; }

protected:
  void ParaTela() override;
  void DaTela() override;
  void Consulta() override;

private:
  data::TDM& dm_;
  QLineEdit *conta_, *descricao_;
  QComboBox *tipo_, *recDesp_, *debCred_, *operacional_, *combustivel_;
};

class TfrmCadProdViagem : private internal::TDonoLogica<TCadProdViagemLogic>, public TfrmCadSimples {
public:
  TfrmCadProdViagem(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent = nullptr);
  static void Mostra(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent);
  TCadProdViagemLogic& Logica() { return *logica_; }

protected:
  void ParaTela() override;
  void DaTela() override;
  void Consulta() override;

private:
  data::TDM& dm_;
  app::IAskInform& ai_;
  QLineEdit *nome_, *codigo_, *unidade_, *descUnidade_;
};

class TfrmCadUnidadeMed : private internal::TDonoLogica<TCadUnidadeMedLogic>, public TfrmCadSimples {
public:
  TfrmCadUnidadeMed(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent = nullptr);
  static void Mostra(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent);
  TCadUnidadeMedLogic& Logica() { return *logica_; }

protected:
  void ParaTela() override;
  void DaTela() override;
  void Consulta() override;

private:
  data::TDM& dm_;
  QLineEdit *descricao_, *codigo_;
};

}  // namespace registry
