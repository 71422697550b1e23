/*
 * Draws the company list and passes each action to SelecaoEmpresaLogic, which holds the data and
 * the rules. After an action that may change the list, Preenche() rebuilds the grid from
 * logic_.Lista(), so grid rows and list indexes agree. The window closes only once the logic has
 * recorded an entry or an exit.
 */
#include "shell/empresa/frm_sel_emp.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>

#include "ui_frm_sel_emp.h"

namespace app {

TFrmSelEmp::TFrmSelEmp(SelecaoEmpresaLogic& logic, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmSelEmp>()), logic_(logic), modelo_(new QStandardItemModel(this)) {
  ui_->setupUi(this);
  ui_->Logo->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(64, 64));
  modelo_->setHorizontalHeaderLabels({"COD_EMP", "RAZAO_EMP", "CNPJ_EMP"});
  ui_->cxEmpresas->setModel(modelo_);
  ui_->cxEmpresas->SetColumns({{"COD_EMP", "Código", 60}, {"RAZAO_EMP", "Razão Social", 250}, {"CNPJ_EMP", "CNPJ", 0}});
  ui_->btnEmpresa->setVisible(logic_.TemAssistente());
  ui_->cxButton1->setVisible(logic_.TemAssistente());

  // textEdited fires for typing only, so setText() here does not call this again. setText() moves
  // the cursor to the end, hence the saved position: an edit in mid-word continues where it was.
  connect(ui_->cxLocaliza, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = ui_->cxLocaliza->cursorPosition();
    ui_->cxLocaliza->setText(t.toUpper());
    ui_->cxLocaliza->setCursorPosition(pos);
    logic_.Localiza(t.toUpper().toStdString());
    Preenche();
  });
  connect(ui_->cxEmpresas, &platform::ui::DataGrid::RowChosen, this, [this](int) { BtnOkClick(); });
  connect(ui_->btnEntrar, &QPushButton::clicked, this, &TFrmSelEmp::BtnOkClick);
  connect(ui_->btnxSair, &QPushButton::clicked, this, &TFrmSelEmp::BtnSairClick);
  connect(ui_->cxButton1, &QPushButton::clicked, this, [this] {
    logic_.EditarEmpresa(ui_->cxEmpresas->CurrentRow());
    Preenche();
  });
  connect(ui_->btnEmpresa, &QPushButton::clicked, this, [this] {
    logic_.NovaEmpresa();
    Preenche();
  });
}

TFrmSelEmp::~TFrmSelEmp() = default;

// The list is loaded on the first showing only; later ones keep the search and the rows.
void TFrmSelEmp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (mostrado_) return;
  mostrado_ = true;
  ui_->cxLocaliza->clear();
  // After the window is on screen, so that the wizard opened for the sample company stands over it.
  QTimer::singleShot(0, this, [this] {
    logic_.Mostrar();
    Preenche();
    ui_->cxEmpresas->setFocus();
  });
}

// Rows follow the order of logic_.Lista(), which lets CurrentRow() serve as its index. Each refill
// selects the first row again.
void TFrmSelEmp::Preenche() {
  modelo_->removeRows(0, modelo_->rowCount());
  for (const EmpresaUsuario& e : logic_.Lista()) {
    QList<QStandardItem*> linha{new QStandardItem(QString::number(e.codigo)),
                                new QStandardItem(QString::fromStdString(e.razao)),
                                new QStandardItem(QString::fromStdString(e.cnpj))};
    linha[0]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    modelo_->appendRow(linha);
  }
  // The first test looks at the whole list, the second at the filtered one, so a search without
  // matches also disables the button.
  ui_->btnEntrar->setEnabled(logic_.EntrarHabilitado() && !logic_.Lista().empty());
  ui_->cxButton1->setEnabled(!logic_.Lista().empty());
  if (modelo_->rowCount() > 0) ui_->cxEmpresas->setCurrentIndex(modelo_->index(0, 0));
}

void TFrmSelEmp::BtnOkClick() {
  // A row chosen in the grid arrives here too, without passing through the button, so its state is
  // checked.
  if (!ui_->btnEntrar->isEnabled()) return;
  escolhida_ = logic_.Entrar(ui_->cxEmpresas->CurrentRow());
  if (escolhida_) accept();
}

void TFrmSelEmp::BtnSairClick() {
  saida_ = logic_.Sair();
  reject();
}

void TFrmSelEmp::keyPressEvent(QKeyEvent* event) {
  // Escape takes the same path as "Sair", because a bare reject() would leave saida_ unset by the
  // logic.
  if (event->key() == Qt::Key_Escape) {
    BtnSairClick();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter moves to the next field instead of pressing a default button.
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(event);
}

// PodeFechar() is false until Entrar() or Sair() has run, so other attempts to close the window
// are ignored.
void TFrmSelEmp::closeEvent(QCloseEvent* event) {
  if (!logic_.PodeFechar()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace app
