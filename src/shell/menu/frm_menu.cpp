/*
 * Builds the main window and routes what the user picks in it to screens or built-in actions.
 * Screens are registered per entry before the window is shown, and each registration rebuilds the
 * toolbar and menus from the tables below; the first show then loads the parameters, lays out the
 * shortcut tiles and enables the modules of the current company. Buttons, menu items and tiles end
 * in Executa, the single dispatcher, and changing company or leaving have their own ordered
 * sequences. The company itself, its parameters and the database connection are reached through
 * the callbacks in acoes_.
 */
#include "shell/menu/frm_menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "platform/ui/tile_panel.h"

namespace app {

namespace {

// One toolbar button. `nome` becomes the Qt object name, and `oculto` keeps the button out even
// when its screen is registered.
struct BotaoBarra {
  EntradaMenu entrada;
  const char* nome;
  const char* caption;
  const char* hint;
  QStyle::StandardPixmap imagem;
  bool oculto;
};

// The toolbar, left to right; "Gerais", "Relatórios" and "Config" drop their menus down.
constexpr BotaoBarra kBotoes[] = {
    {EntradaMenu::Funcionarios, "btnFunc", "Funcionários", "Cadastro de Funcionário", QStyle::SP_FileDialogContentsView, false},
    {EntradaMenu::Clientes, "btnCli", "Clientes", "Cadastro de Cliente", QStyle::SP_FileDialogDetailedView, false},
    {EntradaMenu::Veiculos, "btnVeiculos", "Veículos", "Cadastro de Veículo", QStyle::SP_DriveHDIcon, false},
    {EntradaMenu::Siglas, "ToolButton7", "Rotas", "Cadastro de Siglas", QStyle::SP_DirLinkIcon, true},
    {EntradaMenu::CriaRota, "ToolButton8", "Siglas", "Criar Rotas", QStyle::SP_DirLinkIcon, true},
    {EntradaMenu::CTe, "btnCTe", "CTe", "Emitir CT-e", QStyle::SP_FileIcon, false},
    {EntradaMenu::CTeOS, "btnCTeOS", "CTe-OS",
     "Emitir CT-e OS (habilitado quando os parâmetros da empresa têm o número do CT-e OS)", QStyle::SP_FileIcon,
     false},
    {EntradaMenu::MDFe, "btnMDFe", "MDFe", "Emitir MDF-e", QStyle::SP_FileIcon, false},
    {EntradaMenu::Viagem, "btnViagem", "Viagem", "Controle de Viagem", QStyle::SP_ArrowRight, false},
};

struct ItemMenu {
  EntradaMenu entrada;
  const char* texto;
};

constexpr ItemMenu kGerais[] = {
    {EntradaMenu::CFOP, "CFOP"},
    {EntradaMenu::BackupBanco, "Backup/Restauração Banco"},
    {EntradaMenu::BackupXML, "Backup XML"},
    {EntradaMenu::CadastroUsuario, "Cadastro de Usuário"},
};
constexpr ItemMenu kRelatorios[] = {
    {EntradaMenu::RelStatusCTe, "Status CT-e por Período"},
    {EntradaMenu::RelStatusMDFe, "Status MDF-e por Período"},
    {EntradaMenu::RelStatusCTeOS, "Status CTe-OS por Período"},
    {EntradaMenu::RelViagem, "Viagem"},
};

// One shortcut tile. `grupo` is an index in the order TfrmAtalhos adds its groups, so both must
// change together.
struct Tile {
  EntradaMenu entrada;
  const char* nome;
  int grupo;  // 0 "Cadastros Gerais", 1 "Emissão"
  QStringList textos;
  bool grande;
  QColor cor;
};

const std::vector<Tile>& Tiles() {
  // Built once, on the first call, since the Qt strings and lists in it cannot be compile-time
  // constants like the tables above.
  static const std::vector<Tile> t{
      {EntradaMenu::Clientes, "dxTileControl1Item1", 0, {"Clientes"}, false, QColor(0, 120, 215)},
      {EntradaMenu::Funcionarios, "dxTileControl1Item2", 0, {"Funcionários"}, false, QColor(0, 153, 188)},
      {EntradaMenu::Veiculos, "dxTileControl1Item3", 0, {"Veículos"}, false, QColor(45, 125, 154)},
      {EntradaMenu::ConfigEmpresa, "dxTileControl1Item4", 0, {"Configurações"}, false, QColor(81, 92, 107)},
      {EntradaMenu::CTe, "dxTileControlCTE", 1, {"Emissão", "CT"}, true, QColor(16, 124, 16)},
      {EntradaMenu::MDFe, "dxTileControlMDFE", 1, {"Emissão", "MDF"}, true, QColor(202, 80, 16)},
      {EntradaMenu::CTeOS, "dxTileControlCTEOS", 1, {"Emissão", "CT", "OS"}, true, QColor(135, 100, 184)},
      {EntradaMenu::Viagem, "dxTileControlVIAGEM", 1, {"Controle de", "VIAGEM"}, true, QColor(0, 99, 177)},
  };
  return t;
}

// The three issuing modules that depend on the company: their buttons start disabled, and their
// tiles pass through ClicaTile, which asks again.
bool Guardado(EntradaMenu e) { return e == EntradaMenu::CTe || e == EntradaMenu::MDFe || e == EntradaMenu::CTeOS; }

}  // namespace

// Creates the white panel with its title and two empty groups; MontaAtalhos adds the tiles,
// because only the main window knows which screens are registered.
TfrmAtalhos::TfrmAtalhos(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QString::fromUtf8(kCaptionAtalhos.data(), kCaptionAtalhos.size()));
  setObjectName(QStringLiteral("frmAtalhos"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tiles_ = new platform::ui::TilePanel(this);
  tiles_->setObjectName(QStringLiteral("dxTileControl1"));
  tiles_->SetTitle(QString::fromUtf8(kTituloAtalhos.data(), kTituloAtalhos.size()));
  tiles_->AddGroup(QStringLiteral("Cadastros Gerais"));
  tiles_->AddGroup(QStringLiteral("Emissão"));
  layout->addWidget(tiles_);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

TfrmMenu::TfrmMenu(MenuLogic& logic, AcoesMenu acoes, QWidget* parent)
    : QMainWindow(parent), logic_(logic), acoes_(std::move(acoes)), area_(new platform::ui::TabbedMdiArea(this)) {
  setObjectName(QStringLiteral("frmMenu"));
  setWindowTitle(QString::fromUtf8(kCaptionMenu.data(), kCaptionMenu.size()));
  setFont(QFont(QStringLiteral("Segoe UI"), 9));
  setCentralWidget(area_);
  QStyle* s = style();

  auto* barra = statusBar();
  barra->setObjectName(QStringLiteral("StatusBar"));
  const int larguras[3] = {300, 250, 50};
  const QStyle::StandardPixmap imagens[3] = {QStyle::SP_DirHomeIcon, QStyle::SP_DialogYesButton,
                                             QStyle::SP_ComputerIcon};
  for (int i = 0; i < 3; ++i) {
    auto* painel = new QWidget(barra);
    painel->setFixedWidth(larguras[i]);
    auto* h = new QHBoxLayout(painel);
    h->setContentsMargins(5, 1, 0, 1);
    auto* img = new QLabel(painel);
    img->setPixmap(s->standardIcon(imagens[i]).pixmap(16, 16));
    h->addWidget(img);
    paineis_[i] = new QLabel(painel);
    paineis_[i]->setFont(QFont(QStringLiteral("Arial"), 9));
    paineis_[i]->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
    h->addWidget(paineis_[i], 1);
    barra->addWidget(painel);
  }
  // With no screen registered yet, this already gives the update check, the company change and the
  // exit.
  MontaBarra();
}

TfrmMenu::~TfrmMenu() = default;

// Registering an entry again replaces its screen. The rebuild deletes the earlier buttons, so a
// pointer obtained from Botao does not survive this call, and the guarded modules are disabled
// again until AplicaHabilitacao next runs.
void TfrmMenu::Registra(EntradaMenu entrada, TelaMenu tela) {
  telas_[entrada] = std::move(tela);
  MontaBarra();
}

void TfrmMenu::MontaBarra() {
  // Rebuilt as screens register, before the window is shown.
  for (QToolBar* t : findChildren<QToolBar*>()) {
    removeToolBar(t);
    // Deleted at once rather than later, so that the old and the new toolbar never coexist under
    // the same object name.
    delete t;
  }
  // Both maps hold plain pointers: the buttons have just died with their toolbar, and the actions
  // die with their menus further down.
  botoes_.clear();
  itens_.clear();
  QStyle* s = style();
  auto* barra = new QToolBar(this);
  barra->setObjectName(QStringLiteral("ToolBar"));
  barra->setMovable(false);
  barra->setIconSize(QSize(48, 48));
  barra->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  addToolBar(Qt::TopToolBarArea, barra);

  auto botao = [&](const char* nome, const char* caption, const char* hint, QStyle::StandardPixmap img) {
    auto* b = new QToolButton(barra);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(hint));
    b->setIcon(s->standardIcon(img));
    b->setIconSize(QSize(48, 48));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(80, 72);
    barra->addWidget(b);
    return b;
  };
  auto menu = [&](const char* nome, const char* caption, const char* hint, QStyle::StandardPixmap img, QMenu* m) {
    QToolButton* b = botao(nome, caption, hint, img);
    b->setMenu(m);
    // The whole button opens the menu on one press, so it needs no clicked handler of its own.
    b->setPopupMode(QToolButton::InstantPopup);
    return b;
  };
  auto item = [&](QMenu* m, EntradaMenu e, const char* texto) {
    QAction* a = m->addAction(QString::fromUtf8(texto));
    connect(a, &QAction::triggered, this, [this, e] { Executa(e); });
    // Kept so that RelatoriosPopup can find the action and hide it.
    itens_[e] = a;
  };

  // The menus are children of the window, not of the toolbar, so they outlive the deleted toolbar
  // and have to be removed separately.
  delete pm1_;
  pm1_ = new QMenu(this);
  for (const ItemMenu& i : kGerais)
    if (Registrada(i.entrada)) item(pm1_, i.entrada, i.texto);
  if (!pm1_->isEmpty()) menu("ToolButton11", "Gerais", "", QStyle::SP_DirOpenIcon, pm1_);

  for (const BotaoBarra& b : kBotoes) {
    if (!Registrada(b.entrada) || b.oculto) continue;
    QToolButton* t = botao(b.nome, b.caption, b.hint, b.imagem);
    const EntradaMenu e = b.entrada;
    connect(t, &QToolButton::clicked, this, [this, e] { Executa(e); });
    // Stays grey until the company's modules are read, in AplicaHabilitacao on the first show or
    // by a tile click.
    if (Guardado(e)) t->setEnabled(false);
    botoes_[e] = t;
  }

  delete pmRelatorio_;
  pmRelatorio_ = new QMenu(this);
  for (const ItemMenu& i : kRelatorios)
    if (Registrada(i.entrada)) item(pmRelatorio_, i.entrada, i.texto);
  // Asked at each opening, because the company or its modules may have changed since the menu was
  // built.
  connect(pmRelatorio_, &QMenu::aboutToShow, this, &TfrmMenu::RelatoriosPopup);
  if (!pmRelatorio_->isEmpty()) menu("btnRelatorio", "Relatórios", "", QStyle::SP_FileDialogListView, pmRelatorio_);

  delete pmConfig_;
  pmConfig_ = new QMenu(this);
  if (Registrada(EntradaMenu::ConfigEmpresa)) item(pmConfig_, EntradaMenu::ConfigEmpresa, "Configurações da empresa");
  if (Registrada(EntradaMenu::ConfigEmail)) item(pmConfig_, EntradaMenu::ConfigEmail, "Configurações de email");
  if (Registrada(EntradaMenu::GeracaoSped)) {
    // Separators are added only after existing items, so a menu holding just the update check does
    // not start with a line.
    if (!pmConfig_->isEmpty()) pmConfig_->addSeparator();
    item(pmConfig_, EntradaMenu::GeracaoSped, "Geração de SPED");
  }
  if (!pmConfig_->isEmpty()) pmConfig_->addSeparator();
  // Added without asking Registrada: Executa handles this entry itself, as it does the company
  // change and the exit below.
  item(pmConfig_, EntradaMenu::VerificarAtualizacao, "Verificar se há atualização");
  menu("btnConfig", "Config", "Configurações", QStyle::SP_FileDialogInfoView, pmConfig_);

  QToolButton* troca = botao("TrocaEmpresa", "Empresa", "Seleciona Empresa", QStyle::SP_BrowserReload);
  connect(troca, &QToolButton::clicked, this, [this] { Executa(EntradaMenu::TrocaEmpresa); });
  botoes_[EntradaMenu::TrocaEmpresa] = troca;
  QToolButton* sair = botao("ToolButton5", "Sair", "Sair do sistema", QStyle::SP_DialogCloseButton);
  connect(sair, &QToolButton::clicked, this, [this] { Executa(EntradaMenu::Sair); });
  botoes_[EntradaMenu::Sair] = sair;
}

// Null for an entry without a toolbar button: unregistered, marked `oculto`, or offered only in a
// menu or as a tile. Callers test for it.
QToolButton* TfrmMenu::Botao(EntradaMenu entrada) const {
  auto it = botoes_.find(entrada);
  return it == botoes_.end() ? nullptr : it->second;
}

void TfrmMenu::MontaAtalhos() {
  // An existing panel is only brought forward; a new one is built when there is none or the area
  // can no longer activate it.
  if (atalhos_ && area_->Activate(atalhos_)) return;
  atalhos_ = new TfrmAtalhos;
  for (const Tile& t : Tiles()) {
    // Tiles are fixed when the panel is built, so a screen registered after the first show gets a
    // toolbar button but no tile.
    if (!Registrada(t.entrada)) continue;
    QToolButton* b = atalhos_->Tiles()->AddTile(t.grupo, QString::fromLatin1(t.nome), t.textos, t.grande, t.cor);
    const EntradaMenu e = t.entrada;
    connect(b, &QToolButton::clicked, this, [this, e] {
      if (Guardado(e))
        ClicaTile(e);
      else
        Executa(e);
    });
  }
  area_->AddChild(atalhos_, true);
}

void TfrmMenu::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends show events again, for instance after the window was hidden, but the set-up below
  // must run once. The parameters are loaded first, ahead of the steps that present the company.
  if (mostrado_) return;
  mostrado_ = true;
  if (acoes_.carregaParametros) acoes_.carregaParametros();
  MontaAtalhos();
  AplicaHabilitacao();
  AtualizaStatusBar();
  area_->Activate(atalhos_);
}

void TfrmMenu::AplicaHabilitacao() {
  // Without a company callback the number passed is 0.
  const Habilitacao h = logic_.Habilita(acoes_.empresaAtual ? acoes_.empresaAtual() : 0);
  const std::pair<EntradaMenu, bool> enables[] = {
      {EntradaMenu::CTe, h.cte}, {EntradaMenu::MDFe, h.mdfe}, {EntradaMenu::CTeOS, h.cteos}};
  for (auto [e, on] : enables) {
    // A module whose screen is not registered has no button and is skipped.
    if (QToolButton* b = Botao(e)) b->setEnabled(on);
  }
}

void TfrmMenu::AtualizaStatusBar() {
  paineis_[0]->setText(QString::fromStdString(acoes_.textoEmpresa ? acoes_.textoEmpresa()
                                                                  : std::string(kAguardandoConexao)));
  paineis_[1]->setText(QString::fromStdString(acoes_.textoUsuario ? acoes_.textoUsuario()
                                                                  : std::string(kAguardandoConexao)));
}

QString TfrmMenu::TextoPainel(int painel) const { return paineis_[painel]->text(); }

void TfrmMenu::RelatoriosPopup() {
  const Habilitacao h = logic_.RelatoriosVisiveis(acoes_.empresaAtual ? acoes_.empresaAtual() : 0);
  // The items are hidden, not removed, so they can come back at a later opening; a report that was
  // not registered is not in the map.
  if (auto it = itens_.find(EntradaMenu::RelStatusCTe); it != itens_.end()) it->second->setVisible(h.cte);
  if (auto it = itens_.find(EntradaMenu::RelStatusMDFe); it != itens_.end()) it->second->setVisible(h.mdfe);
  if (auto it = itens_.find(EntradaMenu::RelStatusCTeOS); it != itens_.end()) it->second->setVisible(h.cteos);
}

void TfrmMenu::ClicaTile(EntradaMenu entrada) {
  // Asks for the current state instead of trusting the toolbar button, and a refusal ends here
  // without opening anything.
  if (!logic_.TileLiberado(entrada, acoes_.empresaAtual ? acoes_.empresaAtual() : 0)) return;
  // The guard has just read the module as enabled: the button follows it, so
  // the click is never swallowed by a button still grey from an older reading.
  if (QToolButton* b = Botao(entrada)) {
    b->setEnabled(true);
    // The click reaches Executa through the button's own handler; Qt ignores click() on a disabled
    // button, which is why it is enabled first.
    b->click();
  }
  else Executa(entrada);
}

// Handles the built-in entries first, as they need no registered screen, then opens the registered
// one as a child window or as a modal dialog. An entry with no screen is ignored.
void TfrmMenu::Executa(EntradaMenu entrada) {
  switch (entrada) {
    case EntradaMenu::TrocaEmpresa:
      TrocaEmpresaClick();
      return;
    case EntradaMenu::Sair:
      Sair();
      return;
    case EntradaMenu::VerificarAtualizacao:
      logic_.VerificaAtualizacao([](const std::filesystem::path& p) {
        // The updater runs detached, with its own folder as working directory, so it can go on
        // after this program ends. The result tells the logic whether it started.
        return QProcess::startDetached(QString::fromStdString(p.string()), {},
                                       QString::fromStdString(p.parent_path().string()));
      });
      return;
    default:
      break;
  }
  auto it = telas_.find(entrada);
  if (it == telas_.end()) return;
  // The company's settings and its mail account (with the SMTP password) are
  // the administrators'.
  if ((entrada == EntradaMenu::ConfigEmpresa || entrada == EntradaMenu::ConfigEmail) &&
      !logic_.LiberaConfigEmpresa())
    return;
  // The child factory wins when a screen has both; a screen with neither opens nothing.
  if (it->second.filha)
    AbreFilha(entrada);
  else if (it->second.modal)
    it->second.modal(this);
  // Reached once the screen's call has returned, so the reload sees what a modal wizard saved. A
  // user refused above never gets here.
  if (entrada == EntradaMenu::ConfigEmpresa) {
    if (acoes_.carregaParametros) acoes_.carregaParametros();
    AplicaHabilitacao();  // a module enabled in the wizard is usable at once
  }
}

void TfrmMenu::AbreFilha(EntradaMenu entrada) {
  // A reference into the map, so the assignment below is remembered. The QPointer turns null when
  // the window is destroyed, and the next request then builds a new one; while it lives, the same
  // window is brought forward.
  QPointer<QWidget>& aberta = abertas_[entrada];
  if (aberta && area_->Activate(aberta)) return;
  aberta = telas_[entrada].filha();
  // A factory may return null, and then nothing is added.
  if (aberta) area_->AddChild(aberta);
}

// Changes company in two stages: the selection takes effect first, then the open windows are asked
// to close, and one that stays undoes the change. Going from company 1 to 2 with a window that
// refuses, the status bar shows 2, then 1 again, and the parameters of 1 are not reloaded.
void TfrmMenu::TrocaEmpresaClick() {
  const int antes = acoes_.empresaAtual ? acoes_.empresaAtual() : 0;
  if (acoes_.trocaEmpresa) acoes_.trocaEmpresa();
  AtualizaStatusBar();
  const int depois = acoes_.empresaAtual ? acoes_.empresaAtual() : 0;
  // A cancelled selection and choosing the same company again both end here, leaving the open
  // windows alone.
  if (depois == antes) return;
  QWidget* atalhos = atalhos_;
  // The shortcut panel is spared, since it belongs to the window and not to a company.
  area_->CloseAll([atalhos](QWidget* w) { return w == atalhos; });
  // A window that kept a pending edit would save it under the new company:
  // the change waits until every window is closed.
  for (QMdiSubWindow* s : area_->subWindowList()) {
    // A closed subwindow may stay in the list, hidden, until Qt deletes it, so only visible ones
    // count as having refused.
    if (s->widget() == atalhos || !s->isVisible()) continue;
    if (acoes_.desfazTroca) acoes_.desfazTroca();
    AtualizaStatusBar();
    logic_.Avisa(Mensagem::JanelasAbertasTroca);
    return;
  }
  if (acoes_.carregaParametros) acoes_.carregaParametros();
}

// Runs the leaving steps once. The flag is set before them because the backup question can process
// events and let a second close arrive meanwhile. The disconnection comes last, so the backup is
// offered and made with the database still connected.
void TfrmMenu::Finaliza() {
  if (saindo_) return;
  saindo_ = true;
  if (acoes_.encerra) acoes_.encerra();
  if (acoes_.backup && logic_.PerguntaBackup()) acoes_.backup(this);
  if (acoes_.desconecta) acoes_.desconecta();
}

// Goes through close(), so the button and the window's own close command share closeEvent and its
// final steps.
void TfrmMenu::Sair() { close(); }

void TfrmMenu::closeEvent(QCloseEvent* event) {
  Finaliza();
  QMainWindow::closeEvent(event);
  // The start-up code turns off Qt's quitting on the last closed window, so without this call the
  // message loop would keep running with no window.
  QApplication::quit();
}

}  // namespace app
