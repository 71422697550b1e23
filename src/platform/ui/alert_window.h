#pragma once
// A small notice that slides in at the bottom right of its parent window and
// goes away by itself; it takes no focus and never blocks.
#include <QFrame>
#include <QString>

class QLabel;

namespace platform::ui {

class AlertWindow : public QFrame {
  Q_OBJECT
public:
  // Shows `caption` and `text` for `milliseconds`; the window frees itself.
  static AlertWindow* Show(QWidget* parent, const QString& caption, const QString& text,
                           int milliseconds = 5000);

private:
  AlertWindow(QWidget* parent, const QString& caption, const QString& text);
};

}  // namespace platform::ui
