/*
 * Shows the captcha, collects the CNPJ and the typed code, and returns the company found. The
 * widgets hold no state of their own: edits are copied into logic_, and Mostra redraws from it on
 * OnChange. The first showing requests a captcha, "Confirmar" starts the query, and success starts
 * tmr1, which accepts the dialog. Closing goes through done, which waits for a running job.
 */
#include "services/receita/frm_busca_cnpj.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace services {

TfrmBuscaCNPJ::TfrmBuscaCNPJ(TVAZaConsultaCNPJ consulta, QWidget* parent)
    : QDialog(parent), logic_(std::move(consulta)) {
  setObjectName("frmBuscaCNPJ");
  setWindowTitle(QString::fromUtf8("Busca CNPJ"));
  edtCnpj = new QLineEdit(this);
  edtCnpj->setObjectName("edtCnpj");
  edtCnpj->setInputMask("00.000.000/0000-00");
  imgCaptcha = new QLabel(this);
  imgCaptcha->setObjectName("imgCaptcha");
  imgCaptcha->setToolTip(QString::fromUtf8("Clique Para Atualizar"));
  imgCaptcha->setMinimumSize(180, 50);
  imgCaptcha->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so eventFilter watches for the mouse release.
  imgCaptcha->installEventFilter(this);
  edtCaptcha = new QLineEdit(this);
  edtCaptcha->setObjectName("edtCaptcha");
  Progress = new QProgressBar(this);
  Progress->setObjectName("Progress");
  Progress->setRange(0, 0);  // busy
  lblCarrega = new QLabel(this);
  lblCarrega->setObjectName("lblCarrega");
  btnBuscar = new QPushButton(QString::fromUtf8("Confirmar"), this);
  btnBuscar->setObjectName("btnBuscar");
  // Enter in the captcha box is connected to the button below. Auto-default would also make Enter
  // in the CNPJ box press it.
  btnBuscar->setAutoDefault(false);
  tmr1 = new QTimer(this);
  tmr1->setInterval(200);
  tmr1->setSingleShot(true);
  auto* form = new QFormLayout;
  form->addRow(QString::fromUtf8("CNPJ"), edtCnpj);
  auto* linha = new QHBoxLayout;
  linha->addWidget(imgCaptcha);
  auto* lc = new QFormLayout;
  lc->addRow(QString::fromUtf8("Código ao Lado"), edtCaptcha);
  linha->addLayout(lc);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addLayout(linha);
  v->addWidget(Progress);
  v->addWidget(lblCarrega);
  v->addWidget(btnBuscar, 0, Qt::AlignRight);
  setTabOrder(edtCnpj, edtCaptcha);
  setTabOrder(edtCaptcha, btnBuscar);

  logic_.OnChange = [this] { Mostra(); };
  // Naming the format makes other content fail, such as an error page delivered with status 200.
  logic_.ValidaImagem = [](const std::string& png) {
    QImage img;
    return img.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
  };
  // Accepting right here would call Fechar from within the job's own screen call, waiting for a
  // job that cannot end until the call returns. The timer lets it finish first and leaves the
  // final message visible.
  logic_.OnSucesso = [this] { tmr1->start(); };
  connect(tmr1, &QTimer::timeout, this, [this] {
    tmr1->stop();
    accept();
  });
  // Keeps logic_ equal to the box; otherwise the next Mostra would put the old text back over what
  // is being typed.
  connect(edtCaptcha, &QLineEdit::textEdited, this, [this](const QString& t) { logic_.edtCaptcha = t.toStdString(); });
  connect(edtCnpj, &QLineEdit::textEdited, this, [this](const QString& t) { logic_.edtCnpj = t.toStdString(); });
  // click() does nothing on a disabled button, so Enter is ignored until btnBuscarEnabled is set.
  connect(edtCaptcha, &QLineEdit::returnPressed, btnBuscar, &QPushButton::click);
  connect(btnBuscar, &QPushButton::clicked, this, [this] {
    logic_.edtCnpj = edtCnpj->text().toStdString();
    logic_.edtCaptcha = edtCaptcha->text().toStdString();
    logic_.BuscaEmpresa();
  });
  Mostra();
}

TfrmBuscaCNPJ::~TfrmBuscaCNPJ() { logic_.Fechar(); }

// Both accept and reject end here. Closing can take as long as the request in progress, and the
// same window cannot search again afterwards.
void TfrmBuscaCNPJ::done(int r) {
  // The running job is awaited before the window goes; its screen calls are skipped.
  logic_.Fechar();
  QDialog::done(r);
}

void TfrmBuscaCNPJ::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Show events can come more than once; only the first centres the window and requests a captcha.
  if (!mostrada_) {
    mostrada_ = true;
    // Subtracting the two centres gives the top left corner: 959 - 199 = 760 for a 400 pixel
    // window on a 1920 pixel screen starting at 0.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    logic_.BuscaCaptcha();
  }
}

bool TfrmBuscaCNPJ::eventFilter(QObject* o, QEvent* e) {
  if (o == imgCaptcha && e->type() == QEvent::MouseButtonRelease) logic_.BuscaCaptcha();
  return QDialog::eventFilter(o, e);
}

void TfrmBuscaCNPJ::Mostra() {
  Progress->setVisible(logic_.progressVisivel);
  lblCarrega->setVisible(logic_.lblVisivel);
  lblCarrega->setText(QString::fromStdString(logic_.lblCarrega));
  btnBuscar->setEnabled(logic_.btnBuscarEnabled);
  // Written only when different, because setText would move the cursor. This is also how the
  // clearing done by BuscaCaptcha reaches the box.
  if (edtCaptcha->text().toStdString() != logic_.edtCaptcha) edtCaptcha->setText(QString::fromStdString(logic_.edtCaptcha));
  // With no picture yet the label is left alone, and after a failed reload the earlier picture is
  // drawn again.
  if (!logic_.captchaPng.empty()) {
    QPixmap p;
    p.loadFromData(reinterpret_cast<const uchar*>(logic_.captchaPng.data()),
                   static_cast<int>(logic_.captchaPng.size()), "PNG");
    imgCaptcha->setPixmap(p);
  }
}

TDadosEmpresa TfrmBuscaCNPJ::LocalizarReceita(const TConfigServicos& cfg, QWidget* parent) {
  TVAZaConsultaCNPJ c;
  c.URL = cfg.consultaCNPJURL;
  c.CABundle = cfg.caBundle;
  TfrmBuscaCNPJ f(c, parent);
  bool ok = f.exec() == QDialog::Accepted;
  TDadosEmpresa d = f.Logic().DadosEmpresa;
  // Data counts as found only if the dialog was also accepted, so a window cancelled after a
  // successful query reports false. The other fields are returned as they are.
  d.Localizado = ok && d.Localizado;
  return d;
}

}  // namespace services

namespace services {

// Reads the settings anew on each call, so a changed address applies from the next lookup.
TDadosEmpresa TfrmBuscaCNPJ::LocalizarReceita(const std::string& programFolder, QWidget* parent) {
  return LocalizarReceita(TConfigServicos::Ler(programFolder), parent);
}

}  // namespace services
