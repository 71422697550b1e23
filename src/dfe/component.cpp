#include "dfe/component.h"

#include <algorithm>

namespace dfe {

namespace {
void AddOnce(std::vector<TVAZaComponent*>& v, TVAZaComponent* c) {
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}
void RemoveAll(std::vector<TVAZaComponent*>& v, TVAZaComponent* c) { v.erase(std::remove(v.begin(), v.end(), c), v.end()); }
}  // namespace

TVAZaComponent::~TVAZaComponent() { NotifyRemoval(); }

void TVAZaComponent::FreeNotification(TVAZaComponent* other) {
  if (!other || other == this) return;
  AddOnce(watchers_, other);
  AddOnce(other->watchers_, this);
}

void TVAZaComponent::RemoveFreeNotification(TVAZaComponent* other) {
  if (!other) return;
  RemoveAll(watchers_, other);
  RemoveAll(other->watchers_, this);
}

void TVAZaComponent::Notification(TVAZaComponent*, TOperation) {}

void TVAZaComponent::NotifyRemoval() {
  if (removed_) return;
  removed_ = true;
  // A handler may unlink others while we walk; take each watcher off first.
  while (!watchers_.empty()) {
    TVAZaComponent* w = watchers_.back();
    watchers_.pop_back();
    RemoveAll(w->watchers_, this);
    w->Notification(this, TOperation::opRemove);
  }
}

}  // namespace dfe
