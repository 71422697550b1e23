/*
 * Builds the backup window's controls in code and translates between them and the TEscolhaXML that
 * the logic works on. A click takes Escolha and the folders supplied by acoes_ to TBackupXMLLogic,
 * which answers through the status label and the dialogs. Events are processed while files are
 * zipped, so the button of a running action stays disabled until it ends. The target folder is
 * filled in when the window is first shown.
 */
#include "services/arquivos/frm_backup_xml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace services {

namespace {
// The length is passed because a string_view need not end in a null character.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
}  // namespace

TfrmBackupXML::TfrmBackupXML(std::filesystem::path pastaPrograma, app::IAskInform& ai, TAcoesBackupXML acoes,
                             QWidget* parent)
    : QWidget(parent), pasta_(std::move(pastaPrograma)), acoes_(std::move(acoes)) {
  setObjectName(QStringLiteral("frmBackupXML"));
  setWindowTitle(Q(kCaptionBackupXML));
  // status_ is created further down. The lambda reads it only when a generation starts, so it must
  // not be called before the constructor has finished.
  logic_ = std::make_unique<TBackupXMLLogic>(
      ai, [this](bool v) { status_->setVisible(v); },
      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });

  auto* raiz = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  auto* rotulo = new QLabel(QStringLiteral("Salvar em"), this);
  caminho_ = new QLineEdit(this);
  caminho_->setObjectName(QStringLiteral("edtCaminho"));
  rotulo->setBuddy(caminho_);
  auto* procura = new QPushButton(QStringLiteral("..."), this);
  procura->setObjectName(QStringLiteral("btnCaminho"));
  linha->addWidget(rotulo);
  linha->addWidget(caminho_, 1);
  linha->addWidget(procura);
  raiz->addLayout(linha);

  auto* periodo = new QGroupBox(QStringLiteral("Mês / Ano "), this);
  auto* pl = new QHBoxLayout(periodo);
  mes_ = new QComboBox(periodo);
  mes_->setObjectName(QStringLiteral("cbMes"));
  // Each item carries the month number as data, which Escolha reads: JANEIRO has index 0 but data
  // 1.
  for (size_t i = 0; i < kMeses.size(); ++i) mes_->addItem(Q(kMeses[i]), static_cast<int>(i + 1));
  ano_ = new QComboBox(periodo);
  ano_->setObjectName(QStringLiteral("cbAno"));
  for (int a = kPrimeiroAno; a <= kUltimoAno; ++a) ano_->addItem(QString::number(a), a);
  pl->addWidget(mes_);
  pl->addWidget(ano_);
  raiz->addWidget(periodo);

  auto* tipos = new QGroupBox(QStringLiteral("Selecione o tipo do XML "), this);
  auto* tl = new QHBoxLayout(tipos);
  // Boxes start ticked, matching the defaults of TEscolhaXML, and register themselves in the
  // layout given.
  auto caixa = [](QWidget* pai, QBoxLayout* l, const char* nome, const char* texto) {
    auto* c = new QCheckBox(QString::fromUtf8(texto), pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setChecked(true);
    l->addWidget(c);
    return c;
  };
  cte_ = caixa(tipos, tl, "chkCTE", "CTe");
  mdfe_ = caixa(tipos, tl, "chkMDFE", "MDFe");
  cteos_ = caixa(tipos, tl, "chkCTEOS", "CTe-OS");
  raiz->addWidget(tipos);
  auto* arquivos = new QGroupBox(QStringLiteral("Tipo de Arquivo "), this);
  auto* al = new QHBoxLayout(arquivos);
  xml_ = caixa(arquivos, al, "chkXML", "Arquivo XML");
  pdf_ = caixa(arquivos, al, "chkPDF", "Arquivo PDF");
  raiz->addWidget(arquivos);

  auto* botoes = new QHBoxLayout;
  backup_ = new QPushButton(QStringLiteral("Gerar Backup  "), this);
  backup_->setObjectName(QStringLiteral("btnBackup"));
  backup_->setDefault(true);
  enviar_ = new QPushButton(QStringLiteral("Enviar Email"), this);
  enviar_->setObjectName(QStringLiteral("btnEnviar"));
  // Without an e-mail callback the button is hidden; EnviarEmail tests the callback again because
  // it is public.
  enviar_->setVisible(static_cast<bool>(acoes_.enviaEmail));
  botoes->addWidget(backup_);
  botoes->addWidget(enviar_);
  raiz->addLayout(botoes);
  status_ = new QLabel(Q(kStatusGerando), this);
  status_->setObjectName(QStringLiteral("pnStatus"));
  status_->setAlignment(Qt::AlignCenter);
  status_->setFrameShape(QFrame::Panel);
  status_->hide();
  raiz->addWidget(status_);
  raiz->addStretch(1);

  const QDate hoje = QDate::currentDate();
  mes_->setCurrentIndex(hoje.month() - 1);
  // findData gives -1 for a year outside the list, and max turns that into the first entry, 2015.
  ano_->setCurrentIndex(std::max(0, ano_->findData(hoje.year())));

  connect(procura, &QPushButton::clicked, this, [this] {
    // A cancelled dialog returns an empty text, and the path already typed then stays.
    const QString p = QFileDialog::getExistingDirectory(this, QStringLiteral("Selecione a pasta"), caminho_->text());
    if (!p.isEmpty()) caminho_->setText(p);
  });
  connect(backup_, &QPushButton::clicked, this, &TfrmBackupXML::GerarBackup);
  connect(enviar_, &QPushButton::clicked, this, &TfrmBackupXML::EnviarEmail);
}

TfrmBackupXML::~TfrmBackupXML() = default;

void TfrmBackupXML::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Only the first show sets the default, so a path chosen later survives hiding and showing the
  // window. PastaPadrao also creates the folder on disk, which is why merely constructing the
  // window does not call it.
  if (mostrado_) return;
  mostrado_ = true;
  caminho_->setText(QString::fromStdString(TBackupXMLLogic::PastaPadrao(pasta_)));
}

TEscolhaXML TfrmBackupXML::Escolha() const {
  TEscolhaXML e;
  e.mes = mes_->currentData().toInt();
  e.ano = ano_->currentData().toInt();
  e.cte = cte_->isChecked();
  e.mdfe = mdfe_->isChecked();
  e.cteos = cteos_->isChecked();
  e.xml = xml_->isChecked();
  e.pdf = pdf_->isChecked();
  e.destino = caminho_->text().toStdString();
  return e;
}

// The reverse of Escolha. A month or year not in its list gives index -1 and leaves that box
// without a selection, which Escolha then reads as 0. A target folder set before the first show is
// replaced by showEvent.
void TfrmBackupXML::DefineEscolha(const TEscolhaXML& e) {
  mes_->setCurrentIndex(mes_->findData(e.mes));
  ano_->setCurrentIndex(ano_->findData(e.ano));
  cte_->setChecked(e.cte);
  mdfe_->setChecked(e.mdfe);
  cteos_->setChecked(e.cteos);
  xml_->setChecked(e.xml);
  pdf_->setChecked(e.pdf);
  caminho_->setText(QString::fromStdString(e.destino));
}

void TfrmBackupXML::GerarBackup() {
  // The logic processes events while it zips, so a second click could otherwise start another
  // generation inside this one.
  backup_->setEnabled(false);
  // Without the callback the paths are empty, and the searches that depend on pathCTe and pathMDFe
  // are skipped.
  logic_->GerarBackup(Escolha(), acoes_.origens ? acoes_.origens() : TOrigensXML{});
  backup_->setEnabled(true);
}

void TfrmBackupXML::EnviarEmail() {
  if (!acoes_.enviaEmail) return;
  const auto empresa = acoes_.empresa ? acoes_.empresa() : std::pair<std::string, std::string>{};
  // Preparing the e-mail may generate the archives first, with events being processed, so this
  // button is locked in the same way.
  enviar_->setEnabled(false);
  auto m = logic_->PreparaEmail(Escolha(), acoes_.origens ? acoes_.origens() : TOrigensXML{},
                                acoes_.ultimoPara ? acoes_.ultimoPara() : std::string(), empresa.first,
                                empresa.second);
  enviar_->setEnabled(true);
  // An empty result means there is nothing to attach, and the e-mail window is not opened.
  if (m) acoes_.enviaEmail(*m);
}

}  // namespace services
