#include "issuing/relatorios/frm_rel_status.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/dm.h"
#include "data/login_context.h"
#include "registry/frm_cad_novo.h"
#include "registry/frm_consulta.h"
#include "registry/pessoas/cad_cliente.h"
#include "shell/frm_dialog.h"
#include "shell/frm_menu.h"

namespace app {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

const char* NomeJanela(TRelStatus r) {
  return r == TRelStatus::CTe ? "frmRelStatusCTE" : r == TRelStatus::CTeOS ? "frmRelStatusCTEOS" : "frmRelStatusMDFE";
}

IAskInform& AI() {
  if (data::DM)
    if (auto* ai = dynamic_cast<IAskInform*>(&data::DM->UI())) return *ai;
  static QtAskInform padrao;
  return padrao;
}

}  // namespace

TfrmRelStatus::TfrmRelStatus(data::TDM& dm, IAskInform& ai, TRelStatus r, QWidget* parent)
    : QDialog(parent), dm_(dm), logica_(std::make_unique<TRelStatusLogic>(dm, ai, r)) {
  setObjectName(NomeJanela(r));
  setWindowTitle(CaptionRelStatus(r));
  auto* raiz = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  auto* periodo = new QHBoxLayout;
  ini_ = new QDateEdit(this);
  ini_->setObjectName("edtDataIni");
  ini_->setCalendarPopup(true);
  fim_ = new QDateEdit(this);
  fim_->setObjectName("edtDataFim");
  fim_->setCalendarPopup(true);
  for (auto* d : {ini_, fim_}) d->setDisplayFormat("dd/MM/yyyy");
  periodo->addWidget(ini_);
  periodo->addWidget(new QLabel("A", this));
  periodo->addWidget(fim_);
  periodo->addStretch(1);
  f->addRow("Período", periodo);
  if (logica_->FiltraPartes()) {
    auto parte = [&](QLineEdit*& codigo, QLineEdit*& nome, QPushButton*& botao, const char* objCod,
                     const char* objNome, const char* objBotao, const QString& caption) {
      auto* h = new QHBoxLayout;
      codigo = new QLineEdit(this);
      codigo->setObjectName(objCod);
      codigo->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), codigo));
      codigo->setMaximumWidth(90);
      botao = new QPushButton("...", this);
      botao->setObjectName(objBotao);
      botao->setAutoDefault(false);
      botao->setMaximumWidth(32);
      botao->setToolTip("(F2) Buscar");
      nome = new QLineEdit(this);
      nome->setObjectName(objNome);
      nome->setReadOnly(true);
      nome->setFocusPolicy(Qt::NoFocus);
      h->addWidget(codigo);
      h->addWidget(botao);
      h->addWidget(nome, 1);
      f->addRow(caption, h);
    };
    parte(codRem_, rem_, btnRem_, "edtCodRemetente", "edtRemetente", "btnBuscaRemetente", "Remetente");
    parte(codDest_, dest_, btnDest_, "edtCodDestinatario", "edtDestinatario", "btnBuscaDestinatario",
          "Destinatário");
    connect(codRem_, &QLineEdit::editingFinished, this, [this] {
      if (ligando_) return;
      DaTela();
      logica_->edtCodRemetenteExit();
      ParaTela();
      Foca();
    });
    connect(codDest_, &QLineEdit::editingFinished, this, [this] {
      if (ligando_) return;
      DaTela();
      logica_->edtCodDestinatarioExit();
      ParaTela();
      Foca();
    });
    connect(btnRem_, &QPushButton::clicked, this, [this] { ConsultaParte(true); });
    connect(btnDest_, &QPushButton::clicked, this, [this] { ConsultaParte(false); });
  }
  raiz->addLayout(f);
  auto* botoes = new QHBoxLayout;
  visualizar_ = new QPushButton("Visualizar", this);
  visualizar_->setObjectName("btnVisualizar");
  imprimir_ = new QPushButton("Imprimir", this);
  imprimir_->setObjectName("btnImprimir");
  auto* sair = new QPushButton("Sair", this);
  sair->setObjectName("btnSair");
  botoes->addStretch(1);
  for (auto* b : {visualizar_, imprimir_, sair}) {
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  raiz->addLayout(botoes);
  // Leaving the end date goes to "Visualizar".
  connect(fim_, &QDateEdit::editingFinished, this, [this] {
    if (!logica_->FiltraPartes()) visualizar_->setFocus();
  });
  connect(visualizar_, &QPushButton::clicked, this, [this] { Executa(true); });
  connect(imprimir_, &QPushButton::clicked, this, [this] { Executa(false); });
  connect(sair, &QPushButton::clicked, this, &QDialog::reject);
  resize(560, sizeHint().height());
}

TfrmRelStatus::~TfrmRelStatus() = default;

void TfrmRelStatus::Mostra(data::TDM& dm, IAskInform& ai, TRelStatus r, QWidget* parent) {
  TfrmRelStatus f(dm, ai, r, parent);
  f.exec();
}

void TfrmRelStatus::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  logica_->FormShow();
  ParaTela();
  Foca();
}

void TfrmRelStatus::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2 && codRem_) {
    if (codRem_->hasFocus()) return btnRem_->click();
    if (codDest_->hasFocus()) return btnDest_->click();
  }
  if (registry::EnterAvanca(this, e)) return;
  QDialog::keyPressEvent(e);
}

void TfrmRelStatus::ConsultaParte(bool remetente) {
  const auto tag = remetente ? registry::TTagConsulta::ClienteRelRemetente : registry::TTagConsulta::ClienteRelDestinatario;
  registry::TConsNovoLogic cons(dm_, registry::ConfigConsCli());
  cons.Tag = static_cast<int>(tag);
  registry::LigaClienteRelatorio(cons.Destinos, tag, [this, remetente](const std::string& c, const std::string& n) {
    if (remetente) logica_->InsereRemetente(c, n);
    else logica_->InsereDestinatario(c, n);
  });
  registry::TFrmConsNovo::Executa(cons, this);
  ParaTela();
}

void TfrmRelStatus::ParaTela() {
  ligando_ = true;
  auto& l = *logica_;
  ini_->setDate(l.edtDataIni);
  fim_->setDate(l.edtDataFim);
  if (codRem_) {
    codRem_->setText(Q(l.edtCodRemetente));
    rem_->setText(Q(l.edtRemetente));
    codDest_->setText(Q(l.edtCodDestinatario));
    dest_->setText(Q(l.edtDestinatario));
  }
  ligando_ = false;
}

void TfrmRelStatus::DaTela() {
  auto& l = *logica_;
  l.edtDataIni = ini_->date();
  l.edtDataFim = fim_->date();
  if (codRem_) {
    l.edtCodRemetente = codRem_->text().toStdString();
    l.edtCodDestinatario = codDest_->text().toStdString();
  }
}

void TfrmRelStatus::Foca() {
  if (logica_->Foco.empty()) return;
  if (auto* w = findChild<QWidget*>(Q(logica_->Foco))) w->setFocus();
  logica_->Foco.clear();
}

void TfrmRelStatus::Executa(bool visualizar) {
  // A date being typed is taken first.
  if (ini_->hasFocus() || fim_->hasFocus()) visualizar_->setFocus();
  DaTela();
  logica_->Executa(visualizar);
}

void RegistraRelatoriosStatus(TfrmMenu& menu) {
  auto entrada = [&menu](EntradaMenu e, TRelStatus r) {
    TelaMenu t;
    t.modal = [r](QWidget* pai) {
      if (data::DM) TfrmRelStatus::Mostra(*data::DM, AI(), r, pai);
    };
    menu.Registra(e, t);
  };
  entrada(EntradaMenu::RelStatusCTe, TRelStatus::CTe);
  entrada(EntradaMenu::RelStatusCTeOS, TRelStatus::CTeOS);
  entrada(EntradaMenu::RelStatusMDFe, TRelStatus::MDFe);
}

}  // namespace app
