#pragma once
// The modal message dialog and the Qt side of the ask/inform service.
#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>

#include "shell/ask_inform.h"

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
class QtAskInform : public IAskInform {
public:
  explicit QtAskInform(QWidget* parent = nullptr) : parent_(parent) {}
  ~QtAskInform() override;
  void SetParent(QWidget* parent) { parent_ = parent; }

  bool VDialog(const std::string& texto, const std::string& titulo, const std::string& icone,
               const std::string& leiaMais) override;
  void Informa(const std::string& texto, const std::string& titulo) override;
  bool Pergunta(const std::string& texto, const std::string& titulo) override;
  std::optional<std::string> PedeSenha(const std::string& titulo, const std::string& texto,
                                       const std::function<bool(const std::string&)>& aceita) override;
  void MostraStatus(const std::string& texto) override;
  void FechaStatus() override;

private:
  QPointer<QWidget> parent_;
  QPointer<TfrmStatus> status_;
};

// Texts of the catalogue keep CR as their line break; labels want LF.
QString TextoTela(const std::string& texto);

}  // namespace app
