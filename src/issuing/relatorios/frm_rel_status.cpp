/*
 * Builds the period dialog of the status reports and keeps its widgets in step with a
 * TRelStatusLogic object that holds the same values as plain strings and dates. ParaTela copies
 * from the logic to the widgets and DaTela copies back; the logic touches no widget and reaches
 * the form through two callbacks set in the constructor. One class serves the three reports, and
 * the party rows exist only when the logic filters by party.
 */
#include "issuing/relatorios/frm_rel_status.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/dm.h"
#include "data/login_context.h"
#include "registry/frm_cad_novo.h"
#include "registry/frm_consulta.h"
#include "registry/pessoas/cad_cliente.h"
#include "shell/dialogos/frm_dialog.h"
#include "shell/menu/frm_menu.h"
#include "shell/menu/telas_dm.h"

namespace app {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Gives each report's window its own object name although the class is shared; a value other than
// CTe and CTeOS falls through to the MDF-e name.
const char* NomeJanela(TRelStatus r) {
  return r == TRelStatus::CTe ? "frmRelStatusCTE" : r == TRelStatus::CTeOS ? "frmRelStatusCTEOS" : "frmRelStatusMDFE";
}

}  // namespace

TfrmRelStatus::TfrmRelStatus(data::TDM& dm, IAskInform& ai, TRelStatus r, QWidget* parent)
    : TfrmRelatorio(ai, parent), dm_(dm), logica_(std::make_unique<TRelStatusLogic>(dm, ai, r)) {
  setObjectName(NomeJanela(r));
  logica_->RecusaNaSaida = [this](const std::string& caixa, const std::string& motivo) { RecusaNaSaida(caixa, motivo); };
  logica_->EscolhePDF = [this](const std::string& sugestao) { return EscolheArquivoPDF(sugestao); };
  setWindowTitle(CaptionRelStatus(r));
  auto* raiz = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  LinhaPeriodo(f)->addStretch(1);
  for (auto* d : {ini_, fim_}) d->setDisplayFormat("dd/MM/yyyy");
  // The four party pointers are assigned in this branch alone, so a null codRem_ tells ParaTela
  // and DaTela that the rows don't exist.
  if (logica_->FiltraPartes()) {
    auto parte = [&](const char* objCod, const char* objNome, const char* objBotao, const QString& caption) {
      auto l = LinhaBusca(f, caption, objCod, "0-9");
      l.botao->setObjectName(objBotao);
      l.botao->setMaximumWidth(32);
      l.botao->setToolTip("(F2) Buscar");
      l.nome->setObjectName(objNome);
      return l;
    };
    const auto rem = parte("edtCodRemetente", "edtRemetente", "btnBuscaRemetente", "Remetente");
    const auto dest = parte("edtCodDestinatario", "edtDestinatario", "btnBuscaDestinatario", "Destinatário");
    codRem_ = rem.codigo;
    rem_ = rem.nome;
    codDest_ = dest.codigo;
    dest_ = dest.nome;
    AoSairDoCodigo(codRem_, [this] { logica_->edtCodRemetenteExit(); });
    AoSairDoCodigo(codDest_, [this] { logica_->edtCodDestinatarioExit(); });
    connect(rem.botao, &QPushButton::clicked, this, [this] { ConsultaParte(true); });
    connect(dest.botao, &QPushButton::clicked, this, [this] { ConsultaParte(false); });
  }
  raiz->addLayout(f);
  LinhaBotoes(raiz, true)->setObjectName("btnSair");
  // Leaving the end date goes to "Visualizar".
  connect(fim_, &QDateEdit::editingFinished, this, [this] {
    // With party rows the focus is left alone, since those rows come after the dates and are still
    // to be filled in.
    if (!logica_->FiltraPartes()) visualizar_->setFocus();
  });
  resize(560, sizeHint().height());
}

TfrmRelStatus::~TfrmRelStatus() = default;

void TfrmRelStatus::Mostra(data::TDM& dm, IAskInform& ai, TRelStatus r, QWidget* parent) {
  TfrmRelStatus f(dm, ai, r, parent);
  // The dialog lives on the stack and exec blocks until it closes, so dm and ai need to last no
  // longer than this call.
  f.exec();
}

void TfrmRelStatus::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  logica_->FormShow();
  ParaTela();
  Foca();
}

void TfrmRelStatus::ConsultaParte(bool remetente) {
  const auto tag = remetente ? registry::TTagConsulta::ClienteRelRemetente : registry::TTagConsulta::ClienteRelDestinatario;
  registry::TConsNovoLogic cons(dm_, registry::ConfigConsCli());
  cons.Tag = static_cast<int>(tag);
  // The choice goes to the logic, not to the boxes. The ParaTela below then runs whether or not a
  // customer was picked, so the boxes end up showing what the logic holds.
  registry::LigaClienteRelatorio(cons.Destinos, tag, [this, remetente](const std::string& c, const std::string& n) {
    if (remetente) logica_->InsereRemetente(c, n);
    else logica_->InsereDestinatario(c, n);
  });
  registry::TFrmConsNovo::Executa(cons, this);
  ParaTela();
}

void TfrmRelStatus::ParaTela() {
  // Marks the span in which code, not the user, changes the widgets; it has to drop again at the
  // end.
  ligando_ = true;
  auto& l = *logica_;
  ini_->setDate(l.edtDataIni);
  fim_->setDate(l.edtDataFim);
  if (codRem_) {
    MostraCodigo(codRem_, l.edtCodRemetente);
    rem_->setText(Q(l.edtRemetente));
    MostraCodigo(codDest_, l.edtCodDestinatario);
    dest_->setText(Q(l.edtDestinatario));
  }
  ligando_ = false;
}

void TfrmRelStatus::DaTela() {
  auto& l = *logica_;
  l.edtDataIni = ini_->date();
  l.edtDataFim = fim_->date();
  // Only the codes are read back. The names belong to the logic, which sets them from the lookup
  // or from its check of the code.
  if (codRem_) {
    l.edtCodRemetente = codRem_->text().toStdString();
    l.edtCodDestinatario = codDest_->text().toStdString();
  }
}

std::string& TfrmRelStatus::Foco() { return logica_->Foco; }

// The result can be dropped because the logic has already shown its message when it returns false.
void TfrmRelStatus::Executa(bool visualizar) { logica_->Executa(visualizar); }

void RegistraRelatoriosStatus(TfrmMenu& menu) {
  auto entrada = [&menu](EntradaMenu e, TRelStatus r) {
    // r is captured by copy, because the registered function runs after this call has returned.
    menu.Registra(e, TelaModalDM([r](data::TDM& dm, IAskInform& ai, QWidget* pai) {
      TfrmRelStatus::Mostra(dm, ai, r, pai);
    }));
  };
  entrada(EntradaMenu::RelStatusCTe, TRelStatus::CTe);
  entrada(EntradaMenu::RelStatusCTeOS, TRelStatus::CTeOS);
  entrada(EntradaMenu::RelStatusMDFe, TRelStatus::MDFe);
}

}  // namespace app
