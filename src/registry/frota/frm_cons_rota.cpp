/*
 * Shows the rows of TDM.QRotas in a grid, filters them and lets the user pick one. TConsRotaLogic
 * does the filtering and positioning; the dialog passes it the text, the clicked column or the row
 * index, then redraws with Lista. ConsultaRota runs the whole cycle and tells the caller whether a
 * row was taken.
 */
#include "registry/frota/frm_cons_rota.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/dm.h"
#include "platform/ui/digitacao.h"

namespace registry {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TfrmConsRota::TfrmConsRota(TConsRotaLogic& l, data::TDM& dm, QWidget* parent) : QDialog(parent), l_(l), dm_(dm) {
  setObjectName("frmConsRota");
  setWindowTitle("Consulta de Rotas");
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel("Filtrar :", this));
  filtro_ = new QLineEdit(this);
  filtro_->setObjectName("edtFiltro");
  v->addWidget(filtro_);
  grade_ = new QTreeWidget(this);
  grade_->setObjectName("VisualizaConsulta");
  grade_->setRootIsDecorated(false);
  QStringList cab;
  // Lista fills its cells from the same Colunas() order, so a clicked section number is also the
  // index of the column.
  for (const auto& c : TConsRotaLogic::Colunas()) cab << Q(c.caption);
  grade_->setHeaderLabels(cab);
  grade_->header()->setSectionsClickable(true);  // a click picks the search column
  v->addWidget(grade_);
  auto* loc = new QPushButton("Localizar", this);
  loc->setObjectName("Button1");
  loc->setAutoDefault(false);
  v->addWidget(loc);
  // Enter in the filter searches; it must not press "Localizar".
  connect(filtro_, &QLineEdit::returnPressed, this, [this] {
    // Typed for another column, longer than this one holds: said in the box.
    if (const int l = l_.LarguraFiltro(); l > 0 && filtro_->text().size() > l)
      return platform::ui::RecusaTextoLongo(filtro_, l);
    l_.Filtra(filtro_->text().toStdString());
    filtro_->setText(Q(l_.edtFiltro));
    Lista();
  });
  // The box takes what the search column holds.
  auto limita = [this] { platform::ui::LimitaCaixa(filtro_, l_.LarguraFiltro()); };
  connect(grade_->header(), &QHeaderView::sectionClicked, this, [this, limita](int c) {
    l_.VisualizaConsultaTitleClick(c);
    limita();
  });
  connect(loc, &QPushButton::clicked, this, [this] { Escolhe(); });
  // A double click or Enter on a row.
  connect(grade_, &QTreeWidget::itemActivated, this, [this] { Escolhe(); });
  setTabOrder(filtro_, grade_);
  setTabOrder(grade_, loc);
  resize(800, 400);
  // FormShow comes before limita and Lista, which read the search column's width and the rows of
  // QRotas.
  l_.FormShow();
  limita();
  Lista();
}

// Grid items are in dataset order, so the item's index is the row number. Without a current item,
// or when Localizar returns false, the dialog stays open.
void TfrmConsRota::Escolhe() {
  auto* it = grade_->currentItem();
  if (it && l_.Localizar(grade_->indexOfTopLevelItem(it))) accept();
}

// The loop leaves QRotas past its last row, so the choice has to be positioned again by index in
// Escolhe.
void TfrmConsRota::Lista() {
  grade_->clear();
  auto& q = dm_.QRotas();
  for (q.First(); !q.Eof(); q.Next()) {
    QStringList linha;
    for (const auto& c : TConsRotaLogic::Colunas()) linha << Q(q.FieldByName(c.field).AsString());
    new QTreeWidgetItem(grade_, linha);
  }
  if (grade_->topLevelItemCount() > 0) grade_->setCurrentItem(grade_->topLevelItem(0));
}

// FormClose runs after a choice and after a cancel alike.
bool ConsultaRota(data::TDM& dm, QWidget* parent) {
  TConsRotaLogic cons(dm);
  TfrmConsRota dlg(cons, dm, parent);
  const bool escolhida = dlg.exec() == QDialog::Accepted;
  cons.FormClose();
  return escolhida;
}

}  // namespace registry
