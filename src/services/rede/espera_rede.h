#pragma once
// The hook through which an action hands over its one wait on the network
// (the authority's answer): the caller keeps every dialog and database write,
// the hook only runs the step. Inline unless a window gives a runner that
// keeps it painting (TEsperaRede).
#include <functional>
#include <string>

namespace services {

// Runs `passo` and returns when it has ended, its exception raised again
// here; `situacao` is the status line shown meanwhile ("Consultando CT-e...").
using TRodaRede = std::function<void(const std::string& situacao, const std::function<void()>& passo)>;

// Runs `passo` through `roda`, or right here when there is none.
inline void RodaRede(const TRodaRede& roda, const std::string& situacao, const std::function<void()>& passo) {
  if (roda)
    roda(situacao, passo);
  else
    passo();
}

}  // namespace services
