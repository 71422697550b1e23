#pragma once
// TfrmBuscaCNPJ, "Busca CNPJ": the registry lookup window over TBuscaCNPJLogic.
// LocalizarReceita is what the customer screen's "(F2) Buscar Na Receita" calls.
#include <QDialog>

#include "services/receita/busca_cnpj.h"
#include "services/servicos_config.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace services {

class TfrmBuscaCNPJ : public QDialog {
  Q_OBJECT
public:
  TfrmBuscaCNPJ(TVAZaConsultaCNPJ consulta, QWidget* parent = nullptr);
  ~TfrmBuscaCNPJ() override;
  TBuscaCNPJLogic& Logic() { return logic_; }

  // Shows the window modally; the record is Localizado only when it closed with OK.
  static TDadosEmpresa LocalizarReceita(const TConfigServicos& cfg, QWidget* parent = nullptr);
  // The same with the settings of the program folder: what "(F2) Buscar Na Receita" calls.
  static TDadosEmpresa LocalizarReceita(const std::string& programFolder, QWidget* parent = nullptr);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void done(int r) override;

private:
  void Mostra();
  TBuscaCNPJLogic logic_;
  QLineEdit *edtCnpj, *edtCaptcha;
  QLabel *imgCaptcha, *lblCarrega;
  QProgressBar* Progress;
  QPushButton* btnBuscar;
  QTimer* tmr1;
  bool mostrada_ = false;
};

}  // namespace services
