/*
 * Builds the CT-e OS window on top of the base registration screen and ties its widgets to
 * TCTeOSLogic, which decides what may change. The constructor lays out the document buttons, the
 * status column and the inner pages, and as it goes it files a loader in carrega_ for read-outs
 * the binding layer does not handle, and an enabling test per button in botoes_. Atualizado runs
 * both lists and settles whether the route page shows, so it is the one place where the row's
 * state reaches these widgets. In the other direction, edits go into the row through the logic or
 * its dataset, mostly guarded by Editando(). Inner page positions matter: the route page is
 * addressed as index 2.
 */
#include "issuing/cteos/tela/frm_cteos.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>

#include "data/dm.h"
#include "platform/db/grid_model.h"
#include "platform/ui/campos.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/ligacoes.h"
#include "platform/ui/lista.h"
#include "platform/ui/numeros.h"
#include "platform/ui/recusa.h"
#include "platform/util/text/text.h"
#include "registry/frm_consulta.h"
#include "registry/pessoas/cad_cliente.h"
#include "services/rede/frm_espera_rede.h"
#include "shell/controles.h"

namespace app {

using platform::db::TDataSet;
using platform::db::TDataSetState;

namespace {

// The text is taken as UTF-8, which is also what toStdString gives on the way back, so accented
// text survives the round trip.
QString Q(const std::string& s) { return QString::fromStdString(s); }


// The states a route may pass through.
const char* const kEstados[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// The list's status cell: the status text in bold, in the colour of its kind.
class TDelegateStatus : public QStyledItemDelegate {
public:
  TDelegateStatus(const TfrmCTeOS& f, QObject* pai) : QStyledItemDelegate(pai), f_(f) {}

protected:
  // The base call must come first: it fills the option from the model, and EstiloStatus then
  // replaces the text and colours. In the other order the raw status number would come back.
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    f_.EstiloStatus(*o, i);
  }

private:
  // Held by reference: the delegate is a child of the grid, which is found among this form's own
  // children, so it does not outlive the form.
  const TfrmCTeOS& f_;
};

}  // namespace

// Sistema leaves the switch and takes the colour the caller passes, so that kind follows the
// user's palette while green and red stay fixed.
QColor CorStatus(TCorStatusCTeOS cor, const QColor& sistema) {
  switch (cor) {
    case TCorStatusCTeOS::Verde: return QColor(0, 128, 0);
    case TCorStatusCTeOS::Vermelho: return QColor(255, 0, 0);
    case TCorStatusCTeOS::Sistema: break;
  }
  return sistema;
}

// The logic is created in the TDonoLogica base because TfrmCadNovo takes a reference to it at
// construction. Bases are initialised in the order the class lists them, so TDonoLogica has to
// stay ahead of TfrmCadNovo there.
TfrmCTeOS::TfrmCTeOS(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TDonoLogica(std::make_unique<TCTeOSLogic>(dm, ai)), TfrmCadNovo(*logica_, "CTe-OS", parent), ai_(ai), dm_(dm) {
  setObjectName("frmCTeOS");
  auto& l = *logica_;
  // "Alterar", "Excluir" and "Atualizar" go through this window's own steps.
  auto religa = [this](const char* nome, std::function<void()> acao) {
    if (auto* b = findChild<QToolButton*>(nome)) {
      // With both receiver arguments null, whatever was connected to clicked before is dropped.
      // Without this a click would run the earlier handler as well as the one connected next.
      disconnect(b, &QToolButton::clicked, nullptr, nullptr);
      connect(b, &QToolButton::clicked, this, std::move(acao));
    }
  };
  religa("alterar", [this] { logica_->alterarClick(); });
  religa("excluir", [this] { logica_->excluirClick(); });
  religa("Atualizar", [this] { logica_->AbrirCTeOS(); });

  // The document buttons above the list.
  auto* consulta = findChild<QWidget*>("sTabSheet1");
  auto* linha = new QHBoxLayout;
  // Each button runs its action and then refreshes the window, since the action may have changed
  // the row. The enabling test is only stored here; Atualizado evaluates it, so a new button needs
  // no refresh code of its own.
  auto botao = [&](const char* nome, const QString& texto, std::function<void()> acao,
                   std::function<bool()> ligado) {
    auto* b = new QPushButton(texto, consulta);
    b->setObjectName(nome);
    // In a dialog, an auto-default button would be pressed by Enter typed in another control, and
    // these buttons start document actions.
    b->setAutoDefault(false);
    b->setMinimumHeight(40);
    linha->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, acao] {
      acao();
      Atualiza();
    });
    botoes_.push_back({b, std::move(ligado)});
  };
  // A row action needs its entry in Acoes filled, the list in browse state, a row with a code
  // above 0 and no sending under way. A row still being inserted or edited therefore keeps the
  // buttons off. The status is not tested here: a row with status 100 still has its buttons
  // enabled.
  auto comLinha = [this](bool temAcao) {
    auto& q = logica_->QCTEOS();
    return temAcao && q.Active() && q.State() == TDataSetState::dsBrowse && logica_->CodCTeOS() > 0 &&
           !logica_->Enviando();
  };
  botao("btnValidar", "Enviar", [this] { logica_->EnviarClick(); },
        [this, comLinha] { return comLinha(bool(logica_->Acoes.Enviar)); });
  // The service status concerns no row, so this button works on an empty list too; it waits only
  // for its action to be filled and for a sending to end.
  botao("btnStatus", "Consulta WS", [this] { logica_->StatusClick(); },
        [this] { return bool(logica_->Acoes.StatusServico) && !logica_->Enviando(); });
  botao("btnConsultar", "Consulta", [this] { logica_->ConsultarClick(); },
        [this, comLinha] { return comLinha(bool(logica_->Acoes.Consultar)); });
  botao("btnCancelar", "Cancelar", [this] { logica_->CancelarClick(); },
        [this, comLinha] { return comLinha(bool(logica_->Acoes.Cancelar)); });
  botao("btnImprimir", "Imprimir\nDACTE-OS", [this] { logica_->ImprimirClick(); },
        [this, comLinha] { return comLinha(bool(logica_->Acoes.Imprimir)); });
  botao("btnEmail", "Email", [this] { logica_->EmailClick(); },
        [this, comLinha] { return comLinha(bool(logica_->Acoes.Email)); });
  botao("btnInutilizar", "Inutilizar", [this] { logica_->InutilizarClick(); },
        [this, comLinha] { return comLinha(bool(logica_->Acoes.Inutilizar)); });
  botao("btnCartaCorrecaoCTEOS", "Carta Correçao", [this] { logica_->CartaCorrecaoClick(); },
        [this, comLinha] { return comLinha(bool(logica_->Acoes.CartaCorrecao)); });
  linha->addStretch();
  // Position 0 puts the buttons above whatever the list page already holds.
  if (auto* lay = consulta ? qobject_cast<QBoxLayout*>(consulta->layout()) : nullptr) lay->insertLayout(0, linha);

  if (auto* g = findChild<platform::ui::DataGrid*>("VisualizaConsulta")) {
    // Column 14 is the status, counted from 0, and the width table below has 15 entries for
    // columns 0 to 14. A column added to the list before it shifts both. The grid is the
    // delegate's parent because setting a delegate does not hand over its ownership.
    g->setItemDelegateForColumn(14, new TDelegateStatus(*this, g));
    // Narrow columns where the values are short, so that the status shows.
    const int larguras[] = {40, 40, 55, 110, 70, 140, 110, 65, 70, 70, 100, 55, 100, 55, 120};
    for (int i = 0; i < 15; ++i) g->setColumnWidth(i, larguras[i]);
    auto* comp = new QAction("Emitir CTe-OS Complementar", g);
    comp->setObjectName("EmitirCTeOSComplementar");
    connect(comp, &QAction::triggered, this, [this] {
      logica_->ComplementarClick();
      Atualiza();
    });
    // With this policy the grid's own actions become its context menu, so adding the action is
    // enough.
    g->setContextMenuPolicy(Qt::ActionsContextMenu);
    g->addAction(comp);
  }

  // Atualizado returns at once while paginas2_ is null. Pages are added in a fixed order: 0 for
  // the main data, 1 for the taxes, 2 for the route.
  paginas2_ = new QTabWidget(PaginaEdicao());
  paginas2_->setObjectName("Paginas2");
  if (auto* lay = qobject_cast<QBoxLayout*>(PaginaEdicao()->layout())) lay->addWidget(paginas2_);
  auto pagina = [this](const QString& caption) {
    auto* p = new QWidget(paginas2_);
    // Constructing the layout with the page as parent installs it, which is what lets grupo reach
    // it through p->layout().
    new QVBoxLayout(p);
    paginas2_->addTab(p, caption);
    return p;
  };
  auto grupo = [this](QWidget* p, const QString& caption) {
    auto* g = Grupo(caption, p);
    p->layout()->addWidget(g);
    return g;
  };

  // "Dados CTe-OS"
  auto* dados = pagina("Dados CTe-OS");
  // The row's identity on one line: shown, never typed.
  grupo(dados, "Identificação");
  auto* ident = new QWidget(this);
  auto* ih = new QHBoxLayout(ident);
  ih->setContentsMargins(0, 0, 0, 0);
  for (auto [campo, caption] : {std::pair{"COD", "Código"}, {"SERIE", "Série"}, {"NUMERO", "Número"},
                                {"DH_EMISS", "Data Emissão"}}) {
    auto* e = new QLineEdit(ident);
    e->setObjectName(Q(std::string("edt") + campo));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    const bool data = std::string(campo) == "DH_EMISS";
    e->setMaximumWidth(data ? 140 : 90);
    if (std::string(campo) != "COD") ih->addSpacing(12);
    ih->addWidget(new QLabel(caption, ident));
    ih->addWidget(e);
    // The column name is copied into the loader, since it runs long after this loop has ended. A
    // closed list yields a null value, so the box is cleared just as for a column without a value.
    carrega_.push_back([this, e, data, c = std::string(campo)] {
      auto& q = logica_->QCTEOS();
      const auto v = q.Active() ? q.FieldByName(c) : platform::db::TValue();
      if (v.IsNull()) e->clear();
      else e->setText(data ? platform::ui::MostraDataHora(v.AsVariant().toDateTime()) : Q(v.AsString()));
    });
  }
  ih->addStretch();
  Linha({}, ident);

  grupo(dados, "Prestação");
  auto& listas = l.Listas();
  const TNomes municipio{{"DESCRICAO"}, {"DESCRICAO", "UF"}, {"CODIGO_MUNICIPIO"}};
  ListaCodigo("MUN_INI", "Município Início", listas.QMunicipios(), "CODIGO_MUNICIPIO", "DESC_MOST", municipio, false);
  ListaCodigo("MUN_FIM", "Município Fim", listas.QMunicipios(), "CODIGO_MUNICIPIO", "DESC_MOST", municipio, false);
  ListaCodigo("VEICULO", "Veículo", listas.QVeiculos(), "COD", "PLACA", {}, true);
  Tomador();
  CampoNumero("QUANT_CARGA", "Quantidade");
  CampoNumero("VALOR_PREST", "Valor");
  ListaCodigo("CFOP", "CFOP", listas.QCFOP(), "COD_CFO", "DESC_MOST", {{"COD_CFO"}, {"NOME_CFO"}}, false);
  CampoTexto("RODOOS_TAF", "TAF", 100);
  CampoTexto("RODOOS_REG", "Registro", 100);
  descricao_ = new QComboBox(this);
  descricao_->setObjectName("cbDESC_SERVICO");
  descricao_->setEditable(true);
  // Typed text goes into the row, not into the box's list; the list holds the descriptions that
  // EncheDescricoes reads.
  descricao_->setInsertPolicy(QComboBox::NoInsert);
  descricao_->lineEdit()->setMaxLength(60);
  Linha("Descrição do Serviço", descricao_);
  // textEdited fires for typing but not for setEditText, so loading a row does not write the text
  // back. Picking an entry from the list does not fire it either, which is why activated has its
  // own handler below.
  connect(descricao_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
    if (!Editando()) return;
    Ligacoes().Grava(descricao_, [&] { logica_->TextoEscolhido("DESC_SERVICO", t.toStdString()); });
  });
  connect(descricao_, &QComboBox::activated, this, [this](int i) {
    if (Editando()) logica_->TextoEscolhido("DESC_SERVICO", descricao_->itemText(i).toStdString());
  });
  Ligacoes().Controle(descricao_, "DESC_SERVICO", [this] {
    auto& q = logica_->QCTEOS();
    const QString t = q.Active() ? Q(q.FieldByName("DESC_SERVICO").AsString()) : QString();
    // Setting the text moves the cursor to the end, so it is set only when it differs; otherwise
    // typing in the middle of a word would jump on each refresh.
    if (descricao_->currentText() != t) descricao_->setEditText(t);
  });

  grupo(dados, "Fretamento");
  auto* tipos = new QWidget(this);
  tipos->setObjectName("rgFRETAMENTO_TIPO");
  auto* th = new QHBoxLayout(tipos);
  th->setContentsMargins(0, 0, 0, 0);
  auto* grupoTipos = new QButtonGroup(tipos);
  for (const auto& o : TiposFretamento()) {
    auto* r = new QRadioButton(Q(o.caption), tipos);
    th->addWidget(r);
    // The option's stored value doubles as the button id, so the value in TiposFretamento must be
    // a number: std::stoi throws on anything else. The click handler passes that id on as the
    // code.
    grupoTipos->addButton(r, std::stoi(o.valor));
  }
  th->addStretch();
  Linha("Tipo de Fretamento", tipos);
  connect(grupoTipos, &QButtonGroup::idClicked, this, [this](int id) {
    logica_->CodigoEscolhido("FRETAMENTO_TIPO", id);
    Atualiza();
  });
  carrega_.push_back([this, grupoTipos, tipos] {
    auto& q = logica_->QCTEOS();
    // -1 stands for no type, whether the list is closed or the column is null, and is meant to
    // match no button.
    const int v = q.Active() ? q.FieldByName("FRETAMENTO_TIPO").AsInteger(-1) : -1;
    // An exclusive group does not let its checked button be unchecked. Lifting that for a moment
    // allows a row without a type to show all buttons off.
    grupoTipos->setExclusive(false);
    for (auto* b : grupoTipos->buttons()) b->setChecked(grupoTipos->id(b) == v);
    grupoTipos->setExclusive(true);
    tipos->setEnabled(Editando());
  });
  auto* viagem = new platform::ui::TEditData("Data / Hora da Viagem", this, true, false);
  viagem->setObjectName("edtFRETAMENTO_DH");
  Linha("Data / Hora da Viagem", viagem);
  Ligacoes().Data(viagem, {"FRETAMENTO_DH",
                           [this] {
                             auto& q = logica_->QCTEOS();
                             const auto v = q.Active() ? q.FieldByName("FRETAMENTO_DH") : platform::db::TValue();
                             return v.IsNull() ? QVariant() : QVariant(v.AsVariant().toDateTime());
                           },
                           [this](const QVariant& v) {
                             auto& q = logica_->QCTEOS();
                             // An emptied date is stored as null, matching the reader above, which
                             // shows null as an empty box.
                             if (v.isNull()) q.SetField("FRETAMENTO_DH", nullptr);
                             else q.SetFieldValue("FRETAMENTO_DH", v);
                           },
                           [this] { return Editando(); }});

  grupo(dados, "Informações Adicionais");
  auto* obs = new QPlainTextEdit(this);
  obs->setObjectName("edtOBS");
  // Tab leaves the box instead of putting a tab character into the observation.
  obs->setTabChangesFocus(true);
  obs->setMaximumHeight(80);
  // The document's observation holds 2000 characters, the company's own
  // observation appended at the first save included: more is refused here,
  // not by the schema at sending.
  LimitaTexto(obs, [this] { return logica_->LimiteObs(); });
  Linha("Observação", obs);
  // textChanged also fires when code sets the text, unlike a line edit's textEdited. The
  // Editando() test and the blocker used when loading keep a refresh from being taken for typing.
  // Emptied text is stored as null.
  connect(obs, &QPlainTextEdit::textChanged, this, [this, obs] {
    if (!Editando() || obs->signalsBlocked()) return;
    const QString t = obs->toPlainText();
    Ligacoes().Grava(obs, [&] { logica_->QCTEOS().SetFieldValue("OBS", t.isEmpty() ? QVariant() : QVariant(t)); });
  });
  Ligacoes().Controle(obs, "OBS", [this, obs] {
    auto& q = logica_->QCTEOS();
    const QString t = q.Active() ? Q(q.FieldByName("OBS").AsString()) : QString();
    // setPlainText discards the cursor position and the undo history, so it is skipped when the
    // box already holds the row's text, as it does right after a keystroke.
    if (obs->toPlainText() != t) {
      const QSignalBlocker b(obs);
      obs->setPlainText(t);
    }
  });

  // "ICMS / INSS"
  auto* impostos = pagina("ICMS / INSS");
  grupo(impostos, "Impostos");
  std::vector<registry::TOpcao> csts;
  // The box shows code and description, but only the code is stored in IMP_CST.
  for (const auto& c : listas.QCST()) csts.push_back({c.codigo + " - " + c.descricao, c.codigo});
  CampoLista("IMP_CST", "CST", csts);
  CampoNumero("IMP_PREDBC", "% Reduçao BC");
  CampoNumero("IMP_PICMS", "% ICMS");
  CampoNumero("IMP_VICMS", "Valor ICMS");
  CampoNumero("IMP_VCRED", "Valor Créd. ICMS");
  CampoNumero("IMP_BC", "Base Calculo ICMS");
  CampoNumero("IMP_PINSS", "Ret. INSS %");
  impostos->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

  // "Percurso"
  paginas2_->addTab(PaginaPercurso(), "Percurso");
  // The route is open only while its page is in front. Any change to another page closes it,
  // including the one Atualizado makes when the row can have no route.
  connect(paginas2_, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 2) logica_->AbrirPercurso();
    else logica_->FecharPercurso();
  });

  // Outer page 0 puts the inner pages back on the main data, which also closes a route left open,
  // through the handler above.
  l.AoMudarPagina([this](int p) {
    if (p == 0) paginas2_->setCurrentIndex(0);
  });
  // This callback holds a plain pointer to the form, so the destructor has to clear it.
  l.FocoValor = [this] {
    paginas2_->setCurrentIndex(0);
    if (auto* e = findChild<QLineEdit*>("edtVALOR_PREST")) e->setFocus();
  };
  resize(1100, 700);
}

// The logic belongs to a base and is destroyed after this body has run. Clearing the callback
// keeps it from reaching widgets of a form that is already going away.
TfrmCTeOS::~TfrmCTeOS() { logica_->FocoValor = nullptr; }

// Makes a box that shows texto and stores chave, fills it once and binds it to the row through
// CampoCodigo. With releDescendo the list is read again each time the box drops down; without it
// the first filling stays. The box keeps a reference to lista, so the dataset must outlive it.
QComboBox* TfrmCTeOS::ListaCodigo(const std::string& campo, const QString& caption, TDataSet& lista,
                                  const std::string& chave, const std::string& texto, const TNomes& nomes,
                                  bool releDescendo) {
  auto* c = new platform::ui::TComboLista(this);
  c->setObjectName(Q("cb" + campo));
  // The width follows the minimum length set below, not the longest entry, so a long name cannot
  // stretch the form.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(40);
  Linha(caption, c);
  auto enche = [c, &lista, chave, texto, nomes] { c->Enche(platform::ui::ItensDe(lista, texto, chave, nomes), true); };
  enche();
  if (releDescendo)
    c->AntesDeDescer = [this, &lista, enche] {
      logica_->ReabreLista(lista);
      enche();
      Atualiza();
    };
  Ligacoes().Lista(c, CampoCodigo(campo));
  return c;
}

// Code 0 and null both mean nothing chosen. Reading turns 0 into an empty value, and writing turns
// an empty value into 0, which CodigoEscolhido takes as clearing the column.
platform::ui::TCampo TfrmCTeOS::CampoCodigo(const std::string& campo) {
  platform::ui::TCampo f;
  f.nome = campo;
  f.le = [this, campo] {
    auto& q = logica_->QCTEOS();
    const int v = q.Active() ? q.FieldByName(campo).AsInteger(0) : 0;
    return v ? QVariant(v) : QVariant();
  };
  f.grava = [this, campo](const QVariant& v) { logica_->CodigoEscolhido(campo, v.toInt()); };
  f.gravavel = [this] { return Editando(); };
  return f;
}

QLineEdit* TfrmCTeOS::CampoNumero(const std::string& campo, const QString& caption) {
  // What the logic takes: the document's limits (eleven whole digits and four
  // decimals for the quantity, three whole digits for a rate, thirteen for a value).
  platform::ui::TFormatoNumero f{2, 13, false, 2};
  if (campo == "QUANT_CARGA") f = {4, 11, false, 4};
  else if (campo == "IMP_PREDBC" || campo == "IMP_PICMS" || campo == "IMP_PINSS") f = {2, 3, false, 2};
  // The second trim is for a space left before a colon: "Valor :" becomes "Valor " once the colon
  // goes, then "Valor".
  auto* e = new platform::ui::TEditNumero(caption.trimmed().remove(':').trimmed(), f, this);
  e->setObjectName(Q("edt" + campo));
  Linha(caption, e);
  platform::ui::TCampo c;
  c.nome = campo;
  c.le = [this, campo] {
    auto& q = logica_->QCTEOS();
    const auto v = q.Active() ? q.FieldByName(campo) : platform::db::TValue();
    return v.IsNull() ? QVariant() : QVariant(v.AsFloat());
  };
  // The text as typed is passed on, not the number in v, because ValorDigitado does its own
  // reading of comma or point. An empty box goes as an empty string.
  c.grava = [this, e, campo](const QVariant& v) {
    logica_->ValorDigitado(campo, v.isNull() ? std::string() : e->text().toStdString());
  };
  c.gravavel = [this] { return Editando(); };
  c.proposto = [this] { return Editando(); };
  c.novo = [this] { return logica_->QCTEOS().State() == TDataSetState::dsInsert; };
  Ligacoes().Numero(e, c);
  return e;
}

// Two controls share the TOMADOR column: a code box checked by TomadorDigitado and a list of
// names. Each refreshes the other through Atualiza, while a refused code exists only in the code
// box and never reaches the row.
void TfrmCTeOS::Tomador() {
  auto* e = new QLineEdit(this);
  e->setObjectName("cxDBCod_TOMADOR");
  // The pattern accepts an empty box on purpose: Qt holds back editingFinished while the input is
  // not acceptable, and emptying the box is how the taker is cleared.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  e->setToolTip("F2: consulta de clientes");
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), e);
  // F2 opens the lookup only while the code box itself has the focus.
  f2->setContext(Qt::WidgetShortcut);
  connect(f2, &QShortcut::activated, this, [this] { ConsultaTomador(); });
  // A code no customer has is marked in the box, which keeps it (the taker
  // emptied re-shows the box); the focus stays where the clerk put it.
  auto toma = [this, e] {
    // The text is kept before the check, because a refusal clears the taker and may reload the
    // box. For a code such as 999 that no active customer has, the row's taker becomes empty while
    // 999 goes back into the box with its mark.
    const QString texto = e->text();
    if (logica_->TomadorDigitado(texto.toStdString())) return true;
    e->setText(texto);
    // setText resets the modified flag, so this must come after it; the check at saving skips a
    // box that is not modified.
    e->setModified(true);  // still to be refused by the save
    platform::ui::RecusaNaCaixa(e, Q(TCTeOSLogic::kTomadorNaoCadastrado));
    return false;
  };
  connect(e, &QLineEdit::editingFinished, this, [this, toma] {
    if (!Editando()) return;
    toma();
    Atualiza();
  });
  // A code still in its box when the row is saved is checked as on leaving
  // it; the save refuses one no customer has.
  Ligacoes().Controle(e, {}, {}, [this, e, toma]() -> std::optional<QString> {
    // The tests run left to right and toma() comes last because it changes the row. An untouched
    // box or a row not in edit passes without it; only a failed check returns the message.
    if (!e->isModified() || !Editando() || toma()) return std::nullopt;
    return Q(TCTeOSLogic::kTomadorNaoCadastrado);
  });
  auto* w = new QWidget(this);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(e);
  auto* b = new QPushButton("Consultar", w);
  b->setObjectName("btnConsTomador");
  b->setFocusPolicy(Qt::NoFocus);  // F2 reaches it from the code box
  h->addWidget(b);
  // The taker by name, from the customers read again as the list drops down.
  auto& clientes = logica_->Listas().QClientes();
  auto* nomes = new platform::ui::TComboLista(w);
  nomes->setObjectName("cbTOMADOR");
  nomes->setProperty("dunel.campo", "Tomador");
  nomes->setMinimumContentsLength(30);
  nomes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  h->addWidget(nomes, 1);
  Linha("Tomador", w);
  // Offers the customers whose ATIVO_CLI is "S" once trimmed. FetchAll comes before the loop so
  // that it runs over the whole set and not just the rows read so far.
  auto enche = [nomes, &clientes] {
    std::vector<platform::ui::TItemLista> ativos;
    if (clientes.Active()) {
      clientes.FetchAll();
      const int ic = clientes.FieldIndex("COD_CLI"), in = clientes.FieldIndex("NOME_CLI"),
                ia = clientes.FieldIndex("ATIVO_CLI");
      for (int i = 0; i < clientes.RecordCount(); ++i)
        if (platform::util::Trim(clientes.ValueAt(i, ia).AsString()) == "S")
          ativos.push_back({Q(clientes.ValueAt(i, in).AsString()), clientes.ValueAt(i, ic).AsInteger(), {}});
    }
    nomes->Enche(ativos, true);
  };
  enche();
  nomes->AntesDeDescer = [this, &clientes, enche] {
    logica_->ReabreLista(clientes);
    enche();
    Atualiza();
  };
  auto f = CampoCodigo("TOMADOR");
  // The capture copies the original writer before f.grava is replaced, so the new one extends it
  // instead of calling itself.
  f.grava = [this, e, grava = f.grava](const QVariant& v) {
    grava(v);
    platform::ui::DesmarcaCaixa(e);  // the name chosen takes the place of a code refused
    Atualiza();                      // the code box beside it
  };
  // A taker no longer active is not offered, but is shown by its name.
  Ligacoes().Lista(nomes, f, [this] { return Q(logica_->NomeTomador()); });
  connect(b, &QPushButton::clicked, this, [this] { ConsultaTomador(); });
  carrega_.push_back([this, e, b, nomes] {
    auto& q = logica_->QCTEOS();
    const auto v = q.Active() ? q.FieldByName("TOMADOR") : platform::db::TValue();
    // A code refused stays in its box while the row is edited.
    if (!Editando()) platform::ui::DesmarcaCaixa(e);
    // In browse the box follows the row. In edit it is left alone while it has the focus or
    // carries a refusal, so a refresh neither overwrites typing nor wipes the refused code the
    // clerk has to correct.
    if (!Editando() || (!e->hasFocus() && platform::ui::MotivoRecusa(e).isEmpty()))
      e->setText(v.IsNull() ? QString() : Q(v.AsString()));
    e->setEnabled(Editando());
    nomes->setEnabled(Editando());
    // Enabled in browse too, unlike the two boxes: the lookup puts the row into edit by itself.
    b->setEnabled(q.Active() && !q.IsEmpty());
  });
}

// The row must be open to change before the lookup appears. If the logic refuses, the window is
// only refreshed and no lookup opens.
void TfrmCTeOS::ConsultaTomador() {
  if (!logica_->AntesConsultaTomador()) {
    Atualiza();
    return;
  }
  registry::TConsNovoLogic cons(dm_, registry::ConfigConsCli());
  cons.Tag = static_cast<int>(registry::TTagConsulta::ClienteTomadorCTeOS);
  cons.Destinos = logica_->Destinos();
  registry::TFrmConsNovo::Executa(cons, this);
  Atualiza();
}

QWidget* TfrmCTeOS::PaginaPercurso() {
  auto* w = new QWidget(paginas2_);
  auto* lay = new QVBoxLayout(w);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("Estado:", w));
  auto* uf = new QComboBox(w);
  uf->setObjectName("cbEstadoPercurso");
  // The blank entry at index 0 is the resting position, meaning no state chosen.
  uf->addItem(QString());
  for (const char* e : kEstados) uf->addItem(e);
  linha->addWidget(uf);
  linha->addWidget(new QLabel("Escolha um estado para incluí-lo no fim do percurso; Delete retira o da linha.", w));
  linha->addStretch();
  lay->addLayout(linha);
  auto* grade = new platform::ui::DataGrid(w);
  grade->setObjectName("gridPercurso");
  grade->setModel(
      new platform::db::TDataSetGridModel(logica_->QPercurso(), {{"ORDEM", "Ordem"}, {"UF", "UF"}}, grade));
  lay->addWidget(grade);
  // After a choice the box returns to blank whether the state was taken or refused, ready for the
  // next one. setCurrentIndex does not fire activated, so this does not call itself.
  connect(uf, &QComboBox::activated, this, [this, uf](int i) {
    if (i <= 0) return;
    logica_->EstadoEscolhido(uf->itemText(i).toStdString());
    uf->setCurrentIndex(0);
  });
  auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), grade);
  // Delete removes a state only while the grid has the focus, so the key stays harmless in other
  // controls.
  del->setContext(Qt::WidgetShortcut);
  connect(del, &QShortcut::activated, this, [this] { logica_->ExcluirEstado(); });
  return w;
}

void TfrmCTeOS::EncheDescricoes() {
  if (!descricao_) return;
  // Clearing the box also clears its text, and the first entry added to an empty box becomes the
  // current one. The text is therefore kept and put back; setEditText does not fire textEdited, so
  // the row is not written.
  const QString atual = descricao_->currentText();
  descricao_->clear();
  for (const auto& d : logica_->DescricoesServico()) descricao_->addItem(Q(d));
  descricao_->setEditText(atual);
}

// The descriptions are read again whenever the window is shown, so those stored since then are
// offered.
void TfrmCTeOS::showEvent(QShowEvent* e) {
  EncheDescricoes();
  TfrmCadNovo::showEvent(e);
  Atualiza();
}

void TfrmCTeOS::Transmitir(const std::function<void()>& rede) {
  // The refresh sits in a destructor so that it runs however the wait ends, by return or by
  // exception, and the buttons match the row again.
  struct TFim {
    TfrmCTeOS* f;
    ~TFim() { f->Atualiza(); }
  } fim{this};
  services::TEsperaRede::DaJanela(*this, ai_).Roda("Enviando CTe-OS...", rede);
}

void TfrmCTeOS::EstiloStatus(QStyleOptionViewItem& o, const QModelIndex& i) const {
  auto& q = logica_->QCTEOS();
  // The view may ask for a row the dataset no longer has, for instance while the list is read
  // again; the cell then keeps its default look.
  if (!q.Active() || !i.isValid() || i.row() >= q.RecordCount()) return;
  const int32_t s = q.ValueAt(i.row(), q.FieldIndex("STATUS")).AsInteger(0);
  o.text = Q(TextoStatusCTeOS(s));
  o.font.setBold(true);
  // The palette's disabled text colour serves the statuses that are neither green nor red, which
  // makes them look subdued.
  const QColor cor = CorStatus(CorStatusCTeOS(s), o.palette.color(QPalette::Disabled, QPalette::Text));
  o.palette.setColor(QPalette::Text, cor);
  // The selected row uses this other palette role, so without it the status colour would vanish on
  // selection.
  o.palette.setColor(QPalette::HighlightedText, cor);
}

void TfrmCTeOS::Atualizado() {
  if (!paginas2_) return;
  auto& l = *logica_;
  for (auto& c : carrega_) c();
  for (auto& [b, ligado] : botoes_) b->setEnabled(ligado());
  const bool percurso = l.PercursoVisivel();
  paginas2_->setTabVisible(2, percurso);
  paginas2_->setTabEnabled(2, percurso);
  // If the route page is still in front on a row that can have no route, going to page 0 fires
  // currentChanged, and that closes the route.
  if (!percurso && paginas2_->currentIndex() == 2) paginas2_->setCurrentIndex(0);
}

}  // namespace app
