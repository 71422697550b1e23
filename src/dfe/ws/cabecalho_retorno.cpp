/*
 * Reads single typed fields and the leading fields common to answers from whichever group the
 * reader currently holds, so the caller must extract that group first.
 */
#include "dfe/ws/cabecalho_retorno.h"

namespace dfe {

namespace retorno {

std::string Texto(TLeitor& l, std::string_view tag) { return l.rCampo(TpcnTipoCampo::tcStr, tag).AsString(); }
int32_t Inteiro(TLeitor& l, std::string_view tag) { return l.rCampo(TpcnTipoCampo::tcInt, tag).AsInteger(); }
platform::util::TDateTime DataHora(TLeitor& l, std::string_view tag) {
  return l.rCampo(TpcnTipoCampo::tcDatHor, tag).AsDateTime();
}
// The conversion flag is dropped here, so callers get only the converted value and no sign of a
// failed match.
TpcnTipoAmbiente Ambiente(TLeitor& l) {
  bool ok = false;
  return StrToTpAmb(ok, Texto(l, "tpAmb"));
}

}  // namespace retorno

void TCabecalhoRetorno::LerCabecalho() {
  tpAmb = retorno::Ambiente(Leitor);
  verAplic = retorno::Texto(Leitor, "verAplic");
  cStat = retorno::Inteiro(Leitor, "cStat");
  xMotivo = retorno::Texto(Leitor, "xMotivo");
  cUF = retorno::Inteiro(Leitor, "cUF");
}

}  // namespace dfe
