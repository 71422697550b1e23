#pragma once
// TfrmBackupXML, "Backup XML": binds the XML archive logic to its controls.
#include <QWidget>
#include <functional>
#include <memory>

#include "services/arquivos/arquivos_xml.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace services {

// What the window needs of the rest of the program.
struct TAcoesBackupXML {
  std::function<TOrigensXML()> origens;             // the company's folders, read when generating
  std::function<std::string()> ultimoPara;          // [PosicaoCombobox] FrmSendEmail.edtPara
  std::function<std::pair<std::string, std::string>()> empresa;  // RAZAO_EMP, CNPJ_EMP
  std::function<void(const TEmailXML&)> enviaEmail;  // the e-mail window; the button hides without it
};

class TfrmBackupXML : public QWidget {
  Q_OBJECT
public:
  TfrmBackupXML(std::filesystem::path pastaPrograma, app::IAskInform& ai, TAcoesBackupXML acoes,
                QWidget* parent = nullptr);
  ~TfrmBackupXML() override;

  TEscolhaXML Escolha() const;
  void DefineEscolha(const TEscolhaXML& e);
  void GerarBackup();
  void EnviarEmail();

protected:
  void showEvent(QShowEvent* e) override;

private:
  std::filesystem::path pasta_;
  TAcoesBackupXML acoes_;
  std::unique_ptr<TBackupXMLLogic> logic_;
  bool mostrado_ = false;
  QLineEdit* caminho_;
  QComboBox* mes_;
  QComboBox* ano_;
  QCheckBox *cte_, *mdfe_, *cteos_, *xml_, *pdf_;
  QPushButton *backup_, *enviar_;
  QLabel* status_;
};

}  // namespace services
