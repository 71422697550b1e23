#pragma once
// TfrmNovoMDFe, the new-MDF-e wizard ("Novo - ZARe Vedov"): three pages over
// TNovoMDFe, "&Voltar" (F5), "&Avançar" (F6) and "&Concluir".
#include <functional>
#include <memory>

#include <QWidget>

#include "issuing/mdfe/novo_mdfe.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace app {

class TfrmNovoMDFe : public QWidget {
public:
  TfrmNovoMDFe(data::TDM& dm, QWidget* parent = nullptr);
  ~TfrmNovoMDFe() override;
  TNovoMDFe& Logica() { return *logica_; }
  // Run when the window goes, with the code of the manifest it saved (0:
  // none): the MDF-e screen reads its list again and marks that manifest.
  std::function<void(int32_t codigo)> AoFechar;
  // Shows the one wizard, creating it when none is open.
  static TfrmNovoMDFe* NovoMDFe(data::TDM& dm, QWidget* parent, std::function<bool(int32_t)> envia,
                                std::function<void(int32_t codigo)> aoFechar);

  void Avancar();
  void Voltar();
  void Concluir();

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void Mostra();
  // Reads the boxes into the entry; false (a message said why) when a number cannot be read.
  bool Le();
  bool Recusa(const QString& mensagem, QWidget* w);
  void VoltaAFrente();

  data::TDM& dm_;
  std::unique_ptr<TNovoMDFe> logica_;
  QLabel* titulo_;
  QStackedWidget* paginas_;
  QPushButton *voltar_, *avancar_, *concluir_;
  QComboBox *ufIni_, *ufFim_, *veiculo_, *condutor_, *unidade_, *tipoCarga_, *percursoUF_;
  QLineEdit *quantidade_, *valor_, *info_, *prod_, *ean_, *ncm_, *cepCarga_, *cepDescarga_;
  QTableWidget* ctes_;
  QListWidget* percurso_;
};

}  // namespace app
