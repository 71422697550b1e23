#pragma once
// The two base lookup windows: TfrmConsNovos (one filter box) and
// TFrmConsNovo (a search mode), shown modally by the screen that needs a
// choice; a choice that went out closes them.
#include <QDialog>

#include "registry/consulta.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class DataGrid;
}

namespace registry {

class TfrmConsNovos : public QDialog {
  Q_OBJECT
public:
  TfrmConsNovos(TConsNovosLogic& logic, QWidget* parent = nullptr);
  // Creates, shows modally and frees the window; true when a choice went out.
  static bool Executa(TConsNovosLogic& logic, QWidget* parent);

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

private:
  void Escolhe();
  TConsNovosLogic& logic_;
  QLineEdit* filtro_;
  platform::ui::DataGrid* grade_;
};

class TFrmConsNovo : public QDialog {
  Q_OBJECT
public:
  TFrmConsNovo(TConsNovoLogic& logic, QWidget* parent = nullptr);
  static bool Executa(TConsNovoLogic& logic, QWidget* parent);

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void Escolhe();
  void Modo(int m);
  TConsNovoLogic& logic_;
  QComboBox* combo_;
  QLabel* tipo_;
  QLineEdit* texto_;
  platform::ui::DataGrid* grade_;
};

// Opens the lookup `config` for `tag` alone; the chosen row goes to
// `escolhida`. True when a choice went out.
bool ConsultaPara(data::TDM& dm, TConfigConsNovo config, TTagConsulta tag, TDestinos::TRetorno escolhida,
                  QWidget* parent);

}  // namespace registry
