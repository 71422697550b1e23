/*
 * Builds the rows that report windows share and moves values between their boxes and the derived
 * window's logic. LinhaPeriodo and LinhaBotoes create the widgets Roda uses, so both must have run
 * before a report is started. Leaving a code box reads the screen, runs the window's handler,
 * shows the answer and then moves the focus. "Visualizar" and "Imprimir" both go through Roda,
 * which stops at a code marked as refused and otherwise reads the screen and calls Executa.
 */
#include "registry/frm_relatorio.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/ui/aplicacao.h"
#include "platform/ui/recusa.h"
#include "registry/frm_cad_novo.h"
#include "shell/dialogos/ask_inform.h"

namespace registry {

namespace {

// A period box that takes a date typed whole, as "01/12/2026", "01122026" or
// "1/2/2026", wherever a click left the caret: the first digit after a click
// or the focus starts again at the day, and a slash typed just after a
// section filled itself is the one the box already passed.
class TDataPeriodo : public QDateEdit {
public:
  explicit TDataPeriodo(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    setCalendarPopup(true);
  }

protected:
  void focusInEvent(QFocusEvent* e) override {
    inicio_ = true;
    QDateEdit::focusInEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    inicio_ = true;
    QDateEdit::mousePressEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    const QString t = e->text();
    const bool digito = t.size() == 1 && t[0].isDigit();
    // With 15/03/2026 shown and the caret in the year, a first digit 0 goes to the day instead of
    // the year.
    if (digito && inicio_) {
      setCurrentSection(DaySection);
      setSelectedSection(DaySection);
    }
    // Keys that give no text, such as the arrows, leave the fresh start pending, so a digit typed
    // after them still goes to the day.
    if (!t.isEmpty()) inicio_ = false;
    // The flag is cleared with the slash it swallows, so a second slash in a row reaches the base
    // class.
    if (t == QLatin1String("/") && avancou_) {
      avancou_ = false;
      e->accept();
      return;
    }
    // Typing "01" makes the base class step from day to month, which shows as a changed index. The
    // year is the last section, so filling it leaves the index and the flag alone.
    const int antes = currentSectionIndex();
    QDateEdit::keyPressEvent(e);
    avancou_ = digito && currentSectionIndex() != antes;
  }

private:
  bool inicio_ = true, avancou_ = false;
};

}  // namespace

TfrmRelatorio::TfrmRelatorio(app::IAskInform& ai, QWidget* parent) : QDialog(parent), ai_(ai) {}

// The derived report's parts are gone by now.
TfrmRelatorio::~TfrmRelatorio() { platform::ui::DesligaFilhos(this); }

QHBoxLayout* TfrmRelatorio::LinhaPeriodo(QFormLayout* f) {
  auto* periodo = new QHBoxLayout;
  ini_ = new TDataPeriodo(this);
  ini_->setObjectName("edtDataIni");
  fim_ = new TDataPeriodo(this);
  fim_->setObjectName("edtDataFim");
  periodo->addWidget(ini_);
  periodo->addWidget(new QLabel("A", this));
  periodo->addWidget(fim_);
  f->addRow("Período", periodo);
  return periodo;
}

TfrmRelatorio::TLinhaBusca TfrmRelatorio::LinhaBusca(QFormLayout* f, const QString& caption, const char* objCodigo,
                                                     const QString& permitidos) {
  auto* h = new QHBoxLayout;
  TLinhaBusca l;
  l.codigo = new QLineEdit(this);
  l.codigo->setObjectName(objCodigo);
  // `permitidos` goes into the brackets unescaped, so a range such as 0-9 works. The "*" keeps an
  // empty box acceptable; Qt holds editingFinished back for text the validator does not accept.
  l.codigo->setValidator(new QRegularExpressionValidator(QRegularExpression("[" + permitidos + "]*"), l.codigo));
  l.codigo->setMaximumWidth(90);
  l.botao = new QPushButton("...", this);
  l.botao->setAutoDefault(false);
  l.nome = new QLineEdit(this);
  l.nome->setReadOnly(true);
  l.nome->setFocusPolicy(Qt::NoFocus);
  h->addWidget(l.codigo);
  h->addWidget(l.botao);
  h->addWidget(l.nome, 1);
  f->addRow(caption, h);
  // The lookup's choice takes the place of a code refused.
  connect(l.botao, &QPushButton::clicked, l.codigo, [c = l.codigo] { platform::ui::DesmarcaCaixa(c); });
  // The pair serves F2 in keyPressEvent and the check for refused codes in Roda. The pointers do
  // not own the widgets, which belong to the window.
  buscas_.emplace_back(l.codigo, l.botao);
  return l;
}

QPushButton* TfrmRelatorio::LinhaBotoes(QVBoxLayout* raiz, bool aDireita) {
  auto* botoes = new QHBoxLayout;
  visualizar_ = new QPushButton("Visualizar", this);
  visualizar_->setObjectName("btnVisualizar");
  imprimir_ = new QPushButton("Imprimir", this);
  imprimir_->setObjectName("btnImprimir");
  auto* sair = new QPushButton("Sair", this);
  if (aDireita) botoes->addStretch(1);
  for (auto* b : {visualizar_, imprimir_, sair}) {
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would press one of
    // them instead of moving to the next box.
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  raiz->addLayout(botoes);
  connect(visualizar_, &QPushButton::clicked, this, [this] { Roda(true); });
  connect(imprimir_, &QPushButton::clicked, this, [this] { Roda(false); });
  connect(sair, &QPushButton::clicked, this, &QDialog::reject);
  return sair;
}

void TfrmRelatorio::AoSairDoCodigo(QLineEdit* codigo, std::function<void()> saida) {
  connect(codigo, &QLineEdit::editingFinished, this, [this, saida = std::move(saida)] {
    // While ligando_ is set, leaving the box neither reads the screen nor runs `saida`.
    if (ligando_) return;
    // The order matters: `saida` works on what DaTela has just read, and the focus moves last,
    // once ParaTela has shown the answer.
    DaTela();
    saida();
    ParaTela();
    Foca();
  });
}

void TfrmRelatorio::RecusaNaSaida(const std::string& caixa, const std::string& motivo) {
  if (auto* e = findChild<QLineEdit*>(QString::fromStdString(caixa)))
    platform::ui::RecusaNaCaixa(e, QString::fromStdString(motivo));
}

void TfrmRelatorio::MostraCodigo(QLineEdit* codigo, const std::string& valor) {
  if (platform::ui::MotivoRecusa(codigo).isEmpty()) codigo->setText(QString::fromStdString(valor));
}

void TfrmRelatorio::Foca() {
  // Foco() gives a reference, so clearing it below uses up the request, even when no widget has
  // that name.
  auto& foco = Foco();
  if (foco.empty()) return;
  if (auto* w = findChild<QWidget*>(QString::fromStdString(foco))) w->setFocus();
  foco.clear();
}

std::string TfrmRelatorio::EscolheArquivoPDF(const std::string& sugestao) {
  return QFileDialog::getSaveFileName(this, QStringLiteral("Salvar relatório em PDF"), QString::fromStdString(sugestao),
                                      QStringLiteral("Documento PDF (*.pdf)"))
      .toStdString();
}

void TfrmRelatorio::keyPressEvent(QKeyEvent* e) {
  // Alt+F4 closes the window even where no window manager takes the key.
  if (e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) {
    reject();
    return;
  }
  // F2 acts from a code box that has the focus; elsewhere the key goes on to the handling below.
  // click() does nothing on a disabled button.
  if (e->key() == Qt::Key_F2)
    for (auto [codigo, botao] : buscas_)
      if (codigo->hasFocus()) return botao->click();
  if (EnterAvanca(this, e)) return;
  QDialog::keyPressEvent(e);
}

void TfrmRelatorio::Roda(bool visualizar) {
  // A date being typed is taken first.
  if (ini_->hasFocus() || fim_->hasFocus()) visualizar_->setFocus();
  // Boxes are checked in the order their rows were made, and the first refusal ends the run before
  // the screen is read. A disabled box is passed over, as it could not take the focus for a
  // correction.
  for (auto [codigo, botao] : buscas_) {
    const QString motivo = platform::ui::MotivoRecusa(codigo);
    if (motivo.isEmpty() || !codigo->isEnabled()) continue;
    ai_.Inform(motivo.toStdString(), windowTitle().toStdString(), data::TDialogKind::Info);
    codigo->setFocus();
    return;
  }
  DaTela();
  Executa(visualizar);
}

}  // namespace registry
