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
  ~TfrmCadSimples() override;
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

// One of the three: it owns its logic, built over the open data module, and
// shows itself modally.
template <class L, class Form>
class TfrmCadSimplesDe : protected internal::TDonoLogica<L>, public TfrmCadSimples {
public:
  // Shows the window modally; gives the code of the row saved last in it.
  static std::optional<int> Mostra(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent) {
    Form f(dm, ai, tag, parent);
    f.exec();
    return f.Logica().Gravado();
  }
  L& Logica() { return *this->logica_; }

protected:
  TfrmCadSimplesDe(data::TDM& dm, app::IAskInform& ai, const QString& caption, QWidget* parent)
      : internal::TDonoLogica<L>(std::make_unique<L>(dm, ai)),
        TfrmCadSimples(*this->logica_, caption, parent),
        dm_(dm) {}
  data::TDM& dm_;
};

class TfrmCadCentroCusto : public TfrmCadSimplesDe<TCadCentroCustoLogic, TfrmCadCentroCusto> {
public:
  TfrmCadCentroCusto(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent = nullptr);

protected:
  void ParaTela() override;
  void DaTela() override;
  void Consulta() override;

private:
  QLineEdit *conta_, *descricao_;
  QComboBox *tipo_, *recDesp_, *debCred_, *operacional_, *combustivel_;
};

class TfrmCadProdViagem : public TfrmCadSimplesDe<TCadProdViagemLogic, TfrmCadProdViagem> {
public:
  TfrmCadProdViagem(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent = nullptr);

protected:
  void ParaTela() override;
  void DaTela() override;
  void Consulta() override;

private:
  app::IAskInform& ai_;
  QLineEdit *nome_, *codigo_, *unidade_, *descUnidade_;
};

class TfrmCadUnidadeMed : public TfrmCadSimplesDe<TCadUnidadeMedLogic, TfrmCadUnidadeMed> {
public:
  TfrmCadUnidadeMed(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent = nullptr);

protected:
  void ParaTela() override;
  void DaTela() override;
  void Consulta() override;

private:
  QLineEdit *descricao_, *codigo_;
};

}  // namespace registry
