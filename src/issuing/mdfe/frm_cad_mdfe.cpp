/*
 * Builds the manifest window and its two dialogs in Qt on top of TCadMDFeLogic, which holds the
 * datasets and the rules. The constructor creates the widgets once and connects them to calls on
 * the logic; the grids read the logic's datasets directly through their models. Button states and
 * the status label are derived again in Atualizado, while a dataset listener keeps the label's
 * text in step between those calls. CIOT rows are edited in a dialog that the logic calls back,
 * and the closing dialog returns typed data or nothing.
 */
#include "issuing/mdfe/frm_cad_mdfe.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "data/dm.h"
#include "platform/db/grid_model.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/lista.h"

namespace app {

using platform::db::TDataSet;

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The list's Status cell: MSG_STATUS of the stored value, in its colour.
class TStatusDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only the shown text is replaced. The model still hands out the number under DisplayRole, which
  // initStyleOption reads to pick the colour.
  QString displayText(const QVariant& v, const QLocale&) const override {
    return QString::fromUtf8(MsgStatusMDFe(Valor(v)));
  }

protected:
  // An empty cell becomes -1 because toInt would turn it into 0, which is a real status: that of a
  // manifest still open to editing.
  static int Valor(const QVariant& v) { return v.isNull() || v.toString().isEmpty() ? -1 : v.toInt(); }
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    // The base call goes first: it fills the option from the model, including any foreground
    // colour, and would overwrite the palette entries set below.
    QStyledItemDelegate::initStyleOption(o, i);
    const char* cor = CorStatusMDFe(Valor(i.data(Qt::DisplayRole)));
    if (!*cor) return;
    // "gray" is not used as a colour name here: it takes the palette's disabled text colour, so it
    // follows the desktop theme. The other names go straight to QColor.
    const QColor c = std::string(cor) == "gray" ? o->palette.color(QPalette::Disabled, QPalette::Text) : QColor(cor);
    o->palette.setColor(QPalette::Text, c);
    // Selected rows are drawn with HighlightedText, so without this line the status colour would
    // vanish on the current row.
    o->palette.setColor(QPalette::HighlightedText, c);
  }
};
}  // namespace

// Gives the 27 Brazilian federative units, or 28 entries with "EX" (abroad) added at the end. The
// first and last state of the trip use the longer list, the route between them the shorter.
std::vector<std::string> EstadosMDFe(bool comEX) {
  std::vector<std::string> r = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
  if (comEX) r.push_back("EX");
  return r;
}

// ---- CIOT dialog -------------------------------------------------------------

TfrmMdfeCiot::TfrmMdfeCiot(TDataSet& q, QWidget* parent) : QDialog(parent), q_(q) {
  // The boxes start with the row's present values and write nothing back until accept, so
  // "Cancelar" leaves the row as the dialog found it.
  setObjectName("frmMdfeCiot");
  setWindowTitle("CIOT - Codigo Identificador da Operação de Transporte");
  auto* form = new QFormLayout(this);
  ciot_ = new QLineEdit(Q(q.FieldByName("REGISTRO_CIOT").AsString()), this);
  ciot_->setObjectName("edtCIOT");
  ciot_->setMaxLength(12);
  // Digits only: the other keys are dropped as they are typed.
  ciot_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,12}"), ciot_));
  responsavel_ = new QLineEdit(Q(q.FieldByName("CNPJ_RESPONSAVEL_CIOT").AsString()), this);
  responsavel_->setObjectName("edtResponsavel");
  // Fourteen characters hold a CNPJ without punctuation; a CPF needs eleven.
  responsavel_->setMaxLength(14);
  form->addRow("CIOT", ciot_);
  form->addRow("CPF/CNPJ Responsável", responsavel_);
  auto* b = new QDialogButtonBox(this);
  b->addButton("Salvar", QDialogButtonBox::AcceptRole);
  b->addButton("Cancelar", QDialogButtonBox::RejectRole);
  form->addRow(b);
  connect(b, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(b, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Runs for "Salvar". The fields are set before the dialog closes, so the row already holds the new
// values when Executa returns true. The row is not posted here; that stays with the caller, which
// must have put it in an editing state first.
void TfrmMdfeCiot::accept() {
  q_.SetField("REGISTRO_CIOT", ciot_->text().trimmed().toStdString());
  q_.SetField("CNPJ_RESPONSAVEL_CIOT", responsavel_->text().trimmed().toStdString());
  QDialog::accept();
}

// Closing with Esc or the window's own button counts as a rejection too, so only "Salvar" gives
// true.
bool TfrmMdfeCiot::Executa(TDataSet& q, QWidget* parent) {
  TfrmMdfeCiot d(q, parent);
  return d.exec() == QDialog::Accepted;
}

// ---- closing from typed data ---------------------------------------------------

TfrmEncerrarPorEdicao::TfrmEncerrarPorEdicao(data::TDM& dm, QWidget* parent) : QDialog(parent) {
  setObjectName("frmEncerrarPorEdicao");
  setWindowTitle("Encerramento Por Edição");
  auto* form = new QFormLayout(this);
  chave_ = new QLineEdit(this);
  chave_->setObjectName("edtChave");
  chave_->setMaxLength(44);
  protocolo_ = new QLineEdit(this);
  protocolo_->setObjectName("edtProtocolo");
  protocolo_->setMaxLength(44);
  municipio_ = new platform::ui::TComboLista(this);
  municipio_->setObjectName("cbMunicipio");
  std::vector<platform::ui::TItemLista> municipios;
  auto& tr = dm.TRAux();
  // The whole table is read inside the transaction and its texts are copied into municipios, so
  // the combo can be filled after the query is gone.
  tr.Run([&] {
    platform::db::TQuery q(tr, "select CODIGO_MUNICIPIO, DESCRICAO, UF from MUNICIPIOS order by DESCRICAO");
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const QString codigo = Q(q.Field(0).AsString()), nome = Q(q.Field(1).AsString()), uf = Q(q.Field(2).AsString());
      // The key is a pair, code then UF, because Dados needs both. A row 3509502, Campinas, SP is
      // shown as "Campinas / SP - 3509502" with the key {"3509502", "SP"}.
      municipios.push_back(
          {nome + " / " + uf + " - " + codigo, QStringList{codigo, uf}, {nome, nome + " " + uf, codigo}});
    }
  });
  // No municipality until the clerk chooses one.
  municipio_->Enche(municipios, false);
  municipio_->Mostra(QVariant());
  form->addRow("Chave", chave_);
  form->addRow("Protocolo", protocolo_);
  form->addRow("Município", municipio_);
  auto* confirmar = new QPushButton("Confirmar", this);
  confirmar->setObjectName("btnConfirmar");
  // QDialog lets Enter press an auto-default button. Turned off, Enter in the key box does not
  // confirm before the other boxes are filled.
  confirmar->setAutoDefault(false);
  form->addRow(confirmar);
  // The municipality is required. If the box is taken without a choice it is marked as empty here,
  // and text that is not in the list leaves its own mark. Either one keeps the dialog open with
  // the focus on that box.
  connect(confirmar, &QPushButton::clicked, this, [this] {
    if (municipio_->Toma() && municipio_->Chave().isNull())
      municipio_->Marca(platform::ui::MsgListaVazia("Município"));
    if (!municipio_->Aviso().isEmpty()) {
      municipio_->setFocus();
      return;
    }
    accept();
  });
}

// Key and protocol are emptied whenever the dialog is shown; the municipality box is left alone.
void TfrmEncerrarPorEdicao::showEvent(QShowEvent* e) {
  chave_->clear();
  protocolo_->clear();
  chave_->setFocus();
  QDialog::showEvent(e);
}

TDadosEncerramento TfrmEncerrarPorEdicao::Dados() const {
  TDadosEncerramento d;
  d.Chave = chave_->text().toStdString();
  d.Protocolo = protocolo_->text().toStdString();
  const QStringList v = municipio_->Chave().toStringList();
  // Only a chosen municipality gives a two-part key. {"3509502", "SP"} becomes Municipio 3509502
  // and UF "SP"; with no choice both keep the defaults of TDadosEncerramento.
  if (v.size() == 2) {
    d.Municipio = v[0].toInt();
    d.UF = v[1].toStdString();
  }
  return d;
}

// A cancelled dialog gives nullopt, so the caller can tell it from a confirmed one with empty
// boxes. Each call builds a new dialog and reads the municipalities again.
std::optional<TDadosEncerramento> TfrmEncerrarPorEdicao::EditarDadosMDFe(data::TDM& dm, QWidget* parent) {
  TfrmEncerrarPorEdicao d(dm, parent);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.Dados();
}

// ---- the window ---------------------------------------------------------------

QWidget* TfrmCadMDFe::PaginaGrade(QTabWidget* abas, const QString& caption, TGradeMDFe& g,
                                  std::vector<platform::db::TGridColumn> colunas, QWidget* entrada,
                                  std::function<void()> adiciona) {
  auto* w = new QWidget(abas);
  auto* lay = new QVBoxLayout(w);
  auto* linha = new QHBoxLayout;
  // The entry widget is optional. Adding it to the layout also makes it a child of this page,
  // whatever parent it was created with.
  if (entrada) linha->addWidget(entrada);
  auto* novo = new QPushButton("Clique Para Adicionar um Novo", w);
  // The table's name keeps the object names of the grids apart, since several pages made here live
  // in the same window.
  novo->setObjectName(Q("btnNovo_" + g.Q().UpdateTable()));
  auto* excluir = new QPushButton("Excluir", w);
  excluir->setObjectName(Q("btnExcluir_" + g.Q().UpdateTable()));
  linha->addWidget(novo);
  linha->addWidget(excluir);
  linha->addStretch();
  lay->addLayout(linha);
  auto* grade = new platform::ui::DataGrid(w);
  grade->setObjectName(Q("grade_" + g.Q().UpdateTable()));
  grade->setModel(new platform::db::TDataSetGridModel(g.Q(), std::move(colunas), grade));
  lay->addWidget(grade);
  connect(novo, &QPushButton::clicked, this, [this, adiciona] {
    adiciona();
    Atualiza();
  });
  // The grid is captured by reference, so the logic that owns it must outlive this window's
  // buttons.
  connect(excluir, &QPushButton::clicked, this, [this, &g] {
    g.Exclui();
    Atualiza();
  });
  // Atualizado enables and disables these buttons together, following the manifest's editing lock.
  botoesGrade_.push_back(novo);
  botoesGrade_.push_back(excluir);
  abas->addTab(w, caption);
  return w;
}

TfrmCadMDFe::TfrmCadMDFe(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TDonoLogica(std::make_unique<TCadMDFeLogic>(dm, ai)), TfrmCadNovo(*logica_, "MDFe", parent) {
  // TDonoLogica has to come before TfrmCadNovo among the bases, because the latter's constructor
  // is handed *logica_.
  setObjectName("frmCadMDFe");
  auto& l = *logica_;
  // This must run before the detail grids are created further down: findChild could then return
  // one of them instead of the list made by the base window.
  if (auto* g = findChild<platform::ui::DataGrid*>()) {
    // The list model shows the logic's columns in their order.
    const auto& cols = l.Colunas();
    for (int c = 0; c < static_cast<int>(cols.size()); ++c)
      if (cols[static_cast<size_t>(c)].field == "STATUS_GERAL") g->setItemDelegateForColumn(c, new TStatusDelegate(g));
  }
  if (auto* b = findChild<QToolButton*>("excluir")) {
    // The handlers already on the button are removed first; otherwise one click would run them as
    // well as excluirClick.
    disconnect(b, &QToolButton::clicked, nullptr, nullptr);
    connect(b, &QToolButton::clicked, this, [this] {
      logica_->excluirClick();
      Atualiza();
    });
  }
  if (auto* barra = findChild<QToolBar*>()) {
    auto* assistente = barra->addAction("Assistente");
    assistente->setObjectName("btnAssitente");
    connect(assistente, &QAction::triggered, this, [this] { logica_->btnAssitenteClick(); });
  }
  // The list's actions.
  auto* acoes = new QHBoxLayout;
  // Each button made here runs its action and then Atualiza, since an action may change the status
  // and with it what is enabled. Buttons appear in the order of these calls.
  auto botao = [this, acoes](const char* nome, const QString& caption, std::function<void()> f) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(nome);
    acoes->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, f] {
      f();
      Atualiza();
    });
    return b;
  };
  botao("btnValidar", "Enviar", [this] { logica_->btnValidarClick(); });
  botao("btnStatus", "Consulta WS", [this] { logica_->btnStatusClick(); });
  // The key state is read when the button is clicked, not when the window is built.
  auto shift = [] { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); };
  botao("btnConsultar", "Consulta", [this, shift] { logica_->btnConsultarClick(shift()); });
  botao("btnCancelar", "Cancelar", [this] { logica_->btnCancelarClick(); });
  auto* encerrar = botao("AdvGlowButton1", "Encerrar", [this] { logica_->AdvGlowButton1Click(); });
  auto* menu = new QMenu(encerrar);
  // Menu entries do not pass through botao, so this one refreshes the window itself.
  connect(menu->addAction("Encerrar MDFe"), &QAction::triggered, this, [this] {
    logica_->AdvGlowButton1Click();
    Atualiza();
  });
  connect(menu->addAction("Encerrar MDFe de outro Software(XML)"), &QAction::triggered, this,
          [this] { logica_->E2Click(0); });
  connect(menu->addAction("Encerrar MDFe de outro Software(Editar)"), &QAction::triggered, this,
          [this] { logica_->E2Click(1); });
  encerrar->setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal gives a point relative to the button, while exec wants screen coordinates. A plain
  // left click skips the menu and closes the current manifest.
  connect(encerrar, &QWidget::customContextMenuRequested, this,
          [encerrar, menu](const QPoint& p) { menu->exec(encerrar->mapToGlobal(p)); });
  botao("btnImprimir", "Imprimir DACTE", [this] { logica_->btnImprimirClick(); });
  botao("btnEmail", "Email", [this] { logica_->btnEmailClick(); });
  // Makes the same call as btnConsultar, Shift included.
  botao("AdvGlowButton2", "Consulta Não Encerrados", [this, shift] { logica_->btnConsultarClick(shift()); });
  acoes->addStretch();
  acoes->addWidget(new QLabel("Status:", this));
  status_ = new QLabel(this);
  status_->setObjectName("lblStatus");
  acoes->addWidget(status_);
  if (auto* lay = qobject_cast<QBoxLayout*>(layout())) lay->insertLayout(1, acoes);

  // The edit page.
  detalhes_ = new QTabWidget(PaginaEdicao());
  detalhes_->setObjectName("PageControl2");
  if (auto* lay = qobject_cast<QBoxLayout*>(PaginaEdicao()->layout())) lay->addWidget(detalhes_);
  auto pagina = [this](QTabWidget* abas, const QString& caption) {
    auto* p = new QWidget(abas);
    // The layout is needed at once: grupo adds its box through p->layout(), which would be null
    // without it.
    new QVBoxLayout(p);
    abas->addTab(p, caption);
    return p;
  };
  auto grupo = [this](QWidget* p, const QString& caption) { p->layout()->addWidget(Grupo(caption, p)); };
  std::vector<registry::TOpcao> ufs, ufsEX, unidades, tiposCarga;
  for (const auto& uf : EstadosMDFe(false)) ufs.push_back({uf, uf});
  for (const auto& uf : EstadosMDFe(true)) ufsEX.push_back({uf, uf});
  // Each pair is the caption and the value stored for it: "02-TON" stores "2".
  for (const auto& [c, v] : std::vector<std::pair<const char*, const char*>>{
           {"00-M3", "0"}, {"01-KG", "1"}, {"02-TON", "2"}, {"03-UNIDADE", "3"}, {"04-LITROS", "4"}, {"05-MMBTU", "5"}})
    unidades.push_back({c, v});
  // The stored value comes from the position, so the captions must stay in numeric order:
  // "01-Granel sólido" stores "1" and the eleventh stores "11", without a leading zero.
  int n = 1;
  for (const char* t : {"01-Granel sólido", "02-Granel líquido", "03-Frigorificada", "04-Conteinerizada",
                        "05-Carga Geral", "06-Neogranel", "07-Perigosa (granel sólido)",
                        "08-Perigosa (granel líquido)", "09-Perigosa (carga frigorificada)",
                        "10-Perigosa (conteinerizada)", "11-Perigosa (carga geral)"})
    tiposCarga.push_back({t, std::to_string(n++)});

  auto* dados = pagina(detalhes_, "Dados MDFe");
  grupo(dados, "Dados MDFe");
  CampoTexto("CODIGO", "Código")->setReadOnly(true);
  CampoTexto("SERIE", "Série")->setReadOnly(true);
  CampoTexto("NUMERO", "Número")->setReadOnly(true);
  CampoTexto("DH_EMI", "Emissão")->setReadOnly(true);
  CampoLista("TP_EMI", "Tipo Emitente", {{"Trasportadora", "0"}, {"Carga Própria", "1"}});
  CampoLista("UF_INI", "UF Inicial", ufsEX);
  CampoLista("UF_FIM", "UF Final", ufsEX);
  CampoTexto("COD_VEIC", "Veículo", 0, {}, true);
  CampoTexto("COD_COND", "Condutor", 0, {}, true);
  CampoLista("CARGA_UNID", "Unidade", unidades);
  CampoTexto("CARGA_QUANT", "Quantidade");
  CampoTexto("CARGA_VALOR", "Valor");
  CampoTexto("INFO_ADD", "Inf. Adicional");
  // Atualizado finds this box by its object name to switch it on or off. Renaming it only here
  // would silently stop that.
  CampoTexto("CARREGAMENTO_CMUN", "Município Carregamento", 0, {}, true)->setObjectName("edtCarregamento");

  auto* docs = new QTabWidget(this);
  docs->setObjectName("PageControl3");
  detalhes_->addTab(docs, "Documentos");
  auto* chaveCTe = new platform::ui::TComboLista(this);
  chaveCTe->setObjectName("cbChaveCTe");
  chaveCTe->setProperty("dunel.campo", "Chave");
  chaveCTe->setMinimumContentsLength(44);
  // QTodosCTes: opened with the window.
  std::vector<platform::ui::TItemLista> chaves;
  for (const auto& k : l.TodosCTes()) chaves.push_back({Q(k), Q(k), {}});
  chaveCTe->Enche(chaves, false);
  chaveCTe->Mostra(QVariant());
  PaginaGrade(docs, "CTE-s", l.CTes, {{"ORDEM", "Ordem"}, {"CHAVE", "Chave"}}, chaveCTe, [this, chaveCTe] {
    // Only a key of the list: one typed that is not there stays marked in its box.
    if (chaveCTe->Toma() && !chaveCTe->Chave().isNull())
      logica_->CTes.Adiciona({{"CHAVE", chaveCTe->Chave().toString().toUpper()}});
  });
  auto* manual = new QWidget(this);
  auto* ml = new QHBoxLayout(manual);
  ml->setContentsMargins(0, 0, 0, 0);
  auto* tipo = new QComboBox(manual);
  tipo->setObjectName("cbTipoDoc");
  tipo->addItems({"CTE", "NFE"});
  auto* chaveDoc = new QLineEdit(manual);
  chaveDoc->setObjectName("edtChaveDoc");
  chaveDoc->setMaxLength(44);
  auto* munDoc = new QLineEdit(manual);
  munDoc->setObjectName("edtMunicipioDoc");
  munDoc->setPlaceholderText("Município");
  for (QWidget* w : std::initializer_list<QWidget*>{tipo, chaveDoc, munDoc}) ml->addWidget(w);
  PaginaGrade(docs, "CTE/NFE Manual", l.DocsManuais,
              {{"ORDEM", "Ordem"}, {"TIPO", "Tipo"}, {"CHAVE", "Chave"}, {"MUNICIPIO", "Município"}}, manual,
              [this, tipo, chaveDoc, munDoc] {
                // The municipality is sent as a number; toInt gives 0 for an empty box or for text
                // that is not a number.
                logica_->DocsManuais.Adiciona({{"TIPO", tipo->currentText()},
                                                {"CHAVE", chaveDoc->text().trimmed()},
                                                {"MUNICIPIO", munDoc->text().toInt()}});
              });
  auto* uf = new QComboBox(this);
  uf->setObjectName("cbPercurso");
  for (const auto& e : EstadosMDFe(false)) uf->addItem(Q(e));
  PaginaGrade(detalhes_, "Percurso", l.Percurso, {{"ORDEM", "Ordem"}, {"UF", "UF"}}, uf,
              [this, uf] { logica_->Percurso.Adiciona({{"UF", uf->currentText()}}); });

  auto* prod = pagina(detalhes_, "Produto Predominante");
  grupo(prod, "Produto Predominante");
  CampoTexto("PRODPRED_XPROD", "Produto", 120);
  CampoLista("PRODPRED_TPCARGA", "Tipo Carga", tiposCarga);
  CampoTexto("PRODPRED_EAN", "EAN", 14);
  CampoTexto("PRODPRED_NCM", "NCM", 8);
  CampoTexto("PRODPRED_CEPCARGA", "Cep Carga", 8);
  CampoTexto("PRODPRED_CEPDESCARGA", "Cep Descarga", 8);

  auto* transporte = new QTabWidget(this);
  detalhes_->addTab(transporte, "Transporte");
  auto* ciot = new QWidget(transporte);
  auto* cl = new QVBoxLayout(ciot);
  auto* cb = new QHBoxLayout;
  auto* incluir = new QPushButton("Incluir CIOT", ciot);
  incluir->setObjectName("btnIncluirCIOT");
  auto* alterar = new QPushButton("Alterar CIOT", ciot);
  alterar->setObjectName("btnAlterarCIOT");
  auto* excluir = new QPushButton("Excluir CIOT", ciot);
  excluir->setObjectName("btnExcluirCIOT");
  for (auto* b : {incluir, alterar, excluir}) cb->addWidget(b);
  cb->addStretch();
  cl->addLayout(cb);
  auto* gradeCiot = new platform::ui::DataGrid(ciot);
  gradeCiot->setObjectName("gradeCIOT");
  gradeCiot->setModel(new platform::db::TDataSetGridModel(
      l.CIOT.Q(), {{"REGISTRO_CIOT", "CIOT"}, {"CNPJ_RESPONSAVEL_CIOT", "Responsável"}}, gradeCiot));
  cl->addWidget(gradeCiot);
  transporte->addTab(ciot, "CIOT");
  // The logic decides when the dialog opens and on which row; passing it as a function keeps
  // widgets out of the logic.
  auto dialogo = [this](TDataSet& q) { return TfrmMdfeCiot::Executa(q, this); };
  connect(incluir, &QPushButton::clicked, this, [this, dialogo] { logica_->IncluirCIOT(dialogo); });
  connect(alterar, &QPushButton::clicked, this, [this, dialogo] { logica_->AlterarCIOT(dialogo); });
  connect(excluir, &QPushButton::clicked, this, [this] { logica_->ExcluirCIOT(); });

  // Showing a detail page posts a new row first, so the grids have its code.
  connect(detalhes_, &QTabWidget::currentChanged, this, [this](int) {
    // The handler is connected after the pages were added, so building the window does not trigger
    // it.
    auto& q = logica_->QMDFe();
    if (q.State() == platform::db::TDataSetState::dsInsert) {
      logica_->gravarClick();
      // Browse state means the post succeeded, and the row is put back in edit so the clerk can go
      // on. After a failed post it stays in insert and Edita is skipped.
      if (q.State() == platform::db::TDataSetState::dsBrowse) logica_->Edita();
    }
    logica_->AbrirGrades();
    Atualiza();
  });
  // Updates the text after each dataset change, such as a move to another row; the colour is set
  // only in Atualizado. The id is kept for the destructor.
  ouvintes_.push_back({&l.QMDFe(), l.QMDFe().AddListener([this](platform::db::TDataSetChange, bool before, int, int) {
                         if (!before && status_) status_->setText(Q(logica_->MsgStatus()));
                       })});
  Atualizado();
}

TfrmCadMDFe::~TfrmCadMDFe() {
  // The listeners hold this window's pointer and the dataset belongs to the logic, so they are
  // removed before the members and bases are torn down.
  for (auto& [ds, id] : ouvintes_) ds->RemoveListener(id);
}

void TfrmCadMDFe::Atualizado() {
  // Until the constructor has made the label there is nothing to refresh.
  if (!status_) return;
  auto& l = *logica_;
  const int s = l.Status();
  status_->setText(Q(l.MsgStatus()));
  const char* cor = CorStatusMDFe(s);
  // An empty style sheet clears the colour left by the previous row when the new status has none.
  status_->setStyleSheet(*cor ? QString("color: %1; font-weight: bold").arg(cor) : QString());
  const auto barra = l.BarraMDFe();
  // Both buttons take their state from BarraMDFe, so the editing lock counts here and not just the
  // general toolbar rules.
  if (auto* b = findChild<QToolButton*>("alterar")) b->setEnabled(barra.alterar);
  if (auto* b = findChild<QToolButton*>("excluir")) b->setEnabled(barra.excluir);
  const bool editavel = l.Editavel();
  // Covers the add and delete buttons of the pages built by PaginaGrade.
  for (auto* b : botoesGrade_) b->setEnabled(editavel);
  if (auto* e = findChild<QLineEdit*>("edtCarregamento")) e->setEnabled(l.CarregamentoLigado());
}

}  // namespace app
