/*
 * Runs three small modal registration windows over one toolbar and one form layout. A toolbar
 * click calls the logic, then Atualiza repaints the boxes through ParaTela and sets the buttons
 * from the logic's state; DaTela goes the other way and must run before a repaint if what was
 * typed is to survive. The derived constructors create their boxes first and only then call Inicia
 * and Atualiza, since ParaTela writes to those boxes. While ligando_ is up, a change comes from
 * the program and not from the clerk.
 */
#include "registry/viagens/frm_cad_centro_custo.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/ui/aplicacao.h"
#include "platform/ui/recusa.h"
#include "registry/frm_cad_novo.h"
#include "registry/frm_consulta.h"
#include "shell/controles.h"

namespace registry {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QLineEdit* e) { return e->text().toStdString(); }
}  // namespace

// The derived window's parts are gone by now.
TfrmCadSimples::~TfrmCadSimples() { platform::ui::DesligaFilhos(this); }

// Makes the toolbar and an empty form, and paints nothing: ParaTela is pure virtual until the
// derived part exists, so the first Atualiza belongs to the derived constructors.
TfrmCadSimples::TfrmCadSimples(TCadSimplesLogic& logic, const QString& caption, QWidget* parent)
    : QDialog(parent), logic_(logic) {
  setWindowTitle(caption);
  auto* raiz = new QVBoxLayout(this);
  auto* barra = new QHBoxLayout;
  // The action is copied into the click handler, as the parameter is gone once the constructor
  // ends. Atualiza comes before Foca because a list that is still disabled cannot take the focus.
  auto botao = [&](QPushButton*& b, const char* nome, const char* texto, std::function<void()> f) {
    b = new QPushButton(texto, this);
    b->setObjectName(nome);
    // Buttons in a QDialog are auto-default, so without this Enter in a box would click one of
    // them.
    b->setAutoDefault(false);
    barra->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, f] {
      f();
      Atualiza();
      Foca();
    });
  };
  botao(novo_, "btnNovo", "Novo", [this] { logic_.btnNovoClick(); });
  // Of the toolbar buttons only this one reads the boxes first; after the others the repaint puts
  // the logic's values over what was typed.
  botao(gravar_, "btnGravar", "Salvar", [this] {
    DaTela();
    logic_.btnGravarClick();
  });
  botao(cancelar_, "btnCancelar", "Cancelar", [this] { logic_.btnCancelarClick(); });
  botao(alterar_, "btnAlterar", "Alterar", [this] { logic_.btnAlterarClick(); });
  botao(excluir_, "btnExcluir", "Excluir", [this] { logic_.btnExcluirClick(); });
  botao(consultar_, "btnConsultar", "Consultar", [this] { Consulta(); });
  botao(sair_, "btnSair", "Sair", [this] { close(); });
  raiz->addLayout(barra);
  form_ = new QFormLayout;
  raiz->addLayout(form_);
}

// Rows appear in the order of the calls, and the object name is what Foca and Atualiza search by.
// The digits pattern also accepts an empty box; otherwise clearing it would not raise
// editingFinished and the check on leaving would be skipped.
QLineEdit* TfrmCadSimples::Caixa(const char* nome, const QString& caption, bool codigo) {
  auto* e = new QLineEdit(this);
  e->setObjectName(nome);
  if (codigo) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  form_->addRow(caption, e);
  return e;
}

// The logic holds the chosen position and not the text, so the items must stay in the order its
// index fields expect.
QComboBox* TfrmCadSimples::Lista(const char* nome, const QString& caption, const std::vector<std::string>& itens) {
  auto* c = new QComboBox(this);
  c->setObjectName(nome);
  for (const auto& i : itens) c->addItem(Q(i));
  form_->addRow(caption, c);
  return c;
}

void TfrmCadSimples::Atualiza() {
  ligando_ = true;
  ParaTela();
  const auto& e = logic_.Estado();
  novo_->setEnabled(e.novo);
  gravar_->setEnabled(e.salvar);
  cancelar_->setEnabled(e.cancelar);
  alterar_->setEnabled(e.alterar);
  excluir_->setEnabled(e.excluir);
  consultar_->setEnabled(e.consultar);
  // A box that takes no typing looks it: grey, and passed over by the focus.
  for (auto* w : findChildren<QLineEdit*>()) {
    // The code and the unit's name stay closed even while editing, as neither is typed. In a
    // window without edtCodigo_unidade the search gives null, which matches no box.
    const bool codigo = w->objectName() == "edtCodigo";
    const bool somenteLeitura = !e.editavel || codigo || w == findChild<QLineEdit*>("edtCodigo_unidade");
    w->setReadOnly(somenteLeitura);
    if (codigo) w->setFocusPolicy(Qt::NoFocus);
    QPalette p = w->palette();
    // The normal colour is taken from the application, because the box's own palette may still
    // hold the grey of an earlier call.
    p.setColor(QPalette::Base, somenteLeitura ? app::CorReadOnly : QApplication::palette(w).color(QPalette::Base));
    w->setPalette(p);
  }
  // A QComboBox has no read-only mode, so it is disabled instead.
  for (auto* w : findChildren<QComboBox*>()) w->setEnabled(e.editavel);
  ligando_ = false;
}

void TfrmCadSimples::Foca() {
  if (logic_.Foco().empty()) return;
  if (auto* w = findChild<QWidget*>(Q(logic_.Foco()))) w->setFocus();
}

// QDialog acts on Enter by itself, so EnterAvanca has to see the key first.
void TfrmCadSimples::keyPressEvent(QKeyEvent* e) {
  if (EnterAvanca(this, e)) return;
  QDialog::keyPressEvent(e);
}

// --- cost centres ---------------------------------------------------------------------------

TfrmCadCentroCusto::TfrmCadCentroCusto(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent)
    : TfrmCadSimplesDe(dm, ai, "Cadastro de Centro de Custo", parent) {
  setObjectName("frmCadCentroCusto");
  conta_ = Caixa("edtConta", "Conta");
  // Six digits are typed and the dots come from the mask: 102003 reads back as 1.02.003, dots
  // included.
  conta_->setInputMask("9.99.999");
  descricao_ = Caixa("edtDescricao", "Descrição");
  descricao_->setMaxLength(60);
  tipo_ = Lista("cbTipo", "Tipo", TCadCentroCustoLogic::ItensTipo());
  recDesp_ = Lista("cbReceitaDespesa", "Receita/Despesa", TCadCentroCustoLogic::ItensReceitaDespesa());
  debCred_ = Lista("cbDebCred", "Débito/Crédito", TCadCentroCustoLogic::ItensDebCred());
  operacional_ = Lista("cbOperacional", "Identificação", TCadCentroCustoLogic::ItensOperacional());
  combustivel_ = Lista("cbCombustivel", "Combustível", TCadCentroCustoLogic::ItensCombustivel());
  logica_->Inicia(tag);
  Atualiza();
}

void TfrmCadCentroCusto::ParaTela() {
  auto& l = *logica_;
  conta_->setText(Q(l.edtConta));
  descricao_->setText(Q(l.edtDescricao));
  tipo_->setCurrentIndex(l.cbTipo);
  recDesp_->setCurrentIndex(l.cbReceitaDespesa);
  debCred_->setCurrentIndex(l.cbDebCred);
  operacional_->setCurrentIndex(l.cbOperacional);
  combustivel_->setCurrentIndex(l.cbCombustivel);
}

void TfrmCadCentroCusto::DaTela() {
  auto& l = *logica_;
  l.edtConta = S(conta_);
  // Raised while still a QString, so accented letters change too: "manutenção" is stored as
  // "MANUTENÇÃO".
  l.edtDescricao = descricao_->text().toUpper().toStdString();
  l.cbTipo = tipo_->currentIndex();
  l.cbReceitaDespesa = recDesp_->currentIndex();
  l.cbDebCred = debCred_->currentIndex();
  l.cbOperacional = operacional_->currentIndex();
  l.cbCombustivel = combustivel_->currentIndex();
}

// Hands the logic the account number, not a row code. The boxes are repainted by the toolbar
// handler that called this.
void TfrmCadCentroCusto::Consulta() {
  ConsultaPara(
      dm_, ConfigConsCentroCusto(), TTagConsulta::CentroCustoCadastro,
      [this](const platform::db::TDataSet& r) { logica_->InsereCentroCusto(r.FieldByName("CONTA").AsString()); }, this);
}

// --- products ---------------------------------------------------------------------------------

TfrmCadProdViagem::TfrmCadProdViagem(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent)
    : TfrmCadSimplesDe(dm, ai, "Cadastro de Produto", parent), ai_(ai) {
  setObjectName("frmCadProdViagem");
  nome_ = Caixa("edtNome", "Nome");
  nome_->setMaxLength(80);
  codigo_ = Caixa("edtCodigo", "Código");
  unidade_ = Caixa("edtUnidade", "Unidade", true);
  descUnidade_ = new QLineEdit(this);
  descUnidade_->setObjectName("edtCodigo_unidade");
  descUnidade_->setReadOnly(true);
  descUnidade_->setFocusPolicy(Qt::NoFocus);
  form_->addRow("", descUnidade_);
  auto* botoes = new QHBoxLayout;
  auto* busca = new QPushButton("Consultar", this);
  busca->setObjectName("btnBuscaUnidade");
  auto* adiciona = new QPushButton("Incluir", this);
  adiciona->setObjectName("btnAdicionaUnidade");
  botoes->addWidget(busca);
  botoes->addWidget(adiciona);
  form_->addRow("", botoes);
  // The typed name and unit are read before the lookup opens, because the closing Atualiza
  // rewrites every box from the logic and would lose them.
  auto buscaUnidade = [this] {
    if (!logica_->Editando()) return;
    DaTela();
    ConsultaPara(dm_, ConfigConsUnidadeMed(), TTagConsulta::UnidadeProduto, [this](const platform::db::TDataSet& r) {
      logica_->InsereUnidade(r.FieldByName("CODIGO").AsInteger());
    }, this);
    Atualiza();
  };
  connect(busca, &QPushButton::clicked, this, buscaUnidade);
  // A unit made here comes back chosen in the product.
  connect(adiciona, &QPushButton::clicked, this, [this] {
    if (!logica_->Editando()) return;
    DaTela();
    // Closing that window without saving gives no code, and the product keeps the unit it had.
    if (const auto unidade = TfrmCadUnidadeMed::Mostra(dm_, ai_, 0, this)) logica_->InsereUnidade(*unidade);
    Atualiza();
  });
  // A unit code no unit has is marked in its box, which keeps it; the save refuses it.
  logica_->RecusaNaSaida = [this](const std::string&, const std::string& motivo) {
    platform::ui::RecusaNaCaixa(unidade_, Q(motivo));
  };
  connect(unidade_, &QLineEdit::editingFinished, this, [this] {
    // A repaint or a browsed product must not set off the check, which may change the unit.
    if (ligando_ || !logica_->Editando()) return;
    DaTela();
    logica_->edtUnidadeExit();
    Atualiza();
  });
  logica_->Inicia(tag);
  Atualiza();
}

void TfrmCadProdViagem::ParaTela() {
  nome_->setText(Q(logica_->edtNome));
  codigo_->setText(Q(logica_->edtCodigo));
  unidade_->setText(Q(logica_->edtUnidade));
  descUnidade_->setText(Q(logica_->edtDescUnidade));
}

// The code and the unit's name are only shown, so they are not read back.
void TfrmCadProdViagem::DaTela() {
  logica_->edtNome = S(nome_);
  logica_->edtUnidade = S(unidade_);
}

void TfrmCadProdViagem::Consulta() {
  ConsultaPara(dm_, ConfigConsProdViagem(), TTagConsulta::ProdutoCadastro, [this](const platform::db::TDataSet& r) {
    logica_->InsereProduto(r.FieldByName("COD_PRO").AsInteger());
  }, this);
}

// --- units ------------------------------------------------------------------------------------

TfrmCadUnidadeMed::TfrmCadUnidadeMed(data::TDM& dm, app::IAskInform& ai, int tag, QWidget* parent)
    : TfrmCadSimplesDe(dm, ai, "Cadastro da Unidade de Medida", parent) {
  setObjectName("frmCadUnidadeMed");
  descricao_ = Caixa("edtDescricao", "Descrição");
  descricao_->setMaxLength(10);
  codigo_ = Caixa("edtCodigo", "Código");
  logica_->Inicia(tag);
  Atualiza();
}

void TfrmCadUnidadeMed::ParaTela() {
  descricao_->setText(Q(logica_->edtDescricao));
  codigo_->setText(Q(logica_->edtCodigo));
}

void TfrmCadUnidadeMed::DaTela() { logica_->edtDescricao = S(descricao_); }

// The same lookup as the product's unit search, but under another tag and handed to this window's
// own logic.
void TfrmCadUnidadeMed::Consulta() {
  ConsultaPara(dm_, ConfigConsUnidadeMed(), TTagConsulta::UnidadeCadastro, [this](const platform::db::TDataSet& r) {
    logica_->InsereUnidade(r.FieldByName("CODIGO").AsInteger());
  }, this);
}

}  // namespace registry
