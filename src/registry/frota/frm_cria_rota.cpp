/*
 * Builds the route window and keeps it a view of TCriaRotaLogic, which holds the state. LeCampos
 * copies the widgets into the logic, a slot calls a logic action, and Atualiza redraws the widgets
 * from the logic's members. Actions that may start a computation go through Calcula, which also
 * remembers the focus; the outcome arrives later through OnChange and ends in the same Atualiza.
 * Since Atualiza overwrites the edit boxes, LeCampos has to come before it wherever typed text
 * must be kept.
 */
#include "registry/frota/frm_cria_rota.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/dm.h"
#include "data/login_context.h"
#include "platform/maps/map_view.h"
#include "platform/ui/aplicacao.h"
#include "registry/frm_consulta.h"
#include "registry/frota/cad_siglas.h"
#include "registry/frota/cons_rota.h"
#include "registry/frota/frm_cons_rota.h"


namespace registry {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The parent owns the widget; the object name lets it be found from outside through Qt's
// findChild.
QLineEdit* Edit(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  return e;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica = {}) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  if (!dica.isEmpty()) b->setToolTip(dica);
  return b;
}

}  // namespace

TfrmCriaRota::TfrmCriaRota(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : QWidget(parent), dm_(dm), ai_(ai), logica_(std::make_unique<TCriaRotaLogic>(dm, ai)) {
  setObjectName("frmCriaRota");
  setWindowTitle("Criar Rota");
  // Closing deletes the window and, with it, the logic it owns, even while a request is running;
  // the destructor is written for that case.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* raiz = new QVBoxLayout(this);
  auto* barra = new QToolBar(this);
  auto acao = [&](const char* nome, const char* texto) {
    auto* b = new QToolButton(barra);
    b->setObjectName(nome);
    b->setText(QString::fromUtf8(texto));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    barra->addWidget(b);
    return b;
  };
  novo_ = acao("novo", "Novo");
  gravar_ = acao("gravar", "Salvar");
  excluir_ = acao("excluir", "Excluir");
  carrega_ = acao("btnCarregaRota", "Carregar Rota");
  sair_ = acao("sair", "Sair");
  raiz->addWidget(barra);
  displayRota_ = new QLabel(this);
  displayRota_->setObjectName("displayRota");
  QFont f = displayRota_->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 3);
  displayRota_->setFont(f);
  raiz->addWidget(displayRota_);

  auto* divisor = new QSplitter(this);
  // Holds everything that must be locked while a way point is typed or a route is computed, so
  // Atualiza disables one widget instead of each control.
  principal_ = new QWidget(divisor);
  auto* col = new QVBoxLayout(principal_);
  auto* grade = new QGridLayout;
  edtSiglaD_ = Edit(principal_, "edtSiglaD");
  // The same 15 characters the abbreviation registration form gives to SIGLA.
  edtSiglaD_->setMaxLength(15);
  edtDe_ = Edit(principal_, "edtDe");
  edtSiglaPara_ = Edit(principal_, "edtSiglaPara");
  edtSiglaPara_->setMaxLength(15);
  edtPara_ = Edit(principal_, "edtPara");
  auto* locD = Botao(principal_, "btnLocalizaSiglaD", "...", "Localizar Sigla");
  auto* locP = Botao(principal_, "btnLocalizaSiglaPara", "...", "Localizar Sigla");
  auto* btnVer = Botao(principal_, "btnVer", "Ver", "Buscra Rotas");
  grade->addWidget(new QLabel("De :", principal_), 0, 0);
  grade->addWidget(edtSiglaD_, 0, 1);
  grade->addWidget(locD, 0, 2);
  grade->addWidget(edtDe_, 0, 3);
  grade->addWidget(new QLabel("Para :", principal_), 1, 0);
  grade->addWidget(edtSiglaPara_, 1, 1);
  grade->addWidget(locP, 1, 2);
  grade->addWidget(edtPara_, 1, 3);
  grade->addWidget(btnVer, 1, 4);
  grade->setColumnStretch(3, 1);
  col->addLayout(grade);

  col->addWidget(new QLabel("Pontos de Passagem", principal_));
  tvParadas_ = new QTreeWidget(principal_);
  tvParadas_->setObjectName("tvParadas");
  tvParadas_->setHeaderHidden(true);
  tvParadas_->setRootIsDecorated(false);
  col->addWidget(tvParadas_);
  auto* botoes = new QHBoxLayout;
  auto* add = Botao(principal_, "btnAddPonto", "Adicionar");
  auto* del = Botao(principal_, "btnDelPonto", "Remover");
  auto* sobe = Botao(principal_, "btnSobe", "Subir");
  auto* desce = Botao(principal_, "btnDesce", "Descer");
  for (auto* b : {add, del, sobe, desce}) botoes->addWidget(b);
  col->addLayout(botoes);

  pnlPoints_ = new QGroupBox(this);
  pnlPoints_->setObjectName("pnlPoints");
  auto* gp = new QGridLayout(pnlPoints_);
  edtEndPoint_ = Edit(pnlPoints_, "edtEndPoint");
  edtTituloPoint_ = Edit(pnlPoints_, "edtTituloPoint");
  edtTituloPoint_->setMaxLength(15);
  chkParar_ = new QCheckBox("Ponto de Parada?", pnlPoints_);
  chkParar_->setObjectName("chkParar");
  auto* locPt = Botao(pnlPoints_, "btnLocalizaSiglaPonto", "...", "Localizar Sigla");
  auto* confirma = Botao(pnlPoints_, "btnConfirmaPonto", "Confirmar");
  auto* fecha = Botao(pnlPoints_, "btnFechaPonto", "Fechar");
  gp->addWidget(new QLabel("Sigla :", pnlPoints_), 0, 0);
  gp->addWidget(edtTituloPoint_, 0, 1);
  gp->addWidget(locPt, 0, 2);
  gp->addWidget(new QLabel("Endereço :", pnlPoints_), 1, 0);
  gp->addWidget(edtEndPoint_, 1, 1, 1, 2);
  gp->addWidget(chkParar_, 2, 1);
  gp->addWidget(confirma, 3, 1);
  gp->addWidget(fecha, 3, 2);
  // Matches pnlPointsVisivel, which starts false; from here on Atualiza sets the visibility from
  // that member.
  pnlPoints_->hide();

  col->addWidget(new QLabel("Rotas Disponíveis :", principal_));
  tvRotas_ = new QTreeWidget(principal_);
  tvRotas_->setObjectName("tvRotas");
  tvRotas_->setHeaderHidden(true);
  tvRotas_->setRootIsDecorated(false);
  tvRotas_->setMaximumHeight(70);
  col->addWidget(tvRotas_);
  lblDistancia_ = new QLabel(principal_);
  lblDistancia_->setObjectName("lblDistancia");
  col->addWidget(lblDistancia_);
  col->addWidget(new QLabel("Detalhe da Rota :", principal_));
  tvSteps_ = new QTreeWidget(principal_);
  tvSteps_->setObjectName("tvSteps");
  tvSteps_->setHeaderHidden(true);
  // The stretch gives the steps the spare height, while the list of alternatives above is capped
  // at 70 pixels.
  col->addWidget(tvSteps_, 1);
  pnlCalculando_ = new QLabel("Buscando a rota, aguarde...", principal_);
  pnlCalculando_->setObjectName("pnlCalculando");
  pnlCalculando_->setStyleSheet("font-weight: bold");
  pnlCalculando_->hide();
  col->addWidget(pnlCalculando_);
  lblErro_ = new QLabel(principal_);
  lblErro_->setObjectName("lblErro");
  lblErro_->setStyleSheet("color: #b00000");
  lblErro_->setWordWrap(true);
  col->addWidget(lblErro_);

  mapa_ = new platform::maps::TMapView(divisor);
  mapa_->setObjectName("GMMap1");
  divisor->addWidget(principal_);
  divisor->addWidget(mapa_);
  // Index 1 is the map: it takes the extra width when the window grows.
  divisor->setStretchFactor(1, 1);
  raiz->addWidget(divisor, 1);
  // Outside the main panel, which is disabled while the point is typed.
  raiz->addWidget(pnlPoints_);
  setTabOrder(edtSiglaD_, edtDe_);
  setTabOrder(edtDe_, edtSiglaPara_);
  setTabOrder(edtSiglaPara_, edtPara_);
  // Moves btnVer right after the destination; in creation order Tab would pass through both "..."
  // buttons first.
  setTabOrder(edtPara_, btnVer);
  // edtEndPoint_ was created before edtTituloPoint_, so without this Tab would reach the address
  // before the abbreviation.
  setTabOrder(edtTituloPoint_, edtEndPoint_);
  setTabOrder(edtEndPoint_, chkParar_);
  setTabOrder(chkParar_, confirma);
  resize(1100, 700);

  // The map gets its configuration before the Atualiza at the end of the constructor hands it a
  // route to show.
  mapa_->SetConfig(logica_->Direcoes.Config());
  // The request's outcome arrives after the click that started it.
  logica_->OnChange = [this] { Atualiza(); };

  // editingFinished comes on Enter and on leaving the box. The logic works on its own copy of the
  // text, so LeCampos has to run before edtSiglaDExit, and Atualiza then shows what the logic
  // changed.
  connect(edtSiglaD_, &QLineEdit::editingFinished, this, [this] {
    LeCampos();
    logica_->edtSiglaDExit();
    Atualiza();
  });
  connect(edtSiglaPara_, &QLineEdit::editingFinished, this, [this] {
    LeCampos();
    logica_->edtSiglaParaExit();
    Atualiza();
  });
  // Only Enter triggers this one; leaving the box with Tab does not, unlike the two abbreviations
  // above.
  connect(edtTituloPoint_, &QLineEdit::returnPressed, this, [this] {
    LeCampos();
    logica_->edtTituloPointEnter();
    Atualiza();
  });
  connect(btnVer, &QPushButton::clicked, this, [this] { Calcula([this] { logica_->btnVerClick(); }); });
  connect(edtPara_, &QLineEdit::returnPressed, this, [this] { Calcula([this] { logica_->btnVerClick(); }); });
  connect(locD, &QPushButton::clicked, this, [this] { AbreConsultaSigla(TTagConsulta::SiglaOrigem); });
  connect(locP, &QPushButton::clicked, this, [this] { AbreConsultaSigla(TTagConsulta::SiglaDestino); });
  connect(locPt, &QPushButton::clicked, this, [this] { AbreConsultaSigla(TTagConsulta::SiglaParada); });
  // The focus is set after Atualiza because the panel is still hidden until then and a hidden box
  // cannot take the focus at once.
  connect(add, &QPushButton::clicked, this, [this] {
    logica_->AbrePainelPonto();
    Atualiza();
    edtTituloPoint_->setFocus();
  });
  connect(confirma, &QPushButton::clicked, this, [this] { Calcula([this] { logica_->ConfirmaPonto(); }); });
  // The panel's boxes are not read here, so Atualiza puts back the values the logic holds and
  // unconfirmed typing in them is dropped.
  connect(fecha, &QPushButton::clicked, this, [this] {
    logica_->pnlPointsVisivel = false;
    Atualiza();
  });
  connect(del, &QPushButton::clicked, this, [this] { Calcula([this] { logica_->ApagaPonto(); }); });
  connect(sobe, &QPushButton::clicked, this, [this] { Calcula([this] { logica_->SobePonto(); }); });
  connect(desce, &QPushButton::clicked, this, [this] { Calcula([this] { logica_->DescePonto(); }); });
  // Rows are added in the order of tvRotas, so the row index is the number of the alternative.
  connect(tvRotas_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) {
    logica_->SelecionaRota(tvRotas_->indexOfTopLevelItem(it));
    Atualiza();
  });
  connect(novo_, &QToolButton::clicked, this, [this] {
    logica_->novoClick();
    Atualiza();
  });
  connect(gravar_, &QToolButton::clicked, this, [this] {
    logica_->gravarClick();
    Atualiza();
  });
  connect(excluir_, &QToolButton::clicked, this, [this] {
    logica_->excluirClick();
    Atualiza();
  });
  connect(carrega_, &QToolButton::clicked, this, [this] { CarregaRota(); });
  connect(sair_, &QToolButton::clicked, this, &QWidget::close);
  Atualiza();
}

// The child widgets outlive logica_: members are destroyed right after this body, the children
// later in QWidget's own destructor. A slot fired by a child in between would use a logic that is
// gone, so both steps must happen here.
TfrmCriaRota::~TfrmCriaRota() {
  platform::ui::DesligaFilhos(this);
  // A request still running ends with the logic; nothing may call back into the widgets.
  logica_->OnChange = nullptr;
}

// The counterpart of Atualiza for what the user can type or select. The chosen alternative is not
// read, since it reaches the logic through SelecionaRota. With no current way point
// paradaSelecionada becomes -1, the logic's value for none.
void TfrmCriaRota::LeCampos() {
  auto& l = *logica_;
  l.edtDe = edtDe_->text().toStdString();
  l.edtSiglaD = edtSiglaD_->text().toStdString();
  l.edtPara = edtPara_->text().toStdString();
  l.edtSiglaPara = edtSiglaPara_->text().toStdString();
  l.edtEndPoint = edtEndPoint_->text().toStdString();
  l.edtTituloPoint = edtTituloPoint_->text().toStdString();
  l.chkParar = chkParar_->isChecked();
  auto* it = tvParadas_->currentItem();
  l.paradaSelecionada = it ? tvParadas_->indexOfTopLevelItem(it) : -1;
}

// Runs an action that may start a request. The focus is noted before the action because the
// following Atualiza may disable the panel that holds it. If a request started, this Atualiza
// shows the busy state and the one called by OnChange shows the result; otherwise this one already
// gives the focus back.
void TfrmCriaRota::Calcula(const std::function<void()>& acao) {
  LeCampos();
  foco_ = focusWidget();
  acao();
  Atualiza();
}

// Redraws the whole window from the logic and can be called at any moment. The signals connected
// in the constructor come from user actions, not from setText or setCurrentItem, so a redraw does
// not start the slots again.
void TfrmCriaRota::Atualiza() {
  auto& l = *logica_;
  // While the route is being fetched the window paints and can be closed;
  // what would start another request, save or load waits.
  const bool ocupado = l.Calculando();
  // With Cod_Rota 0, a route not saved yet, "Novo" and "Excluir" are off while "Salvar" is on;
  // with Cod_Rota 7 all three are on. A running computation turns them all off.
  novo_->setEnabled(l.NovoHabilitado() && !ocupado);
  excluir_->setEnabled(l.ExcluirHabilitado() && !ocupado);
  gravar_->setEnabled(!ocupado);
  carrega_->setEnabled(!ocupado);
  pnlCalculando_->setVisible(ocupado);
  if (ocupado)
    setCursor(Qt::BusyCursor);
  else
    unsetCursor();
  displayRota_->setText(Q(l.displayRota()));
  edtDe_->setText(Q(l.edtDe));
  edtSiglaD_->setText(Q(l.edtSiglaD));
  edtPara_->setText(Q(l.edtPara));
  edtSiglaPara_->setText(Q(l.edtSiglaPara));
  edtEndPoint_->setText(Q(l.edtEndPoint));
  edtTituloPoint_->setText(Q(l.edtTituloPoint));
  chkParar_->setChecked(l.chkParar);
  pnlPoints_->setVisible(l.pnlPointsVisivel);
  pnlPoints_->setEnabled(!ocupado);
  // An open point panel locks the main panel but stays usable itself; a computation locks both.
  // This keeps the way points from being changed from two places at once.
  principal_->setEnabled(!l.pnlPointsVisivel && !ocupado);
  // Has to follow the setEnabled and setVisible calls above, since a disabled or hidden widget
  // cannot take the focus. When it is not possible yet, foco_ is kept for a later redraw; once
  // restored it is cleared, so later redraws do not pull the focus away from the user.
  if (!ocupado && foco_ && foco_->isVisible() && foco_->isEnabled()) {
    foco_->setFocus();
    foco_ = nullptr;
  }
  tvParadas_->clear();
  for (const auto& p : l.tvParadas) {
    auto* it = new QTreeWidgetItem(tvParadas_, {Q(p.texto)});
    it->setIcon(0, style()->standardIcon(p.parada ? QStyle::SP_DialogApplyButton : QStyle::SP_ArrowRight));
  }
  // clear() dropped the selection, so it is restored from the logic's index. With 3 way points 0
  // to 2 are accepted; -1 or 3 selects nothing.
  if (l.paradaSelecionada >= 0 && l.paradaSelecionada < tvParadas_->topLevelItemCount())
    tvParadas_->setCurrentItem(tvParadas_->topLevelItem(l.paradaSelecionada));
  // Rebuilt only when it changed: a click on an alternative comes from one of its items.
  QStringList rotas;
  for (const auto& r : l.tvRotas) rotas << Q(r);
  QStringList atuais;
  for (int i = 0; i < tvRotas_->topLevelItemCount(); ++i) atuais << tvRotas_->topLevelItem(i)->text(0);
  if (rotas != atuais) {
    tvRotas_->clear();
    for (const auto& r : rotas) new QTreeWidgetItem(tvRotas_, {r});
  }
  // These rows may be the old ones, kept with their selection, so an index of -1 has to clear the
  // current item explicitly.
  if (l.rotaSelecionada >= 0 && l.rotaSelecionada < tvRotas_->topLevelItemCount())
    tvRotas_->setCurrentItem(tvRotas_->topLevelItem(l.rotaSelecionada));
  else
    tvRotas_->setCurrentItem(nullptr);
  // Two levels: a stretch of the route, with its steps below it. expandAll comes after the items
  // exist because it acts on those already in the tree.
  tvSteps_->clear();
  for (const auto& t : l.tvSteps) {
    auto* no = new QTreeWidgetItem(tvSteps_, {Q(t.texto)});
    for (const auto& p : t.passos) new QTreeWidgetItem(no, {Q(p)});
  }
  tvSteps_->expandAll();
  lblDistancia_->setText(Q(l.lblDistancia));
  lblErro_->setText(Q(l.erroDirecoes));
  mapa_->MostraRota(l.Linha, l.Mark);
}

// One lookup serves three pairs of boxes, and the tag says which pair receives the chosen row:
// SiglaDestino, for example, fills edtSiglaPara and edtPara. LeCampos runs first so that the
// closing Atualiza, which runs whatever the dialog's outcome, keeps what was typed in the other
// boxes.
void TfrmCriaRota::AbreConsultaSigla(TTagConsulta tag) {
  LeCampos();
  TConsNovosLogic cons(dm_.TRPrinc(), ConfigConsSigla(data::iEmp));
  cons.Tag = static_cast<int>(tag);
  // Builds a writer for one pair of logic members. The inner function copies the member pointers,
  // because it is called after escreve has returned. It writes to the logic, not to the boxes;
  // Atualiza shows the values.
  auto escreve = [this](std::string TCriaRotaLogic::*sigla, std::string TCriaRotaLogic::*endereco) {
    return [this, sigla, endereco](const platform::db::TDataSet& ds) {
      (*logica_).*sigla = ds.FieldByName("SIGLA").AsString();
      (*logica_).*endereco = ds.FieldByName("ENDERECO").AsString();
    };
  };
  cons.Destinos.Liga(TTagConsulta::SiglaOrigem, escreve(&TCriaRotaLogic::edtSiglaD, &TCriaRotaLogic::edtDe));
  cons.Destinos.Liga(TTagConsulta::SiglaDestino, escreve(&TCriaRotaLogic::edtSiglaPara, &TCriaRotaLogic::edtPara));
  cons.Destinos.Liga(TTagConsulta::SiglaParada,
                     escreve(&TCriaRotaLogic::edtTituloPoint, &TCriaRotaLogic::edtEndPoint));
  TfrmConsNovos dlg(cons, this);
  dlg.exec();
  Atualiza();
}

// The result of ConsultaRota is not needed: CarregaRotaEscolhida loads only when QRotas has a row,
// and a cancelled lookup closes the query.
void TfrmCriaRota::CarregaRota() {
  // The route lookup leaves its choice in TDM.QRotas.
  ConsultaRota(dm_, this);
  // Without a choice nothing is loaded, and the Atualiza below would replace typed text by the
  // logic's older values if it were not read here.
  LeCampos();
  logica_->CarregaRotaEscolhida();
  Atualiza();
}

}  // namespace registry
