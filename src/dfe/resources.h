#pragma once
// Data built into the program (the service address tables), found by name
// without regard to case, as resources were on the original platform.
#include <optional>
#include <string>
#include <string_view>

namespace dfe {

std::optional<std::string> RecursoInterno(std::string_view nome);

}  // namespace dfe
