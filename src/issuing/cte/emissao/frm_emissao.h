#pragma once
// TfrmEmissao, the CT-e window: the list of the company's CT-e and the edit
// page with its tabs and detail grids, over TEmissaoLogic.
#include <QDialog>

#include "issuing/cte/emissao/emissao.h"
#include "registry/frm_cad_novo.h"
#include "registry/internal/dono.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace app {

// A modal dialog of one detail grid: its edits write the pending row on "Salvar".
struct TCampoDialogo {
  std::string campo;
  QString caption;
  std::vector<registry::TOpcao> opcoes;  // a choice box when not empty
};
bool ExecutaDialogoGrade(QWidget* pai, const QString& caption, const std::vector<TCampoDialogo>& campos,
                         platform::db::TDataSet& q);

class TfrmEmissao : private registry::internal::TDonoLogica<TEmissaoLogic>, public registry::TfrmCadNovo {
public:
  TfrmEmissao(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
  ~TfrmEmissao() override;
  TEmissaoLogic& Emissao() { return *logica_; }
  QTabWidget* Paginas2() const { return paginas2_; }
  QLabel* Estado() const { return estado_; }
  // Replaces the modal grid dialogs (tests).
  std::function<bool(const QString& caption, platform::db::TDataSet&)> Dialogo;

protected:
  void Atualizado() override;

private:
  void Parte(registry::TTagConsulta tag, const std::string& campo, const QString& caption);
  void ConsultaParte(registry::TTagConsulta tag);
  QWidget* PaginaGrade(TGradeCte& g, const QString& caption, std::vector<TCampoDialogo> campos,
                       std::vector<platform::db::TGridColumn> colunas = {});
  QWidget* Pagina(QTabWidget* abas, const QString& caption);

  QTabWidget* paginas2_ = nullptr;
  QLabel* estado_ = nullptr;
  QPushButton *enviar_ = nullptr, *visualizar_ = nullptr;
  data::TDM& dm_;
  std::vector<std::pair<platform::db::TDataSet*, int>> ouvintes_;
  std::vector<std::function<void()>> botoesGrades_;
};

}  // namespace app
