/*
 * Puts the trip report filters on screen and hands each decision to the logic object it owns.
 * Control makes a round trip: DaTela copies the widgets into the logic, a handler there changes
 * its fields, and ParaTela writes them back. A run then uses the logic's fields, not the widgets.
 * The combos are shared by position, so their order must stay that of the logic's list.
 */
#include "registry/viagens/frm_rel_viagem.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "registry/frm_cad_novo.h"
#include "registry/frm_consulta.h"
#include "registry/viagens/cad_centro_custo.h"

namespace registry {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TfrmRelViagem::TfrmRelViagem(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TfrmRelatorio(ai, parent), dm_(dm), logica_(std::make_unique<TRelViagemLogic>(dm, ai)) {
  setObjectName("frmRelViagem");
  // The logic reports refusals and asks for a PDF name through these two callbacks. They capture
  // this, which holds because the form owns the logic.
  logica_->RecusaNaSaida = [this](const std::string& caixa, const std::string& motivo) { RecusaNaSaida(caixa, motivo); };
  logica_->EscolhePDF = [this](const std::string& sugestao) { return EscolheArquivoPDF(sugestao); };
  setWindowTitle("Relatório de Viagem");
  auto* raiz = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  LinhaPeriodo(f);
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
  // Both combos take the list in its own order, since the logic turns the chosen index back into a
  // municipality code. Sorting or filtering the items here would select the wrong place.
  for (const auto& [cod, texto] : logica_->Municipios()) {
    origem_->addItem(Q(texto), cod);
    destino_->addItem(Q(texto), cod);
  }
  f->addRow("Origem", origem_);
  f->addRow("Destino", destino_);
  const auto conta = LinhaBusca(f, "Centro de Custo", "edtConta", "0-9.");
  conta_ = conta.codigo;
  btnConta_ = conta.botao;
  centroCusto_ = conta.nome;
  centroCusto_->setObjectName("edtCentroCusto");
  const auto produto = LinhaBusca(f, "Produto", "edtCodProduto", "0-9.");
  codProduto_ = produto.codigo;
  btnProduto_ = produto.botao;
  produto_ = produto.nome;
  produto_->setObjectName("edtProduto");
  raiz->addLayout(f);
  LinhaBotoes(raiz, false);

  // The two radio buttons exclude each other, so listening to one covers both directions. DaTela
  // must come first, or ParaTela would replace freshly typed dates with the logic's older ones.
  connect(sintetico_, &QRadioButton::toggled, this, [this](bool s) {
    DaTela();
    logica_->cxRadioTipoChange(s);
    ParaTela();
  });
  AoSairDoCodigo(conta_, [this] { logica_->edtContaExit(); });
  AoSairDoCodigo(codProduto_, [this] { logica_->edtCodProdutoExit(); });
  connect(btnConta_, &QPushButton::clicked, this, [this] {
    ConsultaPara(
        dm_, ConfigConsCentroCusto(), TTagConsulta::CentroCustoRelatorio,
        [this](const platform::db::TDataSet& r) {
          logica_->InsereCentroCusto(r.FieldByName("CONTA").AsString(), r.FieldByName("DESCRICAO").AsString());
        },
        this);
    ParaTela();
  });
  connect(btnProduto_, &QPushButton::clicked, this, [this] {
    ConsultaPara(dm_, ConfigConsProdViagem(), TTagConsulta::ProdutoRelatorio, [this](const platform::db::TDataSet& r) {
      logica_->InsereProduto(r.FieldByName("COD_PRO").AsString(), r.FieldByName("NOME_PRO").AsString());
    }, this);
    ParaTela();
  });
  // Leaving the end date goes to "Visualizar".
  connect(fim_, &QDateEdit::editingFinished, this, [this] { visualizar_->setFocus(); });
}

TfrmRelViagem::~TfrmRelViagem() = default;

// The form lives on the stack and exec blocks until it closes, so its filters end with it.
void TfrmRelViagem::Mostra(data::TDM& dm, app::IAskInform& ai, QWidget* parent) {
  TfrmRelViagem f(dm, ai, parent);
  f.exec();
}

void TfrmRelViagem::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // FormShow sets the starting values, so it has to precede ParaTela, which displays them.
  logica_->FormShow();
  ParaTela();
  Foca();  // the start date, once: leaving a code box then keeps the focus where the clerk puts it
}

void TfrmRelViagem::ParaTela() {
  ligando_ = true;
  auto& l = *logica_;
  ini_->setDate(l.edtDataIni);
  fim_->setDate(l.edtDataFim);
  origem_->setCurrentIndex(l.cbOrigem);
  destino_->setCurrentIndex(l.cbDestino);
  MostraCodigo(conta_, l.edtConta);
  centroCusto_->setText(Q(l.edtCentroCusto));
  MostraCodigo(codProduto_, l.edtCodProduto);
  produto_->setText(Q(l.edtProduto));
  // The account and product boxes, with their search buttons, are open only while the logic says
  // the analytic filters apply.
  const bool analitico = l.FiltrosAnaliticos();
  for (QWidget* w : std::initializer_list<QWidget*>{conta_, btnConta_, codProduto_, btnProduto_}) w->setEnabled(analitico);
  ligando_ = false;
}

// The account and product names are not read back, because the logic fills them from a lookup or a
// search pick.
void TfrmRelViagem::DaTela() {
  auto& l = *logica_;
  l.edtDataIni = ini_->date();
  l.edtDataFim = fim_->date();
  l.cbOrigem = origem_->currentIndex();
  l.cbDestino = destino_->currentIndex();
  l.edtConta = conta_->text().toStdString();
  l.edtCodProduto = codProduto_->text().toStdString();
}

std::string& TfrmRelViagem::Foco() { return logica_->Foco; }

void TfrmRelViagem::Executa(bool visualizar) {
  // The radio is read again here because the flag selects both the template and the filters of the
  // run.
  logica_->sintetico = sintetico_->isChecked();
  logica_->Executa(visualizar);
}

}  // namespace registry
