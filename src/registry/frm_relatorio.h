#pragma once
// TfrmRelatorio, the frame the report windows by period share: the "Período"
// row, the rows of a code with its lookup button and name, the
// Visualizar/Imprimir/Sair row, F2 and Enter, and the focus their logic asks for.
#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QDateEdit;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace app {
class IAskInform;
}

namespace registry {

class TfrmRelatorio : public QDialog {
  Q_OBJECT
protected:
  TfrmRelatorio(app::IAskInform& ai, QWidget* parent);
  ~TfrmRelatorio() override;
  void keyPressEvent(QKeyEvent* e) override;

  // Makes ini_ and fim_; the row is returned for what a window adds to it.
  QHBoxLayout* LinhaPeriodo(QFormLayout* f);
  struct TLinhaBusca {
    QLineEdit* codigo;
    QPushButton* botao;
    QLineEdit* nome;
  };
  // A code of the characters `permitidos` (a class of a regular expression),
  // its "..." button, which F2 presses, and its name, shown only.
  TLinhaBusca LinhaBusca(QFormLayout* f, const QString& caption, const char* objCodigo, const QString& permitidos);
  // Makes visualizar_ and imprimir_; the "Sair" button, which closes, is returned.
  QPushButton* LinhaBotoes(QVBoxLayout* raiz, bool aDireita);
  // Leaving a code hands it to `saida`, then shows the answer and follows the focus.
  void AoSairDoCodigo(QLineEdit* codigo, std::function<void()> saida);
  // A code refused as its box is left (the logic's RecusaNaSaida): the box,
  // by object name, is marked and keeps it; "Visualizar" and "Imprimir"
  // refuse it with the same words and give it the focus.
  void RecusaNaSaida(const std::string& caixa, const std::string& motivo);
  // Shows a code from the logic, except in a box holding a code refused.
  static void MostraCodigo(QLineEdit* codigo, const std::string& valor);
  // Moves the focus where the logic asked, once.
  void Foca();
  // The save dialog for a report going to a PDF; empty when cancelled.
  std::string EscolheArquivoPDF(const std::string& sugestao);

  virtual void ParaTela() = 0;
  virtual void DaTela() = 0;
  virtual std::string& Foco() = 0;
  // Runs the report; the screen has been read.
  virtual void Executa(bool visualizar) = 0;

  QDateEdit *ini_ = nullptr, *fim_ = nullptr;
  QPushButton *visualizar_ = nullptr, *imprimir_ = nullptr;
  bool ligando_ = false;

private:
  void Roda(bool visualizar);
  app::IAskInform& ai_;
  std::vector<std::pair<QLineEdit*, QPushButton*>> buscas_;
};

}  // namespace registry
