/*
 * Builds the CT-e window on the base registration form and ties its widgets to TEmissaoLogic,
 * where the data and rules live. The constructor lays out the tabs, while the field helpers bind
 * boxes to columns of QCTe through Ligacoes() and leave refresh closures in carrega_ and
 * botoesGrades_. Atualizado runs the first set and then decides which buttons, tabs and tax boxes
 * are open; AbreAbas closes the detail grids and reopens those of the chosen tab on the current
 * CT-e code. A grid dialog writes into the pending row of its child dataset and returns true for
 * the grid to post it. The lookups on the CT-e's own columns put the row into edit first and stop
 * when that did not succeed.
 */
#include "issuing/cte/emissao/frm_emissao.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/icms.h"
#include "platform/db/grid_model.h"
#include "platform/ui/campos.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/digitacao.h"
#include "platform/ui/ligacoes.h"
#include "platform/ui/lista.h"
#include "platform/ui/numeros.h"
#include "platform/ui/recusa.h"
#include "registry/fiscal/cad_cfop.h"
#include "registry/frm_consulta.h"
#include "registry/frota/cad_veiculos.h"
#include "registry/frota/frm_cons_rota.h"
#include "registry/pessoas/cad_cliente.h"
#include "registry/pessoas/cad_funcionario.h"
#include "registry/pessoas/frm_cad_cliente.h"

namespace app {

using platform::db::TDataSet;
using platform::db::TDataSetState;
using registry::TOpcao;
using registry::TTagConsulta;

namespace {
// The logic and the datasets speak std::string and the widgets QString; fromStdString reads the
// bytes as UTF-8, so accented names and captions survive the crossing.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

namespace {

// Enter moves on inside a grid dialog; on a button it presses it.
class TDialogoGrade : public QDialog {
public:
  using QDialog::QDialog;

protected:
  // EnterAvanca sees the key first and a true answer ends the matter. Passed on to QDialog, an
  // Enter typed in a text box would press the default button and close the dialog halfway through
  // the form.
  void keyPressEvent(QKeyEvent* e) override {
    if (registry::EnterAvanca(this, e)) return;
    QDialog::keyPressEvent(e);
  }
};

// A null column gives an empty box instead of a zero. An empty box is read back as null on
// "Salvar", so opening and saving a row does not turn missing amounts into 0.
QString TextoNumero(const platform::db::TValue& v) {
  if (v.IsNull()) return {};
  return platform::ui::MostraNumero(v.AsFloat(), platform::ui::TFormatoNumero{4, 15, true, 2});
}

// Text that is no date comes back as an invalid QDate, which the date writer tests with isValid().
QDate LeData(const QString& t) { return platform::ui::LeData(t).value_or(QDate()); }

}  // namespace

// Shows one box per entry of campos, filled from the current row of q, and on "Salvar" writes them
// back into that row. It does not post: true tells the grid that the row is ready, false that the
// clerk gave up. A refusal, by a box that cannot be read or by confere, shows the same dialog
// again with what was typed, so the call ends just by a complete row or by "Cancelar".
bool ExecutaDialogoGrade(QWidget* pai, const QString& caption, const std::vector<TCampoDialogo>& campos, TDataSet& q,
                         const TComportamentoDialogo& comportamento, const TConfereDialogo& confere,
                         const std::function<void(const QString&)>& recusa) {
  using TTipo = TCampoDialogo::TTipo;
  TDialogoGrade d(pai);
  d.setWindowTitle(caption);
  auto* form = new QFormLayout(&d);
  // One writer per entry of campos, in the same order. The save loop relies on this: the index of
  // the writer that failed also finds the caption and the box to report.
  std::vector<std::function<bool()>> grava;
  for (const auto& c : campos) {
    const auto valor = q.FieldByName(c.campo);
    // Without options the column gets a text box whose type sets its validator or mask; with
    // options it gets a combo that stores the value and shows the caption.
    if (c.opcoes.empty()) {
      auto* e = new QLineEdit(&d);
      e->setObjectName(Q(c.campo));
      form->addRow(c.caption, e);
      switch (c.tipo) {
        case TTipo::Texto:
          // A new row's own text ("TRANSPORTE") is typed over, not added to.
          if (q.State() == TDataSetState::dsInsert && !valor.AsString().empty())
            platform::ui::ValorPadrao(e, Q(valor.AsString()));
          else
            e->setText(Q(valor.AsString()));
          break;
        case TTipo::Numero:
          e->setText(TextoNumero(valor));
          // The validator filters characters and no more: "1.2.3" can be typed, and NumeroDigitado
          // judges it on "Salvar". A minus sign cannot be typed at all.
          e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.,]*"), e));
          break;
        case TTipo::Inteiro:
          e->setText(Q(valor.AsString()));
          e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
          break;
        case TTipo::Data:
          // With this mask an untouched box does not read as empty: its text still holds the two
          // slashes. The writer below strips them before asking whether a date was typed.
          e->setInputMask("99/99/9999");
          if (!valor.IsNull()) e->setText(valor.AsDate().toString("dd/MM/yyyy"));
          break;
      }
      // Runs on "Salvar", not while typing. It turns the text into a value and writes the column;
      // false means the text could not be read and this column was left as it was.
      grava.push_back([&q, e, c] {
        const auto t = e->text().trimmed();
        QVariant v;
        if (c.tipo == TTipo::Numero) {
          std::optional<double> n;
          // Empty text is accepted and leaves n without a value, so v stays null and the column is
          // cleared. False is kept for text that is no number or has too many digits.
          if (!NumeroDigitado(t.toStdString(), n)) return false;
          if (n) v = *n;
        } else if (c.tipo == TTipo::Data) {
          // "//" without its slashes is empty, so the date is stored as null. With "12//" the rest
          // is "12", which counts as typed and goes on to LeData.
          if (QString(t).remove('/').trimmed().isEmpty()) {
            v = QVariant();
          } else {
            const QDate dt = LeData(e->text());
            if (!dt.isValid()) return false;
            v = dt;
          }
        } else if (!t.isEmpty()) {
          // An empty text or integer box skips this assignment, so v stays null and the column
          // receives null instead of "" or 0.
          v = c.tipo == TTipo::Inteiro ? QVariant(t.toInt()) : QVariant(t);
        }
        q.SetFieldValue(c.campo, v);
        return true;
      });
    } else {
      auto* b = new QComboBox(&d);
      b->setObjectName(Q(c.campo));
      for (const auto& o : c.opcoes) b->addItem(Q(o.caption), Q(o.valor));
      // findData gives -1 for a null or for a value outside the options, and max turns that into
      // entry 0. A cargo row with a null UNIDADE therefore opens on "M3" and saves "M3" unless
      // another unit is chosen.
      b->setCurrentIndex(std::max(0, b->findData(Q(valor.AsString()))));
      form->addRow(c.caption, b);
      // Writes the option's stored value, not its caption. A combo cannot hold unreadable input,
      // so this writer has no failing case.
      grava.push_back([&q, b, campo = c.campo] {
        q.SetFieldValue(campo, b->currentData());
        return true;
      });
    }
  }
  auto* botoes = new QDialogButtonBox(&d);
  auto* salvar = botoes->addButton("Salvar", QDialogButtonBox::AcceptRole);
  salvar->setObjectName("btnSalvar");
  botoes->addButton("Cancelar", QDialogButtonBox::RejectRole)->setObjectName("btnCancelar");
  form->addRow(botoes);
  QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  // Called once the boxes exist and are filled, since the hook finds them by object name, which is
  // the column name. It comes before exec, so the changes it makes are in place when the dialog
  // appears.
  if (comportamento) comportamento(d);
  // Accepting only hides the dialog; the boxes live until d goes out of scope. Calling exec again
  // therefore brings it back with the typed text intact.
  for (;;) {
    if (d.exec() != QDialog::Accepted) return false;
    bool ok = true;
    // Stops at the first box that cannot be read. The columns before it are already in the pending
    // row, which does no harm because the next "Salvar" writes them all again from the boxes.
    for (size_t i = 0; i < grava.size() && ok; ++i) {
      if (!grava[i]()) {
        ok = false;
        // The box with the value that could not be read keeps the focus.
        auto* w = d.findChild<QLineEdit*>(Q(campos[i].campo));
        // Captions carry form punctuation that must not show in a message: " Valor :" is trimmed,
        // loses its colon and is trimmed again, leaving "Valor".
        const QString nome = campos[i].caption.trimmed().remove(':').trimmed();
        if (recusa && w)
          recusa(campos[i].tipo == TTipo::Data ? platform::ui::MsgDataInvalida(nome, w->text())
                                               : platform::ui::MsgNumeroInvalido(nome, w->text()));
        if (w) w->setFocus();
      }
    }
    // The check needs every column in the row, so it waits until all the writers have succeeded.
    // It answers with the column at fault, or with an empty string when the row can be kept.
    if (ok && confere) {
      // A value refused by its check keeps the dialog open on its box, with what was typed.
      const std::string campo = confere(q);
      if (!campo.empty()) {
        ok = false;
        // Looks for a QWidget and not a QLineEdit, because the refused column may be shown in a
        // combo.
        if (auto* w = d.findChild<QWidget*>(Q(campo))) w->setFocus();
      }
    }
    if (ok) return true;
  }
}

// Draws the picture for an image index chosen by IconesStatus, in code, so no image file is
// loaded. The pixmap starts transparent, and an index without a case, such as 4, stays so and
// shows nothing in the cell.
QPixmap ImagemStatusCte(int imagem) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QPen branca(Qt::white, 2);
  switch (imagem) {
    case 0:  // cancelled: a red disc with a cross
      g.setBrush(QColor(200, 30, 30));
      g.setPen(Qt::NoPen);
      g.drawEllipse(1, 1, 14, 14);
      g.setPen(branca);
      g.drawLine(5, 5, 11, 11);
      g.drawLine(11, 5, 5, 11);
      break;
    case 1:  // transmitted: a green disc with a tick
      g.setBrush(QColor(30, 150, 60));
      g.setPen(Qt::NoPen);
      g.drawEllipse(1, 1, 14, 14);
      g.setPen(branca);
      g.drawLine(4, 8, 7, 11);
      g.drawLine(7, 11, 12, 5);
      break;
    case 2:  // e-mailed: an envelope
      g.setBrush(QColor(40, 100, 200));
      g.setPen(Qt::NoPen);
      g.drawRect(1, 3, 14, 10);
      g.setPen(QPen(Qt::white, 1.5));
      g.drawLine(1, 3, 8, 9);
      g.drawLine(8, 9, 15, 3);
      break;
    case 3:  // not transmitted: a grey disc
      g.setBrush(QColor(150, 150, 150));
      g.setPen(QPen(QColor(90, 90, 90), 1));
      g.drawEllipse(2, 2, 12, 12);
      break;
    case 5: {  // key without protocol: a warning triangle
      g.setBrush(QColor(240, 190, 20));
      g.setPen(QPen(QColor(120, 90, 0), 1));
      const QPointF t[] = {{8, 1}, {15, 15}, {1, 15}};
      g.drawPolygon(t, 3);
      g.setPen(QPen(Qt::black, 2));
      g.drawLine(8, 6, 8, 10);
      g.drawPoint(8, 13);
      break;
    }
    default:
      break;
  }
  return p;
}

namespace {

// The list's " Status " cell: cleared, then the row's pictures.
class TDelegateStatus : public QStyledItemDelegate {
public:
  // Keeps a reference to the dataset, so the delegate must not outlive it. The grid passed as
  // parent deletes the delegate.
  TDelegateStatus(TDataSet& ds, QObject* pai) : QStyledItemDelegate(pai), ds_(ds) {}
  // Paints in two passes: first the ordinary cell without text, so the background and selection
  // stay in the style's look, then the pictures over it.
  void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& i) const override {
    QStyleOptionViewItem o(opcao);
    initStyleOption(&o, i);
    // The column's own value would otherwise be written underneath the pictures.
    o.text.clear();
    const QWidget* w = o.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
    // A repaint can arrive while the dataset is closed or already holds fewer rows than the view
    // knows. The cell then stays blank instead of reading past the end.
    if (!ds_.Active() || i.row() >= ds_.RecordCount()) return;
    // Reads the row being painted, not the current record, so painting the list does not move the
    // dataset.
    auto v = [&](const char* c) { return ds_.ValueAt(i.row(), ds_.FieldIndex(c)).AsString(); };
    for (const auto& ic : IconesStatus(v("JUSTIFICA_CANCEL"), v("ENVIO_STATUS_CANCELADO"), v("ENVIO_STATUS_TRANSMITIDA"),
                                       v("ENVIO_STATUS_EMAIL"), v("PROTOCOLO"), v("ENVIO_CHAVE")))
      p->drawPixmap(opcao.rect.left() + ic.x, opcao.rect.top() + 1, ImagemStatusCte(ic.imagem));
  }

private:
  TDataSet& ds_;
};

// A detail grid; the insurance grid's RES is worked out from RESPONSAVEL.
class TModeloGrade : public platform::db::TDataSetGridModel {
public:
  using TDataSetGridModel::TDataSetGridModel;
  // RES is worked out when it is displayed and never stored. Other columns, and roles other than
  // display, go to the base model.
  QVariant data(const QModelIndex& i, int papel) const override {
    if (i.isValid() && papel == Qt::DisplayRole && FieldOf(i.column()) == "RES") {
      auto& q = DataSet();
      const int c = q.FieldIndex("RESPONSAVEL");
      // A negative index means the dataset has no RESPONSAVEL column; the cell is then empty.
      return c < 0 ? QVariant() : QVariant(Q(ResSeguro(q.ValueAt(i.row(), c))));
    }
    return TDataSetGridModel::data(i, papel);
  }
};

// "Doc. Anteriores": the rows of one page plus an empty one at the end where
// the next document is typed.
class TModeloAnteriores : public platform::db::TDataSetGridModel {
public:
  // The electronic and the paper page each build one of these models on the same dataset,
  // l.Anteriores.Q(). The flag eletronico_ tells which page this one stands for.
  TModeloAnteriores(TEmissaoLogic& l, bool eletronico, std::vector<platform::db::TGridColumn> colunas, QObject* pai)
      : TDataSetGridModel(l.Anteriores.Q(), std::move(colunas), pai), l_(l), eletronico_(eletronico) {}

  // Both pages share one dataset, which holds the rows of one kind at a time. The model whose flag
  // differs from the logic's answers with no rows, so paper documents do not appear under the
  // electronic columns.
  bool Minha() const { return DataSet().Active() && l_.AnterioresEletronico() == eletronico_; }
  // With three stored documents the view has four rows: 0 to 2 are records and row 3 is the blank
  // one. A valid parent gets 0 because a table has no child rows.
  int rowCount(const QModelIndex& pai = QModelIndex()) const override {
    if (pai.isValid() || !Minha()) return 0;
    return DataSet().RecordCount() + 1;
  }
  QVariant data(const QModelIndex& i, int papel) const override {
    if (!i.isValid() || !Minha() || (papel != Qt::DisplayRole && papel != Qt::EditRole)) return {};
    auto& q = DataSet();
    const auto campo = FieldOf(i.column());
    // The row being typed is held as the dataset's pending row, so it is read with FieldByName
    // while the others come from ValueAt. With two records and an insert under way, rows 0 and 1
    // are stored and row 2 is the pending one. RecNo is compared with the view's row directly, so
    // it counts from zero here.
    const bool pendente = (q.State() == TDataSetState::dsInsert && i.row() == q.RecordCount()) ||
                          (q.State() == TDataSetState::dsEdit && i.row() == q.RecNo());
    // Stays null for the blank last row when no insert is pending, which makes its cells empty.
    platform::db::TValue v;
    if (pendente) v = q.FieldByName(campo);
    else if (i.row() < q.RecordCount()) v = q.ValueAt(i.row(), q.FieldIndex(campo));
    // Editors get the raw code, which they look up in their lists. The translations below are for
    // display alone.
    if (papel == Qt::EditRole) return v.AsVariant();
    if (v.IsNull()) return {};
    // A customer missing from clientes_ falls through to the last line and shows as the plain
    // code.
    if (campo == "COD_CLI") {
      for (const auto& [c, n] : clientes_)
        if (c == v.AsInteger()) return Q(n);
    }
    // A type in the list reads as its code, a dash and its name; one outside the list shows the
    // bare code, as with the customer.
    if (campo == "TP_DOC") {
      for (const auto& [c, n] : TiposDocAnt())
        if (c == v.AsInteger()) return Q(std::to_string(c) + " - " + n);
    }
    return Q(v.AsString());
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    auto f = TDataSetGridModel::flags(i);
    // ORDEM is part of the child table's key, so this model does not open it for typing.
    if (FieldOf(i.column()) != "ORDEM") f |= Qt::ItemIsEditable;
    return f;
  }
  // Hands the typed cell to the logic, which starts, edits or posts the row. It refuses roles
  // other than edit and a page that is not the one open.
  bool setData(const QModelIndex& i, const QVariant& v, int papel) override {
    if (papel != Qt::EditRole || !Minha()) return false;
    // AnteriorDigitado may post the row, so the count is taken first to tell a change within the
    // row from a longer list.
    const int antes = DataSet().RecordCount();
    // An editor left empty sends an empty string; it becomes a null so the column is cleared and
    // does not hold "".
    const bool ok = l_.AnteriorDigitado(i.row(), FieldOf(i.column()), v.isValid() && v.toString().isEmpty() ? QVariant() : v);
    // A row posted by its last column grows the list by itself; the rest
    // repaints.
    if (DataSet().RecordCount() == antes) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return ok;
  }
  // The names are kept in the model because data() looks them up for painted cells. They are read
  // when the page is built and again when a customer editor opens, which spares a query per
  // repaint.
  void LeClientes() { clientes_ = l_.ClientesAtivos(); }
  const std::vector<std::pair<int, std::string>>& Clientes() const { return clientes_; }

private:
  TEmissaoLogic& l_;
  bool eletronico_;
  std::vector<std::pair<int, std::string>> clientes_;
};

// The customer and type columns choose from their lists; the date is typed as
// a date.
class TDelegateAnteriores : public QStyledItemDelegate {
public:
  TDelegateAnteriores(TModeloAnteriores& m, QObject* pai) : QStyledItemDelegate(pai), m_(m) {}
  // Customer and type get combos whose items carry the code as data; the date gets a calendar
  // editor, and other columns keep the standard one.
  QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const auto campo = m_.FieldOf(i.column());
    if (campo == "COD_CLI" || campo == "TP_DOC") {
      auto* c = new QComboBox(pai);
      // The first entry is blank and carries a null, which is how a chosen customer or type can be
      // taken back.
      c->addItem({}, QVariant());
      if (campo == "COD_CLI") {
        m_.LeClientes();  // the list is read again as it drops down
        for (const auto& [cod, nome] : m_.Clientes()) c->addItem(Q(nome), cod);
      } else {
        for (const auto& [cod, nome] : TiposDocAnt()) c->addItem(Q(std::to_string(cod) + " - " + nome), cod);
      }
      return c;
    }
    if (campo == "DH_EMI") {
      auto* d = new QDateEdit(pai);
      d->setDisplayFormat("dd/MM/yyyy");
      d->setCalendarPopup(true);
      return d;
    }
    return QStyledItemDelegate::createEditor(pai, o, i);
  }
  void setEditorData(QWidget* e, const QModelIndex& i) const override {
    const QVariant v = i.data(Qt::EditRole);
    if (auto* c = qobject_cast<QComboBox*>(e)) {
      // Null and a code that is no longer listed both land on entry 0, the blank one. The value is
      // turned into an int because the items were added with int codes and the search compares
      // data.
      c->setCurrentIndex(std::max(0, c->findData(v.isNull() ? QVariant() : QVariant(v.toInt()))));
    } else if (auto* d = qobject_cast<QDateEdit*>(e)) {
      // QDateEdit cannot be empty, so a row without a date opens on today. Committing the editor
      // stores the date it shows.
      d->setDate(v.isNull() ? QDate::currentDate() : v.toDate());
    } else {
      QStyledItemDelegate::setEditorData(e, i);
    }
  }
  // The standard delegate would send the combo's visible text to the model. Taking currentData
  // sends the code, or the null of the blank entry.
  void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const override {
    if (auto* c = qobject_cast<QComboBox*>(e)) m->setData(i, c->currentData(), Qt::EditRole);
    else if (auto* d = qobject_cast<QDateEdit*>(e)) m->setData(i, d->date(), Qt::EditRole);
    else QStyledItemDelegate::setModelData(e, m, i);
  }

private:
  TModeloAnteriores& m_;
};

}  // namespace


// TDonoLogica has to be built before TfrmCadNovo, because the base form receives a reference to
// logica_. The body then builds the tabs from first to last, and the order matters: later code
// finds several of them by index.
TfrmEmissao::TfrmEmissao(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TDonoLogica(std::make_unique<TEmissaoLogic>(dm, ai)),
      TfrmCadNovo(*logica_, "Emissão de Conhecimento de Frete", parent), dm_(dm) {
  setObjectName("frmEmissao");
  auto& l = *logica_;
  // The base toolbar's "Alterar" and "Excluir" and the list's double click
  // go through this window's guards.
  if (auto* b = findChild<QToolButton*>("alterar")) {
    // A null receiver drops all the button's connections to clicked, the base form's included.
    // Without this a single click would run the base action as well and get past the guards in
    // alterarClick.
    disconnect(b, &QToolButton::clicked, nullptr, nullptr);
    connect(b, &QToolButton::clicked, this, [this] { logica_->alterarClick(); });
  }
  if (auto* b = findChild<QToolButton*>("excluir")) {
    disconnect(b, &QToolButton::clicked, nullptr, nullptr);
    connect(b, &QToolButton::clicked, this, [this] { logica_->excluirClick(); });
  }
  if (auto* g = findChild<platform::ui::DataGrid*>("VisualizaConsulta")) {
    // Same replacement for the list: a chosen row must go through VisualizaConsultaDblClick, where
    // a transmitted CT-e is stopped. The row number is ignored because the logic works on the
    // dataset's current record.
    disconnect(g, &platform::ui::DataGrid::RowChosen, nullptr, nullptr);
    connect(g, &platform::ui::DataGrid::RowChosen, this, [this](int) { logica_->VisualizaConsultaDblClick(); });
    // The row's state is always in sight: the pictures of the status cell.
    g->setItemDelegateForColumn(0, new TDelegateStatus(l.QCTe(), g));
    g->setColumnWidth(0, 100);
  }
  if (auto* barra = findChild<QToolBar*>()) {
    enviar_ = new QPushButton("Enviar", this);
    enviar_->setObjectName("btnEnvia2");
    visualizar_ = new QPushButton("Visualizar", this);
    visualizar_->setObjectName("btnVisualiza");
    estado_ = new QLabel(this);
    estado_->setObjectName("lblEstado");
    // The buttons and the state label go in at index 1 of the form's layout, right below its first
    // item, so they stand outside the list and edit pages and can be shown on either.
    auto* lay = qobject_cast<QBoxLayout*>(layout());
    auto* linha = new QHBoxLayout;
    linha->addWidget(enviar_);
    linha->addWidget(visualizar_);
    linha->addStretch();
    linha->addWidget(new QLabel("Situação:", this));
    linha->addWidget(estado_);
    if (lay) lay->insertLayout(1, linha);
    (void)barra;
  }
  connect(enviar_, &QPushButton::clicked, this, [this] { logica_->EnviarClick(); });
  connect(visualizar_, &QPushButton::clicked, this, [this] { logica_->VisualizarClick(); });

  // The tabs are added in this order: 0 Dados Gerais, 1 Expedidor/Recebedor/Tomador, 2 CT-e
  // Normal, 3 Serviços e Impostos, 4 Obs, 5 Rodoviário, 6 Aquaviário. Atualizado switches 5 and 6
  // by number, so a tab inserted before them shifts those indexes.
  paginas2_ = new QTabWidget(PaginaEdicao());
  paginas2_->setObjectName("Paginas2");
  if (auto* lay = qobject_cast<QBoxLayout*>(PaginaEdicao()->layout())) lay->addWidget(paginas2_);

  // Opens a titled group on a page. The Campo calls name no container, so their rows go to the
  // group opened last, and moving a call moves its box to another page.
  auto grupo = [this](QWidget* pagina, const QString& caption) {
    auto* g = Grupo(caption, pagina);
    pagina->layout()->addWidget(g);
    return g;
  };
  // "Dados Gerais"
  gerais_ = new QTabWidget(paginas2_);
  gerais_->setObjectName("pagDadosGerais");
  paginas2_->addTab(gerais_, "Dados Gerais");
  auto* dadosCte = Pagina(gerais_, "Dados CT-e");
  grupo(dadosCte, "Dados CT-e");
  CampoTexto("COD", "Código")->setReadOnly(true);
  CampoLista("FORMA_PAG", "Forma Pagamento", {{"0 - Pago", "0"}, {"1 - A Pagar", "1"}, {"2 - Outros", "2"}});
  ListaCodigo("CFOP", "CFOP", l.QCFOP(), "COD_CFO", {{"COD_CFO"}, {"NOME_CFO"}}, true, [this] { ConsultaCFOP(); });
  CampoTexto("SERIE", "Série")->setReadOnly(true);
  CampoTexto("NUMERO", "Número")->setReadOnly(true);
  CampoTexto("DH_EMI", "Data Emissão")->setReadOnly(true);
  CampoLista("MODO", "Tipo CT-e",
             {{"0 - Normal", "0"}, {"1 - Complemento", "1"}, {"2 - Anulacao", "2"}, {"3 - Substituto", "3"}});
  CampoLista("TIPO_SERVICO", "Tipo Serviço",
             {{"0 - Normal", "0"}, {"1 - Subcontratação", "1"}, {"2 - Redespacho", "2"},
              {"3 - Redespacho Intermediário", "3"}, {"4 - Serviço Vinculado a Multimodal", "4"}});
  auto* modelo = CampoLista("MODELO", "Modelo", {{"Rodoviário", "0"}, {"Aquaviário", "1"}});
  // The model decides whether the Rodoviário or the Aquaviário tab is shown, so choosing it calls
  // for a refresh at once.
  connect(modelo, &platform::ui::TComboLista::Escolhido, this, [this] { Atualiza(); });
  const TNomes municipio{{"DESCRICAO"}, {"DESCRICAO", "UF"}, {"CODIGO_MUNICIPIO"}};
  // Both municipality combos take their items from one dataset and are filled as they are built.
  // The false and the empty function mean that, unlike CFOP, they are not read again on drop-down
  // and have no F2 lookup.
  ListaCodigo("INI_IBGE", "Local de Início do Transporte", l.QMunicipios(), "CODIGO_MUNICIPIO", municipio, false, {});
  ListaCodigo("FIM_IBGE", "Local de Término do Transporte", l.QMunicipios(), "CODIGO_MUNICIPIO", municipio, false, {});
  CampoTexto("CHAVE_REF", "CT-e Referênciado", 44, {}, true);
  CampoData("CHAVE_REF_DH", "Data Emissão CTE Referênciado");
  CampoTexto("NFE_ANULACAO", "Chave da NFe de anulação", 44, {}, true);
  CampoRadio("REMETENTE", "Remetente", {{"Com Remetente", "0"}, {"Sem Remetente ( Redespacho intermediário )", "1"}});
  Parte(TTagConsulta::ClienteRemetente, "COD_REMETENTE", "Remetente");
  CampoRadio("COM_DESTINATARIO", "Destinatário",
             {{"Com Destinatário", "S"}, {"Sem Destinatário ( Redespacho intermediário )", "N"}});
  Parte(TTagConsulta::ClienteDestinatario, "COD_DESTINATARIO", "Destinatário");
  auto* complementares = new QTabWidget(gerais_);
  gerais_->addTab(complementares, "Dados Complementares");
  auto* fluxo = Pagina(complementares, "Previsão Fluxo de Carga");
  grupo(fluxo, "Previsão Fluxo de Carga");
  CampoTexto("INF_TRANSPORTE", "Informação Adincional do Transporte :", 160);
  CampoTexto("INF_SERVICO", "Informação Adicional do Serviço", 160);
  auto* rota = CampoTexto("FLUXO_ROTA", "Código Rota :", 0, {}, true);
  rota->setToolTip("F2: consulta de rotas");
  {
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto* b = new QPushButton("Consulta Rota", w);
    b->setObjectName("btnConsultaRota");
    b->setFocusPolicy(Qt::NoFocus);  // F2 reaches it from the route box
    rota_ = new QLabel(w);
    rota_->setObjectName("lblDetalheRota");
    h->addWidget(b);
    h->addWidget(rota_, 1);
    Linha({}, w);
    connect(b, &QPushButton::clicked, this, [this] { ConsultaRota(); });
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), rota);
    // The shortcut answers while the route box itself has the focus. F2 is used by many boxes of
    // this window, and a wider context would make them compete for the key.
    f2->setContext(Qt::WidgetShortcut);
    connect(f2, &QShortcut::activated, this, [this] { ConsultaRota(); });
    // The label is worked out on leaving the box and not at each keystroke, when the code is still
    // half typed.
    connect(rota, &QLineEdit::editingFinished, this, [this] { rota_->setText(Q(logica_->DetalheRota())); });
    // carrega_ runs at each Atualizado, so the button follows the row into and out of edit without
    // a handler of its own.
    carrega_.push_back([this, b] { b->setEnabled(Editando()); });
  }
  auto* entrega = Pagina(complementares, "Previsão de Entrega");
  grupo(entrega, "Previsão de Entrega");
  CampoRadio("PREVISAO_ENTREGA", " Previsão de Entrega ( DATA ) ",
             {{"Sem data definida", "0"}, {"Na data", "1"}, {"Até a data", "2"}, {"A partir da data", "3"},
              {"No periodo", "4"}});
  CampoData("PERIODO_INI", "Data Inicial");
  CampoData("PERIODO_FIM", "Data Final");
  CampoRadio("PREV_HORA_ENTREGA", " Previsão de Entrega ( HORA ) ",
             {{"Sem hora definida", "0"}, {"No horário", "1"}, {"Até o horário", "2"}, {"A partir do horário", "3"},
              {"No intervalo de tempo", "4"}});
  CampoData("PERIODO_HORA_INI", "Hora Inicial", true);
  CampoData("PERIODO_HORA_FIM", "Hora Final", true);
  connect(complementares, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 0) rota_->setText(Q(logica_->DetalheRota()));
  });
  auto* retirada = Pagina(gerais_, "Dados Retirada");
  grupo(retirada, "Dados Retirada");
  CampoCheck("RETIRA", "Receber retirada no Aeroporto, Filial, Porto ou Estação de Destino?", "S", "N");
  CampoTexto("RETIRA_DETALHE", "Detalhes", 160);
  // Coming back to "Dados Complementares" does not change the inner tab's index, so the handler
  // above stays silent. This one covers that case, when the route page (index 0) is the one that
  // comes into view.
  connect(gerais_, &QTabWidget::currentChanged, this, [this, complementares](int i) {
    if (i == 1 && complementares->currentIndex() == 0) rota_->setText(Q(logica_->DetalheRota()));
  });
  // "Expedidor/Recebedor/Tomador"
  auto* partes = Pagina(paginas2_, "Expedidor/Recebedor/Tomador");
  grupo(partes, "Partes");
  CampoRadio("COM_EXPEDIDOR", "Expedidor", {{"Com Expedidor", "1"}, {"Sem Expedidor", "0"}});
  Parte(TTagConsulta::ClienteExpedidor, "COD_EXPEDIDOR", "Expedidor");
  CampoRadio("COM_RECEBEDOR", "Recebedor", {{"Com Recebedor", "1"}, {"Sem Recebedor", "0"}});
  Parte(TTagConsulta::ClienteRecebedor, "COD_RECEBEDOR", "Recebedor");
  CampoRadio("COM_TOMADOR", "Tomador",
             {{"Remetente", "0"}, {"Expedidor", "1"}, {"Recebedor", "2"}, {"Destinatário", "3"}, {"Outro", "4"}});
  Parte(TTagConsulta::ClienteTomador, "COD_TOMADOR", "Tomador");
  CampoRadio("LOCAL_ENTREGA_DIFERENTE", "Local de Entrega",
             {{"Local de Entrega Diferente do Destinatário", "1"}, {"Entregar ao Destinatário", "0"}});
  Parte(TTagConsulta::ClienteLocalEntrega, "COD_LOCAL_ENTREGA", "Local de Entrega");
  // "CT-e Normal"
  auto* normal = new QTabWidget(paginas2_);
  normal->setObjectName("pagCteNormal");
  paginas2_->addTab(normal, "CT-e Normal");
  auto* cargaPag = Pagina(normal, "Inf. Carga");
  grupo(cargaPag, "Carga");
  CampoNumero("CARGA_VALOR", "Valor da Carga :");
  CampoTexto("CARGA_PRODUTO_PRED", "Produto Predominante :", 60);
  CampoTexto("CARGA_OUTRAS_CARAC", "Outras Caracteristicas :", 30);
  using TTipo = TCampoDialogo::TTipo;
  // No column list is given here, so PaginaGrade shows one grid column per dialog field.
  cargaPag->layout()->addWidget(PaginaGrade(
      l.Carga, "Quantidades da Carga",
      {{"UNIDADE", "Unidade de Medida :",
        {{"M3", "M3"}, {"KG", "KG"}, {"TON", "TON"}, {"UNIDADE", "UNIDADE"}, {"LITROS", "LITROS"}, {"MMBTU", "MMBTU"}}},
       {"DESCRICAO", "Descrição da Medida :", {}},
       {"QUANTIDADE", "Quantidade :", {}, TTipo::Numero}},
      {}, [](QDialog& d) {
        // Choosing a unit names the measure after it.
        auto* u = d.findChild<QComboBox*>("UNIDADE");
        // The connection below uses activated, which fires for a choice made by the user and not
        // for setCurrentIndex. Filling the combo from code cannot replace a description already
        // stored.
        auto* desc = d.findChild<QLineEdit*>("DESCRICAO");
        if (u && desc)
          QObject::connect(u, &QComboBox::activated, desc, [u, desc](int) { platform::ui::ValorPadrao(desc, u->currentText()); });
      }));
  docs_ = new QTabWidget(normal);
  docs_->setObjectName("pagDocumentos");
  normal->addTab(docs_, "Inf. Documentos");
  // The three document pages are built on the same grid object, l.Notas, each with its own fields.
  // What that dataset holds depends on the type set when the page is shown.
  docs_->addTab(PaginaGrade(l.Notas, "Nota Fiscal CT-e",
                            {{"NF_ROMANEIO", "Romaneio :", {}},
                             {"NF_PEDIDO", "Pedido :", {}},
                             {"NF_MODELO", " Modelo :", {{"[01] NF Modelo 01/1A e Avulsa", "1"}, {"[04] NF de produtor", "4"}}},
                             {"NF_SERIE", "Série :", {}},
                             {"NF_NUM_DOC", "Número :", {}},
                             {"NF_DATA_EMISSAO", "Data Emissão :", {}, TTipo::Data},
                             {"NF_BC_ICMS", "BC. ICMS :", {}, TTipo::Numero},
                             {"NF_ICMS", "ICMS :", {}, TTipo::Numero},
                             {"NF_BC_ST", "BC. ICMS ST. :", {}, TTipo::Numero},
                             {"NF_ST", "ICMS ST. :", {}, TTipo::Numero},
                             {"NF_V_PROD", "Valor dos Produtos :", {}, TTipo::Numero},
                             {"NF_VALOR", "Valor da NF :", {}, TTipo::Numero},
                             {"NF_CFOP", "CFOP :", {}, TTipo::Inteiro},
                             {"NF_PESO", "Peso :", {}, TTipo::Numero},
                             {"NF_PIN", "PIN :", {}, TTipo::Inteiro},
                             {"NF_RETIRA", "Cliente Local Retirada :", {}, TTipo::Inteiro}},
                            {{"NF_MODELO", "Modelo"}, {"NF_SERIE", "Série"}, {"NF_NUM_DOC", "Número"},
                             {"NF_DATA_EMISSAO", "Data Emissão"}, {"NF_VALOR", "Valor da NF"}, {"NF_CFOP", "CFOP"},
                             {"NF_PESO", "Peso"}, {"NF_RETIRA", "Cliente Local Retirada"}},
                            [this](QDialog& d) { ComportamentoNota(d); }),
                "Notas Fiscais");
  docs_->addTab(PaginaGrade(l.Notas, "Nota Fiscal Eletrônica do CT-e",
                            {{"NFE_CHAVE", "Chave :", {}}, {"NFE_PIN", "Pin :", {}, TTipo::Inteiro}}),
                "NF-es");
  docs_->addTab(PaginaGrade(l.Notas, "Outros Documentos CT-e",
                            {{"OUT_TIPO", " Tipo : ", {{"[00] Declaração", "0"}, {"[10] Dutoviário", "10"}, {"[99] Outros", "99"}}},
                             {"OUT_DESCRICAO", "Descrição :", {}},
                             {"OUT_NUM_DOC", "Número :", {}},
                             {"OUT_DATA", "Data :", {}, TTipo::Data},
                             {"OUT_VALOR", "Valor :", {}, TTipo::Numero}},
                            {}, [](QDialog& d) {
                              // The description is typed only for "[99] Outros".
                              auto* t = d.findChild<QComboBox*>("OUT_TIPO");
                              auto* desc = d.findChild<QLineEdit*>("OUT_DESCRICAO");
                              if (!t || !desc) return;
                              // The handler follows later choices, and the direct call after it
                              // sets the state for the type the row was opened with. For example,
                              // "10" leaves the description closed and "99" opens it.
                              auto liga = [t, desc] { desc->setEnabled(t->currentData().toString() == "99"); };
                              QObject::connect(t, &QComboBox::currentIndexChanged, desc, liga);
                              liga();
                            }),
                "Outros Documentos");
  // The page index is the document type: 0 notas fiscais, 1 NF-es, 2 others. The type is set
  // before the grid is reopened, since the query is run with it, and the buttons are refreshed
  // last because reopening changes their state. A negative index, which means no page, counts as
  // 0.
  connect(docs_, &QTabWidget::currentChanged, this, [this](int i) {
    logica_->Notas.SetNfTipo(i < 0 ? 0 : i);
    logica_->AbrirGrade(logica_->Notas);
    for (auto& b : botoesGrades_) b();
  });
  // The dialog edits RESPONSAVEL as a digit while the grid shows RES, the text that TModeloGrade
  // derives from it. The column lists differ for that reason.
  normal->addTab(PaginaGrade(l.Seguro, "Inf Seguro",
                             {{"RESPONSAVEL", " Responsável pelo Seguro ",
                               {{"0- Remetente", "0"}, {"1- Expedidor", "1"}, {"2 - Recebedor", "2"}, {"3 - Destinatário", "3"},
                                {"4 - Emitente do CT-e", "4"}, {"5 - Tomador de Serviço", "5"}}},
                              {"NOME_SEGURADORA", "* Nome da Seguradora : ", {}},
                              {"NUMERO_APOLICE", "* Número da apólice :", {}},
                              {"NUMERO_AVERBACAO", "Número da averbação :", {}},
                              {"VALOR_CARGA", "Valor da Carga", {}, TTipo::Numero}},
                             {{"RES", "Responsável"}, {"NOME_SEGURADORA", "Nome da Seguradora"},
                              {"NUMERO_APOLICE", "Número da apólice"}, {"NUMERO_AVERBACAO", "Número da averbação"},
                              {"VALOR_CARGA", "Valor da Carga"}}),
                 "Inf. Seguro");
  normal->addTab(PaginaGrade(l.Perigosos, "Produtos Perigosos",
                             {{"CLASSE", "Classe de Risco :", {}}, {"NUMERO_ONU", "Número da ONU :", {}},
                              {"GRUPO_EMBALAGEM", "Grupo de Embalagem :", {}}, {"PONTO_FULGOR", "Ponto de Fulgor :", {}},
                              {"NOME_APROPRIADO", "Nome Apropriado :", {}},
                              {"QUANTIDADE_POR_PROD", "Quantidade total por produto :", {}},
                              {"TIPO_VOLUMES", "Quantidade e Tipos de Volumes :", {}}}),
                 "Produtos Perigosos");
  normal->addTab(PaginaGrade(l.VeiculosNovos, "Veiculos Novos ",
                             {{"CHASSI", "Chassi : ", {}}, {"COD_COR", "Cód Cor :", {}}, {"COR", "Descrição da Cor :", {}},
                              {"COD_MARCA", "Cód Marca/Modelo :", {}},
                              {"VALOR_UNITARIO", "Valor Unitário :", {}, TTipo::Numero},
                              {"FERTE_UNITARIO", "Frete Unitário :", {}, TTipo::Numero}}),
                 "Veiculos Novos");
  anteriores_ = new QTabWidget(normal);
  anteriores_->setObjectName("pagDocAnteriores");
  normal->addTab(anteriores_, "Doc. Anteriores");
  // The electronic page must stay first: the handlers take index 0 as electronic and 1 as paper.
  anteriores_->addTab(PaginaAnteriores(true), "Eletrônicos");
  anteriores_->addTab(PaginaAnteriores(false), "Papel");
  connect(anteriores_, &QTabWidget::currentChanged, this, [this](int i) { logica_->AbrirAnteriores(i == 0); });
  // The indexes follow the addTab calls above: 1 is "Inf. Documentos" and 5 is "Doc. Anteriores".
  // The documents start on the notas fiscais page each time they are entered, and the previous
  // documents are reopened for whichever inner page is showing.
  connect(normal, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 1) docs_->setCurrentIndex(0);
    if (i == 5) logica_->AbrirAnteriores(anteriores_->currentIndex() == 0);
  });
  // "Serviços e Impostos"
  auto* servicos = Pagina(paginas2_, "Serviços e Impostos");
  servicos->layout()->addWidget(PaginaGrade(l.Servicos, "Serviços CTe",
                                            {{"DESCRICAO", "Descrição :", {}}, {"VALOR", "Valor :", {}, TTipo::Numero}},
                                            {}, [](QDialog& d) {
                                              // The text is selected as the dialog opens, so the
                                              // first key typed replaces it.
                                              if (auto* e = d.findChild<QLineEdit*>("DESCRICAO")) {
                                                e->setFocus();
                                                e->selectAll();
                                              }
                                            }));
  grupo(servicos, "Impostos");
  CampoNumero("VALOR_PRESTACAO", "Total da Prestação :", true);
  {
    std::vector<TOpcao> cst;
    // OpcoesCstCte gives value then text, while TOpcao takes the caption first, hence the swap.
    for (const auto& [v, t] : OpcoesCstCte()) cst.push_back({t, v});
    auto* c = CampoLista("CST", "CST", cst);
    connect(c, &platform::ui::TComboLista::Escolhido, this, [this](const QVariant& chave) {
      // The logic takes the CST first; the refresh then reads CamposImpostos and opens the boxes
      // that this CST allows.
      logica_->CstEscolhido(chave.toString().toStdString());
      Atualiza();
    });
  }
  // These five boxes are kept with their column names because Atualizado opens and closes them by
  // CST, beyond the usual rule of being in edit.
  impostos_.push_back({"PC_RED_BC", CampoNumero("PC_RED_BC", "% Red. BC")});
  impostos_.push_back({"BC", CampoNumero("BC", "Base de Cálculo")});
  impostos_.push_back({"P_ICMS", CampoNumero("P_ICMS", "% ICMS")});
  impostos_.push_back({"V_ICMS", CampoNumero("V_ICMS", "Valor ICMS")});
  impostos_.push_back({"V_CRED", CampoNumero("V_CRED", "Valor Crédito")});
  CampoNumero("VALOR_RECEBER", "Valor a Receber :", true);
  {
    auto* b = new QPushButton("Calcula ICMS", this);
    b->setObjectName("btnCalculaICMS");
    Linha({}, b);
    connect(b, &QPushButton::clicked, this, [this] {
      // CalculaIcmsClick answers false when the row is not in edit; nothing was worked out then,
      // so nothing is redrawn.
      if (logica_->CalculaIcmsClick()) Atualiza();
    });
    carrega_.push_back([this, b] { b->setEnabled(Editando()); });
  }
  CampoTexto("INF_AD_ICMS", "Informações Adicionais do ICMS", 1000);
  {
    // Put together by hand and not with CampoNumero, so that label and box share one parent and
    // AbreAbas can hide both with a single setVisible.
    seguro_ = new QWidget(this);
    seguro_->setObjectName("pnlSeguro");
    auto* h = new QHBoxLayout(seguro_);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel("Valor Seguro:", seguro_));
    auto* e = new platform::ui::TEditNumero("Valor Seguro", FormatoValor("VALOR_SEGURO"), seguro_);
    e->setObjectName("edtVALOR_SEGURO");
    h->addWidget(e, 1);
    Linha({}, seguro_);
    LigaNumero(e, "VALOR_SEGURO", false);
  }
  // "Obs"
  auto* obs = new QTabWidget(paginas2_);
  paginas2_->addTab(obs, "Obs");
  auto* geral = Pagina(obs, "Observações Gerais");
  grupo(geral, "Observações Gerais");
  CampoTexto("OBS", "Observações Gerais", 2000);
  obs->addTab(PaginaGrade(l.ObsFisco, "Observação do Fisco", {{"COMPOS", "Identificação :", {}}, {"TEXTO", "Texto :", {}}}),
              "Observações de Interesse do Fisco");
  obs->addTab(PaginaGrade(l.ObsContribuinte, "Observações do Contribuinte",
                          {{"CAMPOS", "Identificação :", {}}, {"TEXTO", "Texto :", {}}}),
              "Observaçoes de Interesse do Contribuinte");
  // "Rodoviário"
  auto* rodo = new QTabWidget(paginas2_);
  rodo->setObjectName("pagRodoviario");
  paginas2_->addTab(rodo, "Rodoviário");
  auto* rg = Pagina(rodo, "Gerais");
  grupo(rg, "Gerais");
  CampoTexto("RNTRC", "RNTRC :", 0, {}, true);
  CampoData("DATA_PREVISTA_ENTREGA", "Data Prevista de Entrega :");
  CampoTexto("CIOT", "CIOT :", 0, {}, true);
  CampoRadio("LOTACAO", " Indicador de Lotação : ", {{"Não", "0"}, {"Sim", "1"}});
  // Vehicles and drivers are picked from a lookup and not typed, so these two pages have "Novo"
  // and "Excluir" but no dialog and no "Alterar".
  rodo->addTab(PaginaConsulta(l.Veiculos, {{"COD_VEICULO", "Código"}, {"PLACA", "Placa"}, {"RENAVAM", "Renavam"}},
                              [this] { ConsultaVeiculo(); }),
               "Veículos");
  rodo->addTab(PaginaConsulta(l.Motoristas, {{"COD_FUNCIONARIO", "Código"}, {"NOME_FUN", "Nome"}, {"CPF_FUN", "CPF"}},
                              [this] { ConsultaMotorista(); }),
               "Motoristas");
  rodo->addTab(PaginaGrade(l.ValePedagio, "Vale Pedágio",
                           {{"CNPJ_FORN", "CNPJ Fornecedor do Vale :", {}},
                            {"NUMERO_COMPROVANTE", "Número do Comprovante :", {}},
                            {"CNPJ_PAG", "CNPJ Res pelo Pagamento :", {}},
                            {"VALOR", "Valor :", {}, TTipo::Numero}}),
               "Vale Pedágio");
  // "Aquaviário"
  auto* aqua = Pagina(paginas2_, "Aquaviário");
  aqua->setObjectName("pagAquaviario");
  grupo(aqua, "Aquaviário");
  CampoNumero("AQUA_VPREST", "Valor da Prestação");
  CampoNumero("AQUA_VAFRMM", "Valor do AFRMM");
  CampoTexto("AQUA_NUM_BOOKING", "Número do Booking", 10);
  CampoTexto("AQUA_CONTROLE", "Número de Controle", 10);
  CampoTexto("AQUA_NAVIO", "Navio", 60);
  CampoTexto("AQUA_NUM_VIAGEM", "Número da Viagem", 10);
  CampoTexto("AQUA_IRIN", "IRIN", 10);
  CampoTexto("AQUA_PORTO_EMBARQUE", "Porto de Embarque", 60);
  CampoTexto("AQUA_PROTO_TRANSBORDO", "Porto de Transbordo", 60);
  CampoTexto("AQUA_PORTO_DESTINO", "Porto de Destino", 60);
  CampoRadio("AQUA_DIRECAO", " Direção ", {{"Norte", "N"}, {"Leste", "L"}, {"Sul", "S"}, {"Oeste", "O"}});
  CampoRadio("AQUA_TIPO_NAV", " Tipo de Navegação ", {{"0 - Interior", "0"}, {"1 - Cabotagem", "1"}});
  aqua->layout()->addWidget(PaginaGrade(l.Balsas, "Balsas", {{"BALSA", "Identificação da Balsa :", {}}}));

  // Leaving "Dados Gerais" with a new row saves it, so the grids have a code;
  // each tab's grids follow the current CT-e.
  connect(paginas2_, &QTabWidget::currentChanged, this, [this](int i) {
    // The save has to come before AbreAbas. CodCte() is 0 while a new row has no code, and the
    // grids opened with 0 would stay closed on the very tab the clerk asked for.
    if (i != 0) logica_->SaiPrimeiraAba();
    AbreAbas();
    Atualizado();  // "Enviar" stands on "Dados Gerais", also when a save sends the tabs back there
  });
  // The list or the edit page chosen by its tab, as by the toolbar.
  connect(Paginas(), &QTabWidget::currentChanged, this, [this](int) { Atualizado(); });
  // Called by the logic after a save, a cancel or a move to another row. findChildren goes through
  // the nested tabs too, so the inner pages return to their first one along with paginas2_. A tab
  // already at 0 emits no signal, so its handler does not run.
  l.PaginasReset = [this] {
    for (auto* abas : PaginaEdicao()->findChildren<QTabWidget*>()) abas->setCurrentIndex(0);
  };
  // Last on purpose: by now the closures are registered and the widgets exist, so this first
  // refresh sets the whole window.
  Atualizado();
}

// Brings the detail grids in line with the chosen tab. Grids of other tabs are left closed, so
// they hold no rows of a CT-e that is no longer current. A CT-e without a code leaves the chosen
// grids closed as well.
void TfrmEmissao::AbreAbas() {
  auto& l = *logica_;
  // Must come before the loop: it posts a previous document still being typed, and the loop then
  // closes the grid that row belongs to.
  l.AnteriorSai();
  for (auto* g : l.Grades()) g->Fechar();
  // The page is told by its caption, so the texts below have to match those given to addTab in the
  // constructor. A caption changed in one place alone leaves its grids closed.
  const auto t = paginas2_->tabText(paginas2_->currentIndex());
  if (t == "CT-e Normal") {
    // Its first page, the cargo, comes first.
    if (auto* normal = paginas2_->findChild<QTabWidget*>("pagCteNormal")) normal->setCurrentIndex(0);
    for (auto* g : {&l.Carga, &l.Seguro, &l.Perigosos, &l.VeiculosNovos}) l.AbrirGrade(*g);
    // One dataset serves three pages, so the type is taken from the page now showing before the
    // grid opens. max turns the -1 of an empty tab widget into 0.
    l.Notas.SetNfTipo(std::max(0, docs_->currentIndex()));
    l.AbrirGrade(l.Notas);
    l.AbrirAnteriores(anteriores_->currentIndex() <= 0);
  } else if (t == "Serviços e Impostos") {
    l.AbrirGrade(l.Servicos);
    // Asked when the tab is shown, so the insurance panel follows the company's setting at that
    // moment.
    seguro_->setVisible(l.MostraSeguro());
  } else if (t == "Obs") {
    l.AbrirGrade(l.ObsFisco);
    l.AbrirGrade(l.ObsContribuinte);
  } else if (t == "Rodoviário") {
    for (auto* g : {&l.ValePedagio, &l.Veiculos, &l.Motoristas}) l.AbrirGrade(*g);
  } else if (t == "Aquaviário") {
    l.AbrirGrade(l.Balsas);
  }
  // Opening and closing changed what the grids' buttons may do; this sets them all once at the
  // end.
  for (auto& b : botoesGrades_) b();
}

// The listeners hold pointers to buttons that are deleted with the form. This body runs before the
// base classes are destroyed, so logica_ and its datasets are still alive and RemoveListener can
// be called on them.
TfrmEmissao::~TfrmEmissao() {
  // The grids' datasets outlive these buttons.
  for (auto& [ds, id] : ouvintes_) ds->RemoveListener(id);
}

// Adds a party's code box, its lookup button and its name label. The code is checked in two
// places, on leaving the box and at the save, and both go through toma, so the two agree on what
// is refused.
void TfrmEmissao::Parte(TTagConsulta tag, const std::string& campo, const QString& caption) {
  auto* e = CampoTexto(campo, caption, 0, {}, true);
  e->setObjectName(Q("cxDBCod_" + campo));
  e->setToolTip("F2: consulta de clientes");
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), e);
  f2->setContext(Qt::WidgetShortcut);
  connect(f2, &QShortcut::activated, this, [this, tag] { ConsultaParte(tag); });
  // A code no active customer has is marked in the box, which keeps it (the
  // party emptied re-shows the box); the focus stays where the clerk put it.
  auto toma = [this, tag, e] {
    const QString texto = e->text();
    if (logica_->ParteDigitada(tag, texto.toStdString())) return true;
    // setText resets the modified flag of a QLineEdit, so the next line sets it again. The check
    // at the save skips an unmodified box and would otherwise let the refused code pass.
    e->setText(texto);
    e->setModified(true);  // still to be refused by the save
    platform::ui::RecusaNaCaixa(e, Q(TEmissaoLogic::ParteNaoCadastrada(tag)));
    return false;
  };
  connect(e, &QLineEdit::editingFinished, this, [this, toma] {
    // The box also signals on losing focus while the row is just being browsed; nothing may be
    // written then.
    if (Editando()) toma();
  });
  // A code still in its box when the row is saved is checked as on leaving
  // it; the save refuses one no active customer has.
  Ligacoes().Controle(e, {}, {}, [this, tag, e, toma]() -> std::optional<QString> {
    // toma() stands last because it writes to the row: an untouched box, or a row not in edit,
    // ends the test before it. No value means the save may go on.
    if (!e->isModified() || !Editando() || toma()) return std::nullopt;
    return Q(TEmissaoLogic::ParteNaoCadastrada(tag));
  });
  auto* w = new QWidget(this);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  auto* b = new QPushButton("Consultar " + caption, w);
  b->setObjectName(Q("btnCons_" + campo));
  b->setFocusPolicy(Qt::NoFocus);  // F2 reaches it from the code edit
  // The party's name beside its code, so a mistyped code shows at once.
  auto* nome = new QLabel(w);
  nome->setObjectName(Q("lblNome_" + campo));
  h->addWidget(b);
  h->addWidget(nome, 1);
  Linha({}, w);
  connect(b, &QPushButton::clicked, this, [this, tag] { ConsultaParte(tag); });
  // Refreshes the name from the code in the row and not from the text in the box. A row with no
  // party, or a closed dataset, clears the label.
  carrega_.push_back([this, nome, campo] {
    auto& q = logica_->QCTe();
    const auto cod = q.Active() ? q.FieldByName(campo).AsString() : std::string();
    if (cod.empty()) {
      nome->clear();
      return;
    }
    // Looking a code up for the first time creates an empty entry, which is then filled by a
    // query. A name once found is reused for as long as the window lives, while a code that gave
    // no name is asked again at the next refresh.
    auto& n = nomes_[cod];
    if (n.empty()) n = logica_->NomeCliente(cod);
    nome->setText(Q(n));
  });
}

// The tag says which party is wanted, and Destinos() maps it to the matching column of QCTe, so
// this one method serves the six party boxes. If the row could not be put into edit, the lookup
// does not open and no choice is lost.
void TfrmEmissao::ConsultaParte(TTagConsulta tag) {
  logica_->AntesConsultaParte();
  if (!Editando()) return;
  registry::TConsNovoLogic cons(dm_, registry::ConfigConsCli());
  cons.Tag = static_cast<int>(tag);
  cons.Destinos = logica_->Destinos();
  registry::TFrmConsNovo::Executa(cons, this);
  // Runs whether or not a customer was chosen, because the row may have entered edit in the
  // meantime.
  Atualiza();
}

// Unlike the party lookup it sets its own destination, so the chosen code goes through
// CodigoEscolhido, the same way as one picked in the combo.
void TfrmEmissao::ConsultaCFOP() {
  logica_->AntesConsultaParte();
  if (!Editando()) return;
  registry::TConsNovoLogic cons(dm_, registry::ConfigConsCFOP(), &dm_.QCFOP());
  cons.Tag = static_cast<int>(TTagConsulta::CFOPCTe);
  cons.Destinos.Liga(TTagConsulta::CFOPCTe, [this](const TDataSet& r) {
    logica_->CodigoEscolhido("CFOP", r.FieldByName("COD_CFO").AsInteger());
  });
  registry::TFrmConsNovo::Executa(cons, this);
  Atualiza();
}

// This lookup returns true for a choice and leaves it as the current record of the routes dataset,
// from where RotaEscolhida takes it. Nothing is read from that dataset when the answer is false.
void TfrmEmissao::ConsultaRota() {
  logica_->AntesConsultaParte();
  if (!Editando()) return;
  if (registry::ConsultaRota(dm_, this)) logica_->RotaEscolhida();
  Atualiza();
  // The route label is not among the carrega_ closures, so it is set here by hand.
  rota_->setText(Q(logica_->DetalheRota()));
}

// A chosen vehicle is written straight into the child table, so the CT-e must already have a code
// and the grid must be open. The CT-e row itself is not put into edit. InsereVeiculo runs from
// inside Executa, when the choice is made.
void TfrmEmissao::ConsultaVeiculo() {
  if (logica_->CodCte() <= 0 || !logica_->Veiculos.Q().Active()) return;
  registry::TConsNovosLogic cons(dm_.TRPrinc(), registry::ConfigConsVeiculos(data::iEmp));
  cons.Tag = static_cast<int>(TTagConsulta::VeiculoCTe);
  cons.Destinos.Liga(TTagConsulta::VeiculoCTe,
                     [this](const TDataSet& r) { logica_->InsereVeiculo(r.FieldByName("COD").AsInteger()); });
  registry::TfrmConsNovos::Executa(cons, this);
  for (auto& b : botoesGrades_) b();
}

// Works as ConsultaVeiculo does and under the same conditions, with the staff lookup and COD_FUN
// as the code passed on.
void TfrmEmissao::ConsultaMotorista() {
  if (logica_->CodCte() <= 0 || !logica_->Motoristas.Q().Active()) return;
  registry::TConsNovosLogic cons(dm_.TRPrinc(), registry::ConfigConsFuncionario());
  cons.Tag = static_cast<int>(TTagConsulta::FuncionarioCTe);
  cons.Destinos.Liga(TTagConsulta::FuncionarioCTe,
                     [this](const TDataSet& r) { logica_->InsereMotorista(r.FieldByName("COD_FUN").AsInteger()); });
  registry::TfrmConsNovos::Executa(cons, this);
  for (auto& b : botoesGrades_) b();
}

// Adds a lookup button and a name line to the note dialog, under the pick-up customer's code. It
// is handed over as the dialog's hook, and without the NF_RETIRA box or a form layout it changes
// nothing.
void TfrmEmissao::ComportamentoNota(QDialog& d) {
  auto* e = d.findChild<QLineEdit*>("NF_RETIRA");
  auto* form = qobject_cast<QFormLayout*>(d.layout());
  if (!e || !form) return;
  int linha = 0;
  QFormLayout::ItemRole papel{};
  // NF_RETIRA is the sixteenth field, so its row is 15 and the new line goes in at 16, pushing
  // "Salvar" and "Cancelar" down to 17. Asking the layout for the row keeps this right when fields
  // are added.
  form->getWidgetPosition(e, &linha, &papel);
  auto* w = new QWidget(&d);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  auto* b = new QPushButton("Consultar", w);
  b->setObjectName("btnConsRetira");
  // Push buttons in a QDialog are auto-default, which would let Enter open the lookup in place of
  // pressing "Salvar".
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);  // F2 reaches it from the code box
  auto* nome = new QLabel(w);
  nome->setObjectName("lblNomeRetira");
  h->addWidget(b);
  h->addWidget(nome, 1);
  form->insertRow(linha + 1, QString(), w);
  e->setToolTip("F2: consulta de clientes");
  auto mostra = [this, e, nome] { nome->setText(Q(logica_->NomeCliente(e->text().toStdString()))); };
  mostra();
  connect(e, &QLineEdit::editingFinished, nome, mostra);
  // The choice is the note's pick-up customer; the CT-e's recipient stays.
  auto consulta = [this, &d, e, mostra] {
    registry::TConsNovoLogic cons(dm_, registry::ConfigConsCli());
    cons.Tag = static_cast<int>(TTagConsulta::ClienteDestinatario);
    // The choice lands in the box and not in the row. It reaches NF_RETIRA through the box's
    // writer on "Salvar", so "Cancelar" still drops it.
    cons.Destinos.Liga(TTagConsulta::ClienteDestinatario,
                       [e](const TDataSet& r) { e->setText(Q(r.FieldByName("COD_CLI").AsString())); });
    registry::TFrmConsNovo::Executa(cons, &d);
    // setText does not emit editingFinished, so the name has to be refreshed by hand after a
    // choice.
    mostra();
  };
  connect(b, &QPushButton::clicked, &d, consulta);
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), e);
  f2->setContext(Qt::WidgetShortcut);
  connect(f2, &QShortcut::activated, &d, consulta);
}

// Builds a combo of codes filled from a dataset and binds it to an integer column. releDescendo
// makes it read the list again at each drop-down, and f2, when given, opens a lookup. The lists
// are captured by reference, so they must outlive the combo.
QComboBox* TfrmEmissao::ListaCodigo(const std::string& campo, const QString& caption, TDataSet& lista,
                                    const std::string& chave, const TNomes& nomes, bool releDescendo,
                                    std::function<void()> f2) {
  auto* c = new platform::ui::TComboLista(this);
  c->setObjectName(Q("cb" + campo));
  c->setMaxVisibleItems(20);
  // Long names must not widen the page: the list shows them whole.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(40);
  c->view()->setMinimumWidth(500);
  Linha(caption, c);
  auto enche = [c, &lista, chave, nomes] { c->Enche(platform::ui::ItensDe(lista, "DESC_MOST", chave, nomes), true); };
  enche();
  if (releDescendo)
    c->AntesDeDescer = [&lista, enche] {
      // Closing and opening runs the query again, so codes registered since then appear. FetchAll
      // brings in the remaining rows before the items are built from them.
      lista.Close();
      lista.Open();
      lista.FetchAll();
      enche();
    };
  if (f2) {
    c->setToolTip("F2: consulta");
    auto* atalho = new QShortcut(QKeySequence(Qt::Key_F2), c);
    // Wider than the context of the plain boxes, because the focus can sit in a child widget of
    // the combo.
    atalho->setContext(Qt::WidgetWithChildrenShortcut);
    connect(atalho, &QShortcut::activated, this, f2);
  }
  platform::ui::TCampo f;
  f.nome = campo;
  f.le = [this, campo] {
    auto& q = logica_->QCTe();
    const auto v = q.Active() ? q.FieldByName(campo) : platform::db::TValue();
    // A null gives an empty value and not 0, so a row without a code is not taken for one whose
    // code is zero.
    return v.IsNull() ? QVariant() : QVariant(v.AsInteger());
  };
  // The write goes through the logic and not straight to the column, so whatever depends on the
  // code is handled in one place.
  f.grava = [this, campo](const QVariant& v) { logica_->CodigoEscolhido(campo, v.toInt()); };
  f.gravavel = [this] { return Editando(); };
  Ligacoes().Lista(c, f);
  return c;
}

platform::ui::TFormatoNumero TfrmEmissao::FormatoValor(const std::string& campo) {
  // What the logic takes: rates three whole digits, values thirteen, two decimals.
  const bool taxa = campo == "PC_RED_BC" || campo == "P_ICMS";
  // The column name alone decides: "P_ICMS" gets three whole digits, "CARGA_VALOR" thirteen. A new
  // rate column has to be added to the test above or it will accept thirteen.
  return {2, taxa ? 3 : 13, false, 2};
}

// Binds a number box to its column with a reader, a writer and the conditions for writing. It is
// apart from CampoNumero because the insurance box is laid out by hand and needs the same binding.
void TfrmEmissao::LigaNumero(platform::ui::TEditNumero* e, const std::string& campo, bool somenteLeitura) {
  platform::ui::TCampo c;
  c.nome = campo;
  c.le = [this, campo] {
    auto& q = logica_->QCTe();
    const auto v = q.Active() ? q.FieldByName(campo) : platform::db::TValue();
    return v.IsNull() ? QVariant() : QVariant(v.AsFloat());
  };
  // The taxes follow as the values are typed; the box being typed keeps its text.
  c.grava = [this, e, campo](const QVariant& v) {
    // The logic receives the typed text and reads it itself, with an empty string to clear the
    // column. It refuses text that is no number, and then the row keeps its value and the window
    // is not redrawn.
    if (logica_->ValorDigitado(campo, v.isNull() ? std::string() : e->text().toStdString())) Atualiza();
  };
  // A read-only total shows what the row holds but is never a source of it.
  c.gravavel = [this, e] { return Editando() && !e->isReadOnly(); };
  c.proposto = [this] { return Editando(); };
  c.novo = [this] { return logica_->QCTe().State() == TDataSetState::dsInsert; };
  Ligacoes().Numero(e, c);
  // A read-only box stays enabled while browsing so that its figure remains legible; the others
  // open when the row is in edit.
  carrega_.push_back([this, e, somenteLeitura] { e->setEnabled(somenteLeitura || Editando()); });
}

QLineEdit* TfrmEmissao::CampoNumero(const std::string& campo, const QString& caption, bool somenteLeitura) {
  // The caption is cleaned for use in messages, so "Total da Prestação :" becomes "Total da
  // Prestação"; the form itself shows it as given.
  auto* e = new platform::ui::TEditNumero(caption.trimmed().remove(':').trimmed(), FormatoValor(campo), this);
  e->setObjectName(Q("edt" + campo));
  e->setReadOnly(somenteLeitura);
  Linha(caption, e);
  LigaNumero(e, campo, somenteLeitura);
  return e;
}

// Makes a date box or, with hora, a time box, on the same reader and writer. The date editor
// brings its own checks, while the time box is a masked line edit whose checks are written out
// below.
QLineEdit* TfrmEmissao::CampoData(const std::string& campo, const QString& caption, bool hora) {
  const QString nome = caption.trimmed().remove(':').trimmed();
  auto le = [this, campo, hora] {
    auto& q = logica_->QCTe();
    const auto v = q.Active() ? q.FieldByName(campo) : platform::db::TValue();
    if (v.IsNull()) return QVariant();
    return hora ? QVariant(v.AsVariant().toTime()) : QVariant(v.AsDate());
  };
  auto grava = [this, campo](const QVariant& v) {
    auto& q = logica_->QCTe();
    if (v.isNull()) q.SetField(campo, nullptr);
    else q.SetFieldValue(campo, v);
    Atualiza();
  };
  if (!hora) {
    auto* e = new platform::ui::TEditData(nome, this);
    e->setObjectName(Q("edt" + campo));
    Linha(caption, e);
    Ligacoes().Data(e, {campo, le, grava, [this] { return Editando(); }});
    return e;
  }
  // A time: "99:99", written once whole; half typed or impossible, refused at the save.
  auto* e = new QLineEdit(this);
  e->setObjectName(Q("edt" + campo));
  e->setInputMask("99:99");
  Linha(caption, e);
  // Has three answers. No value at all means the text is no time, as with "25:10"; a value holding
  // null means an empty box, where the mask leaves just ":"; otherwise it holds the time, as with
  // "08:30".
  auto lida = [e]() -> std::optional<QVariant> {
    if (QString(e->text()).remove(':').trimmed().isEmpty()) return QVariant();
    const QTime h = QTime::fromString(e->text(), "HH:mm");
    if (!h.isValid()) return std::nullopt;
    return QVariant(h);
  };
  // textEdited fires for typing and not for setText, so filling the box from the row does not
  // write back to it. Text that is not yet a time is left alone here and judged at the save.
  connect(e, &QLineEdit::textEdited, this, [this, e, lida, grava](const QString&) {
    if (!Editando()) return;
    if (const auto v = lida()) Ligacoes().Grava(e, [&] { grava(*v); });
  });
  Ligacoes().Controle(
      e, campo,
      [e, le] {
        const QVariant v = le();
        const QString t = v.isNull() ? QString() : v.toTime().toString("HH:mm");
        // setText moves the cursor to the end and resets the modified flag, so it is skipped when
        // the text is already right. Otherwise each refresh would disturb the clerk while typing.
        if (e->text() != t) e->setText(t);
      },
      [this, e, nome, lida, le, grava]() -> std::optional<QString> {
        if (!e->isModified()) return std::nullopt;
        // The incomplete mask is tested before the time itself, so "08:" gets the message about a
        // half typed value and "25:10" the one about an impossible time.
        if (platform::ui::MascaraIncompleta(*e)) return platform::ui::MsgIncompleto(nome, e->text());
        const auto v = lida();
        if (!v) return platform::ui::MsgHoraInvalida(nome, e->text());
        // A whole time was normally stored while it was typed, so the row is written again just
        // when it differs. The null test tells an emptied box from a stored time.
        if (v->isNull() != le().isNull() || v->toTime() != le().toTime()) Ligacoes().Grava(e, [&] { grava(*v); });
        return std::nullopt;
      });
  return e;
}

// Builds a page with three buttons over a grid, all acting on g. The same field list feeds the
// dialog and, when no columns are given, the grid. The closures hold g by reference, so it must
// outlive the page; g belongs to the logic, which is destroyed after the widgets.
QWidget* TfrmEmissao::PaginaGrade(TGradeCte& g, const QString& caption, std::vector<TCampoDialogo> campos,
                                  std::vector<platform::db::TGridColumn> colunas, TComportamentoDialogo comportamento) {
  auto* w = new QWidget(this);
  auto* lay = new QVBoxLayout(w);
  auto* barra = new QHBoxLayout;
  auto* novo = new QPushButton("Novo", w);
  auto* alterar = new QPushButton("Alterar", w);
  auto* excluir = new QPushButton("Excluir", w);
  for (auto* b : {novo, alterar, excluir}) barra->addWidget(b);
  barra->addStretch();
  lay->addLayout(barra);
  // Each dialog field becomes a column headed by its trimmed caption.
  if (colunas.empty())
    for (const auto& c : campos) colunas.push_back({c.campo, c.caption.trimmed().toStdString()});
  auto* grade = new platform::ui::DataGrid(w);
  auto* modelo = new TModeloGrade(g.Q(), colunas, grade);
  grade->setModel(modelo);
  lay->addWidget(grade);
  auto dialogo = [this, &g, caption, campos, comportamento](TDataSet& q) {
    // A new service starts as "TRANSPORTE"; an edited one keeps its text.
    if (q.UpdateTable() == "CTE_SERVICOS" && q.State() == TDataSetState::dsInsert) q.SetField("DESCRICAO", "TRANSPORTE");
    // When Dialogo is set it takes the place of the dialog on screen and receives the same pending
    // row. g.Confere is read at the click and not when the page is built, so a check assigned
    // later still counts.
    return Dialogo ? Dialogo(caption, q)
                   : ExecutaDialogoGrade(this, caption, campos, q, comportamento, g.Confere, [this](const QString& m) {
                       logica_->AI().Inform(m.toStdString(), "Murvalta", data::TDialogKind::Info);
                     });
  };
  // The grid object decides: its buttons are off while it is closed and on while its rows are
  // being browsed.
  auto botoes = [&g, novo, alterar, excluir] {
    for (auto* b : {novo, alterar, excluir}) b->setEnabled(g.BotoesLigados());
  };
  connect(novo, &QPushButton::clicked, this, [this, &g, dialogo, botoes] {
    // The result is not used: saved, refused or cancelled, the buttons and the window are
    // refreshed in the same way.
    g.Novo(dialogo);
    botoes();
    Atualiza();
  });
  connect(alterar, &QPushButton::clicked, this, [this, &g, dialogo, botoes] {
    g.Alterar(dialogo);
    botoes();
    Atualiza();
  });
  connect(excluir, &QPushButton::clicked, this, [this, &g, botoes] {
    g.Excluir();
    botoes();
    Atualiza();
  });
  // Enter or a double click on a row changes it.
  connect(grade, &platform::ui::DataGrid::RowChosen, alterar, [alterar](int) {
    if (alterar->isEnabled()) alterar->click();
  });
  // The dataset also changes without these buttons, as when AbreAbas opens or closes it, and the
  // listener keeps them in step. It skips the notice that comes before a change, when the state is
  // still the old one. The id is kept so the destructor can remove it.
  ouvintes_.push_back({&g.Q(), g.Q().AddListener([botoes](platform::db::TDataSetChange, bool before, int, int) {
                         if (!before) botoes();
                       })});
  // Kept for the callers that refresh all the grids' buttons together. The three pages on Notas
  // each add their own closure, since each has its own buttons.
  botoesGrades_.push_back(botoes);
  botoes();
  return w;
}

// The lookup twin of PaginaGrade: "Novo" runs the given lookup, which inserts the row by itself,
// so there is no dialog and nothing to alter.
QWidget* TfrmEmissao::PaginaConsulta(TGradeCte& g, std::vector<platform::db::TGridColumn> colunas,
                                     std::function<void()> consulta) {
  auto* w = new QWidget(this);
  auto* lay = new QVBoxLayout(w);
  auto* barra = new QHBoxLayout;
  auto* novo = new QPushButton("Novo", w);
  novo->setToolTip("F2: consulta");
  auto* excluir = new QPushButton("Excluir", w);
  barra->addWidget(novo);
  barra->addWidget(excluir);
  barra->addStretch();
  lay->addLayout(barra);
  auto* grade = new platform::ui::DataGrid(w);
  grade->setModel(new platform::db::TDataSetGridModel(g.Q(), std::move(colunas), grade));
  lay->addWidget(grade);
  auto botoes = [&g, novo, excluir] {
    for (auto* b : {novo, excluir}) b->setEnabled(g.BotoesLigados());
  };
  connect(novo, &QPushButton::clicked, this, [consulta, botoes] {
    consulta();
    botoes();
  });
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), w);
  f2->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f2, &QShortcut::activated, novo, [novo] {
    // F2 presses the button instead of calling the lookup, so it is held back whenever "Novo" is
    // off.
    if (novo->isEnabled()) novo->click();
  });
  connect(excluir, &QPushButton::clicked, this, [this, &g, botoes] {
    g.Excluir();
    botoes();
    Atualiza();
  });
  ouvintes_.push_back({&g.Q(), g.Q().AddListener([botoes](platform::db::TDataSetChange, bool before, int, int) {
                         if (!before) botoes();
                       })});
  botoesGrades_.push_back(botoes);
  botoes();
  return w;
}

// One page of previous documents, typed straight into the table with no dialog. Both pages share
// the logic's Anteriores grid and differ in their columns: the electronic one asks for a key, the
// paper one for type, series, number and date. The last column of each is the one that posts the
// row.
QWidget* TfrmEmissao::PaginaAnteriores(bool eletronico) {
  auto* w = new QWidget(this);
  auto* lay = new QVBoxLayout(w);
  std::vector<platform::db::TGridColumn> colunas{{"ORDEM", "Ordem"}, {"COD_CLI", "Cliente"}};
  if (eletronico) {
    colunas.push_back({"CHAVE", "Chave"});
  } else {
    for (auto c : std::initializer_list<platform::db::TGridColumn>{
             {"TP_DOC", "Tipo Documento"}, {"SERIE", "Série"}, {"NUMERO", "Número"}, {"DH_EMI", "Data Emis."}})
      colunas.push_back(c);
  }
  auto* grade = new QTableView(w);
  grade->setObjectName(eletronico ? "gridAnterioresEletronicos" : "gridAnterioresPapel");
  auto* modelo = new TModeloAnteriores(*logica_, eletronico, colunas, grade);
  // Read before the model is attached, so the first rows already show customer names and not
  // codes.
  modelo->LeClientes();
  grade->setModel(modelo);
  // setItemDelegate does not take ownership; the grid is passed as parent so that it deletes the
  // delegate.
  grade->setItemDelegate(new TDelegateAnteriores(*modelo, grade));
  // A click or a key is enough to open a cell, which lets documents be typed one after another.
  grade->setEditTriggers(QAbstractItemView::AllEditTriggers);
  grade->horizontalHeader()->setStretchLastSection(true);
  grade->setColumnWidth(1, 260);
  lay->addWidget(new QLabel(eletronico ? "Digite a chave na última linha; cada chave começa a linha seguinte."
                                       : "Digite os documentos na última linha; a data de emissão começa a linha seguinte.",
                            w));
  lay->addWidget(grade);
  // Leaving the row being typed posts it.
  connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual, const QModelIndex& antes) {
            // Moving sideways within a row keeps it pending, and an invalid previous index means
            // no row was left. A real change of row posts what was typed or drops an untouched
            // row.
            if (antes.isValid() && atual.row() != antes.row()) logica_->AnteriorSai();
          });
  return w;
}

QWidget* TfrmEmissao::Pagina(QTabWidget* abas, const QString& caption) {
  auto* p = new QWidget(abas);
  // The layout installs itself on the page, where the callers reach it through layout().
  new QVBoxLayout(p);
  abas->addTab(p, caption);
  return p;
}

// Brings the window in line with the row after a change of record, state or page. It reads from
// the logic and writes to the widgets, so it can be run as often as needed.
void TfrmEmissao::Atualizado() {
  // The label is made early in the constructor; a refresh asked for before that has no widgets to
  // work on.
  if (!estado_) return;
  auto& l = *logica_;
  // These come first because they open the number boxes for any row in edit. The loop at the end
  // then narrows the tax boxes to what the CST allows, and in the opposite order that restriction
  // would be undone.
  for (auto& c : carrega_) c();
  estado_->setText(TextoEstadoCte(l.Estado()));
  enviar_->setEnabled(l.EnviaLigado());
  // The page shown, whether the toolbar or its tab chose it.
  const int pagina = Paginas()->currentIndex();
  // Page 0 is the list and page 1 the edit page. "Enviar" shows on the list and, on the edit page,
  // on "Dados Gerais" alone; "Visualizar" belongs to the edit page.
  visualizar_->setVisible(pagina == 1);
  enviar_->setVisible(pagina == 0 || paginas2_->currentIndex() == 0);
  const bool rodo = l.Rodoviario();
  // One of the two transport tabs is shown at a time: with the Rodoviário model tab 5 is on and
  // tab 6 off, otherwise the reverse.
  paginas2_->setTabVisible(5, rodo);
  paginas2_->setTabEnabled(5, rodo);
  paginas2_->setTabVisible(6, !rodo);
  paginas2_->setTabEnabled(6, !rodo);
  // The tax edits that the row's CST opens.
  const auto campos = l.CamposImpostos();
  // The reduction and the credit have flags of their own, while BC, P_ICMS and V_ICMS open
  // together. A row that is only being browsed has all the flags off, so the five boxes are
  // closed.
  for (auto& [campo, w] : impostos_) {
    bool on = campos.BaseAliquotaImposto;
    if (campo == "PC_RED_BC") on = campos.Reducao;
    else if (campo == "V_CRED") on = campos.Credito;
    w->setEnabled(on);
  }
}

}  // namespace app
