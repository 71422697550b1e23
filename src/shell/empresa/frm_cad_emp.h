#pragma once
// The company registration wizard's window over data::TCadEmpresa: three
// pages (company, certificate and numbering, parameters), "&Voltar" (F5),
// "&Avançar" (F6) and "&Concluir".
#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "data/cad_empresa.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace platform::ui {
class TComboLista;
class TLigacoes;
}

namespace app {

class TfrmCadEmp : public QDialog {
  Q_OBJECT
public:
  TfrmCadEmp(data::TDM& dm, data::TAskInform& ai, int codigoEmpresa, int codUsuario, QWidget* parent = nullptr);
  ~TfrmCadEmp() override;

  // Modal openings; the window is freed when closed.
  static void EditarEmpresa(data::TDM& dm, data::TAskInform& ai, int Cod, int codUsuario, QWidget* parent = nullptr);
  static void NovaEmpresa(data::TDM& dm, data::TAskInform& ai, int codUsuario, QWidget* parent = nullptr);

  data::TCadEmpresa& Logic() { return logic_; }
  void actNextExecute();
  void actPriorExecute();
  void actConcluirExecute();
  void CertificadoClick();
  // Leaving without "&Concluir" asks first when something was typed.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  QWidget* PaginaEmpresa();
  QWidget* PaginaCertificado();
  QWidget* PaginaParametros();
  QLineEdit* Texto(const char* coluna, int limite);
  void LigaParametro(QLineEdit* e, std::string data::TParametrosEmpresa::*m);
  void LigaParametro(QSpinBox* s, int data::TParametrosEmpresa::*m);
  void AtualizaBotoes();
  void Foca(data::TCampoEmp campo);

  data::TCadEmpresa logic_;
  platform::ui::TLigacoes* ligacoes_;
  bool mostrado_ = false;
  QStackedWidget* paginas_;
  QPushButton *btnVoltar_, *btnAvancar_, *btnConcluir_;
  std::map<std::string, QLineEdit*> campos_;  // step 1 boxes by column
  platform::ui::TComboLista* cidade_;
  std::map<int, QAbstractButton*> tipos_;
  QLineEdit *edtCertificado_, *edtSenha_, *edtRNTRC_, *edtCIOT_, *edtBasePath_, *edtREG_EST_, *edtTAF_;
  QSpinBox *edtSerieCTe_, *edtNumeroCte_, *edtSerieMDFe_, *edtNumeroMDFe_, *edtSerieCTeOS_, *edtNumeroCTeOS_;
  QComboBox *edtHambiente_, *comboSeguro_;
  QPlainTextEdit* edtOBS_;
};

}  // namespace app
