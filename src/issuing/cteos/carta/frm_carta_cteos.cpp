/*
 * Shows the letters of one CT-e OS in a grid with a single text box and passes the buttons to
 * TCartaCorrecaoCTeOSLogic. The dataset's state is the truth: after an action or a scroll,
 * Atualiza copies it to the box, the buttons and the grid's current row. In the other direction,
 * typing puts a saved letter into edit and the box's text is written to the dataset just before a
 * save or a send. `carregando_` marks a refresh in progress, so that the signals it causes are not
 * taken for the user's.
 */
#include "issuing/cteos/carta/frm_carta_cteos.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "data/dm.h"
#include "platform/db/grid_model.h"
#include "platform/ui/data_grid.h"
#include "registry/frm_cad_novo.h"
#include "services/rede/frm_espera_rede.h"
#include "shell/dialogos/ask_inform.h"

namespace app {

using platform::db::TDataSet;
using platform::db::TDataSetState;

TfrmCartaCorrecaoCTEOS::TfrmCartaCorrecaoCTEOS(data::TDM& dm, IAskInform& ai, std::function<int32_t()> CodCTeOS,
                                               QWidget* parent)
    : QDialog(parent), ai_(ai), logic_(std::make_unique<TCartaCorrecaoCTeOSLogic>(dm, ai, std::move(CodCTeOS))) {
  setObjectName("frmCartaCorrecaoCTEOS");
  setWindowTitle("Carta Correção CTe-OS");
  auto* raiz = new QVBoxLayout(this);
  auto* barra = new QHBoxLayout;
  auto botao = [this](QBoxLayout* l, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nome);
    // Push buttons in a QDialog are auto-default, and Enter would click one; turned off, the key
    // is left to keyPressEvent.
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
  };
  btnNovo_ = botao(barra, "btnNovo", "Novo");
  btnSalvar_ = botao(barra, "btnSalvar", "Salvar");
  btnCancelar_ = botao(barra, "btnCancelar", "Cancelar");
  btnCampos_ = botao(barra, "btnAtivarCampos", "Ativar Campos");
  barra->addStretch();
  btnSair_ = botao(barra, "btnSair", "Sair");
  raiz->addLayout(barra);

  auto& q = logic_->QCartas();
  grade_ = new platform::ui::DataGrid(this);
  grade_->setObjectName("DBCartas");
  // The model is a child of the grid and is deleted with it.
  grade_->setModel(new platform::db::TDataSetGridModel(
      q, {{"SEQ", "Sequência"}, {"DESC_STATUS", "Status"}, {"DH_ENV", "Emissão"}}, grade_));
  // Moves the dataset to the row the user picked. Skipped during a refresh, which sets the current
  // row itself, and outside browse, where moving would disturb the letter being typed. The RecNo
  // test stops the two sides from answering each other.
  connect(grade_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    auto& ds = logic_->QCartas();
    if (carregando_ || !i.isValid()) return;
    if (ds.State() == TDataSetState::dsBrowse && i.row() != ds.RecNo()) ds.MoveTo(i.row());
  });
  raiz->addWidget(grade_, 1);

  auto* form = new QFormLayout;
  edtValor_ = new QLineEdit(this);
  edtValor_->setObjectName("edtValor");
  edtValor_->setMaxLength(200);  // the column's: a longer text is refused in the box, with the field's name
  form->addRow("Valor", edtValor_);
  raiz->addLayout(form);

  auto* baixo = new QHBoxLayout;
  baixo->addStretch();
  btnEnviar_ = botao(baixo, "btnEnviar", "Enviar");
  btnImprimir_ = botao(baixo, "btnImprimir", "Imprimir");
  raiz->addLayout(baixo);
  setTabOrder(edtValor_, btnSalvar_);

  logic_->Transmitir = services::TEsperaRede::DaJanela(*this, ai_).Gancho();
  // Each control's action, with the refusals of the database and of the
  // authority shown as messages.
  auto faz = [this](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      ai_.Inform(e.what(), "Carta Correção CTe-OS", data::TDialogKind::Erro);
    }
    // Runs after a failure too, so that buttons and box match whatever state the dataset was left
    // in.
    Atualiza();
    if (logic_->Foco == "valor") edtValor_->setFocus();
    logic_->Foco.clear();
  };
  auto escreveValor = [this] {
    // While a letter is being edited, keystrokes stay in the box and don't reach the dataset, so
    // save and send must call this first or they would use an older text.
    if (logic_->Editando()) logic_->QCartas().SetField("VALOR", edtValor_->text().toStdString());
  };
  connect(btnNovo_, &QPushButton::clicked, this, [faz, this] { faz([this] { logic_->btnNovoClick(); }); });
  connect(btnSalvar_, &QPushButton::clicked, this, [faz, escreveValor, this] {
    faz([&] {
      escreveValor();
      logic_->btnSalvarClick();
    });
  });
  connect(btnCancelar_, &QPushButton::clicked, this, [faz, this] { faz([this] { logic_->btnCancelarClick(); }); });
  connect(btnSair_, &QPushButton::clicked, this, &QDialog::close);
  // Typing in a saved, unsent letter edits it; a sent one stays as it is.
  connect(edtValor_, &QLineEdit::textEdited, this, [this] {
    // textEdited comes from the user's typing and not from setText, so a refresh doesn't start an
    // edit. Once editing has begun there is nothing more to do per key.
    auto& ds = logic_->QCartas();
    if (carregando_ || logic_->Editando() || !ds.Active() || ds.IsEmpty()) return;
    // Taken before Edit(), because a refresh set off by the dataset would put the stored text back
    // in the box.
    const std::string texto = edtValor_->text().toStdString();
    ds.Edit();
    // For a sent letter AfterEdit has already cancelled, so nothing is written and the refresh
    // below restores the stored text.
    if (logic_->Editando()) ds.SetField("VALOR", texto);
    Atualiza();
  });
  connect(btnEnviar_, &QPushButton::clicked, this, [faz, escreveValor, this] {
    faz([&] {
      escreveValor();
      logic_->btnEnviarClick();
    });
  });
  connect(btnImprimir_, &QPushButton::clicked, this, [faz, this] { faz([this] { logic_->btnImprimirClick(); }); });
  q.AfterScroll = [this](TDataSet&) {
    if (!carregando_) Atualiza();
  };
  resize(640, 420);
}

// The grid goes before the logic whose rows it shows.
TfrmCartaCorrecaoCTEOS::~TfrmCartaCorrecaoCTEOS() {
  // The hook captures this window and refreshes the grid, so it is removed before the grid goes.
  logic_->QCartas().AfterScroll = {};
  // Deleted by hand because members are destroyed before the QWidget base deletes its children:
  // `logic_` and its dataset would be gone while the grid still pointed at them.
  delete grade_;
}

void TfrmCartaCorrecaoCTEOS::Transmitir(const std::function<void()>& rede) {
  services::TEsperaRede::DaJanela(*this, ai_).Roda("Enviando Carta de Correção...", rede);
}

void TfrmCartaCorrecaoCTEOS::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Qt sends a show event again whenever the window is shown anew; the letters are loaded the
  // first time. The flag is set before loading, so a failed load is not repeated.
  if (mostrado_) return;
  mostrado_ = true;
  try {
    logic_->FormShow();
  } catch (const std::exception& ex) {
    ai_.Inform(ex.what(), "Carta Correção CTe-OS", data::TDialogKind::Erro);
  }
  Atualiza();
}

void TfrmCartaCorrecaoCTEOS::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Esc gives up the text being typed first, then closes.
    if (logic_->Editando()) {
      logic_->btnCancelarClick();
      Atualiza();
    } else {
      close();
    }
    // Returns without the base class, whose own Esc handling would dismiss the dialog while a text
    // is being typed.
    return;
  }
  if (!registry::EnterAvanca(this, e)) QDialog::keyPressEvent(e);
}

void TfrmCartaCorrecaoCTEOS::closeEvent(QCloseEvent* e) {
  // Closing drops an unsaved text, so the dataset isn't left in insert or edit.
  if (logic_->Editando()) logic_->btnCancelarClick();
  QDialog::closeEvent(e);
}

void TfrmCartaCorrecaoCTEOS::Atualiza() {
  carregando_ = true;
  auto& l = *logic_;
  auto& q = l.QCartas();
  const bool editando = l.Editando();
  const bool temLinha = q.Active() && !q.IsEmpty();
  // setText sends the cursor to the end, so its place is kept: someone typing at position 3 of a
  // longer text goes on from there.
  const int cursor = edtValor_->cursorPosition();
  edtValor_->setText(temLinha || editando ? QString::fromStdString(q.FieldByName("VALOR").AsString()) : QString());
  if (editando) edtValor_->setCursorPosition(cursor);
  const bool enviada = temLinha && !editando && q.FieldByName("STATUS").AsInteger() == 1;
  // Locked for a sent letter and when there is no row. An unsent row stays writable outside edit,
  // because typing is what starts the edit.
  edtValor_->setReadOnly(enviada || (!editando && !temLinha));
  btnNovo_->setEnabled(!editando);
  btnSalvar_->setEnabled(editando);
  btnCancelar_->setEnabled(editando);
  // The grid is disabled during an edit, so the current row can't change under the text.
  grade_->setEnabled(!editando);
  btnEnviar_->setEnabled(temLinha || editando);
  btnImprimir_->setEnabled(!editando && temLinha);
  // Changes the grid's current row while `carregando_` is still set, so the selection handler
  // ignores it.
  if (q.Active() && q.RecNo() >= 0 && grade_->model())
    grade_->setCurrentIndex(grade_->model()->index(q.RecNo(), 0));
  carregando_ = false;
}

void AbreCartaCorrecaoCTeOS(QWidget* pai, data::TDM& dm, IAskInform& ai, int32_t cod) {
  // `cod` is captured by value: this window keeps to one document however the screen behind it
  // moves. exec() blocks until it closes, so the local object lives long enough.
  TfrmCartaCorrecaoCTEOS f(dm, ai, [cod] { return cod; }, pai);
  f.exec();
}

}  // namespace app
