/*
 * Builds the three-page wizard and keeps it in step with a TNovoMDFe object, which owns the
 * current page, the entry and the decision on which buttons may work. Avancar and Concluir first
 * run Le to copy the boxes into the entry, then let the logic act; Mostra afterwards redraws the
 * page, the title and the buttons from the logic's state. Refusals end in VoltaAFrente. NovoMDFe
 * keeps a single window alive in gInstancia, and closing that window deletes it, which is when
 * AoFechar is called with the resulting code.
 */
#include "issuing/mdfe/frm_novo_mdfe.h"

#include <algorithm>

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>

#include "platform/ui/numeros.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/mdfe/frm_cad_mdfe.h"
#include "platform/db/query.h"

namespace app {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// The one open wizard. QPointer turns null by itself when the widget is deleted, so NovoMDFe can
// tell a closed wizard from an open one without being told of the close.
QPointer<TfrmNovoMDFe> gInstancia;

// Fills a combo from a query whose first column is the code and second the text. The blank first
// item carries code 0, so currentData gives Le a 0 while nothing is chosen. COD_EMP is bound only
// when porEmpresa says the SQL has that parameter.
void Lista(QComboBox* c, data::TDM& dm, const std::string& sql, bool porEmpresa) {
  c->clear();
  c->addItem(QString(), 0);
  auto& tr = dm.TRAux();
  tr.Run([&] {
    platform::db::TQuery q(tr, sql);
    if (porEmpresa) q.ParamByName("COD_EMP") = data::iEmp;
    q.Open();
    for (; !q.Eof(); q.Next()) c->addItem(Q(q.Field(1).AsString()), q.Field(0).AsInteger());
  });
}
}  // namespace

TfrmNovoMDFe::TfrmNovoMDFe(data::TDM& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), logica_(std::make_unique<TNovoMDFe>(dm)) {
  setObjectName("frmNovoMDFe");
  setWindowTitle("Novo - ZARe Vedov");
  // close() therefore destroys the object and, through the destructor, reports the code. No plain
  // pointer to the wizard may be used once it has been closed.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* lay = new QVBoxLayout(this);
  titulo_ = new QLabel(this);
  titulo_->setObjectName("lblPasso");
  titulo_->setStyleSheet("font-weight: bold; font-size: 14px");
  lay->addWidget(titulo_);
  paginas_ = new QStackedWidget(this);
  lay->addWidget(paginas_, 1);

  // Step 1.
  auto* p1 = new QWidget(paginas_);
  auto* l1 = new QVBoxLayout(p1);
  auto* f1 = new QFormLayout;
  ufIni_ = new QComboBox(p1);
  ufIni_->setObjectName("cbUFIni");
  ufFim_ = new QComboBox(p1);
  ufFim_->setObjectName("cbUFFim");
  for (auto* c : {ufIni_, ufFim_}) {
    // The blank first item leaves both states unchosen at the start, so the CT-e grid stays empty
    // until a final state is picked.
    c->addItem({});
    for (const auto& uf : EstadosMDFe(true)) c->addItem(Q(uf));
  }
  f1->addRow("Início Transporte", ufIni_);
  f1->addRow("Final do Transporte", ufFim_);
  l1->addLayout(f1);
  ctes_ = new QTableWidget(p1);
  ctes_->setObjectName("gradeCTe");
  ctes_->setColumnCount(10);
  ctes_->setHorizontalHeaderLabels(
      {"Código", "Série", "Número", "Emissão", "Mun. Ini.", "UF Ini.", "Mun. Fim", "UF Fim", "Total", "Chave"});
  ctes_->setSelectionBehavior(QAbstractItemView::SelectRows);
  ctes_->setSelectionMode(QAbstractItemView::MultiSelection);
  ctes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ctes_->horizontalHeader()->setStretchLastSection(true);
  l1->addWidget(ctes_);
  paginas_->addWidget(p1);
  // Connected after the boxes are filled, so filling them loads nothing. Each later choice of a
  // final state asks the logic for the CT-e again and rebuilds the grid. Grid row i must stay
  // element i of CTes(), because Avancar passes row numbers to the logic; sorting the grid on its
  // own would select other CT-e.
  connect(ufFim_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (t.isEmpty()) return;
    logica_->AbrirCTes();
    const auto& v = logica_->CTes();
    ctes_->setRowCount(static_cast<int>(v.size()));
    for (int i = 0; i < static_cast<int>(v.size()); ++i) {
      const auto& c = v[static_cast<size_t>(i)];
      const QStringList cel = {QString::number(c.Cod), QString::number(c.Serie), QString::number(c.Numero),
                               Q(c.Emissao), Q(c.MunIni), Q(c.UFIni), Q(c.MunFim), Q(c.UFFim),
                               platform::ui::MostraNumero(c.Total, 2), Q(c.Chave)};
      for (int j = 0; j < cel.size(); ++j) ctes_->setItem(i, j, new QTableWidgetItem(cel[j]));
      ctes_->item(i, 8)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Every column, the total and the key included, readable without scrolling.
    ctes_->resizeColumnsToContents();
  });

  // Step 2.
  auto* p2 = new QWidget(paginas_);
  auto* f2 = new QFormLayout(p2);
  veiculo_ = new QComboBox(p2);
  veiculo_->setObjectName("cbVeiculo");
  condutor_ = new QComboBox(p2);
  condutor_->setObjectName("cbCondutor");
  unidade_ = new QComboBox(p2);
  unidade_->setObjectName("cbUnidade");
  // The position in this list is the stored unit: Le writes currentIndex as text, so "02-TON" at
  // index 2 becomes "2". Items must keep this order, with no blank in front.
  for (const char* u : {"00-M3", "01-KG", "02-TON", "03-UNIDADE", "04-LITROS", "05-MMBTU"}) unidade_->addItem(u);
  unidade_->setCurrentIndex(1);
  tipoCarga_ = new QComboBox(p2);
  tipoCarga_->setObjectName("cbTipoCarga");
  // Le stores the index plus one, so "05-Carga Geral" at index 4 is kept as 5. Reordering the list
  // would change what is saved.
  for (const char* t : {"01-Granel sólido", "02-Granel líquido", "03-Frigorificada", "04-Conteinerizada",
                        "05-Carga Geral", "06-Neogranel", "07-Perigosa (granel sólido)",
                        "08-Perigosa (granel líquido)", "09-Perigosa (carga frigorificada)",
                        "10-Perigosa (conteinerizada)", "11-Perigosa (carga geral)"})
    tipoCarga_->addItem(t);
  // Makes a named line edit on page 2. A max of 0 leaves Qt's own length limit, as for the
  // quantity and the value, whose digits are checked by LeNumero when they are read.
  auto edit = [p2](const char* nome, int max) {
    auto* e = new QLineEdit(p2);
    e->setObjectName(nome);
    if (max) e->setMaxLength(max);
    return e;
  };
  quantidade_ = edit("edtQuantidade", 0);
  valor_ = edit("edtValor", 0);
  info_ = edit("edtInfo", 1024);
  prod_ = edit("edtProdPred", 120);
  ean_ = edit("edtEAN", 14);
  ncm_ = edit("edtNCM", 8);
  cepCarga_ = edit("edtCepCarga", 8);
  cepDescarga_ = edit("edtCepDescarga", 8);
  f2->addRow("Veículo", veiculo_);
  f2->addRow("Condutor", condutor_);
  f2->addRow("Unidade Medida", unidade_);
  f2->addRow("Quantidade", quantidade_);
  f2->addRow("Valor da Carga", valor_);
  f2->addRow("Inf. Adicional", info_);
  f2->addRow("Prod. Pred.", prod_);
  f2->addRow("Tipo Carga", tipoCarga_);
  f2->addRow("Prod. Pred. EAN", ean_);
  f2->addRow("Prod. Pred. NCM", ncm_);
  f2->addRow("Cep Carga", cepCarga_);
  f2->addRow("Cep Descarga", cepDescarga_);
  paginas_->addWidget(p2);
  Lista(veiculo_, dm, "select COD, PLACA from VEICULOS where COD_EMP = :COD_EMP order by PLACA", true);
  Lista(condutor_, dm, "select COD_FUN, NOME_FUN from FUNCIONARIO order by NOME_FUN", false);

  // Step 3.
  auto* p3 = new QWidget(paginas_);
  auto* l3 = new QVBoxLayout(p3);
  percursoUF_ = new QComboBox(p3);
  percursoUF_->setObjectName("cbPercurso");
  percursoUF_->addItem({});
  for (const auto& uf : EstadosMDFe(false)) percursoUF_->addItem(Q(uf));
  percurso_ = new QListWidget(p3);
  percurso_->setObjectName("listaPercurso");
  auto* remover = new QPushButton("Excluir", p3);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("Estado", p3));
  linha->addWidget(percursoUF_);
  linha->addWidget(remover);
  linha->addStretch();
  l3->addLayout(linha);
  l3->addWidget(percurso_);
  paginas_->addWidget(p3);
  // Choosing a state adds it and leaves the box ready for the next one.
  connect(percursoUF_, &QComboBox::activated, this, [this](int) {
    const auto uf = percursoUF_->currentText().toStdString();
    // The entry is refreshed from the boxes before the logic judges the state, so that
    // AdicionaPercurso works on what is on screen now.
    Le();
    if (!uf.empty()) {
      // The visible list grows only when the logic accepted the state, which keeps both lists at
      // the same length and in the same order.
      if (logica_->AdicionaPercurso(uf)) percurso_->addItem(Q(uf));
      else VoltaAFrente();
    }
    // activated is emitted for the user's choices only, so going back to the blank item here does
    // not call this handler again.
    percursoUF_->setCurrentIndex(0);
  });
  connect(remover, &QPushButton::clicked, this, [this] {
    // The same index is removed from the logic and from the view. With no current row it is -1:
    // takeItem then returns null and the delete does nothing. takeItem also hands the item over to
    // the caller, hence the delete.
    const int i = percurso_->currentRow();
    logica_->RemovePercurso(i);
    delete percurso_->takeItem(i);
  });

  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  voltar_ = new QPushButton("&Voltar", this);
  voltar_->setObjectName("btnVoltar");
  avancar_ = new QPushButton("&Avançar", this);
  avancar_->setObjectName("btnAvancar");
  concluir_ = new QPushButton("&Concluir", this);
  concluir_->setObjectName("btnConcluir");
  for (auto* b : {voltar_, avancar_, concluir_}) botoes->addWidget(b);
  lay->addLayout(botoes);
  connect(voltar_, &QPushButton::clicked, this, &TfrmNovoMDFe::Voltar);
  connect(avancar_, &QPushButton::clicked, this, &TfrmNovoMDFe::Avancar);
  connect(concluir_, &QPushButton::clicked, this, &TfrmNovoMDFe::Concluir);
  // The shortcuts belong to the window and are not disabled along with the buttons, so each one
  // checks its button's state before acting.
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(f5, &QShortcut::activated, this, [this] {
    if (voltar_->isEnabled()) Voltar();
  });
  auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
  connect(f6, &QShortcut::activated, this, [this] {
    if (avancar_->isEnabled()) Avancar();
  });
  resize(900, 560);
  Mostra();
}

// The body runs before the members are destroyed, so logica_ can still be asked for its code. It
// runs after a save and after a plain close alike.
TfrmNovoMDFe::~TfrmNovoMDFe() {
  if (AoFechar) AoFechar(logica_->Codigo());
}

// Goes through every box even after a refusal: the readable ones are stored, and a refused number
// leaves its entry field as it was. Callers that move on or save must stop on false.
bool TfrmNovoMDFe::Le() {
  auto& e = logica_->Entrada();
  e.UF_INI = ufIni_->currentText().toStdString();
  e.UF_FIM = ufFim_->currentText().toStdString();
  e.COD_VEICULO = veiculo_->currentData().toInt();
  e.COD_CONDUTOR = condutor_->currentData().toInt();
  e.CARGA_UNIDADE = std::to_string(unidade_->currentIndex());
  // The document's limits: eleven whole digits and four decimals for the
  // quantity, thirteen and two for the value.
  bool ok = true;
  const auto quant = platform::ui::LeNumero(quantidade_->text(), {4, 11, false, 0});
  if (quant) e.CARGA_QUANT = *quant;
  else if (platform::ui::Vazio(quantidade_->text())) e.CARGA_QUANT = 0;
  else ok = Recusa(platform::ui::MsgNumeroInvalido("Quantidade", quantidade_->text()), quantidade_);
  e.INFO_ADD = info_->text().toStdString();
  e.PRODPRED_XPROD = prod_->text().toStdString();
  e.PRODPRED_TPCARGA = tipoCarga_->currentIndex() + 1;
  e.PRODPRED_EAN = ean_->text().toStdString();
  e.PRODPRED_NCM = ncm_->text().toStdString();
  e.PRODPRED_CEPCARGA = cepCarga_->text().toStdString();
  e.PRODPRED_CEPDESCARGA = cepDescarga_->text().toStdString();
  // A blank value leaves CARGA_VALOR untouched, while a blank quantity sets 0. If the quantity was
  // already refused, a bad value brings no second message and the focus stays on the quantity.
  if (!platform::ui::Vazio(valor_->text())) {
    if (const auto v = platform::ui::LeNumero(valor_->text(), {2, 13, false, 2})) e.CARGA_VALOR = *v;
    else if (ok) ok = Recusa(platform::ui::MsgNumeroInvalido("Valor da Carga", valor_->text()), valor_);
  }
  return ok;
}

// The result is false in every case, so a caller can show the message and clear its flag in one
// expression. The focus is set last, after the message has closed and the wizard is in front
// again.
bool TfrmNovoMDFe::Recusa(const QString& mensagem, QWidget* w) {
  dm_.UI().Inform(mensagem.toStdString(), "Murvalta", data::TDialogKind::Info);
  VoltaAFrente();
  w->setFocus();
  return false;
}

// Takes the page from the logic and keeps none of its own. The order in which pages were added to
// paginas_ must match the logic's page numbers and kTitulos.
void TfrmNovoMDFe::Mostra() {
  const int p = logica_->Pagina();
  paginas_->setCurrentIndex(p);
  titulo_->setText(TNovoMDFe::kTitulos[p]);
  voltar_->setEnabled(logica_->PodeVoltar());
  avancar_->setEnabled(logica_->PodeAvancar());
  concluir_->setEnabled(logica_->PodeConcluir());
}

void TfrmNovoMDFe::Avancar() {
  std::vector<int> sel;
  if (logica_->Pagina() == 0) {
    // In the order the rows were chosen.
    for (const auto& i : ctes_->selectionModel()->selectedRows()) sel.push_back(i.row());
  }
  if (!Le()) return;
  // Noted before the logic moves, because a successful Avancar changes Pagina() and the test below
  // would no longer find page 0.
  const bool primeiro = logica_->Pagina() == 0;
  const bool avancou = logica_->Avancar(sel);
  if (avancou && primeiro) {
    // What the chosen CT-e carry: their cargo's value and quantity.
    const auto& e = logica_->Entrada();
    // The next Le copies the boxes over the entry, so what the logic worked out has to be shown in
    // them first; a quantity box left blank would put 0 back. CARGA_UNIDADE is a list index as
    // text: "2" selects "02-TON".
    valor_->setText(platform::ui::MostraNumero(e.CARGA_VALOR, 2));
    unidade_->setCurrentIndex(Q(e.CARGA_UNIDADE).toInt());
    quantidade_->setText(e.CARGA_QUANT != 0 ? platform::ui::MostraNumero(e.CARGA_QUANT, {4, 11, false, 0}) : QString());
  }
  Mostra();
  if (!avancou) VoltaAFrente();
}

// A refusal's message belongs to the main window, which takes the focus
// when it closes: the wizard comes back in front.
void TfrmNovoMDFe::VoltaAFrente() {
  raise();
  activateWindow();
}

// The boxes are not read on the way back. They keep their text, and the next Avancar or Concluir
// reads them all again.
void TfrmNovoMDFe::Voltar() {
  logica_->Voltar();
  Mostra();
}

// Checks PodeConcluir itself because it is public and can be reached without the button. A
// successful save closes the window, which deletes it and hands the code to AoFechar; a failed one
// keeps everything typed for another try.
void TfrmNovoMDFe::Concluir() {
  if (!logica_->PodeConcluir()) return;
  if (!Le()) return;
  if (logica_->GravarMDFe()) close();
  else VoltaAFrente();
}

void TfrmNovoMDFe::closeEvent(QCloseEvent* e) { QWidget::closeEvent(e); }

TfrmNovoMDFe* TfrmNovoMDFe::NovoMDFe(data::TDM& dm, QWidget* parent, std::function<bool(int32_t)> envia,
                                     std::function<void(int32_t codigo)> aoFechar) {
  // While a wizard is open a second call only brings it forward: the callbacks passed then are
  // dropped, and those of the first call stay in force.
  if (!gInstancia) {
    gInstancia = new TfrmNovoMDFe(dm, parent);
    // With a parent the widget would otherwise be drawn inside it; this flag makes it a window of
    // its own, still owned by the parent.
    gInstancia->setWindowFlag(Qt::Window);
    gInstancia->Logica().EnviaMDFe = std::move(envia);
    gInstancia->AoFechar = std::move(aoFechar);
    // Over the window it was opened from, not at the screen's corner; never
    // above or left of the screen, so that its title bar can be reached.
    if (parent) {
      // A rectangle of the wizard's size is centred on the parent and then pushed right and down
      // where needed. With the parent's centre at (400, 200) and a size of 900 by 560, the corner
      // falls at about (-50, -80) and is moved to (0, 0) on a screen whose free area starts there.
      QRect r(QPoint(0, 0), gInstancia->size());
      r.moveCenter(parent->mapToGlobal(parent->rect().center()));
      if (const QScreen* tela = parent->screen()) {
        const QRect livre = tela->availableGeometry();
        r.moveTopLeft({std::max(livre.left(), r.left()), std::max(livre.top(), r.top())});
      }
      gInstancia->move(r.topLeft());
    }
  }
  gInstancia->show();
  gInstancia->raise();
  gInstancia->activateWindow();  // the clerk's next keys are the wizard's
  return gInstancia;
}

}  // namespace app
