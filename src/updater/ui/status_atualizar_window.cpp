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
  pane->setVisible(opened);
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
  top->setFixedHeight(129);
  auto* picture = new QLabel;
  picture->setFixedSize(150, 129);
  picture->setAlignment(Qt::AlignCenter);
  picture->setText(QStringLiteral("Halvorin"));
  picture->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: #2a5d9f;"));
  lblStatus_ = new QLabel;
  QFont big = f;
  big.setPixelSize(27);
  lblStatus_->setFont(big);
  lblStatus2_ = new QLabel;
  pbProgress_ = new QProgressBar;
  pbProgress_->setRange(0, 100);
  pbTotal_ = new QProgressBar;
  pbTotal_->setRange(0, 100);
  pbTotal_->setFormat(QStringLiteral("Progresso Total"));
  pbTotal_->setValue(0);  // nothing moves it; the caption still shows
  pbTotal_->setTextVisible(true);
  auto* texts = new QVBoxLayout;
  texts->addWidget(lblStatus_);
  texts->addWidget(lblStatus2_);
  texts->addWidget(pbProgress_);
  texts->addWidget(pbTotal_);
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 8, 0);
  topLayout->addWidget(picture);
  topLayout->addLayout(texts, 1);

  grid_ = new QTreeWidget;
  grid_->setColumnCount(2);
  grid_->setHeaderLabels({QStringLiteral("Passo"), QStringLiteral("Descrição do Progresso")});
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->header()->resizeSection(0, 200);

  paneScript_ = new QWidget;
  paneScript_->setFixedHeight(201);
  cxScript_ = new QPlainTextEdit;
  cxErros_ = new QPlainTextEdit;
  for (auto* e : {cxScript_, cxErros_}) {
    e->setReadOnly(true);
    e->setVisible(false);  // they only collect the lines for the files
  }
  auto* sl = new QHBoxLayout(paneScript_);
  sl->addWidget(cxScript_);
  sl->addWidget(cxErros_);
  btnScript_ = PaneButton(paneScript_, QStringLiteral("Mostra Script"), QStringLiteral("Esconder Script"), false);

  paneLog_ = new QWidget;
  paneLog_->setFixedHeight(234);
  cxBox2_ = new QListWidget;
  cxBox_ = new QListWidget;
  auto* ll = new QHBoxLayout(paneLog_);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->addWidget(cxBox2_);
  ll->addWidget(cxBox_);
  btnLog_ = PaneButton(paneLog_, QStringLiteral("Mostrar Log"), QStringLiteral("Esconder Log"), true);

  auto* main = new QVBoxLayout(this);
  main->addWidget(top);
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
    Synchronize([&] { QMessageBox::information(this, windowTitle(), Q(text)); });
  });
  SetProcessMessagesHandler([] {
    if (IsMainThread()) QCoreApplication::processEvents();
  });
  logic_->OnChanged = [this] { Refresh(); };
  logic_->OnFechar = [] { QCoreApplication::quit(); };
  logic_->FormCreate();
  Refresh();
}

TfrmStatusAtualizar::~TfrmStatusAtualizar() {
  logic_->FormDestroy();
  logic_->OnChanged = nullptr;
  SetShowMessageHandler(nullptr);
  SetProcessMessagesHandler(nullptr);
}

void TfrmStatusAtualizar::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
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
  const TStatusAtualizar& l = *logic_;
  lblStatus_->setText(Q(l.lblStatus));
  lblStatus2_->setText(Q(l.lblStatus2));
  pbProgress_->setValue(l.pbProgress);

  // Rows grouped by step, the latest step on top, its lines newest last.
  grid_->clear();
  std::map<std::string, QTreeWidgetItem*, std::greater<>> groups;
  for (const auto& row : l.Linhas) groups.emplace(row.Passo, nullptr);
  for (auto& [passo, item] : groups) {
    item = new QTreeWidgetItem(grid_, {Q(passo)});
    item->setFirstColumnSpanned(true);
  }
  for (const auto& row : l.Linhas) new QTreeWidgetItem(groups[row.Passo], {QString(), Q(row.Descricao)});
  grid_->expandAll();

  const auto fill = [](QListWidget* w, const std::vector<std::string>& lines) {
    if (w->count() == static_cast<int>(lines.size())) return;
    w->clear();
    for (const auto& s : lines) w->addItem(Q(s));
  };
  fill(cxBox_, l.cxBox);
  fill(cxBox2_, l.cxBox2);
  const auto text = [](const std::vector<std::string>& lines) {
    QStringList out;
    for (const auto& s : lines) out << Q(s);
    return out.join(QLatin1Char('\n'));
  };
  cxScript_->setPlainText(text(l.cxScript));
  cxErros_->setPlainText(text(l.cxErros));
}

}  // namespace updater
