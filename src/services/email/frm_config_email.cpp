/*
 * Edits the company's SMTP settings in a dialog whose boxes are tied to one dataset row held by
 * logic_. The constructor registers the boxes with ligacoes_, calls logic_.Mostrar() and then
 * fills them with ligacoes_->Carrega(). Typing travels back through SetCampo, EmailMudou or
 * SetSenha. Saving passes Confere and then Salvar, while cancelling asks PodeSair. edtEmailRetorno
 * stays outside the row: its text goes straight to Testar.
 */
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

#include "platform/ui/ligacoes.h"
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
  // The position in this list is the number stored in SMTP_TIPO: choosing "TLS" writes 2.
  // Reordering the entries would change the meaning of rows already saved, and the clamp to 0..3
  // below depends on the list's length.
  RzDBComboBox1->addItems({"Nenhuma", "SSL", "TLS", "SSL+TLS"});
  cbAut = new QComboBox(this);
  cbAut->setObjectName("cbSMTP_AUT");
  // The stored flag is the item's data, not its position: "Sim" sits at index 0 but writes 1.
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
  // An auto-default button would be clicked by Enter pressed in a box, starting a save or a test
  // send.
  cxButton3->setAutoDefault(false);
  btnTesteEmail->setAutoDefault(false);
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(btnTesteEmail);
  botoes->addStretch();
  botoes->addWidget(cxButton3);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addLayout(botoes);

  // Every box through the one binding: typed values go into the row as they
  // are typed, the row's values come back into the boxes, and "Salvar
  // Configurações" reads each box first.
  ligacoes_ = new platform::ui::TLigacoes(this);
  // ui is held by reference, so it must outlive the dialog. The focus moves after the message,
  // which leaves the cursor in the refused box.
  ligacoes_->Recusa = [&ui](const QString& m, QWidget* w) {
    ui.Inform(m.toStdString(), "Configuração de Email", data::TDialogKind::Info);
    w->setFocus(Qt::OtherFocusReason);
  };
  // Builds the binding of one column. The lambdas keep the bare pointer coluna, so the name must
  // be a string literal or live as long as the dialog. Without a grava of its own, a column is
  // written unchanged through SetCampo. proposto is true while the row is in edit or insert state.
  auto campo = [this](const char* coluna, std::function<void(const QVariant&)> grava = {}) {
    platform::ui::TCampo c;
    c.nome = coluna;
    c.le = [this, coluna] { return Campo(coluna); };
    c.grava = grava ? std::move(grava) : [this, coluna](const QVariant& v) { logic_.SetCampo(coluna, v); };
    c.proposto = [this] {
      const auto s = logic_.Q().State();
      return s == platform::db::TDataSetState::dsEdit || s == platform::db::TDataSetState::dsInsert;
    };
    return c;
  };
  ligacoes_->Texto(edtSMTP_HOST, "Servidor SMTP", campo("SMTP_HOST"));
  // The box holds text but the column gets a number: "587" is written as 587, and an emptied box
  // as 0, which is what toInt gives for text it cannot read.
  ligacoes_->Texto(edtSMTP_PORTA, "Porta", campo("SMTP_PORTA", [this](const QVariant& v) {
    logic_.SetCampo("SMTP_PORTA", v.toString().toInt());
  }));
  // Another address is proposed as the user too.
  ligacoes_->Texto(edtSMTP_EMAIL, "Email", campo("SMTP_EMAIL", [this](const QVariant& v) {
    logic_.EmailMudou(v.toString().toStdString());
    ligacoes_->Atualiza("SMTP_USUARIO");
  }));
  ligacoes_->Texto(edtSMTP_NOME, "Nome", campo("SMTP_NOME"));
  ligacoes_->Texto(edtSMTP_USUARIO, "Usuário", campo("SMTP_USUARIO"));
  ligacoes_->Texto(edtSMTP_ASSUNTO, "Assunto do email", campo("SMTP_ASSUNTO"));
  // The stored password never goes back into a box; one typed replaces it.
  connect(edtSMTP_SENHA, &QLineEdit::textEdited, this, [this](const QString& t) {
    ligacoes_->Grava(edtSMTP_SENHA, [&] { logic_.SetSenha(t.toStdString()); });
  });
  ligacoes_->Controle(edtSMTP_SENHA, "SMTP_SENHA", [this] { edtSMTP_SENHA->clear(); });
  // textChanged also fires when setPlainText fills the box; without the Carregando test, loading
  // would write the message back into the row.
  connect(edtSMTP_MEN, &QPlainTextEdit::textChanged, this, [this] {
    if (!ligacoes_->Carregando())
      ligacoes_->Grava(edtSMTP_MEN, [&] { logic_.SetCampo("SMTP_MEN", edtSMTP_MEN->toPlainText()); });
  });
  ligacoes_->Controle(edtSMTP_MEN, "SMTP_MEN", [this] {
    edtSMTP_MEN->setPlainText(Campo("SMTP_MEN").toString());
  });
  // activated is raised by the user's choice and not by setCurrentIndex, so this list needs no
  // Carregando test.
  connect(RzDBComboBox1, &QComboBox::activated, this,
          [this](int i) { ligacoes_->Grava(RzDBComboBox1, [&] { logic_.SetCampo("SMTP_TIPO", i); }); });
  ligacoes_->Controle(RzDBComboBox1, "SMTP_TIPO", [this] {
    // Keeps the index inside the list: a stored 7 shows as entry 3, and -1 or null as entry 0.
    RzDBComboBox1->setCurrentIndex(std::clamp(Campo("SMTP_TIPO").toInt(), 0, 3));
  });
  connect(cbAut, &QComboBox::activated, this, [this](int i) {
    ligacoes_->Grava(cbAut, [&] { logic_.SetCampo("SMTP_AUT", cbAut->itemData(i).toInt()); });
  });
  ligacoes_->Controle(cbAut, "SMTP_AUT", [this] { cbAut->setCurrentIndex(Campo("SMTP_AUT").toInt() == 1 ? 0 : 1); });
  connect(btnConfigPadrao, &QPushButton::clicked, this, [this] {
    logic_.CarregaConfiguracaoPadrao();
    ligacoes_->Carrega();
  });
  connect(cxButton3, &QPushButton::clicked, this, [this] {
    // Salvar is not reached while a box is refused, and the dialog stays open if either step
    // returns false.
    if (ligacoes_->Confere() && logic_.Salvar()) accept();
  });
  connect(btnTesteEmail, &QPushButton::clicked, this, [this] {
    if (!logic_.Testar(edtEmailRetorno->text().toStdString())) edtEmailRetorno->setFocus();
  });
  // Mostrar comes before Carrega because the boxes are filled through Campo, which gives nulls
  // while the dataset is closed. Both come last, once the controls are registered.
  logic_.Mostrar();
  ligacoes_->Carrega();
}

TfrmConfigEmail::~TfrmConfigEmail() { logic_.Fechar(); }

// When PodeSair refuses, the dialog simply stays open. A successful save leaves through accept()
// and so is not questioned here.
void TfrmConfigEmail::reject() {
  if (logic_.PodeSair()) QDialog::reject();
}

bool TfrmConfigEmail::eventFilter(QObject* o, QEvent* e) {
  // "Email de Retorno" is yellow while it has the focus.
  if (o == edtEmailRetorno && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
    edtEmailRetorno->setStyleSheet(e->type() == QEvent::FocusIn ? "background-color: rgb(255,255,0);" : "");
  return QDialog::eventFilter(o, e);
}

// A closed or empty dataset and a null column all give an invalid QVariant. Its toInt() is 0 and
// its toString() is empty, so the loaders above need no null test.
QVariant TfrmConfigEmail::Campo(const char* coluna) {
  auto& q = logic_.Q();
  if (!q.Active() || q.IsEmpty()) return {};
  const auto v = q.FieldByName(coluna);
  return v.IsNull() ? QVariant() : v.AsVariant();
}

void TfrmConfigEmail::ShowConfigEmail(data::TDM& dm, app::IAskInform& ui, QWidget* parent) {
  TConfigServicos cfg = TConfigServicos::Ler(dm.ProgramFolder());
  TfrmConfigEmail f(dm, ui, cfg, TfrmProgressDownload::Abridor(dm.ProgramFolder(), ui, cfg, parent), parent);
  f.exec();
}

}  // namespace services
