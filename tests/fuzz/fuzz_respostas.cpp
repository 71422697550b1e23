// The authority's answers read from any text; the first byte picks the answer.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "cte/xml/evento_ret.h"
#include "cte/xml/retornos.h"
#include "dfe/ws/distribuicao.h"
#include "dfe/ws/servicos_comuns.h"
#include "mdfe/xml/evento_ret.h"

namespace {

// Serves only answers that default-construct and spell the call LerXml; the others are written out
// in the switch.
template <class R>
void Ler(const std::string& texto) {
  // A fresh object per input, so nothing read earlier affects this parse.
  R r;
  r.Leitor.Arquivo = texto;
  r.LerXml();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The explicit length keeps embedded NUL bytes; a one-byte input still parses, as empty text.
  const std::string texto(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    // Byte 60 gives 60 % 7 = 4, the receipt answer; only remainder 6 reaches default. Changing the
    // modulus remaps existing corpus inputs.
    switch (data[0] % 7) {
      case 0: Ler<cte::TRetConsSitCTe>(texto); break;
      case 1: Ler<cte::TretEnvCTe>(texto); break;
      case 2: Ler<cte::evento::TRetEventoCTe>(texto); break;
      case 3: Ler<mdfe::TRetEventoMDFe>(texto); break;
      case 4: {
        dfe::TRetConsReciDFe r("CTe");
        r.Leitor.Arquivo = texto;
        r.LerXML();
        break;
      }
      case 5: {
        dfe::TRetDistDFeInt r("CTe");
        r.Leitor.Arquivo = texto;
        r.LerXml();
        break;
      }
      default: {
        dfe::TRetConsStatServ r("CTe");
        r.XmlRetorno = texto;
        r.LerXml();
        break;
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
