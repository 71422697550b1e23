#include "services/email/frm_config_email.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/downloads/frm_progress_download.h"

namespace services {

namespace {
QLineEdit* Edit(QWidget* parent, const char* nome) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(nome);
  return e;
}
}  // namespace

TfrmConfigEmail::TfrmConfigEmail(data::TDM& dm, app::IAskInform& ui, TConfigServicos cfg, TAbreDownload abre,
                                 QWidget* parent)
    : QDialog(parent), logic_(dm, ui, std::move(cfg), std::move(abre)) {
  setWindowTitle(QString::fromUtf8("Configurações de Email SMTP"));
  setObjectName("frmConfigEmail");
  auto* form = new QFormLayout;
  edtSMTP_HOST = Edit(this, "edtSMTP_HOST");
  edtSMTP_PORTA = Edit(this, "edtSMTP_PORTA");
  edtSMTP_PORTA->setValidator(new QIntValidator(0, 65535, edtSMTP_PORTA));
  RzDBComboBox1 = new QComboBox(this);
  RzDBComboBox1->setObjectName("RzDBComboBox1");
  RzDBComboBox1->addItems({"Nenhuma", "SSL", "TLS", "SSL+TLS"});
  cbAut = new QComboBox(this);
  cbAut->setObjectName("cbSMTP_AUT");
  cbAut->addItem(QString::fromUtf8("Sim"), 1);
  cbAut->addItem(QString::fromUtf8("Não"), 0);
  edtSMTP_EMAIL = Edit(this, "edtSMTP_EMAIL");
  edtSMTP_NOME = Edit(this, "edtSMTP_NOME");
  edtSMTP_USUARIO = Edit(this, "edtSMTP_USUARIO");
  edtSMTP_SENHA = Edit(this, "edtSMTP_SENHA");
  edtSMTP_SENHA->setEchoMode(QLineEdit::Password);
  edtSMTP_ASSUNTO = Edit(this, "edtSMTP_ASSUNTO");
  edtSMTP_MEN = new QPlainTextEdit(this);
  edtSMTP_MEN->setObjectName("edtSMTP_MEN");
  edtSMTP_MEN->setTabChangesFocus(true);
  edtEmailRetorno = Edit(this, "edtEmailRetorno");
  edtEmailRetorno->installEventFilter(this);
  form->addRow(QString::fromUtf8("Servidor SMTP"), edtSMTP_HOST);
  form->addRow(QString::fromUtf8("Porta( Padrões 25/487/587 )"), edtSMTP_PORTA);
  form->addRow(QString::fromUtf8("Tipo de Autenticação"), RzDBComboBox1);
  form->addRow(QString::fromUtf8("Servidor requer Autenticação"), cbAut);
  form->addRow(QString::fromUtf8("Email"), edtSMTP_EMAIL);
  // The defaults by a button: a question opened on leaving "Email" would take
  // the keys the clerk goes on typing.
  btnConfigPadrao = new QPushButton(QString::fromUtf8("Carregar configuração padrão"), this);
  btnConfigPadrao->setObjectName("btnConfigPadrao");
  btnConfigPadrao->setAutoDefault(false);
  // Out of the Tab chain: a space typed after "Email" must not press it.
  btnConfigPadrao->setFocusPolicy(Qt::NoFocus);
  form->addRow(QString(), btnConfigPadrao);
  form->addRow(QString::fromUtf8("Nome"), edtSMTP_NOME);
  form->addRow(QString::fromUtf8("Usuário"), edtSMTP_USUARIO);
  form->addRow(QString::fromUtf8("Senha"), edtSMTP_SENHA);
  form->addRow(QString::fromUtf8("Assunto do email"), edtSMTP_ASSUNTO);
  form->addRow(QString::fromUtf8("Mensagem do email"), edtSMTP_MEN);
  form->addRow(QString::fromUtf8("Email de Retorno"), edtEmailRetorno);
  cxButton3 = new QPushButton(QString::fromUtf8("Salvar Configurações"), this);
  cxButton3->setObjectName("cxButton3");
  btnTesteEmail = new QPushButton(QString::fromUtf8("Testar Envio de Email"), this);
  btnTesteEmail->setObjectName("btnTesteEmail");
  cxButton3->setAutoDefault(false);
  btnTesteEmail->setAutoDefault(false);
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(btnTesteEmail);
  botoes->addStretch();
  botoes->addWidget(cxButton3);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addLayout(botoes);

  auto liga = [this](QLineEdit* e, const char* campo) {
    connect(e, &QLineEdit::textEdited, this, [this, campo](const QString& t) {
      if (!carregando_) logic_.SetCampo(campo, t);
    });
  };
  liga(edtSMTP_HOST, "SMTP_HOST");
  liga(edtSMTP_NOME, "SMTP_NOME");
  liga(edtSMTP_USUARIO, "SMTP_USUARIO");
  liga(edtSMTP_ASSUNTO, "SMTP_ASSUNTO");
  connect(edtSMTP_PORTA, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (!carregando_) logic_.SetCampo("SMTP_PORTA", t.toInt());
  });
  connect(edtSMTP_SENHA, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (!carregando_) logic_.SetSenha(t.toStdString());
  });
  connect(edtSMTP_MEN, &QPlainTextEdit::textChanged, this, [this] {
    if (!carregando_) logic_.SetCampo("SMTP_MEN", edtSMTP_MEN->toPlainText());
  });
  connect(RzDBComboBox1, &QComboBox::activated, this, [this](int i) { logic_.SetCampo("SMTP_TIPO", i); });
  connect(cbAut, &QComboBox::activated, this,
          [this](int i) { logic_.SetCampo("SMTP_AUT", cbAut->itemData(i).toInt()); });
  connect(edtSMTP_EMAIL, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (carregando_) return;
    logic_.EmailMudou(t.toStdString());
    edtSMTP_USUARIO->setText(t);
  });
  connect(btnConfigPadrao, &QPushButton::clicked, this, [this] {
    logic_.CarregaConfiguracaoPadrao();
    Carrega();
  });
  connect(cxButton3, &QPushButton::clicked, this, [this] {
    if (logic_.Salvar()) accept();
  });
  connect(btnTesteEmail, &QPushButton::clicked, this, [this] {
    if (!logic_.Testar(edtEmailRetorno->text().toStdString())) edtEmailRetorno->setFocus();
  });
  logic_.Mostrar();
  Carrega();
}

TfrmConfigEmail::~TfrmConfigEmail() { logic_.Fechar(); }

void TfrmConfigEmail::reject() {
  if (logic_.PodeSair()) QDialog::reject();
}

bool TfrmConfigEmail::eventFilter(QObject* o, QEvent* e) {
  // "Email de Retorno" is yellow while it has the focus.
  if (o == edtEmailRetorno && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
    edtEmailRetorno->setStyleSheet(e->type() == QEvent::FocusIn ? "background-color: rgb(255,255,0);" : "");
  return QDialog::eventFilter(o, e);
}

void TfrmConfigEmail::Carrega() {
  carregando_ = true;
  auto& q = logic_.Q();
  auto s = [&](const char* c) { return QString::fromStdString(q.Active() && !q.IsEmpty() ? q.FieldByName(c).AsString() : ""); };
  edtSMTP_HOST->setText(s("SMTP_HOST"));
  edtSMTP_PORTA->setText(s("SMTP_PORTA"));
  edtSMTP_EMAIL->setText(s("SMTP_EMAIL"));
  edtSMTP_NOME->setText(s("SMTP_NOME"));
  edtSMTP_USUARIO->setText(s("SMTP_USUARIO"));
  // The stored password never goes back into a box.
  edtSMTP_SENHA->clear();
  edtSMTP_ASSUNTO->setText(s("SMTP_ASSUNTO"));
  edtSMTP_MEN->setPlainText(s("SMTP_MEN"));
  RzDBComboBox1->setCurrentIndex(std::clamp(s("SMTP_TIPO").toInt(), 0, 3));
  cbAut->setCurrentIndex(s("SMTP_AUT").toInt() == 1 ? 0 : 1);
  carregando_ = false;
}

void TfrmConfigEmail::ShowConfigEmail(data::TDM& dm, app::IAskInform& ui, QWidget* parent) {
  TConfigServicos cfg = TConfigServicos::Ler(dm.ProgramFolder());
  TfrmConfigEmail f(dm, ui, cfg, TfrmProgressDownload::Abridor(dm.ProgramFolder(), ui, cfg, parent), parent);
  f.exec();
}

}  // namespace services
