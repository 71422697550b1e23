/*
 * Two modal lookup dialogs over a logic object that holds the rows: TfrmConsNovos filters by one
 * box, TFrmConsNovo by a search mode and a text. Both prepare the logic with FormShow when shown
 * and release it with FormClose in done. Executa runs the dialog and returns true only if Escolhe
 * took a row; Sair and Escape give false. ConsultaPara wraps the second dialog for callers that
 * only want the chosen row delivered to a callback.
 */
#include "registry/frm_consulta.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/grid_model.h"
#include "platform/ui/data_grid.h"
#include "registry/frm_cad_novo.h"

namespace registry {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

class Maiusculas : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    // Upper-cases in place and accepts everything; the length is limited by setMaxLength.
    input = input.toUpper();
    return Acceptable;
  }
};

}  // namespace

// --- TfrmConsNovos -------------------------------------------------------------------

TfrmConsNovos::TfrmConsNovos(TConsNovosLogic& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
  setWindowTitle(Q(logic_.Config().caption));
  auto* raiz = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel(Q(logic_.Config().rotulo.empty() ? "Filtrar :" : logic_.Config().rotulo), this));
  filtro_ = new QLineEdit(this);
  filtro_->setObjectName("edtFiltro");
  filtro_->setValidator(new Maiusculas(filtro_));
  linha->addWidget(filtro_, 1);
  raiz->addLayout(linha);
  grade_ = new platform::ui::DataGrid(this);
  grade_->setObjectName("VisualizaConsulta");
  grade_->setModel(new platform::db::TDataSetGridModel(logic_.Dados(), logic_.Config().colunas, grade_));
  raiz->addWidget(grade_, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  auto* localizar = new QPushButton("Localizar", this);
  localizar->setObjectName("Button1");
  // Push buttons in a QDialog answer Enter by default; turning this off leaves Enter to the filter
  // box and the grid.
  localizar->setAutoDefault(false);
  botoes->addWidget(localizar);
  raiz->addLayout(botoes);
  connect(localizar, &QPushButton::clicked, this, &TfrmConsNovos::Escolhe);
  connect(grade_, &platform::ui::DataGrid::RowChosen, this, [this](int) { Escolhe(); });
  connect(filtro_, &QLineEdit::returnPressed, this, [this] { logic_.Filtra(filtro_->text().toStdString()); });
  connect(grade_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { logic_.VisualizaConsultaTitleClick(c); });
  resize(720, 420);
}

bool TfrmConsNovos::Executa(TConsNovosLogic& logic, QWidget* parent) {
  TfrmConsNovos janela(logic, parent);
  return janela.exec() == QDialog::Accepted;
}

void TfrmConsNovos::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  filtro_->clear();
  // Comes before LarguraFiltro is read, so the limit fits the state FormShow leaves.
  logic_.FormShow();
  // No longer than its column: what does not fit is refused as it is typed or pasted.
  if (const int l = logic_.LarguraFiltro(); l > 0) filtro_->setMaxLength(l);
  grade_->resizeColumnsToContents();
  filtro_->setFocus();
}

// Accepting, rejecting and Escape all end in done, so FormClose runs whichever way the dialog is
// left.
void TfrmConsNovos::done(int r) {
  logic_.FormClose();
  QDialog::done(r);
}

void TfrmConsNovos::Escolhe() {
  // When the logic takes no row the dialog stays open for another try.
  if (logic_.Escolhe()) accept();
}

void TfrmConsNovos::keyPressEvent(QKeyEvent* e) {
  // QLineEdit passes Enter on after emitting returnPressed. Stopping it here keeps the focus in
  // the filter box, where EnterAvanca would move it on.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == filtro_) return;
  if (e->key() != Qt::Key_Escape && EnterAvanca(this, e)) return;
  QDialog::keyPressEvent(e);
}

// --- TFrmConsNovo --------------------------------------------------------------------

TFrmConsNovo::TFrmConsNovo(TConsNovoLogic& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
  setWindowTitle(Q(logic_.Config().caption));
  auto* raiz = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("Consultar Por", this));
  combo_ = new QComboBox(this);
  combo_->setObjectName("ComboCons");
  for (const auto& m : logic_.Config().modos) combo_->addItem(Q(m));
  linha->addWidget(combo_);
  tipo_ = new QLabel(this);
  tipo_->setObjectName("LTipo");
  linha->addWidget(tipo_);
  texto_ = new QLineEdit(this);
  texto_->setObjectName("EdtCons");
  texto_->setValidator(new Maiusculas(texto_));
  texto_->installEventFilter(this);
  linha->addWidget(texto_, 1);
  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("BtnOK");
  ok->setAutoDefault(false);
  linha->addWidget(ok);
  raiz->addLayout(linha);
  grade_ = new platform::ui::DataGrid(this);
  grade_->setObjectName("DBGrid");
  grade_->setModel(new platform::db::TDataSetGridModel(logic_.Dados(), logic_.Config().colunas, grade_));
  grade_->installEventFilter(this);
  raiz->addWidget(grade_, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  auto* localizar = new QPushButton("&Localizar", this);
  localizar->setObjectName("BtnLocalizar");
  localizar->setAutoDefault(false);
  auto* sair = new QPushButton("&Sair", this);
  sair->setObjectName("BtnSair");
  sair->setAutoDefault(false);
  botoes->addWidget(localizar);
  botoes->addWidget(sair);
  raiz->addLayout(botoes);
  connect(combo_, &QComboBox::activated, this, &TFrmConsNovo::Modo);
  connect(texto_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_.SetEdtCons(t.toStdString()); });
  auto busca = [this] {
    // textEdited reports only what the user types, not the clear() in Modo, so the text is handed
    // over again before searching.
    logic_.SetEdtCons(texto_->text().toStdString());
    logic_.BtnOKClick();
    grade_->setFocus();
    grade_->resizeColumnsToContents();
    // The first hit is selected so that it can be chosen straight from the keyboard; an empty
    // result has no row to select.
    if (logic_.Dados().RecordCount() > 0) grade_->selectRow(0);
  };
  connect(ok, &QPushButton::clicked, this, busca);
  connect(texto_, &QLineEdit::returnPressed, this, busca);
  connect(localizar, &QPushButton::clicked, this, &TFrmConsNovo::Escolhe);
  connect(sair, &QPushButton::clicked, this, &QDialog::reject);
  connect(grade_, &platform::ui::DataGrid::RowChosen, this, [this](int) { Escolhe(); });
  resize(760, 440);
}

bool TFrmConsNovo::Executa(TConsNovoLogic& logic, QWidget* parent) {
  TFrmConsNovo janela(logic, parent);
  return janela.exec() == QDialog::Accepted;
}

// The same tag goes to the logic and to the destination, so the two agree when a row is chosen.
// The logic lives only for this call, so escolhida is tied to it no longer than that.
bool ConsultaPara(data::TDM& dm, TConfigConsNovo config, TTagConsulta tag, TDestinos::TRetorno escolhida,
                  QWidget* parent) {
  TConsNovoLogic c(dm, std::move(config));
  c.Tag = static_cast<int>(tag);
  c.Destinos.Liga(tag, std::move(escolhida));
  return TFrmConsNovo::Executa(c, parent);
}

void TFrmConsNovo::Modo(int m) {
  logic_.ComboConsChange(m);
  // The logic has the last word on the mode, so the list shows its answer and not m.
  // setCurrentIndex does not emit activated, so this does not call Modo again.
  combo_->setCurrentIndex(logic_.Modo());
  tipo_->setText(Q(logic_.LTipo()));
  texto_->clear();
  // As long as the mode's column, and no longer: what does not fit is refused as it is typed or pasted.
  const int l = logic_.LarguraTexto();
  // 32767 is Qt's own default length. Without it, moving from a mode limited to 14 to one with no
  // width would leave the box at 14.
  texto_->setMaxLength(l > 0 ? l : 32767);
}

void TFrmConsNovo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  logic_.FormShow();
  // Run once by hand so that the label and the length limit fit the starting mode before the user
  // picks one.
  Modo(logic_.Modo());
  combo_->setFocus();
}

void TFrmConsNovo::done(int r) {
  logic_.FormClose();
  QDialog::done(r);
}

void TFrmConsNovo::Escolhe() {
  if (logic_.Escolhe()) accept();
}

bool TFrmConsNovo::eventFilter(QObject* o, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
  auto* k = static_cast<QKeyEvent*>(e);
  if (o == texto_) {
    const QString t = k->text();
    // Only printable characters are tested, so Backspace, Enter and Ctrl combinations reach the
    // box. Pasted text does not pass through this test.
    if (!t.isEmpty() && t[0].isPrint() && !logic_.AceitaTecla(t[0].toLatin1())) return true;  // discarded
  } else if (o == grade_) {
    if (k->key() == Qt::Key_F2) {
      texto_->setFocus();
      return true;
    }
    const QString t = k->text();
    // A plain ASCII letter typed in the grid jumps within the rows. The logic moves the dataset
    // and the grid then shows that record; if it finds none, the grid handles the key itself.
    if (t.size() == 1 && t[0].isLetter() && t[0].unicode() < 128 && logic_.PulaParaLetra(t[0].toLatin1())) {
      grade_->ShowRow(logic_.Dados().RecNo());
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFrmConsNovo::keyPressEvent(QKeyEvent* e) {
  // After a search the focus is already on the grid, so Enter goes past this line and EnterAvanca
  // to QDialog, which finds no default button to press.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == texto_) return;
  if (e->key() != Qt::Key_Escape && EnterAvanca(this, e)) return;
  QDialog::keyPressEvent(e);
}

}  // namespace registry
