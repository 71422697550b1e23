#pragma once
// Value forms of the CT-e INI text, shared by the export and the import.
#include <string>

#include "platform/util/types.h"

namespace cte::ini_formato {

using platform::util::Currency;
using platform::util::TDateTime;

// The position with leading zeros, as in "infNF001".
std::string Num(int n, int digitos);
// No trailing zeros and no separator for a whole value; "." as separator.
std::string Dinheiro(Currency v);
std::string Data(TDateTime d);      // dd/mm/yyyy
std::string Hora(TDateTime d);      // hh:nn:ss
std::string DataHora(TDateTime d);  // the date, and the time when not midnight

}  // namespace cte::ini_formato
