// CT-e, CT-e OS, GTV-e and MDF-e documents read from any text; the first byte
// picks the reader. A reader may refuse a text (false or an exception of ours),
// never crash.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "cte/model/document.h"
#include "cte/xml/reader.h"
#include "mdfe/model/document.h"
#include "mdfe/xml/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string texto(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (data[0] & 1) {
      mdfe::TMDFe m;
      mdfe::TMDFeR r(m);
      r.Leitor.Arquivo = texto;
      r.LerXml();
    } else {
      cte::TCTe c;
      cte::TCTeR r(c);
      r.Leitor.Arquivo = texto;
      r.LerXml();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
