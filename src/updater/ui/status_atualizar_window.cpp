/*
 * Shows the state of a TStatusAtualizar in widgets and passes the window's events on to it. The
 * first show starts the run; each change reported through OnChanged leads to Refresh, at once when
 * the run is finished and otherwise through a short timer. Refresh copies the state into the
 * widgets and remembers how much it has drawn, so that long lists are extended and not rebuilt.
 * Closing the window, a stop signal and the destructor all end in FormDestroy, which must finish
 * before the handlers that use this window are removed.
 */
#include "updater/ui/status_atualizar_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

#include "updater/core/model/msg_manager.h"
#include "updater/core/run/tasks.h"

namespace updater {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A pane that opens and closes under a button whose caption says what it does.
QToolButton* PaneButton(QWidget* pane, const QString& open, const QString& close, bool opened) {
  auto* b = new QToolButton;
  b->setCheckable(true);
  b->setChecked(opened);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setArrowType(opened ? Qt::DownArrow : Qt::RightArrow);
  b->setText(opened ? close : open);
  // Set by hand, since the toggled signal is connected only below and the initial setChecked does
  // not reach it.
  pane->setVisible(opened);
  // The lambda copies the captions and pointers because it outlives this function; with the pane
  // as context, the connection ends when the pane is destroyed.
  QObject::connect(b, &QToolButton::toggled, pane, [=](bool on) {
    pane->setVisible(on);
    b->setText(on ? close : open);
    b->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
  });
  return b;
}
}  // namespace

TfrmStatusAtualizar::TfrmStatusAtualizar(const std::string& programDir, const std::vector<std::string>& args)
    : logic_(std::make_unique<TStatusAtualizar>(programDir, args)) {
  setWindowTitle(QStringLiteral("Halvorin - Atualizando Base de Dados 3.1"));
  resize(732, 562);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  QFont f(QStringLiteral("Segoe UI"));
  f.setPixelSize(13);
  setFont(f);

  auto* top = new QWidget;
  // At least the picture's height; a long error in the header makes it taller.
  top->setMinimumHeight(129);
  top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  auto* picture = new QLabel;
  picture->setFixedSize(150, 129);
  picture->setAlignment(Qt::AlignCenter);
  picture->setText(QStringLiteral("Halvorin"));
  picture->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: #2a5d9f;"));
  lblStatus_ = new QLabel;
  lblStatus_->setObjectName(QStringLiteral("lblStatus"));
  QFont big = f;
  big.setPixelSize(27);
  lblStatus_->setFont(big);
  lblStatus2_ = new QLabel;
  lblStatus2_->setObjectName(QStringLiteral("lblStatus2"));
  lblStatus2_->setWordWrap(true);
  lblStatus2_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  pbProgress_ = new QProgressBar;
  pbProgress_->setObjectName(QStringLiteral("pbProgress"));
  pbProgress_->setRange(0, 100);
  pbTotal_ = new QProgressBar;
  pbTotal_->setRange(0, 100);
  pbTotal_->setFormat(QStringLiteral("Progresso Total"));
  pbTotal_->setValue(0);  // nothing moves it; the caption still shows
  pbTotal_->setTextVisible(true);
  // What went wrong, and where its files were written, in the error colour.
  lblAviso_ = new QLabel;
  lblAviso_->setObjectName(QStringLiteral("lblAviso"));
  lblAviso_->setWordWrap(true);
  lblAviso_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblAviso_->setStyleSheet(QStringLiteral("color: #c62828;"));
  lblAviso_->setVisible(false);
  auto* texts = new QVBoxLayout;
  texts->addWidget(lblStatus_);
  texts->addWidget(lblStatus2_);
  texts->addWidget(pbProgress_);
  texts->addWidget(pbTotal_);
  texts->addWidget(lblAviso_);
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 8, 0);
  topLayout->addWidget(picture);
  topLayout->addLayout(texts, 1);

  grid_ = new QTreeWidget;
  grid_->setColumnCount(2);
  grid_->setHeaderLabels({QStringLiteral("Passo"), QStringLiteral("Descrição do Progresso")});
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->header()->resizeSection(0, 200);
  // Equal row heights spare the tree from measuring each of the thousands of rows a long run can
  // add.
  grid_->setUniformRowHeights(true);

  paneScript_ = new QWidget;
  paneScript_->setFixedHeight(201);
  cxScript_ = new QPlainTextEdit;
  cxErros_ = new QPlainTextEdit;
  cxScript_->setObjectName(QStringLiteral("cxScript"));
  cxErros_->setObjectName(QStringLiteral("cxErros"));
  for (auto* e : {cxScript_, cxErros_}) {
    e->setReadOnly(true);
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
  }
  auto* sl = new QHBoxLayout(paneScript_);
  sl->addWidget(cxScript_);
  sl->addWidget(cxErros_);
  btnScript_ = PaneButton(paneScript_, QStringLiteral("Mostra Script"), QStringLiteral("Esconder Script"), false);
  btnScript_->setObjectName(QStringLiteral("btnScript"));

  paneLog_ = new QWidget;
  paneLog_->setFixedHeight(234);
  cxBox2_ = new QListWidget;
  cxBox2_->setObjectName(QStringLiteral("cxBox2"));
  cxBox_ = new QListWidget;
  cxBox_->setObjectName(QStringLiteral("cxBox"));
  for (auto* w : {cxBox_, cxBox2_}) w->setUniformItemSizes(true);
  auto* ll = new QHBoxLayout(paneLog_);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->addWidget(cxBox2_);
  ll->addWidget(cxBox_);
  btnLog_ = PaneButton(paneLog_, QStringLiteral("Mostrar Log"), QStringLiteral("Esconder Log"), true);

  auto* main = new QVBoxLayout(this);
  main->addWidget(top);
  // The grid alone has a stretch factor, so it takes the height left over when the window grows or
  // a pane is closed.
  main->addWidget(grid_, 1);
  main->addWidget(btnScript_);
  main->addWidget(paneScript_);
  main->addWidget(btnLog_);
  main->addWidget(paneLog_);
  setTabOrder(grid_, btnScript_);
  setTabOrder(btnScript_, btnLog_);
  setTabOrder(btnLog_, cxBox2_);
  setTabOrder(cxBox2_, cxBox_);

  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

  SetShowMessageHandler([this](const std::string& text) {
    // The message may come from the task thread, while a dialog must run on the main one; the
    // sender waits until the user closes it.
    Synchronize([&] { QMessageBox::information(this, windowTitle(), Q(text)); });
  });
  SetProcessMessagesHandler([] {
    // Does nothing on a worker thread, whose calls must not handle the window's events.
    if (IsMainThread()) QCoreApplication::processEvents();
  });
  // A run of a large database changes the state thousands of times a
  // second: the window redraws a few times a second, and at once at the end.
  refresh_.setSingleShot(true);
  refresh_.setInterval(100);
  QObject::connect(&refresh_, &QTimer::timeout, this, [this] { Refresh(); });
  logic_->OnChanged = [this] {
    // A timer already running is left alone: restarting it at each change would put the redraw off
    // for as long as changes keep coming. A thousand changes within 100 ms thus give one redraw.
    if (logic_->Finalizado)
      Refresh();
    else if (!refresh_.isActive())
      refresh_.start();
  };
  logic_->OnFechar = [] { QCoreApplication::quit(); };
  // Called after the handlers are set, so that changes and messages from it already have somewhere
  // to go; the Refresh that follows draws the initial state without waiting for the timer.
  logic_->FormCreate();
  Refresh();
}

TfrmStatusAtualizar::~TfrmStatusAtualizar() {
  // Set first, because events handled while FormDestroy waits could include a queued stop request,
  // which must then do nothing.
  fechando_ = true;
  logic_->FormDestroy();
  // Cleared only after the task has ended, since its last calls may still use them; left in place,
  // they would point to a destroyed window.
  logic_->OnChanged = nullptr;
  SetShowMessageHandler(nullptr);
  SetProcessMessagesHandler(nullptr);
}

void TfrmStatusAtualizar::PedirParada(int sinal) {
  // Queued so that a thread other than the main one can ask for the stop; the state and the
  // widgets are touched only when the main thread gets to it.
  QMetaObject::invokeMethod(
      this,
      [this, sinal] {
        // Only the first signal counts: a SIGINT that follows a SIGTERM is dropped, even if it
        // arrives while close() is still waiting.
        if (fechando_ || sinal_) return;
        sinal_ = sinal;
        // Comes before close(), so that the running statement is cancelled before the wait for the
        // task begins.
        logic_->Interromper(sinal);
        close();  // awaits the run, serving its calls
        QCoreApplication::quit();
      },
      Qt::QueuedConnection);
}

void TfrmStatusAtualizar::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A window can be shown more than once, but the run starts only the first time. The flag is set
  // before FormShow so that a show event during that call cannot start a second run.
  if (started_) return;
  started_ = true;
  logic_->FormShow();
}

void TfrmStatusAtualizar::closeEvent(QCloseEvent* e) {
  // The task is asked to stop and awaited; its calls are served meanwhile.
  logic_->FormDestroy();
  e->accept();
}

void TfrmStatusAtualizar::Refresh() {
  // This redraw covers all changes so far, so a pending one is dropped.
  refresh_.stop();
  const TStatusAtualizar& l = *logic_;
  lblStatus_->setText(Q(l.lblStatus));
  lblStatus2_->setText(Q(l.lblStatus2));
  pbProgress_->setValue(l.pbProgress);
  // The palette is replaced only when the error state flips; going back to normal takes the
  // highlight colour from the window's own palette.
  if (l.BarraErro != barraErro_) {
    barraErro_ = l.BarraErro;
    QPalette pal = pbProgress_->palette();
    pal.setColor(QPalette::Highlight, barraErro_ ? QColor(0xc6, 0x28, 0x28) : palette().color(QPalette::Highlight));
    pbProgress_->setPalette(pal);
  }
  lblAviso_->setText(Q(l.Aviso));
  lblAviso_->setVisible(!l.Aviso.empty());

  // Only what is new since the last redraw is added: a run of a large
  // database sends thousands of lines, and each one redraws the window.
  // Rows grouped by step, the latest step on top, its lines newest last.
  for (; linhasMostradas_ < l.Linhas.size(); ++linhasMostradas_) {
    const TLinhaProgresso& row = l.Linhas[linhasMostradas_];
    // For a new step, operator[] adds an empty entry; the reference lets the assignment below fill
    // it in place.
    QTreeWidgetItem*& group = grupos_[row.Passo];
    if (!group) {
      int pos = 0;
      // The map's order is the order of the groups in the grid, so the number of entries before
      // this step is its row: with two groups ahead of it, pos ends at 2.
      for (const auto& [passo, item] : grupos_) {
        if (passo == row.Passo) break;
        ++pos;
      }
      group = new QTreeWidgetItem(QStringList{Q(row.Passo)});
      grid_->insertTopLevelItem(pos, group);
      // Spanning and expanding take effect only on an item already in the tree, so they follow the
      // insertion.
      group->setFirstColumnSpanned(true);
      group->setExpanded(true);
    }
    new QTreeWidgetItem(group, {QString(), Q(row.Descricao)});
  }

  // The log lists only ever get new lines at their top.
  const auto fill = [](QListWidget* w, const std::vector<std::string>& lines) {
    // Fewer lines than rows means the list was emptied in between, so the rows are built again
    // from nothing.
    if (w->count() > static_cast<int>(lines.size())) w->clear();
    const int novos = static_cast<int>(lines.size()) - w->count();
    // Goes backwards because each insertion pushes the others down. With 3 rows shown and 5 lines,
    // novos is 2: lines[1] goes in first, then lines[0] above it, which matches the order of the
    // vector.
    for (int i = novos - 1; i >= 0; --i) w->insertItem(0, Q(lines[i]));
  };
  fill(cxBox_, l.cxBox);
  fill(cxBox2_, l.cxBox2);
  const auto text = [](const std::vector<std::string>& lines) {
    QStringList out;
    for (const auto& s : lines) out << Q(s);
    return out.join(QLatin1Char('\n'));
  };
  // The revision number tells of any counted change to the script, even one that leaves the number
  // of lines the same, and spares setting a long text again at each redraw.
  if (l.RevScript != revScript_) {
    revScript_ = l.RevScript;
    cxScript_->setPlainText(text(l.cxScript));
  }
  // The error list has no revision number; a different line count is what triggers its redraw.
  if (l.cxErros.size() != errosMostrados_) {
    errosMostrados_ = l.cxErros.size();
    cxErros_->setPlainText(text(l.cxErros));
  }
}

}  // namespace updater
