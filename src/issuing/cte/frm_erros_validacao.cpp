/*
 * Shows the validation errors held by TErrosValidacao in a modal dialog with two views of the same
 * problem, a tree of fields and a read-only raw text. The constructor builds the logic object
 * first, then copies its tree and memo into the widgets once; nothing is read back from them.
 * Afterwards only the logic's visibility flag changes: F10 flips it and Mostrar applies it to both
 * widgets. Row heights come from a delegate that measures the wrapped text against the current
 * column widths.
 */
#include "issuing/cte/frm_erros_validacao.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Fills an item and, by recursion, its children. The item must already hang in the tree when this
// is called, because Qt ignores setExpanded on an item that belongs to no view.
void AdicionarNo(const TNoErro& no, QTreeWidgetItem* item, const QIcon& icone) {
  item->setText(0, Q(no.Campo));
  item->setText(1, Q(no.Detalhes));
  if (no.Imagem) item->setIcon(0, icone);
  for (const auto& f : no.Filhos) AdicionarNo(f, new QTreeWidgetItem(item), icone);
  item->setExpanded(no.Expandido);
}

// A row as tall as its texts wrapped in their columns' widths.
class TLinhasQuebradas : public QStyledItemDelegate {
public:
  explicit TLinhasQuebradas(QTreeView* arvore) : QStyledItemDelegate(arvore), arvore_(arvore) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    // Width left for the text after a small margin. With a column of 256, an indentation of 20 and
    // a decoration of 16, a first-level child gets 256 - 8 - 36 - 20 = 192.
    int largura = arvore_->columnWidth(index.column()) - 8;
    if (index.column() == 0) {
      // The first column gives room to the branch marks and the picture.
      largura -= arvore_->indentation() + o.decorationSize.width();
      for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) largura -= arvore_->indentation();
    }
    // The huge height lets the text wrap without a limit, so the result is its true height; the
    // floor of 20 keeps a very narrow column from giving a zero or negative width.
    const QRect texto =
        o.fontMetrics.boundingRect(QRect(0, 0, std::max(largura, 20), 1 << 20), Qt::TextWordWrap, o.text);
    s.setHeight(std::max(s.height(), texto.height() + 4));
    return s;
  }

private:
  QTreeView* arvore_;
};

}  // namespace

TfrmErrosValidacao::TfrmErrosValidacao(const std::string& Alertas, const std::string& ErroCompleto, QWidget* parent)
    : QDialog(parent), logica_(std::make_unique<TErrosValidacao>(Alertas, ErroCompleto)) {
  setObjectName("frmErrosValidacao");
  setWindowTitle(Q("Erros de validação"));
  // Never wider or taller than the screen it opens on: long texts wrap.
  const QScreen* monitor = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect tela = monitor->availableGeometry();
  setMaximumSize(tela.size());
  resize(std::min(640, tela.width()), std::min(420, tela.height()));
  auto* layout = new QVBoxLayout(this);
  cabecalho_ = new QLabel(Q("Erros na Validação"), this);
  cabecalho_->setStyleSheet("QLabel { background: #c0392b; color: white; font-weight: bold; padding: 6px; }");
  vtErros_ = new QTreeWidget(this);
  vtErros_->setObjectName("vtErros");
  vtErros_->setColumnCount(2);
  vtErros_->setHeaderLabels({Q("Campo"), Q("Detalhes")});
  vtErros_->setColumnWidth(0, width() * 2 / 5);
  vtErros_->setWordWrap(true);
  vtErros_->setUniformRowHeights(false);
  vtErros_->setTextElideMode(Qt::ElideNone);
  vtErros_->header()->setStretchLastSection(true);
  vtErros_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  vtErros_->setItemDelegate(new TLinhasQuebradas(vtErros_));
  // Wrapping depends on the column width, so a resized column needs the heights measured again;
  // without this, rows would keep their old height.
  connect(vtErros_->header(), &QHeaderView::sectionResized, vtErros_, [this] { vtErros_->doItemsLayout(); });
  mmoErros_ = new QPlainTextEdit(this);
  mmoErros_->setObjectName("mmoErros");
  mmoErros_->setReadOnly(true);
  // The raw text holds long lines of XML without blanks.
  mmoErros_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->addWidget(cabecalho_);
  layout->addWidget(vtErros_);
  layout->addWidget(mmoErros_);
  const QIcon icone = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  for (const auto& no : logica_->Arvore()) {
    auto* item = new QTreeWidgetItem(vtErros_);
    AdicionarNo(no, item, icone);
  }
  mmoErros_->setPlainText(Q(logica_->Memo()));
  Mostrar();
}

TfrmErrosValidacao::~TfrmErrosValidacao() = default;

bool TfrmErrosValidacao::ArvoreVisivel() const { return logica_->ArvoreVisivel(); }

void TfrmErrosValidacao::Mostrar() {
  vtErros_->setVisible(logica_->ArvoreVisivel());
  mmoErros_->setVisible(!logica_->ArvoreVisivel());
}

// F10 is consumed here; other keys go on to QDialog, which keeps Escape closing the window.
void TfrmErrosValidacao::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F10) {
    logica_->AlternarVisao();
    Mostrar();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Blocks until the window closes. It has no parent, so the constructor sizes it by the primary
// screen.
void TfrmErrosValidacao::ShowErros(const std::string& Alertas, const std::string& /*Erros*/,
                                   const std::string& ErroCompleto) {
  TfrmErrosValidacao frm(Alertas, ErroCompleto);
  frm.exec();
}

}  // namespace app
