/*
 * Puts the ask/inform service on screen with Qt dialogs. Questions and messages go through
 * VDialog, which builds a TfrmDialog, runs it modally and reads its answer; plain boxes and text
 * inputs use Qt's own dialogs. Parents come from Pai(), asked again at each call. Status calls may
 * come from another thread and are then queued to the thread of contexto_, while the modal calls
 * run directly in the caller's thread. TLigaAvisos routes application-wide errors into the same
 * catalogue for as long as it lives.
 */
#include "shell/dialogos/frm_dialog.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QThread>

#include "platform/ui/aplicacao.h"
#include "shell/dialogos/dialogo.h"
#include "shell/dialogos/frm_status.h"
#include "ui_frm_dialog.h"

namespace app {

QString TextoTela(const std::string& texto) {
  QString s = QString::fromStdString(texto);
  // The pair is replaced first; the other way round, one CR LF would become two line breaks.
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

TfrmDialog::TfrmDialog(const std::string& texto, const std::string& titulo, const std::string& icone,
                       const std::string& leiaMais, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmDialog>()), detalhes_(leiaMais) {
  ui_->setupUi(this);
  setWindowTitle(QString::fromStdString(titulo));
  ui_->Men->setText(TextoTela(texto));
  ui_->Mais->hide();
  ui_->LeiaMais->hide();

  // The button for the details depends on both the kind and a non-empty text: INFO hides it even
  // when details were given.
  const AparenciaDialogo a = AparenciaPara(icone, !leiaMais.empty());
  ui_->lblHeader->setText(QString::fromStdString(a.cabecalho));
  QPalette p = ui_->PnlHeader->palette();
  p.setColor(QPalette::Window, QColor(a.corCabecalho.r, a.corCabecalho.g, a.corCabecalho.b));
  ui_->PnlHeader->setPalette(p);
  const QStyle::StandardPixmap icon = a.icone == IconeDialogo::Erro        ? QStyle::SP_MessageBoxCritical
                                      : a.icone == IconeDialogo::Informacao ? QStyle::SP_MessageBoxInformation
                                                                           : QStyle::SP_MessageBoxQuestion;
  ui_->Icone->setPixmap(style()->standardIcon(icon).pixmap(48, 48));
  // Without a choice to make, the Sim button becomes the single OK, so OP() is true after it as
  // after a Yes.
  if (!a.simNao) {
    ui_->Sim->setText(QStringLiteral("OK"));
    ui_->Nao->hide();
  }
  ui_->LeiaMais->setVisible(a.leiaMais);

  connect(ui_->Sim, &QPushButton::clicked, this, [this] {
    op_ = true;
    accept();
  });
  connect(ui_->Nao, &QPushButton::clicked, this, [this] {
    op_ = false;
    reject();
  });
  connect(ui_->LeiaMais, &QPushButton::clicked, this, &TfrmDialog::AlternaDetalhes);
  ui_->Sim->setFocus();
  // Measured last, because the size depends on the message text set above.
  Ajusta();
}

TfrmDialog::~TfrmDialog() = default;

void TfrmDialog::AlternaDetalhes() {
  // isVisible() is true for the panel only while the dialog itself is on screen, so this toggle
  // and the size that follows rely on a shown dialog.
  const bool abrir = !ui_->Mais->isVisible();
  if (abrir) ui_->Memo1->setPlainText(TextoTela(detalhes_));
  ui_->Mais->setVisible(abrir);
  ui_->LeiaMais->setChecked(abrir);
  Ajusta();
}

void TfrmDialog::Ajusta() {
  const QSize m = ui_->Men->sizeHint();
  // The 57 is added to the label's height before TamanhoPara adds its 67: a label hint of 200 by
  // 20 with the details closed gives 280 by 144, before the bottom bar.
  const TamanhoDialogo t = TamanhoPara(m.width(), m.height() + 57, ui_->Mais->isVisible());
  // The bottom bar needs its own room on top of the message and header.
  const int altura = t.altura + ui_->Rodape->sizeHint().height();
  setFixedSize(t.largura, altura);
}

bool VDialog(const std::string& texto, const std::string& titulo, const std::string& icone,
             const std::string& leiaMais, QWidget* parent) {
  QWidget* pai = parent ? parent : QApplication::activeWindow();
  TfrmDialog d(texto, titulo, icone, leiaMais, pai);
  platform::ui::CentraAoMostrar(&d, pai);
  d.exec();
  // op_ starts false, so closing the window without pressing a button reads as No.
  return d.OP();
}

// The status window can have another window as its parent, so it would otherwise stay open after
// the service is gone.
QtAskInform::~QtAskInform() { HideStatus(); }

TLigaAvisos::TLigaAvisos(IAskInform& ai) {
  platform::ui::TAvisos a;
  // The callbacks hold a reference to ai, which must outlive this guard.
  a.erro = [&ai](const std::string& erro) { Mostra(ai, Mensagem::ErroInesperado, {}, erro); };
  a.conexao = [&ai](const std::string& erro) { Mostra(ai, Mensagem::BaseInacessivel, {erro}); };
  a.textoLongo = [](const std::string& campo, int maximo) {
    // A field called Nome with a limit of 60 gives "O campo Nome aceita no máximo 60 caracteres.";
    // an unnamed field leaves just "O campo".
    return Formata(Catalogo(Mensagem::TextoLongo).texto,
                   {campo.empty() ? std::string("O campo") : "O campo " + campo, std::to_string(maximo)});
  };
  platform::ui::DefineAvisos(std::move(a));
}

// Installs empty callbacks; a set defined before this guard is not brought back.
TLigaAvisos::~TLigaAvisos() { platform::ui::DefineAvisos({}); }

// The QPointer turns null when the parent widget is destroyed, and the active window takes its
// place.
QWidget* QtAskInform::Pai() const { return parent_ ? parent_.data() : QApplication::activeWindow(); }

bool QtAskInform::Ask(const std::string& text, const std::string& title) {
  return app::VDialog(text, title, "PERGUNTA", "", Pai());
}

void QtAskInform::Inform(const std::string& text, const std::string& title, data::TDialogKind kind,
                         const std::string& details) {
  app::VDialog(text, title, NomeTipo(kind), details, Pai());
}

void QtAskInform::Informa(const std::string& texto, const std::string& titulo) {
  QMessageBox box(QMessageBox::Information, QString::fromStdString(titulo), TextoTela(texto), QMessageBox::Ok, Pai());
  platform::ui::CentraAoMostrar(&box, Pai());
  box.exec();
}

bool QtAskInform::Pergunta(const std::string& texto, const std::string& titulo) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(titulo), TextoTela(texto),
                  QMessageBox::Yes | QMessageBox::No, Pai());
  box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
  box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
  platform::ui::CentraAoMostrar(&box, Pai());
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> QtAskInform::AskText(const std::string& prompt, const std::string& title, bool secret) {
  // A limit of 0 means no limit.
  return AskTextMax(prompt, title, secret, 0);
}

std::optional<std::string> QtAskInform::AskTextMax(const std::string& prompt, const std::string& title, bool secret,
                                                   int maxLength) {
  QInputDialog d(Pai());
  d.setWindowTitle(QString::fromStdString(title));
  d.setLabelText(TextoTela(prompt));
  d.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
  d.setOkButtonText(QStringLiteral("OK"));
  d.setCancelButtonText(QStringLiteral("Cancelar"));
  // The limit holds while typing: the box takes no more.
  if (maxLength > 0)
    if (auto* e = d.findChild<QLineEdit*>()) e->setMaxLength(maxLength);
  platform::ui::CentraAoMostrar(&d, Pai());
  // Cancel gives nullopt, but OK on an empty box gives an empty string, which the caller must tell
  // apart.
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.textValue().toStdString();
}

namespace {
// The status window is a widget: a component telling its stage from a
// worker thread has it shown by the window's thread, in order.
bool ForaDoThreadDaJanela(const QObject& contexto) { return QThread::currentThread() != contexto.thread(); }
}  // namespace

void QtAskInform::ShowStatus(const std::string& text) {
  if (ForaDoThreadDaJanela(contexto_)) {
    // The text is captured by value because the caller may go on before the queued call runs.
    // Destroying contexto_ drops calls still waiting.
    QMetaObject::invokeMethod(&contexto_, [this, text] { ShowStatus(text); }, Qt::QueuedConnection);
    return;
  }
  // status_ turns null once the closed window has deleted itself, and a new window is then built.
  if (!status_) status_ = new TfrmStatus(parent_ ? parent_->window() : QApplication::activeWindow());
  status_->Mostra(QString::fromStdString(text));
}

void QtAskInform::HideStatus() {
  if (ForaDoThreadDaJanela(contexto_)) {
    QMetaObject::invokeMethod(&contexto_, [this] { HideStatus(); }, Qt::QueuedConnection);
    return;
  }
  if (status_) status_->close();
}

}  // namespace app
