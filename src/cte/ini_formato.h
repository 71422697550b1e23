#pragma once
// Value forms of the CT-e INI text, shared by the export and the import.
#include <string>

#include "dfe/ini_formato.h"
#include "platform/util/types.h"

namespace cte::ini_formato {

using platform::util::Currency;
using platform::util::TDateTime;

using dfe::ini_formato::Data;  // dd/mm/yyyy
using dfe::ini_formato::Hora;  // hh:nn:ss
using dfe::ini_formato::Num;   // the position with leading zeros, as in "infNF001"
// No trailing zeros and no separator for a whole value; "." as separator.
std::string Dinheiro(Currency v);
// The date, and the time when not midnight.
inline std::string DataHora(TDateTime d) { return dfe::ini_formato::DataEHoraSeHouver(d); }

}  // namespace cte::ini_formato
