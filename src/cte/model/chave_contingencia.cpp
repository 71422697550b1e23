/*
 * Builds the contingency key by appending fixed-width fields to one string and closing it with a
 * check digit. The taker is found first, because its address and document supply the leading
 * fields; the amount, ICMS flags and day follow. With a taker the body is 2+1+14+14+1+1+2 = 35
 * characters, the length the weight string expects.
 */
#include "cte/model/chave_contingencia.h"

#include <optional>

#include "platform/util/dates/datetime.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;
using dfe::TpcnTipoEmissao;

std::string GerarChaveContingencia(const TCTe& FCTe) {
  struct TTomador {
    const std::string* CNPJCPF;
    const TEndereco* ender;
  };
  // Holds pointers into FCTe, so no data is copied; it stays empty when toma03 names none of the
  // four parties.
  std::optional<TTomador> tomador;
  if (FCTe.ide.modelo == 67) {
    tomador = TTomador{&FCTe.toma.CNPJCPF, &FCTe.toma.enderToma};
  } else if (!FCTe.ide.toma4.CNPJCPF.empty()) {
    tomador = TTomador{&FCTe.ide.toma4.CNPJCPF, &FCTe.ide.toma4.enderToma};
  } else {
    switch (FCTe.ide.toma03.Toma) {
      case TpcteTomador::tmRemetente: tomador = TTomador{&FCTe.rem.CNPJCPF, &FCTe.rem.enderReme}; break;
      case TpcteTomador::tmExpedidor: tomador = TTomador{&FCTe.exped.CNPJCPF, &FCTe.exped.enderExped}; break;
      case TpcteTomador::tmRecebedor: tomador = TTomador{&FCTe.receb.CNPJCPF, &FCTe.receb.enderReceb}; break;
      case TpcteTomador::tmDestinatario: tomador = TTomador{&FCTe.dest.CNPJCPF, &FCTe.dest.enderDest}; break;
      default: break;
    }
  }

  std::string chave;
  if (tomador) {
    const bool exterior = tomador->ender->UF == "EX";
    // Municipality 3550308 gives "35"; UF "EX" gives "99" and, below, a document of fourteen
    // zeros.
    chave += exterior ? "99" : std::to_string(tomador->ender->cMun).substr(0, 2);
    chave += FCTe.ide.tpEmis == TpcnTipoEmissao::teContingencia || FCTe.ide.tpEmis == TpcnTipoEmissao::teDPEC ? "2"
             : FCTe.ide.tpEmis == TpcnTipoEmissao::teFSDA                                                       ? "5"
                                                                                                                : "0";
    chave += exterior ? std::string(14, '0') : pu::PadLeft(*tomador->CNPJCPF, 14, '0');
  } else {
    chave += FCTe.ide.tpEmis == TpcnTipoEmissao::teContingencia || FCTe.ide.tpEmis == TpcnTipoEmissao::teDPEC ? "2"
             : FCTe.ide.tpEmis == TpcnTipoEmissao::teFSDA                                                       ? "5"
                                                                                                                : "0";
  }
  // Dropping the decimal mark turns 1234.56 into 00000000123456.
  chave += pu::PadLeft(pu::OnlyNumber(pu::FormatDecimal(FCTe.vPrest.vTPrest, 2)), 14, '0');
  chave += FCTe.imp.ICMS.ICMS00.vICMS.IsZero() ? "2" : "1";
  chave += FCTe.imp.ICMS.ICMSOutraUF.vICMSOutraUF.IsZero() ? "2" : "1";
  chave += pu::IntToStrZero(pu::DecodeDateTime(FCTe.ide.dhEmi).Day, 2);

  static constexpr const char* kPesos = "43298765432987654329876543298765432";
  int digito = 0;
  // A shorter body or one with a non-digit skips the sum and keeps digit 0.
  if (chave.size() >= 35 && pu::IsAllDigits(chave.substr(0, 35))) {
    int soma = 0;
    for (size_t i = 0; i < 35; ++i) soma += (chave[i] - '0') * (kPesos[i] - '0');
    const int resto = soma % 11;
    // A sum of 43 leaves 10 and gives 1; remainders 0 and 1 give 0, because 11 minus either would
    // need two digits.
    digito = resto <= 1 ? 0 : 11 - resto;
  }
  return chave + std::to_string(digito);
}

}  // namespace cte
