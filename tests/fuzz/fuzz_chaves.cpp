// Access keys of any text: checked, formatted and taken apart.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "dfe/util.h"

// An exception of the standard kind counts as a refusal; anything else that escapes ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The view covers the input bytes directly and has no terminating zero.
  const std::string_view chave(reinterpret_cast<const char*>(data), size);
  // One try holds all the calls, so the first that throws skips the rest for this input.
  try {
    int digito = 0;
    dfe::GerarDigito(digito, chave);
    dfe::ValidarChave(chave);
    dfe::FormatarChaveAcesso(chave);
    dfe::ExtrairModeloChaveAcesso(chave);
    dfe::ExtrairUFChaveAcesso(chave);
    dfe::ExtrairCNPJCPFChaveAcesso(chave);
    dfe::ExtrairSerieChaveAcesso(chave);
    dfe::ExtrairCodigoChaveAcesso(chave);
    dfe::ExtrairTipoEmissaoChaveAcesso(chave);
    dfe::ExtrairDigitoChaveAcesso(chave);
  } catch (const std::exception&) {
  }
  return 0;
}
