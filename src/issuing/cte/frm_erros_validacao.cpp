#include "issuing/cte/frm_erros_validacao.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void AdicionarNo(const TNoErro& no, QTreeWidgetItem* item, const QIcon& icone) {
  item->setText(0, Q(no.Campo));
  item->setText(1, Q(no.Detalhes));
  if (no.Imagem) item->setIcon(0, icone);
  for (const auto& f : no.Filhos) AdicionarNo(f, new QTreeWidgetItem(item), icone);
  item->setExpanded(no.Expandido);
}

}  // namespace

TfrmErrosValidacao::TfrmErrosValidacao(const std::string& Alertas, const std::string& ErroCompleto, QWidget* parent)
    : QDialog(parent), logica_(std::make_unique<TErrosValidacao>(Alertas, ErroCompleto)) {
  setObjectName("frmErrosValidacao");
  setWindowTitle(Q("Erros de validação"));
  resize(640, 420);
  auto* layout = new QVBoxLayout(this);
  cabecalho_ = new QLabel(Q("Erros na Validação"), this);
  cabecalho_->setStyleSheet("QLabel { background: #c0392b; color: white; font-weight: bold; padding: 6px; }");
  vtErros_ = new QTreeWidget(this);
  vtErros_->setObjectName("vtErros");
  vtErros_->setColumnCount(2);
  vtErros_->setHeaderLabels({Q("Campo"), Q("Detalhes")});
  vtErros_->setColumnWidth(0, 260);
  mmoErros_ = new QPlainTextEdit(this);
  mmoErros_->setObjectName("mmoErros");
  mmoErros_->setReadOnly(true);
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

void TfrmErrosValidacao::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F10) {
    logica_->AlternarVisao();
    Mostrar();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TfrmErrosValidacao::ShowErros(const std::string& Alertas, const std::string& /*Erros*/,
                                   const std::string& ErroCompleto) {
  TfrmErrosValidacao frm(Alertas, ErroCompleto);
  frm.exec();
}

}  // namespace app
