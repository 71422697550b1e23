// INI forms of CT-e and MDF-e documents read from any text; the first byte
// picks the kind.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "mdfe/component.h"
#include "mdfe/manifestos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string texto(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (data[0] & 1) {
      static mdfe::TVAZaMDFe comp;
      comp.Manifestos().Clear();
      comp.Manifestos().LoadFromIni(texto);
    } else {
      static cte::TVAZaCTe comp;
      comp.Conhecimentos().Clear();
      comp.Conhecimentos().LoadFromIni(texto);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
