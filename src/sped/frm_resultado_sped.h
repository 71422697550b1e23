#pragma once
// The end of a generation: the whole path of the file written, the findings
// in a list the user can read, select and copy, and the file's folder a click away.
#include <QDialog>
#include <QString>
#include <functional>

#include "sped/gera_sped.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sped {

class TfrmResultadoSped : public QDialog {
  Q_OBJECT
public:
  // `abrePasta` opens a folder in the system's file manager.
  TfrmResultadoSped(const TGeraSpedLogic::TResultado& resultado, std::function<void(const QString&)> abrePasta,
                    QWidget* parent = nullptr);

  QLabel* LblMensagem() const { return mensagem_; }
  QPlainTextEdit* MemAvisos() const { return avisos_; }
  QPushButton* BtnCopiar() const { return copiar_; }
  QPushButton* BtnAbrirPasta() const { return abrir_; }
  QPushButton* BtnOK() const { return ok_; }

  // The folder of the file, as "Abrir pasta" opens it.
  QString Pasta() const { return pasta_; }

private:
  QLabel* mensagem_;
  QPlainTextEdit* avisos_;
  QPushButton *copiar_, *abrir_, *ok_;
  QString pasta_;
  QString texto_;
};

// The system's file manager on `pasta`.
void AbrePastaNoSistema(const QString& pasta);

}  // namespace sped
