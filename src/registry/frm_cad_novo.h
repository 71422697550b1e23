#pragma once
// TfrmCadNovo, the base registration form: toolbar, the list page
// "Consulta" and the edit page "Manutenção", bound to a TCadNovoLogic. The
// derived forms add their edit controls through the Campo* helpers, which
// bind each control to a column of the screen's dataset.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/lista.h"  // CampoLista's box, whose choice the forms follow
#include "registry/cad_novo.h"

class QBoxLayout;
class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QButtonGroup;

namespace platform::ui {
class DataGrid;
class TLigacoes;
struct TCampo;
struct TFormatoNumero;
}
namespace platform::db {
class TDataSetGridModel;
}

namespace registry {

class TfrmCadNovo : public QWidget {
  Q_OBJECT
public:
  TfrmCadNovo(TCadNovoLogic& logic, const QString& caption, QWidget* parent = nullptr);
  ~TfrmCadNovo() override;

  TCadNovoLogic& Logic() { return logic_; }
  // Shows the toolbar and the bound controls again after fields of the row
  // changed; a box being typed into, or holding a text that cannot be
  // written, keeps its text.
  void Atualiza();

protected:
  // A titled group on the edit page; later Campo* calls fill it.
  QGroupBox* Grupo(const QString& caption, QWidget* pai = nullptr);
  // A text box; over a date or decimal column it is CampoData or
  // CampoNumero. Its length is at most the column's.
  QLineEdit* CampoTexto(const std::string& campo, const QString& caption, int tamanho = 0,
                        const QString& mascara = {}, bool somenteDigitos = false);
  // A number read and shown the Brazilian way ("8.500,75").
  QLineEdit* CampoNumero(const std::string& campo, const QString& caption, const platform::ui::TFormatoNumero& f);
  // A date typed with or without the slashes.
  QLineEdit* CampoData(const std::string& campo, const QString& caption);
  // A short list of fixed options (states, kinds) typed into as CampoBusca:
  // an option's caption or its value typed whole is the choice; a click
  // into it opens nothing, so the next keys stay in it.
  platform::ui::TComboLista* CampoLista(const std::string& campo, const QString& caption,
                                        const std::vector<TOpcao>& opcoes);
  // A list of many entries (municipalities, countries) the clerk types into:
  // an entry typed whole is the choice, a text that names none is refused
  // (platform/ui/lista.h). An empty entry leaves the column empty.
  platform::ui::TComboLista* CampoBusca(const std::string& campo, const QString& caption,
                                        const std::vector<platform::ui::TItemLista>& itens);
  QGroupBox* CampoRadio(const std::string& campo, const QString& caption, const std::vector<TOpcao>& opcoes);
  QCheckBox* CampoCheck(const std::string& campo, const QString& caption, const std::string& marcado,
                        const std::string& desmarcado);
  // A row of the current group's form with a control of the derived form.
  void Linha(const QString& caption, QWidget* w);
  QWidget* PaginaEdicao() const { return edicao_; }
  QTabWidget* Paginas() const { return paginas_; }
  // Called after each reload, for what the derived form shows itself.
  virtual void Atualizado() {}
  bool Editando() const;
  // Every bound box of the window is read: a value still in its box is
  // written; else the first that cannot be says why and takes the focus.
  // Every save passes it (the logic's AntesDeGravarTela).
  bool Confere();
  // The window's bindings, for the controls a derived form builds itself.
  platform::ui::TLigacoes& Ligacoes() { return *ligacoes_; }
  // A column of the screen's dataset as a bound field, written while the row is edited.
  platform::ui::TCampo CampoDe(const std::string& campo);
  // Says why a box's text was refused (the message names the field) and
  // gives the box the focus again.
  void Recusa(const QString& mensagem, QWidget* w);

  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  // Writes what the control `origem` holds; the dataset's change then re-sets
  // every other control of the column, never `origem` itself, so the cursor
  // and the selection of the box being typed in stay where they are.
  void Grava(const std::string& campo, const QVariant& v, QWidget* origem);
  void Carrega(const std::string& campo);
  // The row changed: every control shows it.
  void Recarrega();
  // The filter and search boxes take what the search column holds.
  void LimitaBusca();
  void Fecha();

  TCadNovoLogic& logic_;
  platform::ui::TLigacoes* ligacoes_;
  QToolButton *novo_, *gravar_, *cancelar_, *alterar_, *excluir_, *atualizar_, *sair_;
  QTabWidget* paginas_;
  platform::ui::DataGrid* grade_;
  platform::db::TDataSetGridModel* modelo_;
  QLineEdit *filtro_, *localizar_;
  QWidget* edicao_;
  QBoxLayout* edicaoLayout_;
  QFormLayout* formAtual_ = nullptr;
  bool carregando_ = false;
  bool recusando_ = false;
  bool mostrado_ = false;
};

// Moves the focus on for Enter, as every registration does.
bool EnterAvanca(QWidget* janela, QKeyEvent* e);

}  // namespace registry
