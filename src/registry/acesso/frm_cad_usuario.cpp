/*
 * Builds the user registration form and the group window it opens as thin Qt layers over logic
 * objects that hold the data. Signals pass what was typed or clicked to the logic, and the widgets
 * are then refilled from it through Atualizado, MostraEmpresa or Mostra, so the logic is the
 * source of what is shown. Lookups hand the chosen row back through TDestinos entries wired by
 * LigaConsultas and picked by the lookup's Tag. A group or company code that is refused stays in
 * its box with a mark carrying the reason.
 */
#include "registry/acesso/frm_cad_usuario.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/dm.h"
#include "platform/db/grid_model.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/ligacoes.h"
#include "platform/ui/recusa.h"
#include "registry/frm_consulta.h"
#include "shell/dialogos/mensagens.h"

namespace registry {

using platform::db::TDataSetState;

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Auto-default is switched off because a QPushButton inside a QDialog would otherwise take the
// Enter key typed in a box.
QPushButton* Botao(const char* nome, const QString& texto, QWidget* pai) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  b->setAutoDefault(false);
  return b;
}
}  // namespace

// The logic is built in the TDonoLogica base, which comes before TfrmCadNovo in the base list, so
// *logica_ already exists when the form's base receives it.
TfrmCadUsuario::TfrmCadUsuario(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TDonoLogica(std::make_unique<TCadUsuarioLogic>(dm, ai)), TfrmCadNovo(*logica_, "Cadastro de Usuário", parent) {
  setObjectName("frmCadUsuario");
  auto* pagina = PaginaEdicao();
  // Back to the list drops what is pending; the edit page edits the row.
  connect(Paginas(), &QTabWidget::currentChanged, this, [this](int p) {
    // MostraPagina in the logic stores the page before it tells the form, so a tab change that
    // began there arrives with p already equal and stops here. Only a tab the clerk clicked goes
    // on to PaginaMudou; without the test, "Novo" would run the page change a second time.
    if (p == logica_->Pagina()) return;
    logica_->PaginaMudou(p);
    Atualiza();
  });
  Grupo("Usuário");
  CampoTexto("COD_USU", "Código")->setReadOnly(true);
  CampoTexto("NOME_USU", "Usuário", 10)->setObjectName("edtNOME_USU");
  senha_ = new QLineEdit(pagina);
  senha_->setObjectName("edtSenha");
  senha_->setEchoMode(QLineEdit::Password);
  Linha("Senha", senha_);
  // textEdited fires for typing alone, not for setText or clear. When Atualizado clears the box,
  // the logic is therefore not told that an empty password was typed.
  connect(senha_, &QLineEdit::textEdited, this, [this](const QString& t) { logica_->SenhaDigitada(t.toStdString()); });

  auto* linhaGrupo = new QWidget(pagina);
  auto* lg = new QHBoxLayout(linhaGrupo);
  lg->setContentsMargins(0, 0, 0, 0);
  grupo_ = new QLineEdit(linhaGrupo);
  grupo_->setObjectName("edtGrupo");
  // The pattern also accepts an empty text, so editingFinished still fires when the clerk empties
  // the box; with a validator, that signal waits for acceptable input.
  grupo_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), grupo_));
  grupo_->installEventFilter(this);
  nomeGrupo_ = new QLabel(linhaGrupo);
  btnConsGrupo_ = Botao("btnConsGrupo", "...", linhaGrupo);
  btnAdicionaGrupo_ = Botao("btnAdicionaGrupo", "+", linhaGrupo);
  lg->addWidget(grupo_);
  lg->addWidget(btnConsGrupo_);
  lg->addWidget(btnAdicionaGrupo_);
  lg->addWidget(nomeGrupo_, 1);
  Linha("Grupo", linhaGrupo);
  // A code no group has is marked in the box, which keeps it (the column
  // emptied re-shows the box); the focus stays where the clerk put it. The
  // save refuses it with the same words.
  auto toma = [this] {
    // The text is copied first because edtGrupoExit may empty the column and so refill the box
    // before it returns.
    const QString texto = grupo_->text();
    if (logica_->edtGrupoExit(texto.toStdString())) return true;
    grupo_->setText(texto);
    // setText resets the modified flag. Setting it again makes the check registered below look at
    // the refused code once more instead of taking the box as untouched.
    grupo_->setModified(true);
    platform::ui::RecusaNaCaixa(grupo_, Q(std::string(app::Catalogo(app::Mensagem::GrupoNaoCadastrado).texto)));
    return false;
  };
  connect(grupo_, &QLineEdit::editingFinished, this, [this, toma] {
    if (Editando()) toma();
  });
  Ligacoes().Controle(grupo_, {}, {}, [this, toma]() -> std::optional<QString> {
    // The tests run from left to right: an untouched box or a row not being edited passes without
    // a lookup, and only then does toma check the code. The reason is read after toma, since it is
    // toma that marks the box.
    if (!grupo_->isModified() || !Editando() || toma()) return std::nullopt;
    return platform::ui::MotivoRecusa(grupo_);
  });
  connect(btnConsGrupo_, &QPushButton::clicked, this, &TfrmCadUsuario::ConsultaGrupo);
  connect(btnAdicionaGrupo_, &QPushButton::clicked, this, &TfrmCadUsuario::NovoGrupo);

  auto* gEmp = Grupo("Empresas");
  auto* linhaEmp = new QWidget(gEmp);
  auto* le = new QHBoxLayout(linhaEmp);
  le->setContentsMargins(0, 0, 0, 0);
  empresa_ = new QLineEdit(linhaEmp);
  empresa_->setObjectName("edtEmpresa");
  empresa_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), empresa_));
  empresa_->installEventFilter(this);
  descEmpresa_ = new QLineEdit(linhaEmp);
  descEmpresa_->setObjectName("edtDescEmpresa");
  descEmpresa_->setReadOnly(true);
  btnBuscaEmp_ = Botao("btnBuscaEmp", "...", linhaEmp);
  auto* salvar = Botao("btnSalvar", "Salvar", linhaEmp);
  auto* excluir = Botao("btnExcluiItens", "Excluir", linhaEmp);
  auto* canc = Botao("btnCancItem", "Cancelar", linhaEmp);
  for (QWidget* w : std::initializer_list<QWidget*>{empresa_, btnBuscaEmp_, descEmpresa_, salvar, excluir, canc})
    le->addWidget(w, w == descEmpresa_ ? 1 : 0);
  Linha("Empresa", linhaEmp);
  links_ = new platform::ui::DataGrid(gEmp);
  links_->setObjectName("gridEmpresas");
  // The model has to be set before the selectionModel connection below, because setModel gives the
  // view a new selection model.
  links_->setModel(new platform::db::TDataSetGridModel(
      logica_->QEmpUsuario(), {{"COD_EMP", "Código"}, {"RAZAO_EMP", "Empresa"}}, links_));
  links_->setMinimumHeight(110);
  Linha({}, links_);
  // A code refused is marked in the box, which keeps it; the links' "Salvar"
  // refuses it with the same words.
  connect(empresa_, &QLineEdit::editingFinished, this, [this] {
    const auto recusa = logica_->edtEmpresaExit(empresa_->text().toStdString());
    // The boxes are refilled from the logic first, so the mark is put on the text the logic
    // decided to keep.
    MostraEmpresa();
    if (recusa) platform::ui::RecusaNaCaixa(empresa_, Q(std::string(app::Catalogo(*recusa).texto)));
  });
  connect(btnBuscaEmp_, &QPushButton::clicked, this, &TfrmCadUsuario::ConsultaEmpresa);
  connect(salvar, &QPushButton::clicked, this, [this] {
    // On a refusal the boxes are left as they are and the focus returns to the code, ready to be
    // corrected.
    if (!logica_->btnSalvarClick()) return empresa_->setFocus();
    MostraEmpresa();
  });
  connect(excluir, &QPushButton::clicked, this, [this] { logica_->btnExcluiItensClick(); MostraEmpresa(); });
  connect(canc, &QPushButton::clicked, this, [this] { logica_->btnCancItemClick(); MostraEmpresa(); });
  // The grid moves the links to the clicked row; the edits show it.
  connect(links_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { MostraEmpresa(); });

  Grupo("Email");
  auto* email = CampoTexto("EMAIL", "Email de Envio", 150);
  email->setObjectName("edtSMTP_EMAIL");
  // The defaults are asked for by a button: a question opened on leaving the
  // box would take the keys the clerk goes on typing.
  auto* padrao = Botao("btnConfigPadrao", "Carregar configuração padrão", pagina);
  // Out of the Tab chain: a space typed after the address must not press it.
  padrao->setFocusPolicy(Qt::NoFocus);
  connect(padrao, &QPushButton::clicked, this, [this, email] {
    // The address is taken from the box and not from the column: the button takes no focus, so the
    // clerk may still be in the middle of editing the box.
    logica_->CarregaConfiguracaoPadrao(email->text().toStdString());
    Atualiza();
  });
  Linha({}, padrao);
  CampoTexto("REMETENTE", "Remetente", 100)->setObjectName("edtRemetente");
  CampoTexto("SMTP", "Servidor SMTP", 100)->setObjectName("edtSMTP_HOST");
  CampoTexto("EMAIL_RETORNO", "Email de Retorno", 150)->setObjectName("edtEmailRetorno");
  CampoTexto("PORTA", "Porta", 10, {}, true)->setObjectName("edtSMTP_PORTA");
  senhaSmtp_ = new QLineEdit(pagina);
  senhaSmtp_->setObjectName("edtSMTP_SENHA");
  senhaSmtp_->setEchoMode(QLineEdit::Password);
  Linha("Senha", senhaSmtp_);
  // Emptying the box after typing leaves an empty string in the logic, which differs from the
  // unset value of a password never touched, although SenhaSmtpTela shows both as empty.
  connect(senhaSmtp_, &QLineEdit::textEdited, this,
          [this](const QString& t) { logica_->SenhaSmtpDigitada(t.toStdString()); });
  CampoLista("PROTOCOLOSSL", "Tipo de Autenticação", {{"Nenhuma", "0"}, {"SSL", "1"}, {"TLS", "2"}, {"SSL+TLS", "3"}})
      ->setObjectName("RzDBComboBox1");
  CampoRadio("AUTENTICACAO", "Requer Autenticação", {{"Sim", "1"}, {"Não", "0"}});
  auto* testar = Botao("btnTestar", "Testar Conexão", pagina);
  connect(testar, &QPushButton::clicked, this, [this] { logica_->TestarConexao(); });
  Linha({}, testar);
}

// Copies the logic's two company edits into the boxes. Each company action ends here, because the
// logic changes only its own strings. setText does not emit editingFinished, so this cannot start
// the code check again.
void TfrmCadUsuario::MostraEmpresa() {
  empresa_->setText(Q(logica_->edtEmpresa));
  descEmpresa_->setText(Q(logica_->edtDescEmpresa));
}

// Brings the boxes this form adds in line with the user row: what can be typed depends on the
// dataset's state, and the contents come from the logic. It must not disturb a box the clerk is
// typing in, hence the comparisons before some setText calls.
void TfrmCadUsuario::Atualizado() {
  const auto s = logica_->QUsuario().State();
  const bool editando = s == TDataSetState::dsInsert || s == TDataSetState::dsEdit;
  const bool temUsuario = logica_->QUsuario().Active() && !logica_->QUsuario().IsEmpty();
  senha_->setEnabled(editando);
  senhaSmtp_->setEnabled(editando);
  if (!editando) senha_->clear();  // the stored value is never shown
  const QString smtp = Q(logica_->SenhaSmtpTela());
  // While the clerk types, the logic already holds the same text and the box is left alone; an
  // unconditional setText would move the cursor to the end at each refresh.
  if (senhaSmtp_->text() != smtp) senhaSmtp_->setText(smtp);
  grupo_->setEnabled(editando);
  btnConsGrupo_->setEnabled(editando);
  btnAdicionaGrupo_->setEnabled(editando);
  // A code refused stays in its box while the row is edited and no group
  // was chosen since (the lookup, "+").
  const auto grupo = logica_->QUsuario().Active() ? logica_->QUsuario().FieldByName("COD_GRUPO").AsString() : "";
  // The mark must be cleared before the next line tests it. If 99 is refused, the column is empty
  // and the mark keeps 99 in the box; when group 5 is then picked in the lookup, the column reads
  // 5, the mark goes, and the box shows 5 unless it has the focus.
  if (!editando || !grupo.empty()) platform::ui::DesmarcaCaixa(grupo_);
  if (!editando || (!grupo_->hasFocus() && platform::ui::MotivoRecusa(grupo_).isEmpty())) grupo_->setText(Q(grupo));
  nomeGrupo_->setText(Q(logica_->NomeGrupo()));
  // Company codes are typed only when the user row is not being edited, while the lookup button
  // asks only for a user row, so a company can also be picked during an edit.
  empresa_->setEnabled(!editando && temUsuario);
  btnBuscaEmp_->setEnabled(temUsuario);
  MostraEmpresa();
}

// F2 in the group or company box opens that box's lookup. Returning true keeps the key from going
// any further; other events take the base form's path.
bool TfrmCadUsuario::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
    if (o == grupo_) ConsultaGrupo();
    else if (o == empresa_) ConsultaEmpresa();
    return true;
  }
  return TfrmCadNovo::eventFilter(o, e);
}

void TfrmCadUsuario::ConsultaGrupo() {
  if (!logica_->PodeConsultarGrupo()) return;
  TConsNovosLogic consulta(logica_->DM().TRPrinc(), ConfigConsGrupo());
  TDestinos nada;
  // LigaConsultas fills both destinations in one call; the one not needed here goes into a local
  // that is thrown away.
  logica_->LigaConsultas(consulta.Destinos, nada);
  consulta.Tag = static_cast<int>(TTagConsulta::GrupoUsuario);
  TfrmConsNovos::Executa(consulta, this);
  Atualiza();
}

// Opens the group window with this user's destinations, so a group saved or looked up there is
// also chosen in the user row. grupo is declared before janela and therefore outlives the window
// that points to it.
void TfrmCadUsuario::NovoGrupo() {
  if (!logica_->PodeConsultarGrupo()) return;
  TDestinos grupo, nada;
  logica_->LigaConsultas(grupo, nada);
  TfrmCadGrupo janela(logica_->DM(), logica_->AI(), 0, &grupo, this);
  janela.exec();
  Atualiza();
}

void TfrmCadUsuario::ConsultaEmpresa() {
  // Unlike the group lookup, this one does not need the row to be in edit, only that a user is
  // there.
  if (!logica_->QUsuario().Active() || logica_->QUsuario().IsEmpty()) return;
  TConsNovosLogic consulta(logica_->DM().TRPrinc(), ConfigConsEmpresa());
  TDestinos nada;
  logica_->LigaConsultas(nada, consulta.Destinos);
  consulta.Tag = static_cast<int>(TTagConsulta::EmpresaUsuario);
  TfrmConsNovos::Executa(consulta, this);
  MostraEmpresa();
}

// --- TfrmCadGrupo ---------------------------------------------------------------------

TfrmCadGrupo::TfrmCadGrupo(data::TDM& dm, app::IAskInform& ai, int tag, TDestinos* usuario, QWidget* parent)
    : QDialog(parent), logic_(dm, ai), usuario_(usuario) {
  setWindowTitle("Cadastro de Grupo");
  setObjectName("frmCadGrupo");
  logic_.Tag = tag;
  auto* raiz = new QVBoxLayout(this);
  auto* barra = new QToolBar(this);
  // Takes the pointer by reference, so one call both creates the button and fills the member that
  // Mostra later enables or disables.
  auto botao = [&](QToolButton*& b, const char* nome, const char* texto) {
    b = new QToolButton(barra);
    b->setObjectName(nome);
    b->setText(texto);
    barra->addWidget(b);
  };
  QToolButton* sair = nullptr;
  botao(novo_, "btnNovo", "Novo");
  botao(gravar_, "btnGravar", "Salvar");
  botao(cancelar_, "btnCancelar", "Cancelar");
  botao(alterar_, "btnAlterar", "Alterar");
  botao(excluir_, "btnExcluir", "Excluir");
  botao(consultar_, "btnConsultar", "Consultar");
  botao(sair, "btnSair", "Sair");
  raiz->addWidget(barra);
  auto* form = new QFormLayout;
  codigo_ = new QLineEdit(this);
  codigo_->setObjectName("codigo");
  codigo_->setReadOnly(true);
  nome_ = new QLineEdit(this);
  nome_->setObjectName("EdtNome");
  nome_->setMaxLength(50);
  super_ = new QComboBox(this);
  super_->setObjectName("comboGrupo");
  // The index travels to and from logic_.comboGrupo, 0 for SIM and 1 for NÃO, so the order of the
  // items must not change.
  super_->addItems({"SIM", "NÃO"});
  form->addRow("Código", codigo_);
  form->addRow("Grupo", nome_);
  form->addRow("Super Grupo", super_);
  raiz->addLayout(form);
  // Copies the boxes into the logic, the name in capitals: "vendas" becomes "VENDAS". It has to
  // run before the save and before Mostra, which overwrites the boxes with the logic's values.
  auto le = [this] {
    logic_.EdtNome = nome_->text().toUpper().toStdString();
    logic_.comboGrupo = super_->currentIndex();
  };
  // The focus comes after Mostra, because a box that is still disabled cannot take it.
  connect(novo_, &QToolButton::clicked, this, [this] { logic_.btnNovoClick(); Mostra(); nome_->setFocus(); });
  connect(gravar_, &QToolButton::clicked, this, [this, le] {
    le();
    if (!logic_.btnGravarClick()) {
      nome_->setFocus();
    } else if (usuario_) {
      // A group made from the user screen's "+" comes back chosen in the user.
      usuario_->Entrega(static_cast<int>(TTagConsulta::GrupoUsuario), logic_.QGrupo());
    }
    Mostra();
  });
  connect(cancelar_, &QToolButton::clicked, this, [this] { logic_.btnCancelarClick(); Mostra(); });
  connect(alterar_, &QToolButton::clicked, this, [this] { logic_.btnAlterarClick(); Mostra(); });
  connect(excluir_, &QToolButton::clicked, this, [this] { logic_.btnExcluirClick(); Mostra(); });
  connect(consultar_, &QToolButton::clicked, this, [this] {
    TConsNovosLogic consulta(logic_.QGrupo().Transaction(), ConfigConsGrupo());
    consulta.Tag = static_cast<int>(TTagConsulta::GrupoUsuario);
    consulta.Destinos.Liga(TTagConsulta::GrupoUsuario, [this](const platform::db::TDataSet& g) {
      // A null code is read as 0. The chosen row goes first to the user screen, when there is one,
      // and is then loaded into this window by its code.
      const int cod = g.FieldByName("COD_GRUPO").AsInteger(0);
      if (usuario_) usuario_->Entrega(static_cast<int>(TTagConsulta::GrupoUsuario), g);
      logic_.Carrega(cod);
    });
    TfrmConsNovos::Executa(consulta, this);
    Mostra();
  });
  connect(sair, &QToolButton::clicked, this, &QDialog::reject);
  resize(520, 200);
}

// The logic is prepared on showing and not in the constructor, so the buttons and boxes get their
// first state here.
void TfrmCadGrupo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  logic_.FormShow();
  Mostra();
}

void TfrmCadGrupo::keyPressEvent(QKeyEvent* e) {
  // Escape skips EnterAvanca and reaches QDialog, which closes the window; other keys get there
  // only when EnterAvanca did not use them.
  if (e->key() != Qt::Key_Escape && EnterAvanca(this, e)) return;
  QDialog::keyPressEvent(e);
}

// Redraws the whole window from the logic after each action. Text typed but not yet copied by the
// save is replaced by what the logic holds.
void TfrmCadGrupo::Mostra() {
  const TBotoesGrupo b = logic_.Botoes();
  novo_->setEnabled(b.novo);
  gravar_->setEnabled(b.gravar);
  cancelar_->setEnabled(b.cancelar);
  alterar_->setEnabled(b.alterar);
  excluir_->setEnabled(b.excluir);
  consultar_->setEnabled(b.consultar);
  nome_->setEnabled(b.edits);
  super_->setEnabled(b.edits);
  codigo_->setText(Q(logic_.codigo));
  nome_->setText(Q(logic_.EdtNome));
  super_->setCurrentIndex(logic_.comboGrupo);
}

}  // namespace registry
