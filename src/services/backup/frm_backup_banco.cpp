/*
 * Builds the backup window by hand and passes what the user does to TBackupBancoLogic, which
 * answers through the TTelaBackup methods at the end. Backup and restore are called on the
 * window's thread and events are processed from inside them through ProcessaEventos, so handlers
 * can run while a job is under way; disabled controls and the Ocupado tests keep a second job or a
 * close from starting then. The folder lives in three places that must agree: the text field, the
 * logic, and `lembrado_`, which holds the last one handed to the logic as chosen.
 */
#include "platform/ui/aplicacao.h"
#include "services/backup/frm_backup_banco.h"

#include <filesystem>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace services {

namespace {
// The length is passed on because a string_view need not end in a null character.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
}  // namespace

TfrmBackupBanco::TfrmBackupBanco(std::filesystem::path pastaPrograma, TConexaoBackup conexao, app::IAskInform& ai,
                                 app::IEmpresasBanco& administrador, int tag, QWidget* parent)
    : QWidget(parent), tag_(tag) {
  // The base TTelaBackup is private, so the conversion has to be made inside the class. The
  // controls do not exist yet at this point: the logic may call the screen only after this
  // constructor has built them.
  logic_ = std::make_unique<TBackupBancoLogic>(std::move(pastaPrograma), std::move(conexao), ai, administrador,
                                                static_cast<TTelaBackup&>(*this));
  setObjectName(QStringLiteral("frmBackupBanco"));
  setWindowTitle(Q(kCaptionBackupBanco));

  auto* raiz = new QVBoxLayout(this);
  auto* linhaLocal = new QHBoxLayout;
  auto* rotulo = new QLabel(QStringLiteral("Pasta de backup :"), this);
  local_ = new QLineEdit(this);
  local_->setObjectName(QStringLiteral("Local"));
  rotulo->setBuddy(local_);
  auto* procura = new QPushButton(QStringLiteral("..."), this);
  procura->setObjectName(QStringLiteral("btnLocal"));
  procura->setToolTip(QStringLiteral("Selecionar a pasta de backup"));
  linhaLocal->addWidget(rotulo);
  linhaLocal->addWidget(local_, 1);
  linhaLocal->addWidget(procura);
  raiz->addLayout(linhaLocal);

  paginas_ = new QTabWidget(this);
  paginas_->setObjectName(QStringLiteral("Paginas"));
  auto* fazerPag = new QWidget;
  auto* fl = new QVBoxLayout(fazerPag);
  fazer_ = new QPushButton(QStringLiteral("Fazer Backup"), fazerPag);
  fazer_->setObjectName(QStringLiteral("sSpeedButton1"));
  fazer_->setToolTip(QStringLiteral("Fazer Backup"));
  fazer_->setDefault(true);
  fl->addWidget(fazer_, 0, Qt::AlignLeft);
  fl->addWidget(new QLabel(QStringLiteral("Histórico de backup :"), fazerPag));
  mstatus_ = new QPlainTextEdit(fazerPag);
  mstatus_->setObjectName(QStringLiteral("MStatus"));
  mstatus_->setReadOnly(true);
  fl->addWidget(mstatus_, 1);
  copia_ = new QProgressBar(fazerPag);
  copia_->setObjectName(QStringLiteral("p_copia"));
  copia_->setRange(0, TotalEstagios());
  copia_->setValue(0);
  fl->addWidget(copia_);
  paginas_->addTab(fazerPag, QStringLiteral("  Fazer Backup  "));

  auto* restPag = new QWidget;
  auto* rl = new QVBoxLayout(restPag);
  rl->addWidget(new QLabel(QStringLiteral("Clique duas vezes para restauração"), restPag));
  backups_ = new QTreeWidget(restPag);
  backups_->setObjectName(QStringLiteral("Backups"));
  backups_->setHeaderHidden(true);
  backups_->setToolTip(QStringLiteral("Clique duas vezes para Restaurar"));
  rl->addWidget(backups_, 1);
  dias_ = new QCheckBox(QStringLiteral("Mostrar somente ultimos 10 dias"), restPag);
  dias_->setObjectName(QStringLiteral("CheckDias"));
  rl->addWidget(dias_);
  rstatus_ = new QWidget(restPag);
  rstatus_->setObjectName(QStringLiteral("RStatus"));
  auto* sl = new QVBoxLayout(rstatus_);
  sl->setContentsMargins(0, 0, 0, 0);
  memo1_ = new QPlainTextEdit(rstatus_);
  memo1_->setObjectName(QStringLiteral("Memo1"));
  memo1_->setReadOnly(true);
  sl->addWidget(memo1_);
  auto* leiaMais = new QPushButton(QStringLiteral("Leia mais"), rstatus_);
  leiaMais->setObjectName(QStringLiteral("btnLeiaMais"));
  leiaMais->setFlat(true);
  sl->addWidget(leiaMais, 0, Qt::AlignLeft);
  log_ = new QPlainTextEdit(rstatus_);
  log_->setObjectName(QStringLiteral("LogRestauracao"));
  log_->setReadOnly(true);
  log_->hide();
  sl->addWidget(log_);
  // The detailed log starts hidden, and this button shows and hides it in turn.
  connect(leiaMais, &QPushButton::clicked, this, [this] { log_->setVisible(!log_->isVisible()); });
  rstatus_->hide();
  rl->addWidget(rstatus_, 1);
  paginas_->addTab(restPag, QStringLiteral("  Restaurar Backup  "));
  raiz->addWidget(paginas_, 1);

  setTabOrder(local_, procura);
  setTabOrder(procura, paginas_);
  setTabOrder(paginas_, fazer_);

  ini_ = new QTimer(this);
  ini_->setObjectName(QStringLiteral("Ini"));
  ini_->setInterval(1000);
  ini_->setSingleShot(true);
  // The unattended run: backup, word of success, Fecha, signal, close. closeEvent calls Fecha
  // again, so that call has to bear being repeated.
  connect(ini_, &QTimer::timeout, this, [this] {
    ini_->stop();
    // A failure has said why: no word of success after it.
    if (FazerBackup()) logic_->AvisaFinalizado();
    logic_->Fecha();
    Q_EMIT Terminado();
    close();
  });
  connect(procura, &QPushButton::clicked, this, &TfrmBackupBanco::EscolhePasta);
  // textEdited comes only from typing, not from setText, so code that fills the field must tell
  // the logic itself, as EscolhePasta does.
  connect(local_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_->SetLocal(t.toStdString()); });
  connect(local_, &QLineEdit::editingFinished, this, &TfrmBackupBanco::LocalDigitado);
  connect(fazer_, &QPushButton::clicked, this, &TfrmBackupBanco::FazerBackup);
  connect(paginas_, &QTabWidget::currentChanged, this, [this](int i) {
    // Index 1 is the restore page, by the order of the addTab calls above; a page inserted before
    // it would change this test and the ones in EscolhePasta and LocalDigitado.
    if (i == 1) Lista();
  });
  // `clicked` is not emitted by setChecked, so restoring the box in showEvent neither writes the
  // setting back nor lists the backups.
  connect(dias_, &QCheckBox::clicked, this, [this](bool v) {
    logic_->SetSomenteUltimosDias(v);
    Lista();
  });
  // A double click also activates the item: one signal, so one restore.
  connect(backups_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* it, int) { Duplo(it); });
}

TfrmBackupBanco::~TfrmBackupBanco() { platform::ui::DesligaFilhos(this); }

void TfrmBackupBanco::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the window reappears. Settings are loaded and the timer
  // started on the first one alone, so coming back neither loses a typed folder nor starts another
  // backup.
  if (mostrado_) return;
  mostrado_ = true;
  logic_->Mostra();
  local_->setText(QString::fromStdString(logic_->Local()));
  // Taking the loaded folder as remembered keeps LocalDigitado from choosing it again when the
  // field merely loses focus.
  lembrado_ = logic_->Local();
  paginas_->setCurrentIndex(0);
  dias_->setChecked(logic_->SomenteUltimosDias());
  if (tag_ == 1) ini_->start();
}

void TfrmBackupBanco::closeEvent(QCloseEvent* e) {
  // The engine owns the database until it ends: the window waits for it.
  if (logic_->Ocupado()) {
    e->ignore();
    return;
  }
  logic_->Fecha();
  QWidget::closeEvent(e);
}

void TfrmBackupBanco::keyPressEvent(QKeyEvent* e) {
  // While a job runs Escape is not handled here and goes on to the base class.
  if (e->key() == Qt::Key_Escape && !logic_->Ocupado()) {
    if (QWidget* w = window()) w->close();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TfrmBackupBanco::EscolhePasta() {
  const QString p = QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta de backup :"), local_->text());
  // An empty path means that the dialog was cancelled; the folder in use stays.
  if (p.isEmpty()) return;
  local_->setText(p);
  lembrado_ = p.toStdString();
  logic_->EscolhePasta(p.toStdString());
  if (paginas_->currentIndex() == 1) Lista();
}

// Returns true only when the logic reports the backup as done; the unattended run depends on this
// to decide whether to announce success. A refusal by PodeFazerBackup also counts as false.
bool TfrmBackupBanco::FazerBackup() {
  if (!logic_->PodeFazerBackup()) return false;
  // The field's current text is handed over first, so the backup goes to the folder on screen.
  logic_->SetLocal(local_->text().toStdString());
  // Events are processed during the backup, so both controls go off before it starts; otherwise a
  // click or an edit could arrive in the middle of it.
  fazer_->setEnabled(false);
  local_->setEnabled(false);
  const bool feito = logic_->FazerBackup();
  local_->setEnabled(true);
  // The logic is asked again, since whether another backup is allowed may differ once this one has
  // ended.
  fazer_->setEnabled(logic_->PodeFazerBackup());
  return feito;
}

void TfrmBackupBanco::LocalDigitado() {
  // A folder typed is chosen as one picked in the dialog: remembered, and listed.
  const std::string typed = local_->text().trimmed().toStdString();
  // editingFinished comes on Enter and again when the focus leaves, so an unchanged folder is
  // dropped here. An emptied field does not replace the remembered folder.
  if (typed.empty() || typed == lembrado_) return;
  lembrado_ = typed;
  logic_->EscolhePasta(typed);
  if (paginas_->currentIndex() == 1) Lista();
}

// Rebuilds the tree from nothing, which destroys the old nodes: no QTreeWidgetItem pointer may be
// kept across this call.
void TfrmBackupBanco::Lista() {
  backups_->clear();
  logic_->SetLocal(local_->text().toStdString());
  // No folder yet, or one not made yet (the default of a new installation):
  // nothing to list, and nothing wrong.
  const QString pasta = local_->text().trimmed();
  std::error_code ec;
  if (pasta.isEmpty() || !std::filesystem::exists(pasta.toStdString(), ec)) return;
  auto h = logic_->Historico();
  // An empty result means that the history could not be read; it shows as a single node with the
  // message, unlike the missing folder above, which leaves the tree blank.
  if (!h) {
    backups_->addTopLevelItem(new QTreeWidgetItem(QStringList(Q(kErroHistorico))));
    return;
  }
  // Each day becomes a top node with its packages below it. The node's text is also what a double
  // click hands to the logic to find the package.
  for (const TDiaHistorico& d : *h) {
    auto* dia = new QTreeWidgetItem(QStringList(QString::fromStdString(d.texto)));
    for (const TItemHistorico& p : d.pacotes) dia->addChild(new QTreeWidgetItem(QStringList(QString::fromStdString(p.texto))));
    backups_->addTopLevelItem(dia);
    dia->setExpanded(true);
  }
}

void TfrmBackupBanco::Duplo(QTreeWidgetItem* item) {
  // An activation can arrive while events are processed during another job, so it is dropped when
  // the logic is busy.
  if (!item || logic_->Ocupado()) return;
  RestauraNo(item->text(0));
}

void TfrmBackupBanco::RestauraNo(const QString& texto) {
  // The tree stays disabled for the whole restore, as the mouse and keyboard are still served
  // meanwhile.
  backups_->setEnabled(false);
  logic_->Restaurar(texto.toStdString());
  backups_->setEnabled(true);
  // The database now holds the backup's history: the tree is listed again
  // from it, so each node names its package in this database (after the
  // double click that asked for it has returned: its node goes too).
  QMetaObject::invokeMethod(this, [this] { Lista(); }, Qt::QueuedConnection);
}

QStringList TfrmBackupBanco::TextoArvore() const {
  QStringList r;
  for (int i = 0; i < backups_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* d = backups_->topLevelItem(i);
    r << d->text(0);
    for (int j = 0; j < d->childCount(); ++j) r << "  " + d->child(j)->text(0);
  }
  return r;
}

QString TfrmBackupBanco::TextoStatus() const { return mstatus_->toPlainText(); }

void TfrmBackupBanco::LimpaStatus() { mstatus_->clear(); }
void TfrmBackupBanco::LinhaStatus(const std::string& l) { mstatus_->appendPlainText(QString::fromStdString(l)); }
std::vector<std::string> TfrmBackupBanco::LinhasStatus() const {
  std::vector<std::string> r;
  // Splitting keeps empty parts, so an empty status box gives one empty line, not an empty list.
  for (const QString& l : mstatus_->toPlainText().split('\n')) r.push_back(l.toStdString());
  return r;
}
// A range of 0 to 0 would turn the bar into a busy indicator, and Qt ignores a value outside the
// range, so both are held in bounds: position 3 of 0 shows as 1 of 1.
void TfrmBackupBanco::Progresso(int posicao, int maximo) {
  copia_->setRange(0, std::max(1, maximo));
  copia_->setValue(std::min(posicao, std::max(1, maximo)));
}
void TfrmBackupBanco::MostraRestauracao(bool visivel) { rstatus_->setVisible(visivel); }
// An empty line is the signal to clear the box, not a blank line to append; LogRestauracao follows
// the same rule.
void TfrmBackupBanco::LinhaRestauracao(const std::string& l) {
  if (l.empty())
    memo1_->clear();
  else
    memo1_->appendPlainText(QString::fromStdString(l));
}
void TfrmBackupBanco::LogRestauracao(const std::string& l) {
  if (l.empty())
    log_->clear();
  else
    log_->appendPlainText(QString::fromStdString(l));
}
// Handles events for up to 20 ms, user input included, which is why the window guards itself while
// busy.
void TfrmBackupBanco::ProcessaEventos() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

}  // namespace services
