#pragma once
// TfrmCadMDFe, the MDF-e window ("MDFe"): the list of the company's manifests
// with their actions and the edit page with its tabs and detail grids, over
// TCadMDFeLogic. TfrmMdfeCiot and TfrmEncerrarPorEdicao are its dialogs.
#include <optional>

#include <QDialog>

#include "issuing/mdfe/acoes_mdfe.h"
#include "issuing/mdfe/cad_mdfe.h"
#include "registry/frm_cad_novo.h"
#include "registry/internal/dono.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace app {

// "CIOT - Codigo Identificador da Operação de Transporte", on the pending CIOT row.
class TfrmMdfeCiot : public QDialog {
public:
  TfrmMdfeCiot(platform::db::TDataSet& q, QWidget* parent = nullptr);
  static bool Executa(platform::db::TDataSet& q, QWidget* parent);

protected:
  void accept() override;

private:
  platform::db::TDataSet& q_;
  QLineEdit *ciot_, *responsavel_;
};

// "Encerramento Por Edição": key, protocol and municipality of a foreign MDF-e.
class TfrmEncerrarPorEdicao : public QDialog {
public:
  TfrmEncerrarPorEdicao(data::TDM& dm, QWidget* parent = nullptr);
  static std::optional<TDadosEncerramento> EditarDadosMDFe(data::TDM& dm, QWidget* parent);
  TDadosEncerramento Dados() const;

protected:
  void showEvent(QShowEvent* e) override;

private:
  QLineEdit *chave_, *protocolo_;
  platform::ui::TComboLista* municipio_;
};

// The 27 states, and "EX" when asked.
std::vector<std::string> EstadosMDFe(bool comEX);

class TfrmCadMDFe : private registry::internal::TDonoLogica<TCadMDFeLogic>, public registry::TfrmCadNovo {
public:
  TfrmCadMDFe(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
  ~TfrmCadMDFe() override;
  TCadMDFeLogic& CadMDFe() { return *logica_; }
  QTabWidget* Detalhes() const { return detalhes_; }

protected:
  void Atualizado() override;

private:
  QWidget* PaginaGrade(QTabWidget* abas, const QString& caption, TGradeMDFe& g,
                       std::vector<platform::db::TGridColumn> colunas, QWidget* entrada,
                       std::function<void()> adiciona);

  QTabWidget* detalhes_ = nullptr;
  QLabel* status_ = nullptr;
  QComboBox* municipioCarrega_ = nullptr;
  std::vector<QPushButton*> botoesGrade_;
  std::vector<std::pair<platform::db::TDataSet*, int>> ouvintes_;
};

}  // namespace app
