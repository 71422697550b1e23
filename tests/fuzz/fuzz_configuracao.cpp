// The components' configuration read from any INI text.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "cte/component.h"
#include "mdfe/component.h"
#include "platform/util/ini/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the component, odd for MDF-e and even for CT-e, so an empty input has
  // nothing to pick with; the INI text starts at the second byte and may be empty.
  if (size == 0) return 0;
  platform::util::TMemIniFile ini;
  try {
    ini.LoadFromText(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (data[0] & 1) {
      mdfe::TVAZaMDFe comp;
      comp.Configuracoes().LerIni(ini);
    } else {
      cte::TVAZaCTe comp;
      comp.Configuracoes().LerIni(ini);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
