/*
 * Builds the dialog that closes a successful generation out of its TResultado. The constructor
 * copies the message, findings, folder and clipboard text into widgets and strings of its own, so
 * the buttons work on those copies and nothing refers to the result afterwards.
 */
#include "sped/frm_resultado_sped.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace sped {

void AbrePastaNoSistema(const QString& pasta) { QDesktopServices::openUrl(QUrl::fromLocalFile(pasta)); }

TfrmResultadoSped::TfrmResultadoSped(const TGeraSpedLogic::TResultado& resultado,
                                     std::function<void(const QString&)> abrePasta, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("SPED Fiscal gerado"));
  auto* layout = new QVBoxLayout(this);
  mensagem_ = new QLabel(QString::fromStdString(MensagemFinal(resultado)), this);
  mensagem_->setObjectName("lblMensagem");
  mensagem_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  mensagem_->setWordWrap(true);
  layout->addWidget(mensagem_);

  QStringList linhas;
  for (const std::string& a : resultado.avisos) linhas << QString::fromStdString(a);
  avisos_ = new QPlainTextEdit(linhas.join('\n'), this);
  avisos_->setObjectName("memAvisos");
  avisos_->setReadOnly(true);
  avisos_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // With no findings the list is hidden, and the resize at the end picks 560x160 instead of
  // 720x420.
  avisos_->setVisible(!linhas.isEmpty());
  layout->addWidget(avisos_, 1);

  auto* botoes = new QDialogButtonBox(this);
  // ActionRole buttons do not emit accepted, so copying or opening the folder leaves the dialog
  // open.
  copiar_ = botoes->addButton(QStringLiteral("&Copiar"), QDialogButtonBox::ActionRole);
  abrir_ = botoes->addButton(QStringLiteral("&Abrir pasta"), QDialogButtonBox::ActionRole);
  ok_ = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok_->setDefault(true);
  layout->addWidget(botoes);

  // absolutePath drops the file name: /p/SPED_EFD/x.txt gives /p/SPED_EFD.
  pasta_ = QFileInfo(QString::fromStdString(resultado.arquivo)).absolutePath();
  texto_ = QString::fromStdString(resultado.arquivo);
  // The clipboard gets the path, a blank line and one finding per line, or the path alone.
  if (!linhas.isEmpty()) texto_ += "\n\n" + linhas.join('\n');
  connect(copiar_, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(texto_); });
  // The callback is moved into the lambda, which lives with the connection; an empty one makes the
  // click do nothing.
  connect(abrir_, &QPushButton::clicked, this, [this, abre = std::move(abrePasta)] {
    if (abre) abre(pasta_);
  });
  connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
  resize(linhas.isEmpty() ? 560 : 720, linhas.isEmpty() ? 160 : 420);
}

}  // namespace sped
