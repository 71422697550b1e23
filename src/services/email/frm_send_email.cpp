/*
 * Shows an email ready to send and hands the user's changes to TSendEmailLogic. Data moves in two
 * explicit steps: Carrega copies the logic's fields into the widgets, and btnEnviarClick copies
 * them back just before Enviar. Nothing keeps the two sides equal in between. The static
 * EnviarEmail functions therefore call Abrir, then Carrega, then exec, in that order.
 */
#include "services/email/frm_send_email.h"

#include <algorithm>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "services/downloads/frm_progress_download.h"

namespace services {

TfrmSendEmail::TfrmSendEmail(data::TDM& dm, app::IAskInform& ui, TConfigServicos cfg, TAbreDownload abre,
                             QWidget* parent)
    : QDialog(parent), logic_(dm, ui, std::move(cfg), std::move(abre)) {
  setObjectName("frmSendEmail");
  setWindowTitle(QString::fromUtf8("Envio de Email"));
  edtPara = new QLineEdit(this);
  edtPara->setObjectName("edtPara");
  edtAssunto = new QLineEdit(this);
  edtAssunto->setObjectName("edtAssunto");
  edtMen = new QPlainTextEdit(this);
  edtMen->setObjectName("edtMen");
  edtMen->setTabChangesFocus(true);
  cxFiles = new QListWidget(this);
  cxFiles->setObjectName("cxFiles");
  auto* rg = new QGroupBox(QString::fromUtf8(" Enviar PDFs "), this);
  rg->setObjectName("rgEnviaPDF");
  // Both radio buttons have rg as parent, which is what makes them exclude each other.
  rbSim = new QRadioButton(QString::fromUtf8("Sim"), rg);
  rbNao = new QRadioButton(QString::fromUtf8("Não"), rg);
  rbSim->setChecked(true);
  auto* lr = new QHBoxLayout(rg);
  lr->addWidget(rbSim);
  lr->addWidget(rbNao);
  btnEnviar = new QPushButton(QString::fromUtf8("Enviar Email"), this);
  btnEnviar->setObjectName("btnEnviar");
  auto* form = new QFormLayout;
  form->addRow(QString::fromUtf8("Enviar para :"), edtPara);
  form->addRow(QString::fromUtf8("Assunto :"), edtAssunto);
  form->addRow(QString::fromUtf8("Mensagem :"), edtMen);
  form->addRow(QString::fromUtf8("Anexos :"), cxFiles);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addWidget(rg);
  v->addWidget(btnEnviar, 0, Qt::AlignRight);
  // Addresses are kept in small letters.
  connect(edtPara, &QLineEdit::textEdited, this, [this](const QString& t) {
    // setText moves the cursor to the end, so its place is saved and restored. Typing X after the
    // a of "ab" gives "axb" with the cursor still at 2 instead of 3. setText does not raise
    // textEdited, so this handler does not call itself.
    int pos = edtPara->cursorPosition();
    edtPara->setText(t.toLower());
    edtPara->setCursorPosition(pos);
  });
  connect(btnEnviar, &QPushButton::clicked, this, [this] { btnEnviarClick(); });
}

// Overwrites whatever the boxes hold, so it belongs after Abrir and before the user starts typing.
// The list is cleared first, so a second call does not repeat the attachments.
void TfrmSendEmail::Carrega() {
  edtPara->setText(QString::fromStdString(logic_.edtPara));
  edtAssunto->setText(QString::fromStdString(logic_.edtAssunto));
  edtMen->setPlainText(QString::fromStdString(logic_.edtMen));
  cxFiles->clear();
  for (const auto& f : logic_.cxFiles) cxFiles->addItem(QString::fromStdString(f));
  // Wide enough to read the whole subject and the attachments' names.
  const QFontMetrics fm(edtAssunto->font());
  // The widest text decides, measured in the subject box's font: 500 pixels give a minimum width
  // of 524, while 1200 pixels stop at the limit of 1000.
  int largura = fm.horizontalAdvance(edtAssunto->text());
  for (int i = 0; i < cxFiles->count(); ++i) largura = std::max(largura, fm.horizontalAdvance(cxFiles->item(i)->text()));
  edtAssunto->setMinimumWidth(std::min(largura + 24, 1000));
  adjustSize();
}

// The attachments are not copied back, since the list only displays what logic_ already holds. The
// handler does not close the window after sending, so the button is enabled again for another
// attempt.
void TfrmSendEmail::btnEnviarClick() {
  logic_.edtPara = edtPara->text().toStdString();
  logic_.edtAssunto = edtAssunto->text().toStdString();
  logic_.edtMen = edtMen->toPlainText().toStdString();
  logic_.enviaPDF = rbSim->isChecked();
  // Keeps a second click from starting another send should events be handled while Enviar runs.
  btnEnviar->setEnabled(false);
  logic_.Enviar();
  btnEnviar->setEnabled(true);
}

void TfrmSendEmail::EnviarEmail(data::TDM& dm, app::IAskInform& ui, const std::string& EmailDest,
                                const std::vector<std::string>& ArquivosEnv, QWidget* parent) {
  TConfigServicos cfg = TConfigServicos::Ler(dm.ProgramFolder());
  TfrmSendEmail f(dm, ui, cfg, TfrmProgressDownload::Abridor(dm.ProgramFolder(), ui, cfg, parent), parent);
  f.Logic().Abrir(EmailDest, ArquivosEnv);
  f.Carrega();
  f.exec();
}

void TfrmSendEmail::EnviarEmail(data::TDM& dm, app::IAskInform& ui, const std::string& EmailDest,
                                const std::vector<std::string>& ArquivosEnv, const std::string& assunto,
                                const std::string& mensagem, QWidget* parent) {
  TConfigServicos cfg = TConfigServicos::Ler(dm.ProgramFolder());
  TfrmSendEmail f(dm, ui, cfg, TfrmProgressDownload::Abridor(dm.ProgramFolder(), ui, cfg, parent), parent);
  f.Logic().Abrir(EmailDest, ArquivosEnv);
  // Set after Abrir, which fills in the company's own subject and message, and before Carrega,
  // which copies the fields to the screen. Moved to either side, the caller's texts would be lost.
  f.Logic().edtAssunto = assunto;
  f.Logic().edtMen = mensagem;
  f.Carrega();
  f.exec();
}

}  // namespace services
