#pragma once
// TfrmEmissao, the CT-e window: the list of the company's CT-e and the edit
// page with its tabs and detail grids, over TEmissaoLogic.
#include <QDialog>
#include <QPixmap>
#include <map>

#include "issuing/cte/emissao/emissao.h"
#include "registry/frm_cad_novo.h"
#include "registry/internal/dono.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace platform::ui {
class TEditNumero;
struct TFormatoNumero;
}  // namespace platform::ui

namespace app {

// A modal dialog of one detail grid: its edits write the pending row on "Salvar".
struct TCampoDialogo {
  enum class TTipo { Texto, Numero, Inteiro, Data };
  std::string campo;
  QString caption;
  std::vector<registry::TOpcao> opcoes;  // a choice box when not empty
  TTipo tipo = TTipo::Texto;
};
// What a dialog does beyond its bound edits, set up once they exist (each
// edit is named after its column).
using TComportamentoDialogo = std::function<void(QDialog&)>;
// What the dialog checks on "Salvar": the column to go back to, empty when the row can be kept.
using TConfereDialogo = std::function<std::string(platform::db::TDataSet&)>;
// A number or date that cannot be read, or a value its check refuses, keeps
// the dialog open on its box; `recusa` is told why a value could not be read
// (the message names the field).
bool ExecutaDialogoGrade(QWidget* pai, const QString& caption, const std::vector<TCampoDialogo>& campos,
                         platform::db::TDataSet& q, const TComportamentoDialogo& comportamento = {},
                         const TConfereDialogo& confere = {},
                         const std::function<void(const QString&)>& recusa = {});

// The pictures of the list's status cell by image index: 0 cancelled,
// 1 transmitted, 2 e-mailed, 3 not transmitted, 5 key without protocol.
QPixmap ImagemStatusCte(int imagem);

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
  void ConsultaCFOP();
  void ConsultaRota();
  void ConsultaVeiculo();
  void ConsultaMotorista();
  // The columns that name an entry besides its shown text (see platform::ui::ItensDe).
  using TNomes = std::vector<std::vector<std::string>>;
  QComboBox* ListaCodigo(const std::string& campo, const QString& caption, platform::db::TDataSet& lista,
                         const std::string& chave, const TNomes& nomes, bool releDescendo, std::function<void()> f2);
  QLineEdit* CampoNumero(const std::string& campo, const QString& caption, bool somenteLeitura = false);
  void LigaNumero(platform::ui::TEditNumero* e, const std::string& campo, bool somenteLeitura);
  static platform::ui::TFormatoNumero FormatoValor(const std::string& campo);
  QLineEdit* CampoData(const std::string& campo, const QString& caption, bool hora = false);
  QWidget* PaginaGrade(TGradeCte& g, const QString& caption, std::vector<TCampoDialogo> campos,
                       std::vector<platform::db::TGridColumn> colunas = {}, TComportamentoDialogo comportamento = {});
  QWidget* PaginaConsulta(TGradeCte& g, std::vector<platform::db::TGridColumn> colunas, std::function<void()> consulta);
  QWidget* PaginaAnteriores(bool eletronico);
  QWidget* Pagina(QTabWidget* abas, const QString& caption);
  void ComportamentoNota(QDialog& d);
  void AbreAbas();

  QTabWidget *paginas2_ = nullptr, *docs_ = nullptr, *anteriores_ = nullptr, *gerais_ = nullptr;
  QLabel *estado_ = nullptr, *rota_ = nullptr;
  QWidget* seguro_ = nullptr;
  QPushButton *enviar_ = nullptr, *visualizar_ = nullptr;
  data::TDM& dm_;
  std::vector<std::pair<platform::db::TDataSet*, int>> ouvintes_;
  std::vector<std::function<void()>> botoesGrades_;
  // Controls bound here rather than by the base form: loaded after each reload.
  std::vector<std::function<void()>> carrega_;
  std::vector<std::pair<std::string, QWidget*>> impostos_;
  std::map<std::string, std::string> nomes_;  // customer names by code, as shown beside the parties
};

}  // namespace app
