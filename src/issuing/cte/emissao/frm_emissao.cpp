#include "issuing/cte/emissao/frm_emissao.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "data/dm.h"
#include "issuing/cte/icms.h"
#include "platform/db/grid_model.h"
#include "platform/ui/data_grid.h"
#include "registry/pessoas/cad_cliente.h"
#include "registry/pessoas/frm_cad_cliente.h"

namespace app {

using platform::db::TDataSet;
using platform::db::TDataSetState;
using registry::TOpcao;
using registry::TTagConsulta;

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

bool ExecutaDialogoGrade(QWidget* pai, const QString& caption, const std::vector<TCampoDialogo>& campos, TDataSet& q) {
  QDialog d(pai);
  d.setWindowTitle(caption);
  auto* form = new QFormLayout(&d);
  std::vector<std::function<void()>> grava;
  for (const auto& c : campos) {
    const auto atual = q.FieldByName(c.campo).AsString();
    if (c.opcoes.empty()) {
      auto* e = new QLineEdit(Q(atual), &d);
      e->setObjectName(Q(c.campo));
      form->addRow(c.caption, e);
      grava.push_back([&q, e, campo = c.campo] {
        const auto t = e->text().trimmed();
        q.SetFieldValue(campo, t.isEmpty() ? QVariant() : QVariant(t));
      });
    } else {
      auto* b = new QComboBox(&d);
      b->setObjectName(Q(c.campo));
      for (const auto& o : c.opcoes) b->addItem(Q(o.caption), Q(o.valor));
      b->setCurrentIndex(std::max(0, b->findData(Q(atual))));
      form->addRow(c.caption, b);
      grava.push_back([&q, b, campo = c.campo] { q.SetFieldValue(campo, b->currentData()); });
    }
  }
  auto* botoes = new QDialogButtonBox(&d);
  botoes->addButton("Salvar", QDialogButtonBox::AcceptRole);
  botoes->addButton("Cancelar", QDialogButtonBox::RejectRole);
  form->addRow(botoes);
  QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  if (d.exec() != QDialog::Accepted) return false;
  for (auto& g : grava) g();
  return true;
}

QWidget* TfrmEmissao::Pagina(QTabWidget* abas, const QString& caption) {
  auto* p = new QWidget(abas);
  new QVBoxLayout(p);
  abas->addTab(p, caption);
  return p;
}

TfrmEmissao::TfrmEmissao(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TDonoLogica(std::make_unique<TEmissaoLogic>(dm, ai)),
      TfrmCadNovo(*logica_, "Emissão de Conhecimento de Frete", parent), dm_(dm) {
  setObjectName("frmEmissao");
  auto& l = *logica_;
  // The base toolbar's "Alterar" and "Excluir" and the list's double click
  // go through this window's guards.
  if (auto* b = findChild<QToolButton*>("alterar")) {
    disconnect(b, &QToolButton::clicked, nullptr, nullptr);
    connect(b, &QToolButton::clicked, this, [this] { logica_->alterarClick(); });
  }
  if (auto* b = findChild<QToolButton*>("excluir")) {
    disconnect(b, &QToolButton::clicked, nullptr, nullptr);
    connect(b, &QToolButton::clicked, this, [this] { logica_->excluirClick(); });
  }
  if (auto* g = findChild<platform::ui::DataGrid*>()) {
    disconnect(g, &platform::ui::DataGrid::RowChosen, nullptr, nullptr);
    connect(g, &platform::ui::DataGrid::RowChosen, this, [this](int) { logica_->VisualizaConsultaDblClick(); });
  }
  if (auto* barra = findChild<QToolBar*>()) {
    enviar_ = new QPushButton("Enviar", this);
    enviar_->setObjectName("btnEnvia2");
    visualizar_ = new QPushButton("Visualizar", this);
    visualizar_->setObjectName("btnVisualiza");
    estado_ = new QLabel(this);
    estado_->setObjectName("lblEstado");
    auto* lay = qobject_cast<QBoxLayout*>(layout());
    auto* linha = new QHBoxLayout;
    linha->addWidget(enviar_);
    linha->addWidget(visualizar_);
    linha->addStretch();
    linha->addWidget(new QLabel("Situação:", this));
    linha->addWidget(estado_);
    if (lay) lay->insertLayout(1, linha);
    (void)barra;
  }
  connect(enviar_, &QPushButton::clicked, this, [this] { logica_->EnviarClick(); });
  connect(visualizar_, &QPushButton::clicked, this, [this] { logica_->VisualizarClick(); });

  paginas2_ = new QTabWidget(PaginaEdicao());
  paginas2_->setObjectName("Paginas2");
  if (auto* lay = qobject_cast<QBoxLayout*>(PaginaEdicao()->layout())) lay->addWidget(paginas2_);

  auto grupo = [this](QWidget* pagina, const QString& caption) {
    auto* g = Grupo(caption, pagina);
    pagina->layout()->addWidget(g);
    return g;
  };
  // "Dados Gerais"
  auto* gerais = Pagina(paginas2_, "Dados Gerais");
  grupo(gerais, "Dados CT-e");
  CampoTexto("COD", "Código")->setReadOnly(true);
  CampoLista("FORMA_PAG", "Forma Pagamento", {{"0 - Pago", "0"}, {"1 - A Pagar", "1"}, {"2 - Outros", "2"}});
  CampoTexto("CFOP", "CFOP", 0, {}, true);
  CampoTexto("SERIE", "Série")->setReadOnly(true);
  CampoTexto("NUMERO", "Número")->setReadOnly(true);
  CampoTexto("DH_EMI", "Data Emissão")->setReadOnly(true);
  CampoLista("MODO", "Tipo CT-e",
             {{"0 - Normal", "0"}, {"1 - Complemento", "1"}, {"2 - Anulacao", "2"}, {"3 - Substituto", "3"}});
  CampoLista("TIPO_SERVICO", "Tipo Serviço",
             {{"0 - Normal", "0"}, {"1 - Subcontratação", "1"}, {"2 - Redespacho", "2"},
              {"3 - Redespacho Intermediário", "3"}, {"4 - Serviço Vinculado a Multimodal", "4"}});
  CampoLista("MODELO", "Modelo", {{"Rodoviário", "0"}, {"Aquaviário", "1"}});
  CampoTexto("INI_IBGE", "Local de Início do Transporte", 0, {}, true);
  CampoTexto("FIM_IBGE", "Local de Término do Transporte", 0, {}, true);
  CampoRadio("REMETENTE", "Remetente", {{"Com Remetente", "0"}, {"Sem Remetente ( Redespacho intermediário )", "1"}});
  Parte(TTagConsulta::ClienteRemetente, "COD_REMETENTE", "Remetente");
  CampoRadio("COM_DESTINATARIO", "Destinatário",
             {{"Com Destinatário", "S"}, {"Sem Destinatário ( Redespacho intermediário )", "N"}});
  Parte(TTagConsulta::ClienteDestinatario, "COD_DESTINATARIO", "Destinatário");
  // "Expedidor/Recebedor/Tomador"
  auto* partes = Pagina(paginas2_, "Expedidor/Recebedor/Tomador");
  grupo(partes, "Partes");
  CampoRadio("COM_EXPEDIDOR", "Expedidor", {{"Com Expedidor", "1"}, {"Sem Expedidor", "0"}});
  Parte(TTagConsulta::ClienteExpedidor, "COD_EXPEDIDOR", "Expedidor");
  CampoRadio("COM_RECEBEDOR", "Recebedor", {{"Com Recebedor", "1"}, {"Sem Recebedor", "0"}});
  Parte(TTagConsulta::ClienteRecebedor, "COD_RECEBEDOR", "Recebedor");
  CampoRadio("COM_TOMADOR", "Tomador",
             {{"Remetente", "0"}, {"Expedidor", "1"}, {"Recebedor", "2"}, {"Destinatário", "3"}, {"Outro", "4"}});
  Parte(TTagConsulta::ClienteTomador, "COD_TOMADOR", "Tomador");
  CampoRadio("LOCAL_ENTREGA_DIFERENTE", "Local de Entrega",
             {{"Local de Entrega Diferente do Destinatário", "1"}, {"Entregar ao Destinatário", "0"}});
  Parte(TTagConsulta::ClienteLocalEntrega, "COD_LOCAL_ENTREGA", "Local de Entrega");
  // "CT-e Normal"
  auto* normal = new QTabWidget(paginas2_);
  normal->setObjectName("pagCteNormal");
  paginas2_->addTab(normal, "CT-e Normal");
  auto* cargaPag = Pagina(normal, "Inf. Carga");
  grupo(cargaPag, "Carga");
  CampoTexto("CARGA_VALOR", "Valor da Carga :");
  CampoTexto("CARGA_PRODUTO_PRED", "Produto Predominante :", 60);
  CampoTexto("CARGA_OUTRAS_CARAC", "Outras Caracteristicas :", 30);
  cargaPag->layout()->addWidget(PaginaGrade(
      l.Carga, "Quantidades da Carga",
      {{"UNIDADE", "Unidade de Medida :",
        {{"M3", "M3"}, {"KG", "KG"}, {"TON", "TON"}, {"UNIDADE", "UNIDADE"}, {"LITROS", "LITROS"}, {"MMBTU", "MMBTU"}}},
       {"DESCRICAO", "Descrição da Medida :", {}},
       {"QUANTIDADE", "Quantidade :", {}}}));
  auto* docs = new QTabWidget(normal);
  normal->addTab(docs, "Inf. Documentos");
  docs->addTab(PaginaGrade(l.Notas, "Nota Fiscal CT-e",
                           {{"NF_MODELO", " Modelo :", {{"[01] NF Modelo 01/1A e Avulsa", "1"}, {"[04] NF de produtor", "4"}}},
                            {"NF_SERIE", "Série :", {}},
                            {"NF_NUM_DOC", "Número :", {}},
                            {"NF_DATA_EMISSAO", "Data Emissão :", {}},
                            {"NF_VALOR", "Valor da NF :", {}},
                            {"NF_CFOP", "CFOP :", {}},
                            {"NF_PESO", "Peso :", {}},
                            {"NF_RETIRA", "Cliente Local Retirada :", {}}}),
               "Notas Fiscais");
  docs->addTab(PaginaGrade(l.Notas, "Nota Fiscal Eletrônica do CT-e", {{"NFE_CHAVE", "Chave :", {}}, {"NFE_PIN", "Pin :", {}}}),
               "NF-es");
  docs->addTab(PaginaGrade(l.Notas, "Outros Documentos CT-e",
                           {{"OUT_TIPO", " Tipo : ", {{"[00] Declaração", "0"}, {"[10] Dutoviário", "10"}, {"[99] Outros", "99"}}},
                            {"OUT_DESCRICAO", "Descrição :", {}},
                            {"OUT_NUM_DOC", "Número :", {}},
                            {"OUT_VALOR", "Valor :", {}}}),
               "Outros Documentos");
  connect(docs, &QTabWidget::currentChanged, this, [this](int i) {
    logica_->Notas.SetNfTipo(i < 0 ? 0 : i);
    logica_->AbrirGrade(logica_->Notas);
    for (auto& b : botoesGrades_) b();
  });
  normal->addTab(PaginaGrade(l.Seguro, "Inf Seguro",
                             {{"RESPONSAVEL", " Responsável pelo Seguro ",
                               {{"0- Remetente", "0"}, {"1- Expedidor", "1"}, {"2 - Recebedor", "2"}, {"3 - Destinatário", "3"},
                                {"4 - Emitente do CT-e", "4"}, {"5 - Tomador de Serviço", "5"}}},
                              {"NOME_SEGURADORA", "* Nome da Seguradora : ", {}},
                              {"NUMERO_APOLICE", "* Número da apólice :", {}},
                              {"NUMERO_AVERBACAO", "Número da averbação :", {}},
                              {"VALOR_CARGA", "Valor da Carga", {}}}),
                 "Inf. Seguro");
  normal->addTab(PaginaGrade(l.Perigosos, "Produtos Perigosos",
                             {{"CLASSE", "Classe de Risco :", {}}, {"NUMERO_ONU", "Número da ONU :", {}},
                              {"GRUPO_EMBALAGEM", "Grupo de Embalagem :", {}}, {"PONTO_FULGOR", "Ponto de Fulgor :", {}},
                              {"NOME_APROPRIADO", "Nome Apropriado :", {}},
                              {"QUANTIDADE_POR_PROD", "Quantidade total por produto :", {}},
                              {"TIPO_VOLUMES", "Quantidade e Tipos de Volumes :", {}}}),
                 "Produtos Perigosos");
  normal->addTab(PaginaGrade(l.VeiculosNovos, "Veiculos Novos ",
                             {{"CHASSI", "Chassi : ", {}}, {"COD_COR", "Cód Cor :", {}}, {"COR", "Descrição da Cor :", {}},
                              {"COD_MARCA", "Cód Marca/Modelo :", {}}, {"VALOR_UNITARIO", "Valor Unitário :", {}},
                              {"FERTE_UNITARIO", "Frete Unitário :", {}}}),
                 "Veiculos Novos");
  // "Serviços e Impostos"
  auto* servicos = Pagina(paginas2_, "Serviços e Impostos");
  servicos->layout()->addWidget(PaginaGrade(l.Servicos, "Serviços CTe",
                                            {{"DESCRICAO", "Descrição :", {}}, {"VALOR", "Valor :", {}}}));
  grupo(servicos, "Impostos");
  CampoTexto("VALOR_PRESTACAO", "Total da Prestação :")->setReadOnly(true);
  {
    std::vector<TOpcao> cst;
    for (const auto& [v, t] : OpcoesCstCte()) cst.push_back({t, v});
    CampoLista("CST", "CST", cst);
  }
  CampoTexto("PC_RED_BC", "% Red. BC");
  CampoTexto("BC", "Base de Cálculo");
  CampoTexto("P_ICMS", "% ICMS");
  CampoTexto("V_ICMS", "Valor ICMS");
  CampoTexto("V_CRED", "Valor Crédito");
  // "Obs"
  auto* obs = new QTabWidget(paginas2_);
  paginas2_->addTab(obs, "Obs");
  auto* geral = Pagina(obs, "Observações Gerais");
  grupo(geral, "Observações Gerais");
  CampoTexto("OBS", "Observações Gerais", 2000);
  obs->addTab(PaginaGrade(l.ObsFisco, "Observação do Fisco", {{"COMPOS", "Identificação :", {}}, {"TEXTO", "Texto :", {}}}),
              "Observações de Interesse do Fisco");
  obs->addTab(PaginaGrade(l.ObsContribuinte, "Observações do Contribuinte",
                          {{"CAMPOS", "Identificação :", {}}, {"TEXTO", "Texto :", {}}}),
              "Observaçoes de Interesse do Contribuinte");
  // "Rodoviário"
  auto* rodo = new QTabWidget(paginas2_);
  rodo->setObjectName("pagRodoviario");
  paginas2_->addTab(rodo, "Rodoviário");
  auto* rg = Pagina(rodo, "Gerais");
  grupo(rg, "Gerais");
  CampoTexto("RNTRC", "RNTRC :", 0, {}, true);
  CampoTexto("CIOT", "CIOT :", 0, {}, true);
  CampoRadio("LOTACAO", " Indicador de Lotação : ", {{"Não", "0"}, {"Sim", "1"}});
  rodo->addTab(PaginaGrade(l.ValePedagio, "Vale Pedágio",
                           {{"CNPJ_FORN", "CNPJ Fornecedor do Vale :", {}},
                            {"NUMERO_COMPROVANTE", "Número do Comprovante :", {}},
                            {"CNPJ_PAG", "CNPJ Res pelo Pagamento :", {}},
                            {"VALOR", "Valor :", {}}}),
               "Vale Pedágio");
  // "Aquaviário"
  auto* aqua = Pagina(paginas2_, "Aquaviário");
  aqua->setObjectName("pagAquaviario");
  grupo(aqua, "Aquaviário");
  CampoTexto("AQUA_NAVIO", "Navio", 60);
  CampoTexto("AQUA_NUM_VIAGEM", "Número da Viagem");
  CampoRadio("AQUA_DIRECAO", " Direção ", {{"Norte", "N"}, {"Leste", "L"}, {"Sul", "S"}, {"Oeste", "O"}});
  CampoRadio("AQUA_TIPO_NAV", " Tipo de Navegação ", {{"0 - Interior", "0"}, {"1 - Cabotagem", "1"}});
  aqua->layout()->addWidget(PaginaGrade(l.Balsas, "Balsas", {{"BALSA", "Identificação da Balsa :", {}}}));

  // Leaving "Dados Gerais" with a new row saves it, so the grids have a code;
  // each tab's grids follow the current CT-e.
  connect(paginas2_, &QTabWidget::currentChanged, this, [this, normal, docs](int i) {
    auto& l = *logica_;
    if (i != 0) l.SaiPrimeiraAba();
    for (auto* g : l.Grades()) g->Fechar();
    const auto t = paginas2_->tabText(i);
    if (t == "CT-e Normal") {
      l.AbrirGrade(l.Carga);
      for (auto* g : {&l.Seguro, &l.Perigosos, &l.VeiculosNovos}) l.AbrirGrade(*g);
      l.Notas.SetNfTipo(std::max(0, docs->currentIndex()));
      l.AbrirGrade(l.Notas);
    } else if (t == "Serviços e Impostos") {
      l.AbrirGrade(l.Servicos);
    } else if (t == "Obs") {
      l.AbrirGrade(l.ObsFisco);
      l.AbrirGrade(l.ObsContribuinte);
    } else if (t == "Rodoviário") {
      l.AbrirGrade(l.ValePedagio);
    } else if (t == "Aquaviário") {
      l.AbrirGrade(l.Balsas);
    }
    (void)normal;
    for (auto& b : botoesGrades_) b();
  });
  Atualizado();
}

TfrmEmissao::~TfrmEmissao() {
  // The grids' datasets outlive these buttons.
  for (auto& [ds, id] : ouvintes_) ds->RemoveListener(id);
}

void TfrmEmissao::Parte(TTagConsulta tag, const std::string& campo, const QString& caption) {
  auto* e = CampoTexto(campo, caption, 0, {}, true);
  e->setObjectName(Q("cxDBCod_" + campo));
  e->setToolTip("F2: consulta de clientes");
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), e);
  f2->setContext(Qt::WidgetShortcut);
  connect(f2, &QShortcut::activated, this, [this, tag] { ConsultaParte(tag); });
  connect(e, &QLineEdit::editingFinished, this, [this, tag, e] {
    if (!Editando()) return;
    if (!logica_->ParteDigitada(tag, e->text().toStdString())) {
      e->clear();
      e->setFocus();
    }
  });
  auto* b = new QPushButton("Consultar " + caption, this);
  b->setObjectName(Q("btnCons_" + campo));
  b->setFocusPolicy(Qt::NoFocus);  // F2 reaches it from the code edit
  Linha({}, b);
  connect(b, &QPushButton::clicked, this, [this, tag] { ConsultaParte(tag); });
}

void TfrmEmissao::ConsultaParte(TTagConsulta tag) {
  logica_->AntesConsultaParte();
  if (!Editando()) return;
  registry::TConsNovoLogic cons(dm_, registry::ConfigConsCli());
  cons.Tag = static_cast<int>(tag);
  cons.Destinos = logica_->Destinos();
  registry::TFrmConsNovo::Executa(cons, this);
  Atualiza();
}

QWidget* TfrmEmissao::PaginaGrade(TGradeCte& g, const QString& caption, std::vector<TCampoDialogo> campos,
                                  std::vector<platform::db::TGridColumn> colunas) {
  auto* w = new QWidget(this);
  auto* lay = new QVBoxLayout(w);
  auto* barra = new QHBoxLayout;
  auto* novo = new QPushButton("Novo", w);
  auto* alterar = new QPushButton("Alterar", w);
  auto* excluir = new QPushButton("Excluir", w);
  for (auto* b : {novo, alterar, excluir}) barra->addWidget(b);
  barra->addStretch();
  lay->addLayout(barra);
  if (colunas.empty())
    for (const auto& c : campos) colunas.push_back({c.campo, c.caption.trimmed().toStdString()});
  auto* grade = new platform::ui::DataGrid(w);
  auto* modelo = new platform::db::TDataSetGridModel(g.Q(), colunas, grade);
  grade->setModel(modelo);
  lay->addWidget(grade);
  auto dialogo = [this, caption, campos](TDataSet& q) {
    // A new service starts as "TRANSPORTE"; an edited one keeps its text.
    if (q.UpdateTable() == "CTE_SERVICOS" && q.State() == TDataSetState::dsInsert) q.SetField("DESCRICAO", "TRANSPORTE");
    return Dialogo ? Dialogo(caption, q) : ExecutaDialogoGrade(this, caption, campos, q);
  };
  auto botoes = [&g, novo, alterar, excluir] {
    for (auto* b : {novo, alterar, excluir}) b->setEnabled(g.BotoesLigados());
  };
  connect(novo, &QPushButton::clicked, this, [this, &g, dialogo, botoes] {
    g.Novo(dialogo);
    botoes();
    Atualiza();
  });
  connect(alterar, &QPushButton::clicked, this, [this, &g, dialogo, botoes] {
    g.Alterar(dialogo);
    botoes();
    Atualiza();
  });
  connect(excluir, &QPushButton::clicked, this, [this, &g, botoes] {
    g.Excluir();
    botoes();
    Atualiza();
  });
  ouvintes_.push_back({&g.Q(), g.Q().AddListener([botoes](platform::db::TDataSetChange, bool before, int, int) {
                         if (!before) botoes();
                       })});
  botoesGrades_.push_back(botoes);
  botoes();
  return w;
}

void TfrmEmissao::Atualizado() {
  if (!estado_) return;
  auto& l = *logica_;
  estado_->setText(TextoEstadoCte(l.Estado()));
  enviar_->setEnabled(l.EnviaLigado());
  visualizar_->setVisible(l.Pagina() == 1);
  enviar_->setVisible(l.Pagina() == 0 || paginas2_->currentIndex() == 0);
  const bool rodo = l.Rodoviario();
  paginas2_->setTabVisible(5, rodo);
  paginas2_->setTabVisible(6, !rodo);
}

}  // namespace app
