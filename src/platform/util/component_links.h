#pragma once
// Components that link to each other without owning: each side registers for
// the other's removal notice, so a link never outlives the linked object.
#include <algorithm>
#include <vector>

namespace platform::util {

enum class TOperation { opInsert, opRemove };

class TComponent {
public:
  TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  virtual ~TComponent() {
    auto links = links_;
    links_.clear();
    for (TComponent* c : links) {
      c->Unlink(this);
      c->Notification(this, TOperation::opRemove);
    }
  }

  // From now on each of the two gets Notification(other, opRemove) when the other is destroyed.
  void FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    Link(other);
    other->Link(this);
  }
  void RemoveFreeNotification(TComponent* other) {
    if (!other) return;
    Unlink(other);
    other->Unlink(this);
  }

protected:
  // A component this one is linked with is being destroyed.
  virtual void Notification(TComponent* /*AComponent*/, TOperation /*Operation*/) {}

private:
  void Link(TComponent* c) {
    if (std::find(links_.begin(), links_.end(), c) == links_.end()) links_.push_back(c);
  }
  void Unlink(TComponent* c) { links_.erase(std::remove(links_.begin(), links_.end(), c), links_.end()); }

  std::vector<TComponent*> links_;
};

}  // namespace platform::util
