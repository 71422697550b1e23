/*
 * Builds the download dialog's widgets and ties them to a TDownloadLogic that holds the state.
 * Clicks go into the logic, which answers through OnChange, and Mostra then copies the state back
 * into the widgets. Abridor wraps the whole dialog in a plain function, so the mail classes can
 * ask for a download without handling a window.
 */
#include "services/downloads/frm_progress_download.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace services {

TfrmProgressDownload::TfrmProgressDownload(std::string programFolder, app::IAskInform& ui, QWidget* parent)
    : QDialog(parent), logic_(std::move(programFolder), ui) {
  setObjectName("frmProgressDownload");
  lbMsg = new QLabel(this);
  lbMsg->setObjectName("lbMsg");
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  btnIniciar = new QPushButton(QString::fromUtf8("&Iniciar"), this);
  btnIniciar->setObjectName("btnIniciar");
  btnCancelar = new QPushButton(this);
  btnCancelar->setObjectName("btnCancelar");
  btnInstall = new QPushButton(QString::fromUtf8("Install"), this);
  btnInstall->setObjectName("btnInstall");
  btnLeiaMais = new QPushButton(QString::fromUtf8("Leia mais"), this);
  btnLeiaMais->setObjectName("btnLeiaMais");
  btnLeiaMais->setFlat(true);
  pnlGeral = new QWidget(this);
  pnlGeral->setObjectName("pnlGeral");
  mMemoMsg = new QPlainTextEdit(pnlGeral);
  mMemoMsg->setObjectName("mMemoMsg");
  mMemoMsg->setReadOnly(true);
  auto* lp = new QVBoxLayout(pnlGeral);
  lp->setContentsMargins(0, 0, 0, 0);
  lp->addWidget(mMemoMsg);
  pnlGeral->setFixedHeight(105);
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(btnLeiaMais);
  botoes->addStretch();
  botoes->addWidget(btnInstall);
  botoes->addWidget(btnIniciar);
  botoes->addWidget(btnCancelar);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lbMsg);
  v->addWidget(ProgressBar);
  v->addLayout(botoes);
  v->addWidget(pnlGeral);
  resize(460, 120);
  logic_.OnChange = [this] { Mostra(); };
  // done() ends exec() directly; going through reject() would only come back to Cancelar.
  logic_.OnClose = [this] { done(QDialog::Accepted); };
  connect(btnIniciar, &QPushButton::clicked, this, [this] { logic_.Iniciar(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { logic_.Cancelar(); });
  connect(btnInstall, &QPushButton::clicked, this, [this] { logic_.Install(); });
  connect(btnLeiaMais, &QPushButton::clicked, this, [this] { logic_.LeiaMais(); });
  // Must come after the widgets exist, because Mostra dereferences them. With the logic's defaults
  // it also hides the log panel and the install button before the first show.
  Mostra();
}

// QDialog::reject is deliberately not called: the window stays open until the logic calls OnClose,
// so it decides what a cancel does while a download runs.
void TfrmProgressDownload::reject() { logic_.Cancelar(); }

void TfrmProgressDownload::Mostra() {
  setWindowTitle(QString::fromStdString(logic_.caption));
  lbMsg->setText(QString::fromStdString(logic_.lbMsg));
  btnCancelar->setText(QString::fromStdString(logic_.btnCancelarCaption));
  btnInstall->setVisible(logic_.btnInstallVisible);
  btnIniciar->setEnabled(!logic_.Baixando());
  pnlGeral->setVisible(logic_.logVisivel);
  // Sizes above 2 GiB are shown in KiB steps so the bar's int range holds.
  const int escala = logic_.progressMax > (1LL << 30) ? 1024 : 1;
  // A 3 GiB file gives 3221225472 / 1024 = 3145728, which fits an int. The floor of 1 matters
  // while the size is still 0: a range of 0 to 0 would turn the bar into Qt's busy indicator.
  ProgressBar->setMaximum(static_cast<int>(std::max<int64_t>(logic_.progressMax / escala, 1)));
  ProgressBar->setValue(static_cast<int>(logic_.progressPos / escala));
  QString texto;
  for (const auto& l : logic_.mMemoMsg) texto += QString::fromStdString(l) + "\n";
  // Replacing the text resets the cursor and scroll position, so progress updates that add no log
  // line leave the box alone.
  if (mMemoMsg->toPlainText() != texto) mMemoMsg->setPlainText(texto);
}

// The returned function copies the folder and the settings but holds `ui` by reference and
// `parent` as a pointer, so both must outlive it. Each call builds a new dialog and blocks in
// exec() until it closes.
TAbreDownload TfrmProgressDownload::Abridor(const std::string& programFolder, app::IAskInform& ui,
                                            const TConfigServicos& cfg, QWidget* parent) {
  return [programFolder, &ui, cfg, parent](const std::string& link, const std::string& mensagem) {
    TfrmProgressDownload f(programFolder, ui, parent);
    f.Logic().sLinkDownload = link;
    f.Logic().sMensagemTela = mensagem;
    f.Logic().sSHA256 = cfg.sendEmailSHA256;
    f.Logic().sCABundle = cfg.caBundle;
    f.exec();
  };
}

}  // namespace services
