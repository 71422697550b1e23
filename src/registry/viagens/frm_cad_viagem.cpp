/*
 * Shows a trip's fields and, under them, a panel that edits its money entries over a grid. Typed
 * codes go to the logic's exit checks, which settle the value, the name shown beside it and the
 * box to focus; Atualizado and ItemParaTela then repaint from the logic. The trip's boxes register
 * their checks with Ligacoes() and the entry's with itens_, so saving an entry does not depend on
 * the trip's boxes. ligando_ is up during repaints, so that handlers do not take them for typing.
 */
#include "registry/viagens/frm_cad_viagem.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/dm.h"
#include "data/login_context.h"
#include "platform/db/grid_model.h"
#include "platform/db/query.h"
#include "platform/ui/campos.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/digitacao.h"
#include "platform/ui/ligacoes.h"
#include "platform/ui/lista.h"
#include "platform/ui/recusa.h"
#include "registry/frm_consulta.h"
#include "registry/frota/cad_veiculos.h"
#include "registry/pessoas/cad_funcionario.h"
#include "registry/viagens/cad_centro_custo.h"
#include "registry/viagens/frm_cad_centro_custo.h"

namespace registry {

namespace {

// How a box lost the focus last: a Tab out of it is the clerk leaving it,
// wherever the focus lands.
class MotivoDaSaida : public QObject {
public:
  using QObject::QObject;
  Qt::FocusReason motivo = Qt::OtherFocusReason;
  bool eventFilter(QObject*, QEvent* e) override {
    // The filter sees the event before the box does, so the reason is already stored when the box
    // raises editingFinished. Returning false lets the box handle the event as usual.
    if (e->type() == QEvent::FocusOut) motivo = static_cast<QFocusEvent*>(e)->reason();
    return false;
  }
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Named by the name, the name and state, or the IBGE code.
std::vector<platform::ui::TItemLista> Municipios(data::TDM& dm) {
  std::vector<platform::ui::TItemLista> r;
  platform::db::TQuery q(dm.TRAux(), "SELECT CODIGO_MUNICIPIO, DESCRICAO, UF FROM MUNICIPIOS ORDER BY DESCRICAO");
  dm.TRAux().Run([&] {
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const QString codigo = Q(q.Field(0).AsString()), nome = Q(q.Field(1).AsString()), uf = Q(q.Field(2).AsString());
      // A row Santos, SP, 3548500 gives the text "Santos / SP - 3548500", the code, and three
      // names to find it by. The state is in them because towns in different states share a name.
      r.push_back({nome + " / " + uf + " - " + codigo, codigo, {nome, nome + " " + uf, codigo}});
    }
  });
  return r;
}

// A code box shows its field, except while the row is edited with a code
// refused in it and none taken since: that stays for the save to refuse.
void MostraCodigo(QLineEdit* e, const QString& valor, bool editando) {
  // With 999 typed and refused, the field is empty and the box is marked, so 999 stays. Once a
  // lookup puts 7 in the field, the mark goes and 7 is shown.
  if (editando && valor.isEmpty() && !platform::ui::MotivoRecusa(e).isEmpty()) return;
  platform::ui::DesmarcaCaixa(e);
  // setText also clears the box's modified flag, so a value shown from here is not checked again
  // until the clerk types.
  e->setText(valor);
}

QLineEdit* Codigo(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  // Dots are let in because an account may be typed as 1.02.003. An empty box matches too;
  // otherwise clearing it would not raise editingFinished.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), e));
  return e;
}

// F2 in a code box opens the lookup beside it.
class TeclaF2 : public QObject {
public:
  // Owned by the box it watches, so it lives exactly as long. F2 is consumed after the lookup runs
  // and goes no further; other keys pass through.
  TeclaF2(QObject* pai, std::function<void()> f) : QObject(pai), f_(std::move(f)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
      f_();
      return true;
    }
    return false;
  }

private:
  std::function<void()> f_;
};
}  // namespace

// The logic's owner is a base listed ahead of TfrmCadNovo, since that base takes a reference to
// the logic while it is being built; a member would be created too late.
TfrmCadViagem::TfrmCadViagem(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TDonoLogica(std::make_unique<TCadViagemLogic>(dm, ai)), TfrmCadNovo(*logica_, "Cadastro de Viagem", parent),
      dm_(dm), ai_(ai) {
  setObjectName("frmCadViagem");
  auto& v = *logica_;
  Grupo("Viagem");
  CampoTexto("COD_VIAGEM", "Código")->setReadOnly(true);
  const auto municipios = Municipios(dm);
  auto* origem = CampoBusca("ORIGEM", "Origem", municipios);
  // Foca finds boxes by object name, so a name used by the logic in Foco has to match the one set
  // here.
  origem->setObjectName("cbOrigem");
  auto* destino = CampoBusca("DESTINO", "Destino", municipios);
  destino->setObjectName("cbDestino");
  CampoTexto("DATA_SAIDA", "Data Saída")->setObjectName("edtDataSaida");
  CampoTexto("DATA_RETORNO", "Data Retorno");

  // Lays out a code box, its lookup button and a label for the name found. The button and F2 run
  // the same function, and the button joins consultas_ so that Atualizado opens and closes it with
  // the trip.
  auto linhaCodigo = [&](QLineEdit*& box, QLabel*& nome, const char* objeto, const QString& caption,
                         std::function<void()> consulta) {
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    box = Codigo(w, objeto);
    box->setMaximumWidth(90);
    h->addWidget(box);
    auto* b = new QPushButton("Consultar", w);
    b->setAutoDefault(false);
    h->addWidget(b);
    nome = new QLabel(w);
    h->addWidget(nome, 1);
    Linha(caption, w);
    connect(b, &QPushButton::clicked, this, consulta);
    box->installEventFilter(new TeclaF2(box, consulta));
    consultas_.push_back(b);
  };
  linhaCodigo(edtVeiculo_, placa_, "edtVeiculo", "Veículo", [this] {
    // A choice changes the trip, so the lookup does not open while the trip is only being viewed.
    if (!logica_->Editando()) return;
    TConsNovosLogic c(dm_.TRPrinc(), ConfigConsVeiculos(data::iEmp));
    c.Tag = static_cast<int>(TTagConsulta::VeiculoViagem);
    // The destination is tied to the same tag as the lookup. The choice enters through
    // InsereVeiculo and not through the box; Atualiza then brings the code and the plate to the
    // screen.
    c.Destinos.Liga(TTagConsulta::VeiculoViagem,
                    [this](const platform::db::TDataSet& r) { logica_->InsereVeiculo(r.FieldByName("COD").AsInteger()); });
    TfrmConsNovos::Executa(c, this);
    Atualiza();
  });
  linhaCodigo(edtMotorista_, motorista_, "edtMotorista", "Motorista", [this] {
    if (!logica_->Editando()) return;
    TConsNovosLogic c(dm_.TRPrinc(), ConfigConsFuncionario());
    c.Tag = static_cast<int>(TTagConsulta::FuncionarioViagem);
    c.Destinos.Liga(TTagConsulta::FuncionarioViagem, [this](const platform::db::TDataSet& r) {
      logica_->InsereMotorista(r.FieldByName("COD_FUN").AsInteger());
    });
    TfrmConsNovos::Executa(c, this);
    Atualiza();
  });
  // The vehicle and the driver: checked on leaving the box, and before the
  // trip is saved when the code is still in its box.
  logica_->RecusaNaSaida = [this](const std::string& caixa, const std::string& motivo) {
    // Serves the trip's boxes and the entry's alike, as all of them are found under this window by
    // name.
    if (auto* w = findChild<QLineEdit*>(Q(caixa))) platform::ui::RecusaNaCaixa(w, Q(motivo));
  };
  // Ties a code box to its field in two ways, on leaving the box and on the check before the save.
  // Both run the logic's check and then show what the field holds, so the field decides and not
  // the text.
  auto codigo = [this](QLineEdit* box, const char* campo, std::function<void(const std::string&)> sai) {
    auto mostra = [this, box, campo] {
      auto& q = logica_->QViagem();
      // A field can be read only with the query open on a row; without one the box is shown empty.
      MostraCodigo(box, q.Active() && !q.IsEmpty() ? Q(q.FieldByName(campo).AsString()) : QString(),
                   logica_->Editando());
    };
    connect(box, &QLineEdit::editingFinished, this, [this, box, sai, mostra] {
      // An untouched box is not checked again, so walking through the trip with Tab does not
      // disturb its vehicle or driver.
      if (ligando_ || !logica_->Editando() || !box->isModified()) return;
      sai(box->text().toStdString());
      mostra();
      Atualiza();
      Foca();
    });
    Ligacoes().Controle(box, campo, mostra, [this, box, campo, sai, mostra]() -> std::optional<QString> {
      // No value means no objection. A refused code is left in its box without a setText, so it
      // still counts as modified and is checked again here.
      if (!logica_->Editando() || !box->isModified()) return std::nullopt;
      const QString typed = box->text().trimmed();
      sai(typed.toStdString());
      const QString ficou = Q(logica_->QViagem().FieldByName(campo).AsString());
      // An empty vehicle is refused (the logic says so); an empty driver is none.
      const bool vazio = typed.isEmpty() || typed == "0";
      // The check is judged by its result: 12 typed and 12 in the field is accepted, 12 typed and
      // an empty field is refused. A 0 with the field empty passes for the driver but not for the
      // vehicle.
      const bool aceito = vazio ? ficou.isEmpty() && std::string(campo) == "COD_FUN" : ficou == typed;
      mostra();
      if (aceito) return std::nullopt;
      Foca();
      return platform::ui::MotivoRecusa(box);  // empty: the logic has said why
    });
  };
  codigo(edtVeiculo_, "COD_VEICULO", [this](const std::string& t) { logica_->edtVeiculoExit(t); });
  codigo(edtMotorista_, "COD_FUN", [this](const std::string& t) { logica_->edtFuncionarioExit(t); });
  CampoNumero("KM_INICIAL", "KM Inicial", {0, 9, false, 0});
  CampoNumero("KM_FINAL", "KM Final", {0, 9, false, 0});
  auto* obs = CampoTexto("OBS", "Observação", 200);
  // Leaving the observation for another box of this window saves the trip.
  // The focus gone elsewhere (another tab of the work area, the menu, a
  // message) leaves the edit pending, to be saved or dropped as the clerk
  // decides there, or as closing the window asks.
  auto* saida = new MotivoDaSaida(obs);
  obs->installEventFilter(saida);
  connect(obs, &QLineEdit::editingFinished, this, [this, saida] {
    const Qt::FocusReason motivo = saida->motivo;
    // Used once and reset, because Enter also raises editingFinished without any focus loss and
    // would otherwise be judged by an older reason.
    saida->motivo = Qt::OtherFocusReason;
    const bool tecla = motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason;
    const bool foraDaJanela = motivo == Qt::PopupFocusReason || motivo == Qt::ActiveWindowFocusReason;
    QWidget* foco = QApplication::focusWidget();
    // Tab saves wherever the focus lands, and a click saves if it lands on another widget of this
    // window. A menu, another window or no focus at all leaves the edit open.
    if (!tecla && (foraDaJanela || !foco || !isAncestorOf(foco))) return;
    // The boxes must pass their checks before the save; one refusal leaves the trip in editing.
    if (!logica_->Editando() || !Confere()) return;
    logica_->gravarClick();
    Atualiza();
    Foca();
  });

  // The entry panel.
  pnItens_ = Grupo("Lançamentos");
  pnItens_->setObjectName("pnItens");
  auto* itens = new QWidget(pnItens_);
  auto* il = new QVBoxLayout(itens);
  auto* f = new QFormLayout;
  // The trip's code row with an "Incluir" button added. ItemParaTela does not disable these
  // buttons, so their handlers test ItemEditando themselves.
  auto linhaItem = [&](QLineEdit*& box, QLabel*& nome, const char* objeto, const QString& caption,
                       std::function<void()> consulta, std::function<void()> inclui) {
    auto* w = new QWidget(itens);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    box = Codigo(w, objeto);
    box->setMaximumWidth(90);
    h->addWidget(box);
    auto* c = new QPushButton("Consultar", w);
    c->setObjectName(QString("btnConsulta_") + objeto);
    c->setAutoDefault(false);
    auto* i = new QPushButton("Incluir", w);
    i->setObjectName(QString("btnInclui_") + objeto);
    i->setAutoDefault(false);
    h->addWidget(c);
    h->addWidget(i);
    nome = new QLabel(w);
    h->addWidget(nome, 1);
    f->addRow(caption, w);
    connect(c, &QPushButton::clicked, this, consulta);
    connect(i, &QPushButton::clicked, this, inclui);
    box->installEventFilter(new TeclaF2(box, consulta));
  };
  linhaItem(
      edtConta_, descConta_, "edtConta", "Centro Custo",
      [this] {
        if (!logica_->ItemEditando()) return;
        ConsultaPara(
            dm_, ConfigConsCentroCusto(), TTagConsulta::CentroCustoViagem,
            [this](const platform::db::TDataSet& r) { logica_->InsereCentroCusto(r.FieldByName("CONTA").AsString()); },
            this);
        ItemParaTela();
      },
      [this] {
        if (!logica_->ItemEditando()) return;
        // An account made here comes back chosen in the entry.
        if (const auto conta = TfrmCadCentroCusto::Mostra(dm_, ai_, 0, this)) logica_->InsereContaCriada(*conta);
        ItemParaTela();
      });
  linhaItem(
      edtProduto_, nomeProduto_, "edtProduto", "Produto",
      [this] {
        if (!logica_->ItemEditando()) return;
        ConsultaPara(dm_, ConfigConsProdViagem(), TTagConsulta::ProdutoViagem, [this](const platform::db::TDataSet& r) {
          logica_->InsereProduto(r.FieldByName("COD_PRO").AsInteger());
        }, this);
        ItemParaTela();
      },
      [this] {
        if (!logica_->ItemEditando()) return;
        if (const auto produto = TfrmCadProdViagem::Mostra(dm_, ai_, 0, this)) logica_->InsereProduto(*produto);
        ItemParaTela();
      });
  dc_ = new QComboBox(itens);
  dc_->setObjectName("rgDebCred");
  // The position carries the meaning, 0 for "D" and 1 for "C"; the handler below and the repaints
  // count on this order.
  dc_->addItems({"DEBITO", "CREDITO"});
  f->addRow("Debito/Credito", dc_);
  // The clerk's choice is the entry's at once, so an account chosen after it
  // (which brings its kind) and a choice after the account both hold.
  connect(dc_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Repaints move this list as well, and without the flag they would count as the clerk's
    // choice.
    if (!ligando_ && logica_->ItemEditando()) logica_->Item.dc = i == 1 ? "C" : "D";
  });
  especie_ = new QComboBox(itens);
  especie_->setObjectName("cbEspecie");
  for (const auto& e : TCadViagemLogic::Especies()) especie_->addItem(Q(e));
  f->addRow("Espécie", especie_);
  // Read and shown the Brazilian way on any machine ("350,5", "2.103,00").
  auto* quantidade = new platform::ui::TSpinNumero("Quantidade", 3, itens);
  quantidade_ = quantidade;
  quantidade_->setObjectName("edtQuantidade");
  quantidade_->setRange(0, 1e9);
  f->addRow("Quantidade", quantidade_);
  auto* valor = new platform::ui::TSpinNumero("Valor", 2, itens);
  valor_ = valor;
  valor_->setObjectName("edtValor");
  valor_->setRange(0, 1e12);
  f->addRow("Valor", valor_);
  // The entry's boxes, read and checked before the entry is saved: what was
  // typed is stored as typed or refused with a word, never cut or replaced.
  itens_ = new platform::ui::TLigacoes(this);
  itens_->Recusa = [this](const QString& m, QWidget* w) {
    // The message comes before the focus, as a modal message takes the focus while it is open.
    ai_.Inform(m.toStdString(), "Murvalta", data::TDialogKind::Info);
    w->setFocus(Qt::OtherFocusReason);
  };
  // Only the reading function is given: these boxes have no bound field, and ItemParaTela fills
  // them.
  for (auto* n : {quantidade, valor})
    itens_->Controle(n, {}, {}, [this, n]() -> std::optional<QString> {
      if (!logica_->ItemEditando()) return std::nullopt;
      if (!n->Valido()) return n->Mensagem();
      // An empty box counts as 0, so after this check the quantity holds a number even when none
      // was typed. Invalid text has already returned its message and left the entry untouched.
      const auto v = n->Lido();
      if (n == quantidade_) logica_->Item.quantidade = v.value_or(0);
      else logica_->Item.valor = v.value_or(0);
      return std::nullopt;
    });
  auto codigoItem = [this](QLineEdit* box, std::function<void(const std::string&)> sai,
                           std::function<std::string()> ficou) {
    itens_->Controle(box, {}, {}, [this, box, sai, ficou]() -> std::optional<QString> {
      if (!logica_->ItemEditando() || !box->isModified()) return std::nullopt;
      // The entry keeps the account without dots, so 1.02.003 has to be compared as 102003.
      const std::string typed = box->text().trimmed().remove('.').toStdString();
      sai(box->text().toStdString());
      if (ficou() == typed || ((typed.empty() || typed == "0") && ficou().empty())) {
        // Only the debit/credit list is repainted, since an accepted account may have changed it.
        // A full ItemParaTela would put back the old espécie, which TelaParaItem reads only after
        // all checks pass.
        box->setModified(false);
        ligando_ = true;
        dc_->setCurrentIndex(logica_->Item.dc == "C" ? 1 : 0);
        ligando_ = false;
        return std::nullopt;
      }
      // The repaint keeps a refused code in its box as long as its mark is there, so the clerk can
      // correct it.
      ItemParaTela();
      Foca();
      return platform::ui::MotivoRecusa(box);  // empty: the logic has said why
    });
  };
  il->addLayout(f);
  auto* botoes = new QHBoxLayout;
  auto botao = [&](QPushButton*& b, const char* nome, const char* texto) {
    b = new QPushButton(texto, itens);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    botoes->addWidget(b);
  };
  botao(btnIncluiItem_, "btnIncluiItem", "Novo");
  botao(btnSalvar_, "btnSalvar", "Salvar");
  botao(btnCancItem_, "btnCancItem", "Cancelar");
  botao(btnExcluiItens_, "btnExcluiItens", "Excluir");
  botoes->addStretch(1);
  il->addLayout(botoes);
  gradeItens_ = new platform::ui::DataGrid(itens);
  gradeItens_->setObjectName("gradeItens");
  gradeItens_->setModel(new platform::db::TDataSetGridModel(v.QItens(),
                                                            {{"DESC_CONTA", "Centro Custo"},
                                                             {"NOME_PRO", "Produto"},
                                                             {"DATA_MOVIMENTO", "Data"},
                                                             {"HORA_MOVIMENTO", "Hora"},
                                                             {"DEB_CRED", "Debito/Credito"},
                                                             {"ESPECIE", "Espécie"},
                                                             {"QUANTIDADE", "Quantidade"},
                                                             {"VALOR", "Valor"}},
                                                            gradeItens_));
  il->addWidget(gradeItens_);
  // A row reached by a click or the keys (the grid has moved the entries to it first).
  connect(gradeItens_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    // While an entry is being edited the boxes belong to it, not to the row marked in the grid.
    if (!ligando_ && !logica_->ItemEditando()) ItemParaTela();
  });
  Linha({}, itens);

  codigoItem(edtConta_, [this](const std::string& t) { logica_->edtContaExit(t); },
             [this] { return logica_->Item.conta; });
  codigoItem(edtProduto_, [this](const std::string& t) { logica_->edtProdutoExit(t); },
             [this] { return logica_->Item.produto; });
  connect(edtConta_, &QLineEdit::editingFinished, this, [this] {
    if (ligando_ || !logica_->ItemEditando()) return;
    logica_->edtContaExit(edtConta_->text().toStdString());
    ItemParaTela();
    Foca();
  });
  connect(edtProduto_, &QLineEdit::editingFinished, this, [this] {
    if (ligando_ || !logica_->ItemEditando()) return;
    logica_->edtProdutoExit(edtProduto_->text().toStdString());
    ItemParaTela();
    Foca();
  });
  connect(btnIncluiItem_, &QPushButton::clicked, this, [this] {
    logica_->btnIncluiItemClick();
    ItemParaTela();
    Foca();
  });
  connect(btnSalvar_, &QPushButton::clicked, this, [this] {
    // Confere moves the codes, quantity and value into the entry and TelaParaItem adds the
    // espécie, so both must come before the save. A refusal stops here with the entry still open.
    if (logica_->ItemEditando() && !itens_->Confere()) return;
    TelaParaItem();
    logica_->btnSalvarClick();
    // If the save was refused the entry is still in editing, so this shows it again and Foca goes
    // to the box the logic named.
    ItemParaTela();
    Foca();
  });
  connect(btnCancItem_, &QPushButton::clicked, this, [this] {
    logica_->btnCancItemClick();
    ItemParaTela();
  });
  connect(btnExcluiItens_, &QPushButton::clicked, this, [this] {
    logica_->btnExcluiItensClick();
    // Shows the row the grid is on after the deletion, or an empty entry when none is left.
    ItemParaTela();
  });
  connect(gradeItens_, &QAbstractItemView::clicked, this, [this] {
    logica_->GradeItensClick();
    ItemParaTela();
  });
  connect(gradeItens_, &QAbstractItemView::doubleClicked, this, [this] {
    // Opens the current row for editing; the repaint then enables the boxes and closes the grid
    // until the entry is saved or cancelled.
    logica_->AlteraItem();
    ItemParaTela();
    Foca();
  });
  connect(Paginas(), &QTabWidget::currentChanged, this, [this](int p) {
    // Goes first because it drops or starts the edit, and Atualiza shows the resulting state.
    logica_->PaginaSelecionada(p);
    Atualiza();
  });
  ItemParaTela();
}

// The name is cleared once used. Atualizado calls this on each repaint, and a name left behind
// would keep pulling the focus back to the same box.
void TfrmCadViagem::Foca() {
  auto& foco = logica_->Foco;
  if (foco.empty()) return;
  if (auto* w = findChild<QWidget*>(Q(foco))) w->setFocus();
  foco.clear();
}

void TfrmCadViagem::Atualizado() {
  // Disabling a box that has the focus makes it lose it and raise editingFinished; the flag keeps
  // that from running a check in the middle of a repaint.
  ligando_ = true;
  // Like every other box of the trip: grey and closed while the trip is not being edited.
  for (QLineEdit* e : {edtVeiculo_, edtMotorista_}) {
    e->setReadOnly(!logica_->Editando());
    e->setEnabled(logica_->Editando());
  }
  for (QPushButton* b : consultas_) b->setEnabled(logica_->Editando());
  placa_->setText(Q(logica_->PlacaVeiculo()));
  motorista_->setText(Q(logica_->NomeMotorista()));
  pnItens_->setEnabled(logica_->pnItens());
  ligando_ = false;
  // Called after the flag is lowered, as it raises and lowers ligando_ itself and would end the
  // protection early if called inside the block.
  ItemParaTela();
  // A check of the trip's save names a box: the focus goes to it.
  Foca();
}

// Fills the panel from one of two sources, the entry being edited or the grid's current row, and
// opens or closes the boxes to match. It overwrites every box, so anything not yet in the logic's
// entry is replaced.
void TfrmCadViagem::ItemParaTela() {
  ligando_ = true;
  const bool ed = logica_->ItemEditando();
  // While browsing, the boxes show the entry of the row marked in the grid.
  const auto i = ed ? logica_->Item : logica_->ItemDaLinha();
  MostraCodigo(edtConta_, Q(MascaraConta(i.conta)), ed);
  descConta_->setText(Q(i.descConta));
  MostraCodigo(edtProduto_, Q(i.produto), ed);
  nomeProduto_->setText(Q(i.nomeProduto));
  dc_->setCurrentIndex(i.dc == "C" ? 1 : 0);
  especie_->setCurrentText(Q(i.especie));
  // An entry without a quantity shows 0.
  quantidade_->setValue(i.quantidade.value_or(0));
  valor_->setValue(i.valor);
  // A new entry's quantity and value are proposed: typing replaces them.
  for (QWidget* n : {quantidade_, valor_})
    if (auto* e = n->findChild<QLineEdit*>()) {
      // The mark goes on the line edit inside the spin box, where the typing happens. An entry
      // being altered has it removed, so its amounts are edited in place.
      if (logica_->ItemInserindo()) platform::ui::ValorPadrao(e, e->text());
      else platform::ui::SemPadrao(e);
    }
  for (QWidget* w : std::initializer_list<QWidget*>{edtConta_, edtProduto_, dc_, especie_, quantidade_, valor_})
    w->setEnabled(ed);
  btnSalvar_->setEnabled(ed);
  btnCancItem_->setEnabled(ed);
  gradeItens_->setEnabled(logica_->GradeItensHabilitada());
  ligando_ = false;
}

// Reads only the espécie: the debit/credit kind is stored as it is chosen, and the other boxes by
// Confere, which the caller must have run. EspecieExit follows the assignment so that it works on
// the new choice.
void TfrmCadViagem::TelaParaItem() {
  auto& i = logica_->Item;
  i.especie = especie_->currentText().toStdString();
  logica_->EspecieExit();
}

}  // namespace registry
