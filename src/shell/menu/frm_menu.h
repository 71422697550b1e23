#pragma once
// The main window: toolbar, drop-down menus, the tabbed work area with the
// tile window, and the status bar. Each entry appears only when the build has
// its screen, registered with Registra() before the window is shown.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>

#include "platform/ui/tabbed_mdi_area.h"
#include "shell/menu/menu.h"

class QLabel;
class QMenu;
class QToolButton;

namespace platform::ui {
class TilePanel;
}

namespace app {

// How an entry opens its screen: as a tab of the work area (one instance per
// entry; a second click brings it forward) or as a modal window of its own.
struct TelaMenu {
  std::function<QWidget*()> filha;
  std::function<void(QWidget* pai)> modal;
};

// What the main window does with the rest of the program.
struct AcoesMenu {
  std::function<int()> empresaAtual;            // the current company's code
  std::function<std::string()> textoEmpresa;    // the status bar's company panel
  std::function<std::string()> textoUsuario;    // the status bar's user panel
  std::function<void()> carregaParametros;      // reload the company's parameters
  std::function<bool()> trocaEmpresa;           // the selection with a non-zero tag; true when shown
  std::function<void()> desfazTroca;            // back to the company before the selection
  std::function<void(QWidget* pai)> backup;     // the unattended safety backup, when the build has it
  std::function<void()> desconecta;             // closes the connection
  std::function<void()> encerra;                // stops the program's own work before that
};

class TfrmAtalhos;

class TfrmMenu : public QMainWindow {
  Q_OBJECT
public:
  TfrmMenu(MenuLogic& logic, AcoesMenu acoes, QWidget* parent = nullptr);
  ~TfrmMenu() override;

  void Registra(EntradaMenu entrada, TelaMenu tela);
  bool Registrada(EntradaMenu entrada) const { return telas_.count(entrada) > 0; }
  // The safety backup that the exit offers, given by the build that has it.
  void DefineBackup(std::function<void(QWidget* pai)> backup) { acoes_.backup = std::move(backup); }
  // What must stop at exit before the connection closes (worker threads).
  void DefineSaida(std::function<void()> encerra) { acoes_.encerra = std::move(encerra); }

  // Runs an entry as its button, menu item or tile does.
  void Executa(EntradaMenu entrada);
  // A guarded tile: checks the company's numbers before the button.
  void ClicaTile(EntradaMenu entrada);

  platform::ui::TabbedMdiArea* Area() const { return area_; }
  TfrmAtalhos* Atalhos() const { return atalhos_; }
  QToolButton* Botao(EntradaMenu entrada) const;
  QMenu* MenuRelatorios() const { return pmRelatorio_; }
  QString TextoPainel(int painel) const;
  void AtualizaStatusBar();

  // The exit: the backup question, disconnect, end.
  void Sair();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void MontaBarra();
  void MontaAtalhos();
  // Enables the document buttons from the company's numbers, read again.
  void AplicaHabilitacao();
  void AbreFilha(EntradaMenu entrada);
  void RelatoriosPopup();
  void TrocaEmpresaClick();
  void Finaliza();

  MenuLogic& logic_;
  AcoesMenu acoes_;
  std::map<EntradaMenu, TelaMenu> telas_;
  std::map<EntradaMenu, QPointer<QWidget>> abertas_;
  std::map<EntradaMenu, QToolButton*> botoes_;
  std::map<EntradaMenu, QAction*> itens_;
  platform::ui::TabbedMdiArea* area_;
  QPointer<TfrmAtalhos> atalhos_;
  QMenu* pm1_ = nullptr;
  QMenu* pmRelatorio_ = nullptr;
  QMenu* pmConfig_ = nullptr;
  QLabel* paineis_[3] = {};
  bool mostrado_ = false;
  bool saindo_ = false;
};

// The tile window: an MDI child that is minimised, never closed, when the
// company changes.
class TfrmAtalhos : public QWidget {
  Q_OBJECT
public:
  explicit TfrmAtalhos(QWidget* parent = nullptr);
  platform::ui::TilePanel* Tiles() const { return tiles_; }

private:
  platform::ui::TilePanel* tiles_;
};

}  // namespace app
