#pragma once
// TfrmBackupBanco, "Backup da Base de Dados": binds the backup logic to its
// controls. From the menu it is a tab of the work area; at exit it is shown
// modally with tag 1 and runs one backup by itself.
#include <QWidget>
#include <memory>

#include "services/backup/backup_banco.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace services {

class TfrmBackupBanco : public QWidget, private TTelaBackup {
  Q_OBJECT
public:
  // `tag` 1: the unattended backup, one second after the window shows.
  TfrmBackupBanco(std::filesystem::path pastaPrograma, TConexaoBackup conexao, app::IAskInform& ai,
                  app::IEmpresasBanco& administrador, int tag = 0, QWidget* parent = nullptr);
  ~TfrmBackupBanco() override;

  TBackupBancoLogic& Logic() { return *logic_; }
  // The tree as shown, one line per node ("  " before a package), for tests.
  QStringList TextoArvore() const;
  QString TextoStatus() const;
  // Double-click on the tree's node of that text.
  void RestauraNo(const QString& texto);

Q_SIGNALS:
  void Terminado();  // the unattended run ended

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void LimpaStatus() override;
  void LinhaStatus(const std::string& l) override;
  std::vector<std::string> LinhasStatus() const override;
  void Progresso(int posicao, int maximo) override;
  void MostraRestauracao(bool visivel) override;
  void LinhaRestauracao(const std::string& l) override;
  void LogRestauracao(const std::string& l) override;
  void ProcessaEventos() override;

  void EscolhePasta();
  bool FazerBackup();
  void Lista();
  void LocalDigitado();
  void Duplo(QTreeWidgetItem* item);

  std::unique_ptr<TBackupBancoLogic> logic_;
  int tag_;
  bool mostrado_ = false;
  std::string lembrado_;  // the folder last written to the settings
  QLineEdit* local_;
  QTabWidget* paginas_;
  QPushButton* fazer_;
  QPlainTextEdit* mstatus_;
  QProgressBar* copia_;
  QTreeWidget* backups_;
  QCheckBox* dias_;
  QWidget* rstatus_;
  QPlainTextEdit* memo1_;
  QPlainTextEdit* log_;
  QTimer* ini_;
};

}  // namespace services
