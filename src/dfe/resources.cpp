/*
 * Finds one of two tables linked into the program as byte arrays and returns a copy, or nullopt
 * for other names.
 */
#include "dfe/resources.h"

#include <cstddef>

#include "platform/util/text/text.h"

// The size is a separate symbol, so the data needs no terminating zero.
extern "C" const char dunel_vazacteservicos[];
extern const std::size_t dunel_vazacteservicos_size;
extern "C" const char dunel_vazamdfeservicos[];
extern const std::size_t dunel_vazamdfeservicos_size;

namespace dfe {

std::optional<std::string> RecursoInterno(std::string_view nome) {
  if (platform::util::SameText(nome, "VAZaCTeServicos"))
    return std::string(dunel_vazacteservicos, dunel_vazacteservicos_size);
  if (platform::util::SameText(nome, "VAZaMDFeServicos"))
    return std::string(dunel_vazamdfeservicos, dunel_vazamdfeservicos_size);
  return std::nullopt;
}

}  // namespace dfe
