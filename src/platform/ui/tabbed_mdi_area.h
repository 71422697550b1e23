#pragma once
// The main window's work area: child windows as tabs, one instance per kind of
// screen, a close button on the active tab only.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>

namespace platform::ui {

class TabbedMdiArea : public QMdiArea {
  Q_OBJECT
public:
  explicit TabbedMdiArea(QWidget* parent = nullptr);

  // The first child whose widget satisfies `match`, or null.
  QMdiSubWindow* FindChild(const std::function<bool(QWidget*)>& match) const;
  // The child whose widget is a T (or derived from it), or null.
  template <class T>
  T* FindChildOf() const {
    QMdiSubWindow* sub = FindChild([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; });
    return sub ? qobject_cast<T*>(sub->widget()) : nullptr;
  }

  // Places `widget` in a new tab (the area owns it from now on) and activates
  // it. A `permanent` child is minimised instead of closed.
  QMdiSubWindow* AddChild(QWidget* widget, bool permanent = false);
  // Brings the tab of `widget` forward; false when it is not a child here.
  bool Activate(QWidget* widget);

  // Closes every child, the newest first. A child for which `keep` answers
  // true is minimised instead of closed.
  void CloseAll(const std::function<bool(QWidget*)>& keep = {});

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowCloseOnActiveTabOnly();
};

}  // namespace platform::ui
