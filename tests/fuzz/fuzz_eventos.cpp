// CT-e and MDF-e events read from any text; the first byte picks the kind.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "cte/evento.h"
#include "mdfe/evento.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string texto(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (data[0] & 1) {
      mdfe::TEventoMDFe ev;
      ev.LerXMLFromString(texto);
    } else {
      cte::evento::TEventoCTe ev;
      ev.LerXMLFromString(texto);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
