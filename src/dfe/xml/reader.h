#pragma once
// Reads values out of an XML text by plain text search, group by group,
// without building a tree. Absent tags give empty or zero values.
#include <array>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/code_tables.h"
#include "dfe/xml/field_value.h"

namespace dfe {

// Asked first by every rCampo; sets `handled` when it gives the value itself.
using TLeitorLerValorCampo =
    std::function<void(TpcnTipoCampo Tipo, const std::string& TAG, const std::string& Texto, bool& handled, TValor& valor)>;
extern TLeitorLerValorCampo OnLeitorLerValorCampo;

class TLeitor {
public:
  std::string Arquivo;
  std::string Grupo;
  std::array<std::string, 11> Nivel;
  std::vector<std::string> Group;
  bool FloatIsIntString = false;

  // The file as text lines joined with CR LF. A UTF-8 byte-order mark or valid
  // UTF-8 is kept; anything else is read as Windows-1252.
  bool CarregarArquivo(const std::string& CaminhoArquivo);
  bool CarregarArquivo(std::istream& Stream);

  std::string rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim = {}, int item = 1);
  TValor rCampo(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada = {});
  std::string rCampoCNPJCPF(std::string_view TAGparada = {});
  std::string rAtributo(std::string_view Atributo, std::string_view Tag = {});
  // 1-based, 0 when absent.
  static int PosLast(std::string_view SubStr, std::string_view S);
  void GroupStore();
  void GroupRestore(bool ARemoveLast = true);
};

}  // namespace dfe
