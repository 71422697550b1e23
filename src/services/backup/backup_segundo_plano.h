#pragma once
// Long work off the window's thread: the engine's services and the zipping run
// on a worker thread, their lines come back to the caller's thread as they are
// written, and pending window events are processed while waiting, so the
// window keeps painting and answering.
#include <functional>
#include <string>

namespace services {

// What the work calls to report a line (from its own thread).
using TEnviaLinha = std::function<void(const std::string&)>;

// Runs `trabalho` on a worker thread and returns when it ends; each line it
// sends reaches `aoReceber` here, in order; `processaEventos` runs between
// lines. An exception of the work is raised again here.
void RodaEmSegundoPlano(const std::function<void(const TEnviaLinha&)>& trabalho,
                        const std::function<void(const std::string&)>& aoReceber,
                        const std::function<void()>& processaEventos);

}  // namespace services
