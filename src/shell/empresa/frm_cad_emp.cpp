/*
 * Builds and runs the three-step dialog that registers a new company or edits an existing one. The
 * constructor creates the three pages and ties their boxes through ligacoes_ to logic_, which
 * holds the columns and parameters and decides the current page and which buttons are enabled.
 * Nothing is loaded until the first showEvent, which fills the city list, loads the boxes and
 * marks the starting state, in that order. From then on edits flow from box to logic_, and each
 * change of step goes through logic_ before AtualizaBotoes redraws page and buttons from it.
 * Company code 0 stands for a new company throughout.
 */
#include "shell/empresa/frm_cad_emp.h"

#include <cstdlib>

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/dm.h"
#include "platform/ui/digitacao.h"
#include "platform/ui/ligacoes.h"
#include "platform/ui/lista.h"
#include "shell/empresa/frm_sel_certificado.h"

namespace app {

namespace {

QLabel* Cabecalho(const char* texto, QWidget* pai) {
  auto* l = new QLabel(QString::fromUtf8(texto), pai);
  l->setObjectName(QStringLiteral("lblPasso"));
  l->setAutoFillBackground(true);
  l->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 192); font-weight: bold; padding: 6px;"));
  return l;
}

QLabel* Rotulo(const char* texto, QWidget* pai) { return new QLabel(QString::fromUtf8(texto), pai); }

// Qt's own range for a spin box is 0 to 99, so without setRange a series or number of 1500 would
// be cut to 99. The upper bound of nine digits still fits an int.
QSpinBox* Numero(const char* nome, QWidget* pai) {
  auto* s = new QSpinBox(pai);
  s->setObjectName(QString::fromLatin1(nome));
  s->setRange(0, 999999999);
  return s;
}

// A limit of 0 leaves Qt's default length in place. Passing it on to setMaxLength would give a box
// that accepts no text at all.
QLineEdit* Edit(const char* nome, int limite, QWidget* pai) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(QString::fromLatin1(nome));
  if (limite > 0) e->setMaxLength(limite);
  return e;
}

}  // namespace

// ligacoes_ has to exist, with its Recusa handler, before the pages are built, because every page
// builder registers its boxes with it. The dialog keeps no copy of ai: the handler holds a
// reference, so ai must outlive the window.
TfrmCadEmp::TfrmCadEmp(data::TDM& dm, data::TAskInform& ai, int codigoEmpresa, int codUsuario, QWidget* parent)
    : QDialog(parent), logic_(dm, ai, codigoEmpresa, codUsuario), ligacoes_(new platform::ui::TLigacoes(this)) {
  setObjectName(QStringLiteral("frmCadEmp"));
  // The message comes first and the focus afterwards, so the caret ends up in the refused box once
  // the message is dismissed.
  ligacoes_->Recusa = [&ai](const QString& m, QWidget* w) {
    ai.Inform(m.toStdString(), data::kTituloCadEmp, data::TDialogKind::Info);
    w->setFocus(Qt::OtherFocusReason);
  };
  setWindowTitle(QString::fromUtf8(data::kTituloCadEmp));
  auto* v = new QVBoxLayout(this);
  paginas_ = new QStackedWidget(this);
  paginas_->setObjectName(QStringLiteral("pgPassos"));
  // The order of these three calls is a contract with logic_.Pagina(): 0 is the company, 1 the
  // certificate and 2 the parameters. AtualizaBotoes passes that number straight to the stack, and
  // the focus rules in actNextExecute and actConcluirExecute test it too.
  paginas_->addWidget(PaginaEmpresa());
  paginas_->addWidget(PaginaCertificado());
  paginas_->addWidget(PaginaParametros());
  v->addWidget(paginas_, 1);

  auto* botoes = new QHBoxLayout;
  btnVoltar_ = new QPushButton(QStringLiteral("&Voltar"), this);
  btnVoltar_->setObjectName(QStringLiteral("btnVoltar"));
  btnAvancar_ = new QPushButton(QString::fromUtf8("&Avançar"), this);
  btnAvancar_->setObjectName(QStringLiteral("btnAvancar"));
  btnConcluir_ = new QPushButton(QStringLiteral("&Concluir"), this);
  btnConcluir_->setObjectName(QStringLiteral("btnConcluir"));
  // In a QDialog push buttons are auto-default, so Enter could press one of them. Here Enter
  // belongs to eventFilter, which moves to the next box.
  for (QPushButton* b : {btnVoltar_, btnAvancar_, btnConcluir_}) b->setAutoDefault(false);
  botoes->addStretch(1);
  botoes->addWidget(btnVoltar_);
  botoes->addWidget(btnAvancar_);
  botoes->addWidget(btnConcluir_);
  v->addLayout(botoes);

  connect(btnAvancar_, &QPushButton::clicked, this, &TfrmCadEmp::actNextExecute);
  connect(btnVoltar_, &QPushButton::clicked, this, &TfrmCadEmp::actPriorExecute);
  connect(btnConcluir_, &QPushButton::clicked, this, &TfrmCadEmp::actConcluirExecute);
  resize(640, 480);
}

// Called from the destructor's body, while logic_ is still alive, so it runs whether the dialog
// was concluded or abandoned.
TfrmCadEmp::~TfrmCadEmp() { logic_.FormDestroy(); }

// Blocks until the window is closed. The result of exec is dropped, so a caller cannot tell from
// here whether the company was saved.
void TfrmCadEmp::EditarEmpresa(data::TDM& dm, data::TAskInform& ai, int Cod, int codUsuario, QWidget* parent) {
  TfrmCadEmp janela(dm, ai, Cod, codUsuario, parent);
  janela.exec();
}

// The code 0 is what makes the window a new registration: the bindings compare CodigoEmpresa()
// with it to treat their values as proposals.
void TfrmCadEmp::NovaEmpresa(data::TDM& dm, data::TAskInform& ai, int codUsuario, QWidget* parent) {
  TfrmCadEmp janela(dm, ai, 0, codUsuario, parent);
  janela.exec();
}

// Makes the box for one company column: "RAZAO_EMP" gives an object named "edtRAZAO_EMP", entered
// in campos_ under the bare column name, bound to that column in logic_ and given the Enter
// handling. It starts without a parent; the page's layout adopts it. Masked boxes pass 0 as the
// limit, since the mask fixes their length.
QLineEdit* TfrmCadEmp::Texto(const char* coluna, int limite) {
  QLineEdit* e = Edit((std::string("edt") + coluna).c_str(), limite, nullptr);
  const std::string col = coluna;
  // showEvent and Foca look boxes up here by column name, and operator[] would hand them a null
  // pointer for a column that was never added.
  campos_[col] = e;
  // The boxes write in capitals: set before the binding reads the box.
  connect(e, &QLineEdit::textEdited, this, [e](const QString& t) {
    // textEdited fires for the user's typing and not for setText, so the correction below does not
    // call itself. Masked boxes are left out: their masks admit digits only.
    if (!e->inputMask().isEmpty() || t == t.toUpper()) return;
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    // setText sends the cursor to the end. Typing "b" between "A" and "C" leaves it at 2; without
    // this line it would jump to 3 and the next letter would land after the "C".
    e->setCursorPosition(pos);
  });
  platform::ui::TCampo c;
  c.nome = col;
  // col is captured by value because these functions are kept by the binding and run long after
  // this call has returned.
  c.le = [this, col] { return QVariant(QString::fromStdString(logic_.Campo(col))); };
  c.grava = [this, col](const QVariant& v) { logic_.SetCampo(col, v.toString().toStdString()); };
  c.novo = [this] { return logic_.CodigoEmpresa() == 0; };
  ligacoes_->Texto(e, QString(), std::move(c));
  e->installEventFilter(this);
  return e;
}

QWidget* TfrmCadEmp::PaginaEmpresa() {
  auto* p = new QWidget;
  auto* v = new QVBoxLayout(p);
  v->addWidget(Cabecalho("Passo 1/3 - Dados Da Empresa", p));
  auto* g = new QGridLayout;
  int r = 0;
  // Adds one grid row and advances r. A single box spans the three columns after its label; with a
  // second pair each box takes one column, as with the address in column 1 and its number in
  // column 3.
  auto linha = [&](const char* rotulo, QWidget* w, const char* rotulo2 = nullptr, QWidget* w2 = nullptr) {
    g->addWidget(Rotulo(rotulo, p), r, 0);
    g->addWidget(w, r, 1, 1, w2 ? 1 : 3);
    if (w2) {
      g->addWidget(Rotulo(rotulo2, p), r, 2);
      g->addWidget(w2, r, 3);
    }
    ++r;
  };
  QLineEdit* cnpj = Texto("CNPJ_EMP", 0);
  // Fourteen digits and four fixed separators, 18 positions in all. The "_" after the semicolon is
  // only what an empty position shows.
  cnpj->setInputMask(QStringLiteral("00-000-000/0000-00;_"));
  linha("CNPJ", cnpj);
  linha("Razão", Texto("RAZAO_EMP", 50));
  linha("Fantasia", Texto("FANTASIA_EMP", 50));
  linha("Endereço", Texto("END_EMP", 50), "Número", Texto("NUMERO_EMP", 10));
  linha("Bairro", Texto("BAI_EMP", 30));
  cidade_ = new platform::ui::TComboLista(p);
  cidade_->setObjectName(QStringLiteral("edtCODIGO_MUNICIPIO"));
  cidade_->installEventFilter(this);
  linha("Cidade", cidade_);
  QLineEdit* cep = Texto("CEP_EMP", 0);
  cep->setInputMask(QStringLiteral("00000-000;_"));
  linha("Cep", cep);
  linha("IE", Texto("INSC_EMP", 20), "IM", Texto("INSCRICAO_MUNICIPAL", 20));
  linha("Telefone", Texto("TEL_EMP", 15), "Fax", Texto("FAX_EMP", 15));
  auto* tipo = new QGroupBox(QString::fromUtf8(" Tipo Da Empresa "), p);
  tipo->setObjectName(QStringLiteral("rgTipoEmp"));
  auto* th = new QHBoxLayout(tipo);
  auto* grupo = new QButtonGroup(this);
  const char* nomes[] = {"Simples Nacional", "Lucro Real", "Lucro Presumido"};
  // The button's id is the value stored in TIPO_EMP: 0 for "Simples Nacional", 1 for "Lucro Real",
  // 2 for "Lucro Presumido". Reordering the names would change the meaning of companies already
  // saved.
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(nomes[i]), tipo);
    grupo->addButton(b, i);
    th->addWidget(b);
    tipos_[i] = b;
  }
  // idClicked answers the user's click and not setChecked, so showing the stored type does not
  // write it back.
  connect(grupo, &QButtonGroup::idClicked, this,
          [this, tipo](int id) { ligacoes_->Grava(tipo, [&] { logic_.SetCampo("TIPO_EMP", std::to_string(id)); }); });
  ligacoes_->Controle(tipo, "TIPO_EMP", [this] {
    // An empty column reads as 0 and checks "Simples Nacional". A number outside 0 to 2 changes no
    // button, and the count test keeps operator[] from adding a null entry for it.
    const int t = std::atoi(logic_.Campo("TIPO_EMP").c_str());
    if (tipos_.count(t)) tipos_[t]->setChecked(true);
  });
  g->addWidget(tipo, r++, 0, 1, 4);
  linha("Código Rec. Sped :", Texto("SPED_COD_RECEITAS", 50));
  v->addLayout(g);
  v->addStretch(1);
  platform::ui::TCampo municipio;
  municipio.nome = "CODIGO_MUNICIPIO";
  municipio.le = [this] { return QVariant(QString::fromStdString(logic_.Campo("CODIGO_MUNICIPIO"))); };
  municipio.grava = [this](const QVariant& v) { logic_.SetCampo("CODIGO_MUNICIPIO", v.toString().toStdString()); };
  // The list is still empty when it is bound; showEvent fills it before anything is loaded.
  ligacoes_->Lista(cidade_, std::move(municipio));
  return p;
}

// Builds step 2 in two stages: first all the widgets, then their filters and bindings to the
// members of logic_.Parametros(). The order matters because the loops at the end copy the widget
// pointers, which must be set by then.
QWidget* TfrmCadEmp::PaginaCertificado() {
  auto* p = new QWidget;
  auto* v = new QVBoxLayout(p);
  v->addWidget(Cabecalho("Passo 2/3 - Dados do Certificado", p));
  auto* g = new QGridLayout;
  edtCertificado_ = Edit("edtCertificado", 0, p);
  // Read-only, so the certificate changes through the "..." button and not by typing.
  edtCertificado_->setReadOnly(true);
  auto* btnCert = new QToolButton(p);
  btnCert->setObjectName(QStringLiteral("btnCertificado"));
  btnCert->setText(QStringLiteral("..."));
  connect(btnCert, &QToolButton::clicked, this, &TfrmCadEmp::CertificadoClick);
  edtSenha_ = Edit("edtSenha", 0, p);
  edtSenha_->setEchoMode(QLineEdit::Password);
  g->addWidget(Rotulo("Certificado", p), 0, 0);
  g->addWidget(edtCertificado_, 0, 1);
  g->addWidget(btnCert, 0, 2);
  g->addWidget(Rotulo("Senha", p), 1, 0);
  g->addWidget(edtSenha_, 1, 1);
  v->addLayout(g);

  auto* transp = new QGroupBox(QStringLiteral("Dados Transportadora"), p);
  auto* tg = new QGridLayout(transp);
  edtRNTRC_ = Edit("edtRNTRC", 9, transp);
  edtCIOT_ = Edit("edtCIOT", 8, transp);
  tg->addWidget(Rotulo("RNTRC", transp), 0, 0);
  tg->addWidget(edtRNTRC_, 0, 1);
  tg->addWidget(Rotulo("CIOT", transp), 0, 2);
  tg->addWidget(edtCIOT_, 0, 3);
  v->addWidget(transp);

  auto* emissao = new QGroupBox(QString::fromUtf8("Dados Emissão"), p);
  auto* eg = new QGridLayout(emissao);
  // The two spin box pointers are taken by reference, so each call fills the class's own fields,
  // which the binding loop further down then uses.
  auto serieNumero = [&](const char* grupo, QSpinBox*& serie, const char* ns, QSpinBox*& numero, const char* nn,
                         int col) {
    auto* gb = new QGroupBox(QString::fromUtf8(grupo), emissao);
    auto* l = new QGridLayout(gb);
    serie = Numero(ns, gb);
    numero = Numero(nn, gb);
    l->addWidget(Rotulo("Série", gb), 0, 0);
    l->addWidget(serie, 0, 1);
    l->addWidget(Rotulo("Numero", gb), 1, 0);
    l->addWidget(numero, 1, 1);
    eg->addWidget(gb, 0, col);
  };
  serieNumero("CT-e", edtSerieCTe_, "edtSerieCTe", edtNumeroCte_, "edtNumeroCte", 0);
  serieNumero("MDF-e", edtSerieMDFe_, "edtSerieMDFe", edtNumeroMDFe_, "edtNumeroMDFe", 1);
  serieNumero("CTe-OS", edtSerieCTeOS_, "edtSerieCTeOS", edtNumeroCTeOS_, "edtNumeroCTeOS", 2);
  edtHambiente_ = new QComboBox(emissao);
  edtHambiente_->setObjectName(QStringLiteral("edtHambiente"));
  // The position in the list is the value kept in ambiente: 0 for "Produção", 1 for "Homologação".
  edtHambiente_->addItems({QString::fromUtf8("Produção"), QString::fromUtf8("Homologação")});
  eg->addWidget(Rotulo("Ambiente", emissao), 1, 0);
  eg->addWidget(edtHambiente_, 1, 1);
  v->addWidget(emissao);

  auto* gravacao = new QGroupBox(QString::fromUtf8("Gravação de Arquivos"), p);
  auto* gg = new QGridLayout(gravacao);
  edtBasePath_ = Edit("edtBasePath", 1024, gravacao);
  auto* btnBase = new QToolButton(gravacao);
  btnBase->setObjectName(QStringLiteral("btnBasePath"));
  btnBase->setText(QStringLiteral("..."));
  connect(btnBase, &QToolButton::clicked, this, [this] {
    const QString pasta = QFileDialog::getExistingDirectory(this, QStringLiteral("Local Base"),
                                                            QString::fromStdString(logic_.PastaInicialBase()));
    // An empty path means the folder dialog was cancelled, and the current folder stays.
    if (pasta.isEmpty()) return;
    // The choice is written to the parameters and the boxes are refreshed from them, so
    // edtBasePath_ shows it without being set by hand.
    logic_.Parametros().basePath = pasta.toStdString();
    ligacoes_->Atualiza();
  });
  gg->addWidget(Rotulo("Local Base", gravacao), 0, 0);
  gg->addWidget(edtBasePath_, 0, 1);
  gg->addWidget(btnBase, 0, 2);
  edtREG_EST_ = Edit("edtREG_EST", 25, gravacao);
  edtTAF_ = Edit("edtTAF", 100, gravacao);
  gg->addWidget(Rotulo("Reg. Estadual", gravacao), 1, 0);
  gg->addWidget(edtREG_EST_, 1, 1);
  gg->addWidget(Rotulo("TAF", gravacao), 2, 0);
  gg->addWidget(edtTAF_, 2, 1);
  v->addWidget(gravacao);
  v->addStretch(1);
  // Only the boxes listed here get the Enter handling, so a new box on this page must be added.
  // The list's type is spelled out because the widgets are of different classes and the compiler
  // could not deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{edtSenha_, edtRNTRC_, edtCIOT_, edtSerieCTe_, edtNumeroCte_,
                                                    edtSerieMDFe_, edtNumeroMDFe_, edtSerieCTeOS_, edtNumeroCTeOS_,
                                                    edtHambiente_, edtBasePath_, edtREG_EST_, edtTAF_})
    w->installEventFilter(this);
  using P = data::TParametrosEmpresa;
  // The text members and the numeric ones go in separate loops because a braced list needs a
  // single pair type; that type then picks the LigaParametro overload.
  for (auto [e, m] : {std::pair{edtCertificado_, &P::certificado}, std::pair{edtSenha_, &P::senha},
                      std::pair{edtRNTRC_, &P::rntrc}, std::pair{edtCIOT_, &P::ciot},
                      std::pair{edtBasePath_, &P::basePath}, std::pair{edtREG_EST_, &P::regEst},
                      std::pair{edtTAF_, &P::taf}})
    LigaParametro(e, m);
  for (auto [s, m] : {std::pair{edtSerieCTe_, &P::serieCTe}, std::pair{edtNumeroCte_, &P::numeroCTe},
                      std::pair{edtSerieMDFe_, &P::serieMDFe}, std::pair{edtNumeroMDFe_, &P::numeroMDFe},
                      std::pair{edtSerieCTeOS_, &P::serieCTeOS}, std::pair{edtNumeroCTeOS_, &P::numeroCTeOS}})
    LigaParametro(s, m);
  connect(edtHambiente_, &QComboBox::currentIndexChanged, this,
          [this](int i) { ligacoes_->Grava(edtHambiente_, [&] { logic_.Parametros().ambiente = i; }); });
  // Any stored value other than 0 is shown as "Homologação".
  ligacoes_->Controle(edtHambiente_, {},
                      [this] { edtHambiente_->setCurrentIndex(logic_.Parametros().ambiente == 0 ? 0 : 1); });
  return p;
}

// A box of steps 2 and 3 over its member of the parameters; a new company's
// values are proposed.
void TfrmCadEmp::LigaParametro(QLineEdit* e, std::string data::TParametrosEmpresa::*m) {
  platform::ui::TCampo c;
  // The member pointer is applied to logic_.Parametros() at each call, so parameters that logic_
  // has read again are seen without binding the box anew. The field has no column name to give, so
  // nome is left unset.
  c.le = [this, m] { return QVariant(QString::fromStdString(logic_.Parametros().*m)); };
  c.grava = [this, m](const QVariant& v) { logic_.Parametros().*m = v.toString().toStdString(); };
  c.novo = [this] { return logic_.CodigoEmpresa() == 0; };
  ligacoes_->Texto(e, QString(), std::move(c));
}

// A spin box needs three paths: valueChanged stores each change, the loader shows the stored
// number, and the last function takes in text still being typed. That last one returns no message,
// so a number box never refuses.
void TfrmCadEmp::LigaParametro(QSpinBox* s, int data::TParametrosEmpresa::*m) {
  connect(s, &QSpinBox::valueChanged, this,
          [this, s, m](int v) { ligacoes_->Grava(s, [&] { logic_.Parametros().*m = v; }); });
  ligacoes_->Controle(
      s, {},
      [this, s, m] {
        s->setValue(logic_.Parametros().*m);
        // The default marking works on a line edit, so the spin box's inner editor is fetched. A
        // new company's number is marked as a proposal; an existing company's has the mark
        // removed.
        auto* e = s->findChild<QLineEdit*>();
        if (logic_.CodigoEmpresa() == 0) platform::ui::ValorPadrao(e, e->text());
        else platform::ui::SemPadrao(e);
      },
      [this, s, m]() -> std::optional<QString> {
        // Turns the typed text into the value before it is read, so a number whose editing is not
        // finished is not lost.
        s->interpretText();
        logic_.Parametros().*m = s->value();
        return std::nullopt;
      });
}

QWidget* TfrmCadEmp::PaginaParametros() {
  auto* p = new QWidget;
  auto* v = new QVBoxLayout(p);
  v->addWidget(Cabecalho("Passo 3/3 - Parâmetros", p));
  v->addWidget(Rotulo("Observação", p));
  edtOBS_ = new QPlainTextEdit(p);
  edtOBS_->setObjectName(QStringLiteral("edtOBS"));
  // Otherwise Tab would be typed into the text and the keyboard could not leave the box with it.
  edtOBS_->setTabChangesFocus(true);
  // Connected before the slot that stores the text, and Qt runs slots in connection order, so what
  // is typed or pasted is trimmed before it is stored. With 498 characters and 5 pasted, the
  // excess is 3: the last three pasted characters go, 500 remain, and the cursor stands after the
  // second one pasted.
  connect(edtOBS_, &QPlainTextEdit::textChanged, this, [this] {
    // The column holds 500: what goes past it is taken back where it was
    // typed or pasted, and the cursor stays there.
    const int excesso = static_cast<int>(edtOBS_->toPlainText().size()) - 500;
    if (excesso <= 0) return;
    QTextCursor c = edtOBS_->textCursor();
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, excesso);
    c.removeSelectedText();
    edtOBS_->setTextCursor(c);
  });
  connect(edtOBS_, &QPlainTextEdit::textChanged, this, [this] {
    // setPlainText in the loader below also raises textChanged; the test keeps that from being
    // stored as an edit.
    if (!ligacoes_->Carregando())
      ligacoes_->Grava(edtOBS_, [&] { logic_.Parametros().obs = edtOBS_->toPlainText().toStdString(); });
  });
  ligacoes_->Controle(edtOBS_, {}, [this] { edtOBS_->setPlainText(QString::fromStdString(logic_.Parametros().obs)); });
  v->addWidget(edtOBS_, 1);
  auto* h = new QHBoxLayout;
  h->addWidget(Rotulo("Utiliza Seguro", p));
  comboSeguro_ = new QComboBox(p);
  comboSeguro_->setObjectName(QStringLiteral("comboSeguro"));
  comboSeguro_->addItems({QStringLiteral("SIM"), QString::fromUtf8("NÃO")});
  h->addWidget(comboSeguro_);
  // The index and the flag run opposite ways: position 0, "SIM", is true and position 1 is false.
  // The loader below makes the reverse conversion, so both must change together.
  connect(comboSeguro_, &QComboBox::currentIndexChanged, this,
          [this](int i) { ligacoes_->Grava(comboSeguro_, [&] { logic_.Parametros().utilizaSeguro = i == 0; }); });
  ligacoes_->Controle(comboSeguro_, {},
                      [this] { comboSeguro_->setCurrentIndex(logic_.Parametros().utilizaSeguro ? 0 : 1); });
  h->addStretch(1);
  v->addLayout(h);
  return p;
}

void TfrmCadEmp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events can come again, for instance when a minimised window is restored. Loading a second
  // time would overwrite what has been typed.
  if (mostrado_) return;
  mostrado_ = true;
  // Named also by the name, the name and state ("name / state - code"), the code.
  std::vector<platform::ui::TItemLista> cidades;
  for (const data::TMunicipioItem& m : logic_.Municipios()) {
    // For "CAMPINAS / SP - 3509502" the name is "CAMPINAS", the rest is cut at " - " to give "SP",
    // and the city answers to "CAMPINAS", "CAMPINAS SP" or its code. Splitting at " / " first
    // keeps a hyphen in the city's name from disturbing the state.
    const QString texto = QString::fromStdString(m.texto), codigo = QString::fromStdString(m.codigo);
    const QString nome = texto.section(QStringLiteral(" / "), 0, 0);
    const QString uf = texto.section(QStringLiteral(" / "), 1).section(QStringLiteral(" - "), 0, 0);
    cidades.push_back({texto, codigo, {nome, nome + ' ' + uf, codigo}});
  }
  // Filled before Carrega, so the company's city code finds its item when the boxes are loaded.
  cidade_->Enche(cidades, false);
  logic_.FormShow();
  ligacoes_->Carrega();
  // Comes after Carrega so that anything the loading itself writes through the boxes belongs to
  // the starting state.
  logic_.MarcaInicial();
  AtualizaBotoes();
  campos_["CNPJ_EMP"]->setFocus();
}

void TfrmCadEmp::reject() {
  // Esc and the title bar's close alike: what was typed is not dropped unasked.
  if (!logic_.PodeSair()) return;
  QDialog::reject();
}

// Page and buttons are taken entirely from logic_, so this must follow any call that may change
// the step. F5 and F6 also depend on it, since they test whether the buttons are enabled.
void TfrmCadEmp::AtualizaBotoes() {
  paginas_->setCurrentIndex(logic_.Pagina());
  btnAvancar_->setEnabled(logic_.AvancarHabilitado());
  btnVoltar_->setEnabled(logic_.VoltarHabilitado());
  btnConcluir_->setEnabled(logic_.ConcluirHabilitado());
}

// Puts the caret in the box of the field that Avancar reported. A field outside the map leaves the
// focus where it is.
void TfrmCadEmp::Foca(data::TCampoEmp campo) {
  using data::TCampoEmp;
  const std::map<TCampoEmp, QWidget*> alvos = {
      {TCampoEmp::CNPJ, campos_["CNPJ_EMP"]},     {TCampoEmp::Razao, campos_["RAZAO_EMP"]},
      {TCampoEmp::Endereco, campos_["END_EMP"]},  {TCampoEmp::Numero, campos_["NUMERO_EMP"]},
      {TCampoEmp::Bairro, campos_["BAI_EMP"]},    {TCampoEmp::Municipio, cidade_}};
  if (auto it = alvos.find(campo); it != alvos.end()) it->second->setFocus();
}

void TfrmCadEmp::actNextExecute() {
  // A box that refuses its content stops the step here, before logic_ is asked to advance.
  if (!ligacoes_->Confere()) return;
  const data::TCampoEmp falta = logic_.Avancar();
  // Done before any focus is set, so that the box to receive it is on the page being shown.
  AtualizaBotoes();
  if (falta != data::TCampoEmp::Nenhum) {
    Foca(falta);
    return;
  }
  if (logic_.Pagina() == 1) edtCertificado_->setFocus();
  if (logic_.Pagina() == 2) edtOBS_->setFocus();
}

// Going back skips the check made by the other two actions, so an unfinished box does not hold the
// user on the step.
void TfrmCadEmp::actPriorExecute() {
  logic_.Voltar();
  AtualizaBotoes();
}

void TfrmCadEmp::actConcluirExecute() {
  if (!ligacoes_->Confere()) return;
  // accept closes the window at once. When Concluir fails the dialog stays open, and the cases
  // below decide what the user sees.
  if (logic_.Concluir()) return accept();
  if (logic_.ParametrosRelidos()) {  // another workstation's change, shown as it now is
    // Every box is reloaded, not just refreshed in part, because the parameters behind them have
    // been read again.
    ligacoes_->Carrega();
    AtualizaBotoes();
    return;
  }
  // logic_ may have moved back to step 2 on failure, so the page is redrawn first; ChaveRecusada
  // then chooses between the password and the folder.
  if (logic_.Pagina() == 1) {  // the password or "Local Base" to be changed
    AtualizaBotoes();
    (logic_.ChaveRecusada() ? edtSenha_ : edtBasePath_)->setFocus();
  }
}

void TfrmCadEmp::CertificadoClick() {
  logic_.SelecionarCertificado();
  // A certificate imported in the picker is chosen from the list that follows.
  for (int i = 0; i < 3 && PedeReabrirSeletor(); ++i) logic_.SelecionarCertificado();
  // Both boxes are set from the parameters whatever the outcome, so after a cancelled choice they
  // simply show the values still held.
  edtCertificado_->setText(QString::fromStdString(logic_.Parametros().certificado));
  edtSenha_->setText(QString::fromStdString(logic_.Parametros().senha));
}

void TfrmCadEmp::keyPressEvent(QKeyEvent* event) {
  // F6 and F5 reach the window from every box, which leaves them alone.
  if (event->key() == Qt::Key_F6) {
    if (btnAvancar_->isEnabled()) actNextExecute();
    return;
  }
  if (event->key() == Qt::Key_F5) {
    if (btnVoltar_->isEnabled()) actPriorExecute();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Handles Enter for the boxes that installed this filter, from the main keys and the numeric pad
// alike. The notes box of step 3 has no filter, so Enter still breaks the line there.
bool TfrmCadEmp::eventFilter(QObject* o, QEvent* e) {
  // Enter moves to the next box, as in the other registrations.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // The city is taken as the caret leaves it, or refused in place.
      if (o == cidade_ && !cidade_->Toma()) return true;
      // Returning true after the move swallows the key, so neither the box nor the dialog acts on
      // Enter as well.
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

}  // namespace app
