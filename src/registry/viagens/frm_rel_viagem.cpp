#include "registry/viagens/frm_rel_viagem.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "registry/frm_cad_novo.h"
#include "registry/frm_consulta.h"
#include "registry/viagens/cad_centro_custo.h"

namespace registry {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TfrmRelViagem::TfrmRelViagem(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : QDialog(parent), dm_(dm), logica_(std::make_unique<TRelViagemLogic>(dm, ai)) {
  setObjectName("frmRelViagem");
  setWindowTitle("Relatório de Viagem");
  auto* raiz = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  auto* periodo = new QHBoxLayout;
  ini_ = new QDateEdit(this);
  ini_->setObjectName("edtDataIni");
  ini_->setCalendarPopup(true);
  fim_ = new QDateEdit(this);
  fim_->setObjectName("edtDataFim");
  fim_->setCalendarPopup(true);
  periodo->addWidget(ini_);
  periodo->addWidget(new QLabel("A", this));
  periodo->addWidget(fim_);
  f->addRow("Período", periodo);
  auto* tipo = new QGroupBox("Tipo de Relatório ", this);
  tipo->setObjectName("cxRadioTipo");
  auto* tl = new QHBoxLayout(tipo);
  analitico_ = new QRadioButton("Analítico", tipo);
  sintetico_ = new QRadioButton("Sintético", tipo);
  analitico_->setChecked(true);
  tl->addWidget(analitico_);
  tl->addWidget(sintetico_);
  f->addRow(tipo);
  origem_ = new QComboBox(this);
  origem_->setObjectName("cbOrigem");
  destino_ = new QComboBox(this);
  destino_->setObjectName("cbDestino");
  for (const auto& [cod, texto] : logica_->Municipios()) {
    origem_->addItem(Q(texto), cod);
    destino_->addItem(Q(texto), cod);
  }
  f->addRow("Origem", origem_);
  f->addRow("Destino", destino_);
  auto filtro = [&](QLineEdit*& codigo, QLineEdit*& nome, QPushButton*& botao, const char* objeto,
                    const QString& caption) {
    auto* h = new QHBoxLayout;
    codigo = new QLineEdit(this);
    codigo->setObjectName(objeto);
    codigo->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), codigo));
    codigo->setMaximumWidth(90);
    botao = new QPushButton("...", this);
    botao->setAutoDefault(false);
    nome = new QLineEdit(this);
    nome->setReadOnly(true);
    nome->setFocusPolicy(Qt::NoFocus);
    h->addWidget(codigo);
    h->addWidget(botao);
    h->addWidget(nome, 1);
    f->addRow(caption, h);
  };
  filtro(conta_, centroCusto_, btnConta_, "edtConta", "Centro de Custo");
  centroCusto_->setObjectName("edtCentroCusto");
  filtro(codProduto_, produto_, btnProduto_, "edtCodProduto", "Produto");
  produto_->setObjectName("edtProduto");
  raiz->addLayout(f);
  auto* botoes = new QHBoxLayout;
  visualizar_ = new QPushButton("Visualizar", this);
  visualizar_->setObjectName("btnVisualizar");
  imprimir_ = new QPushButton("Imprimir", this);
  imprimir_->setObjectName("btnImprimir");
  auto* sair = new QPushButton("Sair", this);
  for (auto* b : {visualizar_, imprimir_, sair}) {
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  raiz->addLayout(botoes);

  connect(sintetico_, &QRadioButton::toggled, this, [this](bool s) {
    DaTela();
    logica_->cxRadioTipoChange(s);
    ParaTela();
  });
  connect(conta_, &QLineEdit::editingFinished, this, [this] {
    if (ligando_) return;
    DaTela();
    logica_->edtContaExit();
    ParaTela();
    Foca();
  });
  connect(codProduto_, &QLineEdit::editingFinished, this, [this] {
    if (ligando_) return;
    DaTela();
    logica_->edtCodProdutoExit();
    ParaTela();
    Foca();
  });
  connect(btnConta_, &QPushButton::clicked, this, [this] {
    TConsNovoLogic c(dm_, ConfigConsCentroCusto());
    c.Tag = static_cast<int>(TTagConsulta::CentroCustoRelatorio);
    c.Destinos.Liga(TTagConsulta::CentroCustoRelatorio, [this](const platform::db::TDataSet& r) {
      logica_->InsereCentroCusto(r.FieldByName("CONTA").AsString(), r.FieldByName("DESCRICAO").AsString());
    });
    TFrmConsNovo::Executa(c, this);
    ParaTela();
  });
  connect(btnProduto_, &QPushButton::clicked, this, [this] {
    TConsNovoLogic c(dm_, ConfigConsProdViagem());
    c.Tag = static_cast<int>(TTagConsulta::ProdutoRelatorio);
    c.Destinos.Liga(TTagConsulta::ProdutoRelatorio, [this](const platform::db::TDataSet& r) {
      logica_->InsereProduto(r.FieldByName("COD_PRO").AsString(), r.FieldByName("NOME_PRO").AsString());
    });
    TFrmConsNovo::Executa(c, this);
    ParaTela();
  });
  // Leaving the end date goes to "Visualizar".
  connect(fim_, &QDateEdit::editingFinished, this, [this] { visualizar_->setFocus(); });
  connect(visualizar_, &QPushButton::clicked, this, [this] { Executa(true); });
  connect(imprimir_, &QPushButton::clicked, this, [this] { Executa(false); });
  connect(sair, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmRelViagem::~TfrmRelViagem() = default;

void TfrmRelViagem::Mostra(data::TDM& dm, app::IAskInform& ai, QWidget* parent) {
  TfrmRelViagem f(dm, ai, parent);
  f.exec();
}

void TfrmRelViagem::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  logica_->FormShow();
  ParaTela();
  ini_->setFocus();
}

void TfrmRelViagem::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) {
    if (conta_->hasFocus()) return btnConta_->click();
    if (codProduto_->hasFocus()) return btnProduto_->click();
  }
  if (EnterAvanca(this, e)) return;
  QDialog::keyPressEvent(e);
}

void TfrmRelViagem::ParaTela() {
  ligando_ = true;
  auto& l = *logica_;
  ini_->setDate(l.edtDataIni);
  fim_->setDate(l.edtDataFim);
  origem_->setCurrentIndex(l.cbOrigem);
  destino_->setCurrentIndex(l.cbDestino);
  conta_->setText(Q(l.edtConta));
  centroCusto_->setText(Q(l.edtCentroCusto));
  codProduto_->setText(Q(l.edtCodProduto));
  produto_->setText(Q(l.edtProduto));
  const bool analitico = l.FiltrosAnaliticos();
  for (QWidget* w : std::initializer_list<QWidget*>{conta_, btnConta_, codProduto_, btnProduto_}) w->setEnabled(analitico);
  ligando_ = false;
}

void TfrmRelViagem::DaTela() {
  auto& l = *logica_;
  l.edtDataIni = ini_->date();
  l.edtDataFim = fim_->date();
  l.cbOrigem = origem_->currentIndex();
  l.cbDestino = destino_->currentIndex();
  l.edtConta = conta_->text().toStdString();
  l.edtCodProduto = codProduto_->text().toStdString();
}

void TfrmRelViagem::Foca() {
  if (logica_->Foco.empty()) return;
  if (auto* w = findChild<QWidget*>(Q(logica_->Foco))) w->setFocus();
  logica_->Foco.clear();
}

void TfrmRelViagem::Executa(bool visualizar) {
  // A date being typed is taken first.
  if (ini_->hasFocus() || fim_->hasFocus()) visualizar_->setFocus();
  DaTela();
  logica_->sintetico = sintetico_->isChecked();
  logica_->Executa(visualizar);
}

}  // namespace registry
