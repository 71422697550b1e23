/*
 * Builds the Qt dialogs of the correction letter: the default letter screen, the group and field
 * lookups, the field activation list and a simpler older screen. The boxes are not bound to the
 * data. The handlers of both letter screens pass the typed text to the logic object or its
 * dataset, and Atualiza then copies the current row back into the boxes and sets the buttons.
 * While it copies, carregando_ is on, so the grid and scroll events it causes start no second
 * round. Dataset and grid follow each other by row number, and each dialog deletes its grid before
 * the logic that owns the rows.
 */
#include "issuing/cte/carta/frm_carta_correcao.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include "data/dm.h"
#include "data/login_context.h"
#include "platform/db/grid_model.h"
#include "platform/ui/aplicacao.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/recusa.h"
#include "registry/frm_cad_novo.h"
#include "shell/dialogos/ask_inform.h"

namespace app {

namespace {

using platform::db::TDataSet;
using platform::db::TDataSetGridModel;

// fromStdString reads the bytes as UTF-8 and toStdString, used on the way back, writes UTF-8, so
// accented text survives the round trip.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A grid over a dataset whose current row follows the grid's.
platform::ui::DataGrid* Grade(QWidget* pai, TDataSet& ds, std::vector<platform::db::TGridColumn> colunas,
                              bool* carregando = nullptr) {
  auto* g = new platform::ui::DataGrid(pai);
  g->setModel(new TDataSetGridModel(ds, std::move(colunas), g));
  // The flag is passed as a pointer because it changes after the connection is made; dialogs that
  // have none pass null. The grid moves the dataset only in browse state, so a change of grid row
  // cannot pull it away from a row being inserted or edited. Comparing with RecNo skips moves the
  // dataset has already made.
  QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, g,
                   [&ds, carregando](const QModelIndex& i) {
                     if ((carregando && *carregando) || !i.isValid()) return;
                     if (ds.State() == platform::db::TDataSetState::dsBrowse && i.row() != ds.RecNo())
                       ds.MoveTo(i.row());
                   });
  return g;
}

using registry::EnterAvanca;

// The search box: upper-case input.
QLineEdit* Busca(QWidget* pai) {
  auto* e = new QLineEdit(pai);
  e->setObjectName("edtBusca");
  // textEdited comes only from the user's typing, so the setText here does not call this handler
  // again. setText puts the cursor at the end, so the position is kept and restored; otherwise
  // typing in the middle of a word would jump.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    const int p = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(p);
  });
  return e;
}

// Each button's id is its position in `nomes`, and the dialogs translate checkedId back into a
// criterion by that number, so reordering the names changes what is searched. `padrao` must be one
// of those positions, since button() gives null for an unknown id.
QButtonGroup* Criterios(QWidget* pai, QBoxLayout* lay, const QStringList& nomes, int padrao) {
  auto* caixa = new QGroupBox("Pesquisar Por: ", pai);
  auto* l = new QHBoxLayout(caixa);
  auto* grupo = new QButtonGroup(pai);
  for (int i = 0; i < nomes.size(); ++i) {
    auto* r = new QRadioButton(nomes[i], caixa);
    grupo->addButton(r, i);
    l->addWidget(r);
  }
  grupo->button(padrao)->setChecked(true);
  lay->addWidget(caixa);
  return grupo;
}

// The "Ativo" cell drawn as a check box, ticked for "S".
class TCaixaAtivo : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem fundo = option;
    initStyleOption(&fundo, index);
    // The style draws the cell's background and selection from this copy; with the text left in,
    // the stored letter would show under the check box.
    fundo.text.clear();
    QStyle* estilo = option.widget ? option.widget->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &fundo, p, option.widget);
    QStyleOptionButton caixa;
    caixa.state = QStyle::State_Enabled |
                  (index.data().toString().trimmed() == "S" ? QStyle::State_On : QStyle::State_Off);
    const QRect r = estilo->subElementRect(QStyle::SE_CheckBoxIndicator, &caixa, option.widget);
    // Centres the indicator in the cell: with a 16 by 16 indicator and the cell's centre at (50,
    // 10), its top left corner is (42, 2).
    caixa.rect = QRect(option.rect.center() - QPoint(r.width() / 2, r.height() / 2), r.size());
    estilo->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caixa, p, option.widget);
  }
};

}  // namespace

// ---- default letter screen ---------------------------------------------------

TfrmCartaCorrecao::TfrmCartaCorrecao(data::TDM& dm, IAskInform& ai, TdmFuncoesCte& funcoes,
                                     std::function<int32_t()> CodCte, QWidget* parent)
    : QDialog(parent), dm_(dm), ai_(ai),
      logic_(std::make_unique<TCartaCorrecaoLogic>(dm, ai, funcoes, std::move(CodCte))) {
  setObjectName("frmCartaCorrecao");
  setWindowTitle("Carta de Correção");
  auto* raiz = new QVBoxLayout(this);
  auto* barra = new QHBoxLayout;
  auto botao = [this, barra](const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nome);
    // A push button in a QDialog is auto-default, so Enter pressed in a box could click it; this
    // turns that off for the toolbar.
    b->setAutoDefault(false);
    barra->addWidget(b);
    return b;
  };
  btnNovo_ = botao("btnNovo", "Novo");
  btnGravar_ = botao("btnGravar", "Salvar");
  btnCancelar_ = botao("btnCancelar", "Cancelar");
  btnCampo_ = botao("btnCampo", "Ativar Campos");
  barra->addStretch();
  btnSair_ = botao("btnSair", "Sair");
  raiz->addLayout(barra);

  auto* form = new QFormLayout;
  // Builds one row of code box, lookup button and description label, and hands the three widgets
  // back through the reference parameters, which are the dialog's own members.
  auto linhaBusca = [this, form](const char* nome, const char* nomeBotao, const QString& rotulo, QLineEdit*& e,
                                 QPushButton*& b, QLabel*& d) {
    auto* l = new QHBoxLayout;
    e = new QLineEdit(this);
    e->setObjectName(nome);
    b = new QPushButton("...", this);
    b->setObjectName(nomeBotao);
    b->setToolTip("Consultar");
    b->setAutoDefault(false);
    d = new QLabel(this);
    l->addWidget(e);
    l->addWidget(b);
    l->addWidget(d, 1);
    form->addRow(rotulo, l);
  };
  linhaBusca("edtGrupo", "btnBuscaGrupo", "Grupo", edtGrupo_, btnBuscaGrupo_, descGrupo_);
  linhaBusca("edtCampo", "btnBuscaCampo", "Campo", edtCampo_, btnBuscaCampo_, descCampo_);
  edtValor_ = new QLineEdit(this);
  edtValor_->setObjectName("edtValor");
  // The column holds 200: the program's typing rule refuses a longer text
  // with the field's name, typed or pasted.
  edtValor_->setMaxLength(200);
  form->addRow("Valor", edtValor_);
  raiz->addLayout(form);

  grade_ = Grade(this, logic_->QCarta(),
                 {{"SEQ", "Sequência"}, {"GRUPO", "Grupo"}, {"CAMPO", "Campo"}, {"DESC_STATUS", "Status"},
                  {"DH_ENV", "Emissão"}},
                 &carregando_);
  grade_->setObjectName("DBCarta");
  raiz->addWidget(grade_, 1);
  auto* baixo = new QHBoxLayout;
  baixo->addStretch();
  btnEnviar_ = new QPushButton("Enviar", this);
  btnEnviar_->setObjectName("btnEnviar");
  btnImprimir_ = new QPushButton("Imprimir", this);
  btnImprimir_->setObjectName("btnImprimir");
  baixo->addWidget(btnEnviar_);
  baixo->addWidget(btnImprimir_);
  raiz->addLayout(baixo);
  pnAguarde_ = new QLabel("Aguarde! Inserindo Campos...", this);
  pnAguarde_->setObjectName("pnAguarde");
  pnAguarde_->setAlignment(Qt::AlignCenter);
  pnAguarde_->setStyleSheet("background: #ffffe0; border: 1px solid gray; font-size: 14pt;");
  pnAguarde_->hide();
  setTabOrder(edtGrupo_, edtCampo_);
  setTabOrder(edtCampo_, edtValor_);

  auto& l = *logic_;
  // The label belongs to no layout and is laid over the dialog: at 760 by 480 it starts at (40,
  // 160) and measures 680 by 160. The geometry is worked out at each call because the window may
  // have been resized. processEvents lets the label appear or vanish at once, without waiting for
  // the running handler to return to the event loop.
  l.Aguarde = [this](bool mostra) {
    pnAguarde_->setGeometry(rect().adjusted(40, height() / 3, -40, -height() / 3));
    pnAguarde_->setVisible(mostra);
    pnAguarde_->raise();
    QCoreApplication::processEvents();
  };
  // Each control's action, with the database's refusals shown as messages.
  auto faz = [this](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      ai_.Inform(e.what(), "Carta de Correção", data::TDialogKind::Erro);
    }
    // Runs after a failure as well, because the action may have changed the dataset's state or
    // fields before it raised.
    Atualiza();
  };
  // Moves the focus to the box the logic named in its refusal, then clears the name so that the
  // next action does not move the focus again. The callers run it after `faz`, when the message is
  // closed and the boxes are filled.
  auto foca = [this] {
    if (logic_->Foco == "grupo") edtGrupo_->setFocus();
    else if (logic_->Foco == "campo") edtCampo_->setFocus();
    logic_->Foco.clear();
  };
  auto escreveValor = [this] {
    // Only the value is written straight from its box; the group and field codes go through
    // SaiGrupo and SaiCampo, which check them.
    if (logic_->Editando()) logic_->QCarta().SetField("VALOR", edtValor_->text().toStdString());
  };
  connect(btnNovo_, &QPushButton::clicked, this, [faz, foca, this] {
    faz([this] { logic_->btnNovoClick(); });
    foca();
  });
  // A code no row has is marked in its box, which keeps it; before a save
  // the same words refuse it in a message and the box takes the focus.
  l.Recusa = [this](const std::string& caixa, const std::string& motivo) {
    QLineEdit* e = caixa == "grupo" ? edtGrupo_ : edtCampo_;
    platform::ui::RecusaNaCaixa(e, Q(motivo));
    // When a box is merely left, the mark on it is enough; a message there would interrupt the
    // clerk's typing.
    if (!conferindo_) return;
    ai_.Inform(motivo, "Carta de Correção", data::TDialogKind::Info);
    e->setFocus();
  };
  auto grava = [escreveValor, this] {
    // The value goes into the row before the checks, because Atualiza refills the box from the row
    // afterwards: after a refused code, a value not yet written would be lost from the screen.
    escreveValor();
    conferindo_ = true;
    // Without a group the save itself asks for one.
    const bool ok = logic_->SaiGrupo(edtGrupo_->text().toStdString()) &&
                    (logic_->QCarta().FieldByName("GRUPO").AsString().empty() ||
                     logic_->SaiCampo(edtCampo_->text().toStdString()));
    conferindo_ = false;
    if (ok) logic_->btnGravarClick();
  };
  connect(btnGravar_, &QPushButton::clicked, this, [faz, foca, grava] {
    faz(grava);
    foca();
  });
  connect(btnCancelar_, &QPushButton::clicked, this, [faz, this] { faz([this] { logic_->btnCancelarClick(); }); });
  connect(btnCampo_, &QPushButton::clicked, this, [faz, this] {
    // The cancel runs first, so the activation list does not open over a row still being typed.
    faz([this] { logic_->btnCancelarClick(); });
    TfrmCamposCartaCorrecao campos(dm_, this);
    campos.exec();
  });
  connect(btnSair_, &QPushButton::clicked, this, &QDialog::close);
  // Leaving a code box looks it up; the focus stays where the clerk put it.
  connect(edtGrupo_, &QLineEdit::editingFinished, this, [faz, this] {
    // editingFinished comes with Enter as well as with the loss of focus, including a loss caused
    // by this dialog's own messages. The flags drop the signals raised during a refresh or a
    // save's checks, and outside insert or edit there is no row to write the code to.
    if (carregando_ || conferindo_ || !logic_->Editando()) return;
    faz([this] { logic_->SaiGrupo(edtGrupo_->text().toStdString()); });
  });
  connect(edtCampo_, &QLineEdit::editingFinished, this, [faz, this] {
    if (carregando_ || conferindo_ || !logic_->Editando()) return;
    faz([this] { logic_->SaiCampo(edtCampo_->text().toStdString()); });
  });
  // Leaving the value box of a new row saves it. A message that took the
  // focus away is no leaving: the clerk is still typing the value.
  connect(edtValor_, &QLineEdit::editingFinished, this, [faz, foca, grava, this] {
    // Only a new row is saved this way; a row in edit state waits for the Salvar button.
    if (carregando_ || conferindo_ || logic_->QCarta().State() != platform::db::TDataSetState::dsInsert) return;
    // This dialog may itself be the active modal widget, hence the comparison with window(): only
    // another modal window on top counts as an interruption.
    if (QWidget* m = QApplication::activeModalWidget(); m && m != window()) return;
    if (QApplication::focusWidget() == btnGravar_) return;  // its click saves, once
    faz(grava);
    foca();
  });
  connect(btnBuscaGrupo_, &QPushButton::clicked, this, [this] { Consulta(false); });
  connect(btnBuscaCampo_, &QPushButton::clicked, this, [this] { Consulta(true); });
  for (auto [e, campo] : {std::pair{edtGrupo_, false}, std::pair{edtCampo_, true}}) {
    // The widget context limits each F2 to its own box. With a window-wide context both shortcuts
    // would answer the same key, and Qt would report it as ambiguous and activate neither in the
    // normal way.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), e, nullptr, nullptr, Qt::WidgetShortcut);
    connect(f2, &QShortcut::activated, this, [this, c = campo] { Consulta(c); });
  }
  connect(btnEnviar_, &QPushButton::clicked, this, [faz, this] { faz([this] { logic_->btnEnviarClick(true); }); });
  connect(btnImprimir_, &QPushButton::clicked, this, [faz, this] { faz([this] { logic_->btnImprimirClick(); }); });
  // Refreshes the boxes when the current row changes, whether through the grid or through the
  // logic. The flag keeps a scroll that happens during a refresh from starting another.
  logic_->QCarta().AfterScroll = [this](TDataSet&) {
    if (!carregando_) Atualiza();
  };
  resize(760, 480);
}

// The grid goes before the logic whose rows it shows.
TfrmCartaCorrecao::~TfrmCartaCorrecao() {
  platform::ui::DesligaFilhos(this);
  // The callback holds `this` and would call Atualiza on a dialog being destroyed. Then the grid
  // is deleted by hand: members such as logic_ die before the QDialog base deletes its child
  // widgets, so a grid left to its parent would outlive the dataset its model refers to.
  logic_->QCarta().AfterScroll = {};
  delete grade_;
}

void TfrmCartaCorrecao::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (mostrado_) return;
  // A dialog gets a show event each time it is shown again, but the seed and the opening of the
  // rows belong to the first one. The flag is set before FormShow because the waiting label
  // processes events in the middle of the seed, and a further show event must not start it twice.
  mostrado_ = true;
  try {
    logic_->FormShow();
  } catch (const std::exception& ex) {
    ai_.Inform(ex.what(), "Carta de Correção", data::TDialogKind::Erro);
  }
  Atualiza();
}

void TfrmCartaCorrecao::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  if (!EnterAvanca(this, e)) QDialog::keyPressEvent(e);
}

void TfrmCartaCorrecao::Consulta(bool campo) {
  // A choice is written into the current row, so the lookups open only while that row is being
  // inserted or edited. AbreConsulta, when set, replaces both dialogs.
  if (!logic_->Editando()) return;
  if (AbreConsulta) {
    AbreConsulta(campo);
  } else if (campo) {
    // The field lookup is limited by the text now in the group box, which may differ from the
    // row's GRUPO if the code was refused.
    TFrmConsCampoCorrecao c(dm_, logic_.get(), edtGrupo_->text().toStdString(), this);
    c.exec();
  } else {
    TFrmConsGrupoCorrecao c(dm_, logic_.get(), this);
    c.exec();
  }
  // An entry chosen takes the place of the code refused.
  auto* e = campo ? edtCampo_ : edtGrupo_;
  // The mark goes only if the row now holds a code. When the lookup is closed without a choice
  // after a refusal, the row's field is still empty, so the mark stays and Atualiza leaves the
  // typed text in the box.
  if (!logic_->QCarta().FieldByName(campo ? "CAMPO" : "GRUPO").AsString().empty()) platform::ui::DesmarcaCaixa(e);
  Atualiza();
}

void TfrmCartaCorrecao::Atualiza() {
  // Stays on until the end of the refresh: selecting the grid row below raises currentRowChanged,
  // which would otherwise try to move the dataset.
  carregando_ = true;
  auto& l = *logic_;
  const auto& b = l.EstadoBotoes();
  const bool editando = l.Editando();
  auto& q = l.QCarta();
  // A new row in an empty table may still count as empty, so insert and edit state are accepted as
  // having a row; without an open dataset or a row the boxes are blanked.
  const bool temLinha = q.Active() && (!q.IsEmpty() || editando);
  auto texto = [&](const char* c) { return temLinha ? Q(q.FieldByName(c).AsString()) : QString(); };
  // A code box refused keeps what the clerk typed while the row is edited.
  for (auto [e, c] : {std::pair{edtGrupo_, "GRUPO"}, std::pair{edtCampo_, "CAMPO"}}) {
    if (editando && !platform::ui::MotivoRecusa(e).isEmpty()) continue;
    platform::ui::DesmarcaCaixa(e);
    e->setText(texto(c));
  }
  edtValor_->setText(texto("VALOR"));
  // Read-only rather than disabled, so the text of a row being viewed can still be selected and
  // copied.
  for (auto* e : {edtGrupo_, edtCampo_, edtValor_}) e->setReadOnly(!editando);
  descGrupo_->setText(Q(l.DescricaoGrupo()));
  descCampo_->setText(Q(l.DescricaoCampo()));
  // While a row is being written, only Salvar and Cancelar of these buttons stay on, and the grid
  // is locked so that the clerk cannot leave the unfinished row. Once browsing, Enviar also needs
  // a current letter that was not sent yet.
  btnNovo_->setEnabled(!editando && b.novo);
  btnGravar_->setEnabled(editando);
  btnCancelar_->setEnabled(editando);
  grade_->setEnabled(!editando);
  btnEnviar_->setEnabled(!editando && !l.CartaEnviada());
  btnImprimir_->setEnabled(!editando);
  // RecNo counts from 0 like the model's rows, so it serves as the index directly; a negative
  // value means there is no row to select.
  if (q.Active() && q.RecNo() >= 0 && grade_->model())
    grade_->setCurrentIndex(grade_->model()->index(q.RecNo(), 0));
  carregando_ = false;
}

// ---- lookups -------------------------------------------------------------------

TFrmConsCorrecao::TFrmConsCorrecao(data::TDM& dm, bool campo, TCartaCorrecaoLogic* carta,
                                   const std::string& grupoDaCarta, QWidget* parent)
    : QDialog(parent), logic_(dm, campo, grupoDaCarta), carta_(carta), campo_(campo) {
  // One class serves both lookups; `campo` decides the captions, the columns and what a choice
  // writes back to the letter.
  setObjectName(campo ? "FrmConsCampoCorrecao" : "FrmConsGrupoCorrecao");
  setWindowTitle(campo ? "Carta de Correção - Consulta de Campo" : "Carta de Correção - Consulta de Grupo");
  auto* raiz = new QVBoxLayout(this);
  criterio_ = Criterios(this, raiz, {campo ? "Campo" : "Grupo", "Descrição"}, 1);
  // The first caption must agree with the criterion checked just above, since the handler that
  // changes it runs only on a click.
  auto* caixa = new QGroupBox(Q(logic_.Legenda(TConsCorrecaoLogic::TCriterio::Descricao)), this);
  caixa->setObjectName("gbBusca");
  auto* l = new QHBoxLayout(caixa);
  busca_ = Busca(caixa);
  auto* pesquisar = new QPushButton("Pesquisar", caixa);
  pesquisar->setObjectName("btnPesquisar");
  l->addWidget(busca_);
  l->addWidget(pesquisar);
  raiz->addWidget(caixa);
  std::vector<platform::db::TGridColumn> colunas;
  if (campo) colunas = {{"GRUPO", "Grupo"}, {"CAMPO", "Campo"}, {"DESCRICAO", "Descrição"}, {"ATIVO", "Ativo"}};
  else colunas = {{"GRUPO", "Grupo"}, {"DESCRICAO", "Descrição"}};
  grade_ = Grade(this, logic_.Q(), colunas);
  grade_->setObjectName("dbgConsulta");
  raiz->addWidget(grade_, 1);
  // Another criterion only changes the caption; the rows listed stay until the next search.
  connect(criterio_, &QButtonGroup::idClicked, this, [this, caixa](int) {
    caixa->setTitle(Q(logic_.Legenda(criterio_->checkedId() == 0 ? TConsCorrecaoLogic::TCriterio::Codigo
                                                                   : TConsCorrecaoLogic::TCriterio::Descricao)));
  });
  connect(pesquisar, &QPushButton::clicked, this, &TFrmConsCorrecao::Pesquisar);
  connect(busca_, &QLineEdit::returnPressed, this, &TFrmConsCorrecao::Pesquisar);
  connect(grade_, &platform::ui::DataGrid::RowChosen, this, &TFrmConsCorrecao::Escolhe);
  // Searches once with the empty box, so the dialog opens with its first list already loaded.
  Pesquisar();
  busca_->setFocus();
  resize(560, 420);
}

TFrmConsCorrecao::~TFrmConsCorrecao() { delete grade_; }

void TFrmConsCorrecao::Pesquisar() {
  logic_.Pesquisar(criterio_->checkedId() == 0 ? TConsCorrecaoLogic::TCriterio::Codigo
                                               : TConsCorrecaoLogic::TCriterio::Descricao,
                   busca_->text().toStdString());
}

void TFrmConsCorrecao::Escolhe(int linha) {
  auto& q = logic_.Q();
  // With a Tag other than 0, or without a letter to write to, the list is for viewing only and a
  // chosen row does nothing. The row must lie between 0 and RecordCount - 1.
  if (logic_.Tag != 0 || !carta_ || linha < 0 || linha >= q.RecordCount()) return;
  // The fields are read from the dataset's current row, so it has to be moved to the chosen one
  // first.
  q.MoveTo(linha);
  const std::string grupo = q.FieldByName("GRUPO").AsString();
  // A chosen field brings its own group along, so both codes in the letter come from the same row
  // even if the group box was empty.
  if (campo_) carta_->InsereCampo(grupo, q.FieldByName("CAMPO").AsString());
  carta_->InsereGrupo(grupo);
  accept();
}

void TFrmConsCorrecao::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  // Enter in the search box belongs to the search, so the advance to the next control is not tried
  // there.
  if (focusWidget() == busca_ || !EnterAvanca(this, e)) QDialog::keyPressEvent(e);
}

// ---- field activation ----------------------------------------------------------

TfrmCamposCartaCorrecao::TfrmCamposCartaCorrecao(data::TDM& dm, QWidget* parent) : QDialog(parent), logic_(dm) {
  setObjectName("frmCamposCartaCorrecao");
  setWindowTitle("Habilitar Campos da Carta de Correção");
  auto* raiz = new QVBoxLayout(this);
  criterio_ = Criterios(this, raiz, {"Grupo", "Campo", "Descrição"}, 2);
  busca_ = Busca(this);
  raiz->addWidget(busca_);
  grade_ = Grade(this, logic_.Q(),
                 {{"ATIVO", "Ativo"}, {"GRUPO", "Grupo"}, {"CAMPO", "Campo"}, {"DESCRICAO", "Descrição"}});
  grade_->setObjectName("dbgCampos");
  // The check box is tied to column 0, so ATIVO has to stay first in the column list above.
  grade_->setItemDelegateForColumn(0, new TCaixaAtivo(grade_));
  raiz->addWidget(grade_, 1);
  // The list is searched again at each change of the text, without a button.
  connect(busca_, &QLineEdit::textChanged, this, &TfrmCamposCartaCorrecao::Pesquisar);
  // A click on any cell of a row toggles the row's field.
  connect(grade_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    if (!i.isValid()) return;
    // The grid's row number is the dataset's row number, and the toggle is saved at once; there is
    // no later save step in this dialog. The repaint makes the new tick visible.
    logic_.Alterna(i.row());
    grade_->viewport()->update();
  });
  Pesquisar();
  resize(640, 480);
}

TfrmCamposCartaCorrecao::~TfrmCamposCartaCorrecao() { delete grade_; }

void TfrmCamposCartaCorrecao::Pesquisar() {
  const int id = criterio_->checkedId();
  // The numbers are the positions of the names given to Criterios in the constructor; an id other
  // than 0 or 1 searches by description.
  logic_.Pesquisar(id == 0   ? TCamposCartaLogic::TCriterio::Grupo
                   : id == 1 ? TCamposCartaLogic::TCriterio::Campo
                             : TCamposCartaLogic::TCriterio::Descricao,
                   busca_->text().toStdString());
}

// ---- older screen --------------------------------------------------------------

TfrmCartaCorrecaoCte::TfrmCartaCorrecaoCte(data::TDM& dm, IAskInform& ai, TdmFuncoesCte& funcoes, int32_t CodCte,
                                           QWidget* parent)
    : QDialog(parent), logic_(std::make_unique<TCartaCorrecaoLogic>(dm, ai, funcoes, [CodCte] { return CodCte; })) {
  // The CT-e is fixed when this dialog is built: the function handed to the logic returns the same
  // code each time, while the default screen passes on one supplied by its caller.
  setObjectName("frmCartaCorrecaoCte");
  setWindowTitle("Carta de Correção");
  auto* raiz = new QVBoxLayout(this);
  auto* nav = new QHBoxLayout;
  auto botao = [this, nav](const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    nav->addWidget(b);
    return b;
  };
  auto* inserir = botao("navInserir", "Inserir");
  auto* editar = botao("navEditar", "Editar");
  auto* gravar = botao("navGravar", "Gravar");
  auto* cancelar = botao("navCancelar", "Cancelar");
  auto* atualizar = botao("navAtualizar", "Atualizar");
  nav->addStretch();
  auto* enviar = btnValidar_ = botao("btnValidar", "Enviar");
  auto* imprimir = botao("btnImprimir", "Imprimir");
  raiz->addLayout(nav);
  auto* form = new QFormLayout;
  auto edit = [this, form](const char* nome, const QString& rotulo, int tamanho) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setMaxLength(tamanho);  // its column's: a longer text is refused by the typing rule, with the field's name
    form->addRow(rotulo, e);
    return e;
  };
  edtGrupo_ = edit("edtGrupo", "Grupo", 100);
  edtCampo_ = edit("edtCampo", "Campo", 100);
  edtValor_ = edit("edtValor", "Valor", 200);
  edtNumero_ = edit("edtNumero", "Núm. Item.", 100);
  raiz->addLayout(form);
  grade_ = Grade(this, logic_->QCarta(),
                 {{"SEQ", "Seq."}, {"DH_ENV", "DH.Evento"}, {"GRUPO", "Grupo"}, {"CAMPO", "Campo"}, {"VALOR", "Valor"},
                  {"NUMERO", "Núm. Item."}, {"DESC_STATUS", "Status"}},
                 &carregando_);
  raiz->addWidget(grade_, 1);
  auto& q = logic_->QCarta();
  // `ai` is captured by reference and not kept as a member, so the object must outlive the dialog.
  auto faz = [this, &ai](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      ai.Inform(e.what(), "Carta de Correção", data::TDialogKind::Erro);
    }
    Atualiza();
  };
  auto escreve = [this, &q] {
    // A box with nothing but blanks is stored as null, while any other text goes in as typed: "  "
    // becomes null and "AB " keeps its final blank.
    auto texto = [](QLineEdit* e) { return e->text().trimmed().isEmpty() ? QVariant() : QVariant(e->text()); };
    q.SetFieldValue("GRUPO", texto(edtGrupo_));
    q.SetFieldValue("CAMPO", texto(edtCampo_));
    q.SetFieldValue("VALOR", texto(edtValor_));
    q.SetFieldValue("NUMERO", texto(edtNumero_));
  };
  // Writing a letter asks the same right as sending it.
  connect(inserir, &QPushButton::clicked, this, [faz, &q, this] {
    faz([&q, this] {
      if (logic_->Permite()) q.Insert();
    });
  });
  connect(editar, &QPushButton::clicked, this, [faz, &q, this] {
    faz([&q, this] {
      // The empty table is tested first, so a user without the right gets no refusal when there is
      // nothing to edit.
      if (!q.IsEmpty() && logic_->Permite()) q.Edit();
    });
  });
  connect(gravar, &QPushButton::clicked, this, [faz, escreve, this] {
    faz([&] {
      // The right is asked again here, since the row was opened earlier by another button. The
      // boxes are copied into the row before Post, so if Post raises, Atualiza refills them from
      // what was just written.
      if (!logic_->Editando() || !logic_->Permite()) return;
      escreve();
      logic_->QCarta().Post();
    });
  });
  connect(cancelar, &QPushButton::clicked, this, [faz, &q] {
    faz([&q] {
      // Cancelling is skipped in browse state, where no change is pending.
      if (q.State() != platform::db::TDataSetState::dsBrowse) q.Cancel();
    });
  });
  connect(atualizar, &QPushButton::clicked, this, [faz, &q] { faz([&q] { q.Refresh(); }); });
  // Passes false, so the logic does not ask for confirmation before sending as it does on the
  // default screen.
  connect(enviar, &QPushButton::clicked, this, [faz, this] { faz([this] { logic_->btnEnviarClick(false); }); });
  connect(imprimir, &QPushButton::clicked, this, [faz, this] { faz([this] { logic_->btnImprimirClick(); }); });
  q.AfterScroll = [this](TDataSet&) {
    if (!carregando_) Atualiza();
  };
  resize(760, 440);
}

TfrmCartaCorrecaoCte::~TfrmCartaCorrecaoCte() {
  platform::ui::DesligaFilhos(this);
  logic_->QCarta().AfterScroll = {};
  delete grade_;
}

void TfrmCartaCorrecaoCte::Atualiza() {
  carregando_ = true;
  auto& q = logic_->QCarta();
  const bool editando = logic_->Editando();
  const bool temLinha = q.Active() && (!q.IsEmpty() || editando);
  auto texto = [&](const char* c) { return temLinha ? Q(q.FieldByName(c).AsString()) : QString(); };
  // The boxes are refilled on every refresh, even while editing, because this screen marks no
  // refused codes. Text not yet written to the row is therefore replaced by the row's value.
  edtGrupo_->setText(texto("GRUPO"));
  edtCampo_->setText(texto("CAMPO"));
  edtValor_->setText(texto("VALOR"));
  edtNumero_->setText(texto("NUMERO"));
  for (auto* e : {edtGrupo_, edtCampo_, edtValor_, edtNumero_}) e->setReadOnly(!editando);
  grade_->setEnabled(!editando);
  if (btnValidar_) btnValidar_->setEnabled(!logic_->CartaEnviada());
  carregando_ = false;
}

void TfrmCartaCorrecaoCte::EditarCarta(data::TDM& dm, IAskInform& ai, TdmFuncoesCte& funcoes, int32_t CodCte,
                                       int32_t /*CodEmp*/, QWidget* parent) {
  TfrmCartaCorrecaoCte f(dm, ai, funcoes, CodCte, parent);
  // The parameters must be set before Open, which runs the query with them. The company comes from
  // data::iEmp, not from the argument. This path opens the rows itself and does not call FormShow,
  // so it seeds nothing.
  f.logic_->QCarta().ParamByName("cod") = CodCte;
  f.logic_->QCarta().ParamByName("cod_emp") = data::iEmp;
  f.logic_->QCarta().Open();
  // Fills the boxes before the dialog appears, also when the CT-e has no rows and opening causes
  // no scroll.
  f.Atualiza();
  f.exec();
  f.logic_->QCarta().Close();
}

}  // namespace app
