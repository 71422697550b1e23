/*
 * Turns the answers of the shared Brazilian validators into plain yes or no verdicts, and checks a
 * postal code against a table of state ranges. The functions keep no state between calls and raise
 * no message of their own.
 */
#include "sped/efd/internal/validacao.h"

#include <string>

#include "platform/util/brazil/ibge.h"
#include "platform/util/brazil/ie_validator.h"
#include "platform/util/text/text.h"
#include "platform/util/brazil/validators.h"

namespace sped::internal {

namespace util = platform::util;

// The validator's result is empty when it finds nothing wrong, so empty means valid here, as for
// CPF and IE.
bool CNPJValido(std::string_view cnpj) { return util::ValidarDocumentoCNPJ(cnpj).empty(); }
bool CPFValido(std::string_view cpf) { return util::ValidarDocumentoCPF(cpf).empty(); }
// "EX" is let through before the lookup, where 0 stands for an unknown state.
bool UFValida(std::string_view uf) { return uf == "EX" || util::UFToCodigoUF(uf) != 0; }
bool IEValida(std::string_view ie, std::string_view uf) { return util::ValidarDocumentoIE(ie, uf).empty(); }
bool MunicipioValido(int codigo) { return util::TCidadesIBGE::Instance().BuscarPorCodigo(codigo) != nullptr; }

bool CEPValido(std::string_view cep, std::string_view uf) {
  // Both limits are inclusive. AM, DF and GO have two rows each, as their ranges are split.
  struct Faixa { const char* uf; int de, ate; };  // first five digits
  static const Faixa faixas[] = {
      {"SP", 1000, 19999}, {"RJ", 20000, 28999}, {"ES", 29000, 29999}, {"MG", 30000, 39999},
      {"BA", 40000, 48999}, {"SE", 49000, 49999}, {"PE", 50000, 56999}, {"AL", 57000, 57999},
      {"PB", 58000, 58999}, {"RN", 59000, 59999}, {"CE", 60000, 63999}, {"PI", 64000, 64999},
      {"MA", 65000, 65999}, {"PA", 66000, 68899}, {"AP", 68900, 68999}, {"AM", 69000, 69299},
      {"RR", 69300, 69399}, {"AM", 69400, 69899}, {"AC", 69900, 69999}, {"DF", 70000, 72799},
      {"GO", 72800, 72999}, {"DF", 73000, 73699}, {"GO", 73700, 76799}, {"RO", 76800, 76999},
      {"TO", 77000, 77999}, {"MT", 78000, 78899}, {"MS", 79000, 79999}, {"PR", 80000, 87999},
      {"SC", 88000, 89999}, {"RS", 90000, 99999},
  };
  // Eight digits without a hyphen, which also guarantees that stoi below gets a number.
  if (cep.size() != 8 || !util::IsAllDigits(cep)) return false;
  // "01310100" gives 1310, inside the SP row.
  int prefixo = std::stoi(std::string(cep.substr(0, 5)));
  std::string u = util::UpperCase(uf);
  for (const Faixa& f : faixas) {
    // A state match alone must not end the search: DF with 73500 fails its first row and passes
    // its second.
    if (u == f.uf && prefixo >= f.de && prefixo <= f.ate) return true;
  }
  return false;
}

}  // namespace sped::internal
