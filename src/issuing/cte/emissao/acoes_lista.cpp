/*
 * Puts a row of buttons and a grid pop-up on the CT-e window and ties them to TAcoesCte. One
 * helper object, child of the window, holds the functions, the sender and the actions, so the
 * callbacks stay valid as long as the window does. A button click goes through one wrapper that
 * drops it while the network runner is busy, shows an exception as a message, then re-reads the
 * list and redraws the window. The current CT-e is looked up at the moment of the click.
 */
#include "issuing/cte/emissao/acoes_lista.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "data/dm.h"
#include "issuing/cte/acoes_cte.h"
#include "issuing/cte/carta/frm_carta_correcao.h"
#include "issuing/cte/emissao/frm_emissao.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing/cte/funcoes_cte.h"
#include "platform/ui/data_grid.h"
#include "services/rede/frm_espera_rede.h"
#include "services/email/frm_send_email.h"
#include "shell/dialogos/ask_inform.h"

namespace app {

namespace {

// The actions and what they stand on, freed with the window.
struct TAcoesDaJanela : QObject {
  TAcoesDaJanela(data::TDM& dm, IAskInform& ai, QObject* pai)
      : QObject(pai), funcoes(dm), enviar(dm, funcoes), acoes(dm, funcoes, ai) {}
  // Must stay declared before the two members below: both are built from it, and members are
  // initialised in declaration order and destroyed in reverse.
  TdmFuncoesCte funcoes;
  TEnviarCte enviar;
  TAcoesCte acoes;
};

}  // namespace

TAcoesCte& AdicionaAcoesLista(TfrmEmissao& janela, data::TDM& dm, IAskInform& ai) {
  // No delete is needed: the window is the QObject parent and frees it. The callbacks below keep
  // this pointer for that reason.
  auto* dono = new TAcoesDaJanela(dm, ai, &janela);
  TAcoesCte& a = dono->acoes;
  TfrmEmissao* f = &janela;
  a.Funcao = f->Emissao().Funcao();
  // Every call to the authority (the letter's too) waits on the window's
  // runner, which keeps the window painting; a click meanwhile does nothing.
  auto& espera = services::TEsperaRede::DaJanela(janela, ai);
  dono->funcoes.Transmitir = espera.Gancho();
  a.Corrige = [dono](int32_t cod) { dono->enviar.Corrige(cod); };
  a.CopiarTexto = [](const std::string& t) {
    if (auto* c = QGuiApplication::clipboard()) c->setText(QString::fromStdString(t));
  };
  a.AbrirEmail = [&dm, &ai, f](const std::string& para, const std::vector<std::string>& anexos) {
    services::TfrmSendEmail::EnviarEmail(dm, ai, para, anexos, f);
  };
  // The code passed in is ignored; the letter window gets a function instead and asks for the
  // list's current CT-e whenever it needs it. exec blocks, so the window can live on the stack.
  a.AbrirCartaCorrecao = [&dm, &ai, dono, f](int32_t) {
    TfrmCartaCorrecao carta(dm, ai, dono->funcoes, [f] { return f->Emissao().CodCte(); }, f);
    carta.exec();
  };
  a.EditarCartaAntiga = [&dm, &ai, dono, f](int32_t cod, int32_t codEmp) {
    TfrmCartaCorrecaoCte::EditarCarta(dm, ai, dono->funcoes, cod, codEmp, f);
  };

  auto* grade = janela.findChild<platform::ui::DataGrid*>();
  if (grade) grade->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto atual = [f] { return f->Emissao().CodCte(); };
  // The list is read again after every action, whatever it gave.
  auto executa = [f, &ai, &espera](const std::function<void()>& acao) {
    // Leaves before the refresh too, so a click during a running call does not disturb the dataset
    // that call may be using.
    if (espera.Ocupada()) return;
    try {
      acao();
    } catch (const std::exception& e) {
      ai.Inform(e.what(), "Emissor de CTe", data::TDialogKind::Erro);
    }
    auto& q = f->Emissao().QCTe();
    // Also reached after an exception, since an action can fail after having changed the row.
    if (q.Active()) q.Refresh();
    f->Atualiza();
  };
  auto botao = [&](const char* nome, const QString& texto, std::function<void()> acao) {
    auto* b = new QPushButton(texto, f);
    b->setObjectName(nome);
    QObject::connect(b, &QPushButton::clicked, f, [executa, acao] { executa(acao); });
    return b;
  };
  auto* linha = new QHBoxLayout;
  linha->addWidget(botao("btnConsultar", "Consulta CT-e", [&a, atual] { a.btnConsultarClick(atual()); }));
  linha->addWidget(botao("btnCancelar", "Cancelar", [&a, atual] { a.btnCancelarClick(atual()); }));
  auto* inutilizar = botao("btnInutilizar", "Inutilizar", [&a, atual] { a.btnInutilizarClick(atual()); });
  inutilizar->hide();
  linha->addWidget(inutilizar);
  linha->addWidget(botao("btnStatus", "Consulta WS", [&a] { a.btnStatusClick(); }));
  linha->addWidget(botao("btnImprimir", "Imprimir", [&a, atual] { a.btnImprimirClick(atual()); }));
  linha->addWidget(botao("btnEmail", "Email", [&a, f, grade] {
    // The selected rows in the order they were picked; the current one when none.
    std::vector<int32_t> cods;
    auto& q = f->Emissao().QCTe();
    const int col = q.FieldIndex("COD");
    // A missing COD column or an empty selection leaves the list empty, and the current CT-e is
    // taken below if there is one.
    if (grade && grade->selectionModel() && col >= 0)
      for (const auto& i : grade->selectionModel()->selectedRows()) {
        const int32_t cod = q.ValueAt(i.row(), col).AsInteger();
        if (std::find(cods.begin(), cods.end(), cod) == cods.end()) cods.push_back(cod);
      }
    if (cods.empty() && f->Emissao().CodCte() > 0) cods.push_back(f->Emissao().CodCte());
    a.btnEmailClick(cods);
  }));
  auto* download = botao("btnDownload", "Download XML", [&a, atual] { a.btnDownloadClick(atual()); });
  download->hide();
  linha->addWidget(download);
  linha->addWidget(botao("btnCarta", "Carta Correçao", [&a, atual] { a.btnCartaClick(atual()); }));
  linha->addStretch();
  // Index 2 places the buttons after the first two items of the window's layout.
  if (auto* lay = qobject_cast<QBoxLayout*>(janela.layout())) lay->insertLayout(2, linha);

  if (grade) {
    auto* copiar = new QAction("Copiar Chave do CTe", grade);
    copiar->setObjectName("c1");
    // Connected without the wrapper: copying a key changes no row, so there is nothing to refresh.
    QObject::connect(copiar, &QAction::triggered, f, [&a, atual] { a.c1Click(atual()); });
    grade->setContextMenuPolicy(Qt::ActionsContextMenu);
    grade->addAction(copiar);
  }
  return a;
}

}  // namespace app
