#pragma once
// TfrmErrosValidacao: the modal "Erros de validação" window over TErrosValidacao.
#include <memory>
#include <string>

#include <QDialog>

#include "issuing/cte/erros_validacao.h"

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace app {

class TfrmErrosValidacao : public QDialog {
  Q_OBJECT
public:
  TfrmErrosValidacao(const std::string& Alertas, const std::string& ErroCompleto, QWidget* parent = nullptr);
  ~TfrmErrosValidacao() override;

  // Shows the window modally; `Erros` is accepted and not displayed.
  static void ShowErros(const std::string& Alertas, const std::string& Erros, const std::string& ErroCompleto);

  const TErrosValidacao& Logica() const { return *logica_; }
  bool ArvoreVisivel() const;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void Mostrar();

  std::unique_ptr<TErrosValidacao> logica_;
  QLabel* cabecalho_ = nullptr;
  QTreeWidget* vtErros_ = nullptr;
  QPlainTextEdit* mmoErros_ = nullptr;
};

}  // namespace app
