#pragma once
// The modal message dialog and the Qt side of the ask/inform service.
#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>

#include "data/texto_limitado.h"
#include "shell/dialogos/ask_inform.h"

namespace Ui {
class TfrmDialog;
}

namespace app {

class TfrmStatus;

class TfrmDialog : public QDialog {
  Q_OBJECT
public:
  TfrmDialog(const std::string& texto, const std::string& titulo, const std::string& icone,
             const std::string& leiaMais, QWidget* parent = nullptr);
  ~TfrmDialog() override;

  bool OP() const { return op_; }
  // Opens or closes the details panel, as "Leia mais" does.
  void AlternaDetalhes();

private:
  void Ajusta();
  std::unique_ptr<Ui::TfrmDialog> ui_;
  std::string detalhes_;
  bool op_ = false;
};

// Shows the dialog modally; true for "&Sim" or "OK", false for "&Não" or closing it.
bool VDialog(const std::string& texto, const std::string& titulo, const std::string& icone,
             const std::string& leiaMais, QWidget* parent = nullptr);

// The ask/inform service over the real dialogs.
class QtAskInform : public IAskInform, public data::ITextoLimitado {
public:
  explicit QtAskInform(QWidget* parent = nullptr) : parent_(parent) {}
  ~QtAskInform() override;
  void SetParent(QWidget* parent) { parent_ = parent; }

  bool Ask(const std::string& text, const std::string& title) override;
  void Inform(const std::string& text, const std::string& title, data::TDialogKind kind,
              const std::string& details = {}) override;
  std::optional<std::string> AskText(const std::string& prompt, const std::string& title, bool secret) override;
  std::optional<std::string> AskTextMax(const std::string& prompt, const std::string& title, bool secret,
                                        int maxLength) override;
  void ShowStatus(const std::string& text) override;
  void HideStatus() override;
  void Informa(const std::string& texto, const std::string& titulo) override;
  bool Pergunta(const std::string& texto, const std::string& titulo) override;

private:
  QWidget* Pai() const;
  QPointer<QWidget> parent_;
  QPointer<TfrmStatus> status_;
  // Where a worker thread's status calls are carried to (the window's thread).
  QObject contexto_;
};

// Binds the application's top (platform::ui::Avisos) to `ai`, and gives the
// boxes' refusals in place the catalogue's text, while the guard lives.
class TLigaAvisos {
public:
  explicit TLigaAvisos(IAskInform& ai);
  ~TLigaAvisos();
  TLigaAvisos(const TLigaAvisos&) = delete;
  TLigaAvisos& operator=(const TLigaAvisos&) = delete;
};

// Texts of the catalogue keep CR as their line break; labels want LF.
QString TextoTela(const std::string& texto);

}  // namespace app
