#pragma once
// The hook objects of the writer component. Each publishes the hooks of one
// block; setting one also sets the same hook on the block writer, which fires it.
#include "sped/efd/sped_base.h"

namespace sped {

// One published hook: keeps the handler and hands it to the block writer's field.
class TGancho {
public:
  explicit TGancho(TWriteRegistroEvent& alvo) : alvo_(alvo) {}
  TGancho& operator=(TWriteRegistroEvent handler) {
    handler_ = handler;
    alvo_ = std::move(handler);
    return *this;
  }
  const TWriteRegistroEvent& Handler() const { return handler_; }
  explicit operator bool() const { return static_cast<bool>(handler_); }

private:
  TWriteRegistroEvent& alvo_;
  TWriteRegistroEvent handler_;
};

// Block C reads its hooks straight from these two objects.
class TEventsBloco_C {
public:
  TWriteRegistroEvent OnBeforeWriteRegistroC111, OnBeforeWriteRegistroC120, OnBeforeWriteRegistroC170,
      OnBeforeWriteRegistroC470, OnBeforeWriteRegistroC465, OnBeforeWriteRegistroC510;
  TWriteRegistroEvent OnWriteRegistroC111, OnWriteRegistroC120, OnWriteRegistroC170, OnWriteRegistroC470,
      OnWriteRegistroC465, OnWriteRegistroC510;
  TWriteRegistroEvent OnAfterWriteRegistroC111, OnAfterWriteRegistroC120, OnAfterWriteRegistroC170,
      OnAfterWriteRegistroC470, OnAfterWriteRegistroC465, OnAfterWriteRegistroC510;
  TWriteRegistroEvent OnWriteRegistroC460;
};

class TChecksBloco_C {
public:
  TCheckRegistroEvent OnCheckRegistroC100;
};

// Block B publishes no hook.
class TEventsBloco_B {};

}  // namespace sped
