#pragma once
// TfrmCadCliente, the customer registration form, and TFrmConsCli, the
// customer lookup window that the document screens open with their tag.
#include "registry/frm_cad_novo.h"
#include "registry/frm_consulta.h"
#include "registry/internal/dono.h"
#include "registry/pessoas/cad_cliente.h"

class QLabel;
class QPushButton;

namespace registry {

class TfrmCadCliente : private internal::TDonoLogica<TCadClienteLogic>, public TfrmCadNovo {
public:
  TfrmCadCliente(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
  ~TfrmCadCliente() override;
  TCadClienteLogic& Cliente() { return *logica_; }

  // The registry lookup, bound by the program when the build has it.
  static std::function<TDadosReceita(QWidget* pai)>& BuscaReceita();

protected:
  void Atualizado() override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TfrmCadCliente(std::unique_ptr<TCadClienteLogic> logic, QWidget* parent);
  void ConsultaPais();
  void ConsultaMunicipio();
  QLabel* cxlblDoc_ = nullptr;
  QPushButton* btnReceita_ = nullptr;
};

// The customer lookup, modal: TConsNovoLogic over ConfigConsCli().
class TFrmConsCli : public TFrmConsNovo {
  Q_OBJECT
public:
  TFrmConsCli(TConsNovoLogic& logic, QWidget* parent = nullptr) : TFrmConsNovo(logic, parent) {
    setObjectName("FrmConsCli");
  }
};

}  // namespace registry
