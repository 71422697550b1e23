/*
 * Builds the base registration window, with its toolbar, list page and edit page, and carries
 * clicks to the logic and values between the controls and the dataset. The logic calls back: a
 * changed row runs Recarrega, a changed column runs Carrega, and a page change moves the tabs. The
 * Campo helpers create a control, put it in the current group and bind it through CampoDe, so a
 * Grupo call comes before the fields it is to hold. carregando_ is raised while controls are
 * filled, which stops Grava and the bound fields from writing back what was just read.
 */
#include "registry/frm_cad_novo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/db/grid_model.h"
#include "platform/ui/aplicacao.h"
#include "platform/ui/campos.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/digitacao.h"
#include "platform/ui/ligacoes.h"
#include "platform/ui/lista.h"
#include "platform/ui/recusa.h"
#include "platform/util/text/text.h"
#include "shell/dialogos/ask_inform.h"

namespace registry {

using platform::db::TDataSetState;

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Upper-case input, as the original boxes.
class Maiusculas : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    // The text is rewritten in place and then accepted, so this validator refuses no key; length
    // is limited separately by LimitaBusca.
    input = input.toUpper();
    return Acceptable;
  }
};
}  // namespace

// Returns true when Enter was used up, false when the caller should handle the key itself. Buttons
// and grids give false because Enter has a meaning of its own there.
bool EnterAvanca(QWidget* janela, QKeyEvent* e) {
  if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
  QWidget* f = janela->focusWidget();
  if (!f || qobject_cast<QPushButton*>(f) || qobject_cast<platform::ui::DataGrid*>(f)) return false;
  // The next control that takes the focus by Tab, as Tab would.
  for (QWidget* n = f->nextInFocusChain(); n && n != f; n = n->nextInFocusChain()) {
    // The focus chain runs through the whole top-level window, so controls outside janela are
    // skipped, as are those disabled or on a hidden tab.
    if ((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisible() && janela->isAncestorOf(n)) {
      n->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  // The chain came back to the start with nowhere to go; Enter still counts as used, so the focus
  // stays put.
  return true;
}

// The first box of a page that can be typed in.
void FocaPrimeiro(QWidget* pagina) {
  // isVisible is false for boxes on a tab that is not in front, so the page must be shown before
  // this is called.
  for (auto* e : pagina->findChildren<QLineEdit*>())
    if (e->isEnabled() && !e->isReadOnly() && e->isVisible()) {
      e->setFocus();
      return;
    }
}

// The logic is held by reference and gets callbacks that capture this window, so it must outlive
// the window; the destructor detaches the two.
TfrmCadNovo::TfrmCadNovo(TCadNovoLogic& logic, const QString& caption, QWidget* parent)
    : QWidget(parent), logic_(logic), ligacoes_(new platform::ui::TLigacoes(this)) {
  setWindowTitle(caption);
  ligacoes_->Recusa = [this](const QString& m, QWidget* w) { Recusa(m, w); };
  logic_.AntesDeGravarTela = [this] { return Confere(); };
  // An accepted close deletes the window, so it has to be created with new and not used after
  // closing.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* raiz = new QVBoxLayout(this);
  auto* barra = new QToolBar(this);
  auto botao = [&](QToolButton*& b, const char* nome, const QString& texto, const QKeySequence& atalho,
                   void (*acao)(TCadNovoLogic&)) {
    b = new QToolButton(barra);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (!atalho.isEmpty()) b->setShortcut(atalho);
    barra->addWidget(b);
    // acao is a plain function pointer, so the actions passed in capture nothing and receive the
    // logic as an argument. With nullptr the button gets its own connection below, as Salvar and
    // Sair do.
    if (acao) connect(b, &QToolButton::clicked, this, [this, acao] { acao(logic_); });
  };
  botao(novo_, "novo", "Novo", QKeySequence(Qt::Key_F5), [](TCadNovoLogic& l) { l.novoClick(); });
  botao(gravar_, "gravar", "Salvar", QKeySequence(Qt::Key_F6), nullptr);
  // A box holding what is no number or date keeps the row from being saved.
  // The save reads every box first (AntesDeGravarTela), whatever starts it.
  connect(gravar_, &QToolButton::clicked, this, [this] { logic_.gravarClick(); });
  botao(cancelar_, "cancelar", "Cancelar", QKeySequence(Qt::Key_F7), [](TCadNovoLogic& l) { l.cancelarClick(); });
  botao(alterar_, "alterar", "Alterar", QKeySequence(Qt::Key_F8), [](TCadNovoLogic& l) { l.alterarClick(); });
  botao(excluir_, "excluir", "Excluir", {}, [](TCadNovoLogic& l) { l.excluirClick(); });
  botao(atualizar_, "Atualizar", "Atualizar", {}, [](TCadNovoLogic& l) { l.AtualizarClick(); });
  botao(sair_, "sair", "Sair", {}, nullptr);
  connect(sair_, &QToolButton::clicked, this, &TfrmCadNovo::Fecha);
  raiz->addWidget(barra);

  paginas_ = new QTabWidget(this);
  paginas_->setObjectName("Paginas");
  auto* consulta = new QWidget(paginas_);
  consulta->setObjectName("sTabSheet1");
  auto* cl = new QVBoxLayout(consulta);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("Filtro :", consulta));
  filtro_ = new QLineEdit(consulta);
  filtro_->setObjectName("edtFiltro");
  filtro_->setValidator(new Maiusculas(filtro_));
  linha->addWidget(filtro_, 1);
  auto* btnFiltro = new QPushButton("Filtrar", consulta);
  btnFiltro->setObjectName("btnFiltro");
  btnFiltro->setAutoDefault(false);
  linha->addWidget(btnFiltro);
  linha->addWidget(new QLabel("Busca Fina ( Clique no Titulo )  :", consulta));
  localizar_ = new QLineEdit(consulta);
  localizar_->setObjectName("Localizar");
  localizar_->setProperty("dunel.campo", QStringLiteral("Busca Fina"));
  localizar_->setValidator(new Maiusculas(localizar_));
  linha->addWidget(localizar_, 1);
  cl->addLayout(linha);
  grade_ = new platform::ui::DataGrid(consulta);
  grade_->setObjectName("VisualizaConsulta");
  modelo_ = new platform::db::TDataSetGridModel(logic_.DSPadrao(), logic_.Colunas(), grade_);
  grade_->setModel(modelo_);
  cl->addWidget(grade_);
  paginas_->addTab(consulta, "Consulta");

  // A long edit page scrolls rather than growing past the window.
  auto* rolagem = new QScrollArea(paginas_);
  rolagem->setObjectName("sTabSheet2");
  rolagem->setWidgetResizable(true);
  rolagem->setFrameShape(QFrame::NoFrame);
  edicao_ = new QWidget(rolagem);
  edicaoLayout_ = new QVBoxLayout(edicao_);
  rolagem->setWidget(edicao_);
  paginas_->addTab(rolagem, "Manutenção");
  raiz->addWidget(paginas_, 1);

  // Shared by the Filtrar button and by Enter in the filter box, so both go through the same
  // length check.
  auto filtra = [this] {
    // Typed for another column, longer than this one holds: marked in the
    // box, as a key refused there, and nothing is looked up.
    const std::string texto = filtro_->text().toStdString();
    if (const std::string m = logic_.FiltroLongo(texto); !m.empty()) {
      platform::ui::RecusaNaCaixa(filtro_, Q(m));
      return;
    }
    logic_.btnFiltroClick(texto);
  };
  connect(btnFiltro, &QPushButton::clicked, this, filtra);
  connect(filtro_, &QLineEdit::returnPressed, this, filtra);
  connect(localizar_, &QLineEdit::textChanged, this,
          [this](const QString& t) { logic_.LocalizarChange(t.toStdString()); });
  connect(grade_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
    // A click the logic turns down leaves the hint and the limits alone. Otherwise both are read
    // again, since the new search column may have another width.
    if (!logic_.VisualizaConsultaTitleClick(c)) return;
    localizar_->setPlaceholderText(Q(logic_.Descricao_campo_Busca).trimmed());
    LimitaBusca();
  });
  connect(grade_, &platform::ui::DataGrid::RowChosen, this, [this](int) { logic_.VisualizaConsultaDblClick(); });
  logic_.AoMudar([this] { Recarrega(); });
  logic_.AoMudarCampo([this](const std::string& campo) { Carrega(campo); });
  // The page numbers follow the addTab order above: 0 is the list, 1 the edit page. The tab is
  // switched first because FocaPrimeiro passes over boxes that are not visible.
  logic_.AoMudarPagina([this](int p) {
    paginas_->setCurrentIndex(p);
    if (p == 1) FocaPrimeiro(edicao_);
  });
  resize(900, 560);
}

TfrmCadNovo::~TfrmCadNovo() {
  // The derived window's parts are gone by now.
  platform::ui::DesligaFilhos(this);
  // The logic is still alive here: in TfrmCadCFOP the base that owns it is declared before
  // TfrmCadNovo and so is destroyed after it.
  logic_.Desliga();
}

// True while a row is being inserted or changed. Writing, refusal messages and the enabled state
// of the bound controls all depend on it.
bool TfrmCadNovo::Editando() const {
  const auto s = logic_.DSPadrao().State();
  return s == TDataSetState::dsInsert || s == TDataSetState::dsEdit;
}

void TfrmCadNovo::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the window reappears; the set-up runs on the first one only,
  // so the filter and the current row survive hiding.
  if (mostrado_) return;
  mostrado_ = true;
  // Runs before the hint, the limits and the controls are read from the logic, so that they show
  // the state it sets up.
  logic_.FormShow();
  localizar_->setPlaceholderText(Q(logic_.Descricao_campo_Busca).trimmed());
  LimitaBusca();
  filtro_->setFocus();
  Recarrega();
}

void TfrmCadNovo::LimitaBusca() {
  // What the search column holds, so that the box refuses the rest in place.
  const int l = logic_.LarguraBusca();
  for (QLineEdit* e : {filtro_, localizar_}) platform::ui::LimitaCaixa(e, l);
}

void TfrmCadNovo::Fecha() {
  // Inside an MDI area the frame is what must close. It closes this widget in turn, so closeEvent
  // can still keep the window open.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

void TfrmCadNovo::closeEvent(QCloseEvent* e) {
  // The logic may refuse to close; ignoring the event keeps the window open and prevents its
  // deletion.
  if (!logic_.FormClose()) {
    e->ignore();
    return;
  }
  e->accept();
}

// Receives the keys the focused control did not use. Escape takes the same way out as Sair, so
// FormClose is asked here too.
void TfrmCadNovo::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    Fecha();
    return;
  }
  if (EnterAvanca(this, e)) return;
  QWidget::keyPressEvent(e);
}

QGroupBox* TfrmCadNovo::Grupo(const QString& caption, QWidget* pai) {
  auto* g = new QGroupBox(caption, pai ? pai : edicao_);
  // From here on Linha adds to this group, until the next Grupo call replaces it.
  formAtual_ = new QFormLayout(g);
  // A group given its own parent is not placed here; the caller must add it to that parent's
  // layout.
  if (!pai) edicaoLayout_->addWidget(g);
  return g;
}

void TfrmCadNovo::Linha(const QString& caption, QWidget* w) {
  // Fields added before any Grupo call land in an untitled group instead of failing on a null
  // form.
  if (!formAtual_) Grupo({});
  formAtual_->addRow(caption, w);
}

void TfrmCadNovo::Grava(const std::string& campo, const QVariant& v, QWidget* origem) {
  // Filling a control must not write back to the row, and outside insert or edit there is no row
  // open for writing.
  if (carregando_ || ligacoes_->Carregando() || !Editando()) return;
  ligacoes_->Grava(origem, [&] {
    try {
      logic_.DSPadrao().SetFieldValue(campo, v);
    } catch (const std::exception&) {
      // The control shows the row again at the next reload.
    }
  });
}

platform::ui::TCampo TfrmCadNovo::CampoDe(const std::string& campo) {
  platform::ui::TCampo c;
  // Upper case here matches the upper case in Carrega, so a column change finds its controls
  // however either side spells the name.
  c.nome = platform::util::UpperCase(campo);
  c.le = [this, campo] {
    auto& ds = logic_.DSPadrao();
    // A closed dataset, an absent column and a null value all read as an invalid QVariant, which
    // the controls treat as empty.
    if (!ds.Active() || !ds.HasField(campo)) return QVariant();
    const auto v = ds.FieldByName(campo);
    return v.IsNull() ? QVariant() : v.AsVariant();
  };
  c.grava = [this, campo](const QVariant& v) {
    try {
      logic_.DSPadrao().SetFieldValue(campo, v);
    } catch (const std::exception&) {
      // The control shows the row again at the next reload.
    }
  };
  // Evaluated at each write, so one binding serves for browsing and editing alike.
  c.gravavel = [this] { return !carregando_ && Editando(); };
  c.proposto = [this] { return Editando(); };
  c.novo = [this] { return logic_.DSPadrao().State() == TDataSetState::dsInsert; };
  return c;
}

// Outside insert or edit nothing is said, since no text in a box would be saved. A null w gives
// the message without moving the focus.
void TfrmCadNovo::Recusa(const QString& mensagem, QWidget* w) {
  // One message at a time: the dialog itself takes the focus from the box.
  if (recusando_ || !Editando()) return;
  recusando_ = true;
  logic_.AI().Inform(mensagem.toStdString(), "Murvalta", data::TDialogKind::Info);
  // On another tab (a save from leaving the first one): that tab comes forward.
  if (w) platform::ui::MostraCaixa(w);
  if (w && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
  recusando_ = false;
}

bool TfrmCadNovo::Confere() {
  // With no row being edited there is nothing to check, so the answer does not hold the caller
  // back.
  if (!Editando()) return true;
  return ligacoes_->Confere();
}

QLineEdit* TfrmCadNovo::CampoTexto(const std::string& campo, const QString& caption, int tamanho,
                                   const QString& mascara, bool somenteDigitos) {
  const TInfoCampo info = logic_.InfoCampo(campo);
  // A mask or a digits-only request keeps the plain text box, even over a date or decimal column.
  if (mascara.isEmpty() && !somenteDigitos) {
    if (info.tipo == TTipoCampo::Data) return CampoData(campo, caption);
    if (info.tipo == TTipoCampo::Decimal) {
      // A NUMERIC column shows its decimals; a floating one what was typed.
      platform::ui::TFormatoNumero f;
      // A scale of 2 gives 2 for both settings; a scale of 0 gives 4 and 0.
      f.decimais = info.escala > 0 ? info.escala : 4;
      f.minimos = info.escala > 0 ? info.escala : 0;
      return CampoNumero(campo, caption, f);
    }
  }
  auto* e = new QLineEdit(edicao_);
  e->setObjectName(Q("edt" + campo));
  // Never more than the column holds: what does not fit is refused at typing.
  if (info.tipo == TTipoCampo::Texto && info.tamanho > 0 && (tamanho <= 0 || tamanho > info.tamanho))
    tamanho = info.tamanho;
  // Over a text column of 60, asking for 200 gives 60, asking for 4 keeps 4 and asking for 0 gives
  // 60. A mask sets the length by itself, so no limit is set beside it.
  if (tamanho > 0 && mascara.isEmpty()) e->setMaxLength(tamanho);
  if (!mascara.isEmpty()) e->setInputMask(mascara);
  if (somenteDigitos) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  Linha(caption, e);
  // The label doubles as the field's name in messages, so colons and outer blanks go: "CFOP :"
  // becomes "CFOP".
  ligacoes_->Texto(e, caption.trimmed().remove(':').trimmed(), CampoDe(campo));
  return e;
}

QLineEdit* TfrmCadNovo::CampoNumero(const std::string& campo, const QString& caption,
                                    const platform::ui::TFormatoNumero& f) {
  auto* e = new platform::ui::TEditNumero(caption.trimmed().remove(':').trimmed(), f, edicao_);
  e->setObjectName(Q("edt" + campo));
  Linha(caption, e);
  ligacoes_->Numero(e, CampoDe(campo));
  return e;
}

QLineEdit* TfrmCadNovo::CampoData(const std::string& campo, const QString& caption) {
  auto* e = new platform::ui::TEditData(caption.trimmed().remove(':').trimmed(), edicao_);
  e->setObjectName(Q("edt" + campo));
  Linha(caption, e);
  ligacoes_->Data(e, CampoDe(campo));
  return e;
}

platform::ui::TComboLista* TfrmCadNovo::CampoLista(const std::string& campo, const QString& caption,
                                                   const std::vector<TOpcao>& opcoes) {
  std::vector<platform::ui::TItemLista> itens;
  // The value is passed a second time in the third member, in keeping with the rule that an option
  // can be typed by caption or by value.
  for (const auto& o : opcoes) itens.push_back({Q(o.caption), Q(o.valor), {Q(o.valor)}});
  auto* c = new platform::ui::TComboLista(edicao_);
  c->setObjectName(Q("cb" + campo));
  c->Enche(itens, false);
  Linha(caption, c);
  ligacoes_->Lista(c, CampoDe(campo));
  return c;
}

platform::ui::TComboLista* TfrmCadNovo::CampoBusca(const std::string& campo, const QString& caption,
                                                   const std::vector<platform::ui::TItemLista>& itens) {
  auto* c = new platform::ui::TComboLista(edicao_);
  c->setObjectName(Q("cb" + campo));
  c->Enche(itens, true);
  Linha(caption, c);
  ligacoes_->Lista(c, CampoDe(campo));
  return c;
}

QGroupBox* TfrmCadNovo::CampoRadio(const std::string& campo, const QString& caption, const std::vector<TOpcao>& opcoes) {
  auto* g = new QGroupBox(caption, edicao_);
  g->setObjectName(Q("rg" + campo));
  auto* l = new QHBoxLayout(g);
  auto* grupo = new QButtonGroup(g);
  int i = 0;
  for (const auto& o : opcoes) {
    auto* r = new QRadioButton(Q(o.caption), g);
    l->addWidget(r);
    // The button's id is its position in opcoes, and so also its index in valores; the two loops
    // must keep the same order.
    grupo->addButton(r, i++);
  }
  Linha({}, g);
  std::vector<std::string> valores;
  for (const auto& o : opcoes) valores.push_back(o.valor);
  // idClicked comes from the user's click and not from setChecked, so showing a row writes
  // nothing. The values are captured by copy because opcoes belongs to the caller and may be gone
  // by then.
  connect(grupo, &QButtonGroup::idClicked, this,
          [this, campo, valores, g](int id) { Grava(campo, Q(valores[static_cast<size_t>(id)]), g); });
  const auto f = CampoDe(campo);
  ligacoes_->Controle(g, f.nome, [grupo, valores, f] {
    const QVariant v = f.le();
    const std::string s = v.isNull() ? std::string() : v.toString().toStdString();
    // With the values S and N, a column holding N gives 1. A value that matches no option leaves
    // -1 and no button marked; if two options share a value, the last one wins.
    int marcar = -1;
    for (size_t k = 0; k < valores.size(); ++k)
      if (valores[k] == s) marcar = static_cast<int>(k);
    if (grupo->checkedId() == marcar) return;
    // An exclusive group does not let its marked button be cleared, so exclusivity is lifted while
    // all are unmarked. Without this the previous row's choice would stay marked when marcar is
    // -1.
    grupo->setExclusive(false);
    for (auto* b : grupo->buttons()) b->setChecked(false);
    grupo->setExclusive(true);
    if (marcar >= 0) grupo->button(marcar)->setChecked(true);
  });
  return g;
}

QCheckBox* TfrmCadNovo::CampoCheck(const std::string& campo, const QString& caption, const std::string& marcado,
                                   const std::string& desmarcado) {
  auto* c = new QCheckBox(caption, edicao_);
  c->setObjectName(Q("chk" + campo));
  Linha({}, c);
  connect(c, &QCheckBox::clicked, this,
          [this, campo, marcado, desmarcado, c](bool v) { Grava(campo, Q(v ? marcado : desmarcado), c); });
  const auto f = CampoDe(campo);
  ligacoes_->Controle(c, f.nome, [c, marcado, f] {
    const QVariant v = f.le();
    // Only the exact marcado value shows as checked; null or any other value shows unchecked. The
    // column keeps that value until the box is clicked, when desmarcado or marcado replaces it.
    const bool sim = !v.isNull() && v.toString().toStdString() == marcado;
    if (c->isChecked() != sim) c->setChecked(sim);
  });
  return c;
}

void TfrmCadNovo::Carrega(const std::string& campo) {
  // One column of the row changed: its other controls follow, the one being
  // typed in keeps its text, cursor and selection.
  const bool antes = carregando_;
  carregando_ = true;
  ligacoes_->Atualiza(platform::util::UpperCase(campo));
  Atualizado();
  carregando_ = antes;
}

// Fills the controls from the row in full, then lets Atualiza set the toolbar, the enabled state
// and the grid. Carrega is the narrower path for a single column.
void TfrmCadNovo::Recarrega() {
  const bool antes = carregando_;
  carregando_ = true;
  ligacoes_->Carrega();
  carregando_ = antes;
  Atualiza();
}

void TfrmCadNovo::Atualiza() {
  const bool antes = carregando_;
  carregando_ = true;
  const TBarra b = logic_.Barra();
  novo_->setEnabled(b.novo);
  gravar_->setEnabled(b.gravar);
  cancelar_->setEnabled(b.cancelar);
  alterar_->setEnabled(b.alterar);
  excluir_->setEnabled(b.excluir);
  atualizar_->setEnabled(b.atualizar);
  auto& ds = logic_.DSPadrao();
  const bool editando = Editando();
  ligacoes_->Atualiza();
  // Bound controls accept input only while a row is inserted or edited; in browse they just
  // display it.
  for (QWidget* w : ligacoes_->Controles()) w->setEnabled(editando);
  // The grid follows the dataset only in browse and on a real row. If RecNo is 5 and the grid is
  // on 2 it moves to 5; if they already agree it is left alone, so a reload does not scroll it.
  if (ds.Active() && ds.RecNo() >= 0 && ds.State() == TDataSetState::dsBrowse && grade_->CurrentRow() != ds.RecNo())
    grade_->ShowRow(ds.RecNo());
  // Called last, so a derived form can override the enabled states just set, and with carregando_
  // still raised, so what it fills in is not written back.
  Atualizado();
  carregando_ = antes;
}

}  // namespace registry
