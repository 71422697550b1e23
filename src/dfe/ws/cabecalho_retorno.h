#pragma once
// What every answer of the authority begins with, read through the text
// reader: layout version, environment, application version, status, reason
// and state. The CT-e and MDF-e answer readers build on it.
#include <cstdint>
#include <string>
#include <string_view>

#include "dfe/code_tables.h"
#include "dfe/xml/reader.h"
#include "platform/util/types.h"

namespace dfe {

// Tolerant reads of one field of an answer's current group.
namespace retorno {
std::string Texto(TLeitor& l, std::string_view tag);
int32_t Inteiro(TLeitor& l, std::string_view tag);
platform::util::TDateTime DataHora(TLeitor& l, std::string_view tag);
TpcnTipoAmbiente Ambiente(TLeitor& l);
}  // namespace retorno

struct TCabecalhoRetorno {
  TLeitor Leitor;
  std::string versao;
  TpcnTipoAmbiente tpAmb{};
  std::string verAplic;
  int32_t cStat = 0;
  std::string xMotivo;
  int32_t cUF = 0;

protected:
  // tpAmb, verAplic, cStat, xMotivo and cUF of the reader's current group;
  // versao is the root's attribute, which each answer names itself.
  void LerCabecalho();
};

}  // namespace dfe
