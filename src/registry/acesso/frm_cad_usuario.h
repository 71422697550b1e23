/*
 * Declares two Qt windows that each own their logic object and keep only widget pointers besides
 * it. The user form refreshes through the base form's Atualizado hook, while the group window
 * redraws itself with Mostra. They meet in a TDestinos, through which the group window hands a
 * group back to the user.
 */
#pragma once
// TfrmCadUsuario, the user registration form, and TfrmCadGrupo, the group
// registration window it opens.
#include <QDialog>

#include "registry/acesso/cad_grupo.h"
#include "registry/acesso/cad_usuario.h"
#include "registry/frm_cad_novo.h"
#include "registry/internal/dono.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform::ui {
class DataGrid;
}

namespace registry {

// TDonoLogica must stay the first base: it owns the logic that TfrmCadNovo is constructed with,
// and it is destroyed after it.
class TfrmCadUsuario : private internal::TDonoLogica<TCadUsuarioLogic>, public TfrmCadNovo {
public:
  TfrmCadUsuario(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
  TCadUsuarioLogic& Usuario() { return *logica_; }

protected:
  void Atualizado() override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void ConsultaGrupo();
  void NovoGrupo();
  void ConsultaEmpresa();
  void MostraEmpresa();
  QLineEdit *senha_, *senhaSmtp_, *grupo_, *empresa_, *descEmpresa_;
  QLabel* nomeGrupo_;
  QPushButton *btnConsGrupo_, *btnAdicionaGrupo_, *btnBuscaEmp_;
  platform::ui::DataGrid* links_;
};

class TfrmCadGrupo : public QDialog {
  Q_OBJECT
public:
  // `usuario`: the user screen's lookups, for "Consultar" to give a group to the user.
  TfrmCadGrupo(data::TDM& dm, app::IAskInform& ai, int tag, TDestinos* usuario, QWidget* parent = nullptr);
  TCadGrupoLogic& Logic() { return logic_; }

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void Mostra();
  TCadGrupoLogic logic_;
  // Not owned and may be null; when set, it must outlive the window.
  TDestinos* usuario_;
  QLineEdit *codigo_, *nome_;
  QComboBox* super_;
  QToolButton *novo_, *gravar_, *cancelar_, *alterar_, *excluir_, *consultar_;
};

}  // namespace registry
