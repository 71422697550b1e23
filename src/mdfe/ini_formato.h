#pragma once
// Value forms of the MDF-e INI text, shared by the export and the import.
#include <string>
#include <string_view>

#include "dfe/ini_formato.h"
#include "platform/util/types.h"

namespace mdfe::ini_formato {

using platform::util::TDateTime;

// The item's number padded with zeros, as in "CARR001"; wider numbers in full.
using dfe::ini_formato::Num;
// Shortest form of the value rounded to 15 significant digits, "." as
// separator, never in exponent form.
std::string Numero(double v);
using dfe::ini_formato::Data;      // dd/mm/yyyy
using dfe::ini_formato::DataHora;  // dd/mm/yyyy hh:nn:ss
// The date, followed by the time when there is one: the import restores both.
using dfe::ini_formato::DataEHoraSeHouver;
// The format has no escaped form for a line break, and a raw one would start
// a new line of the INI (even a section line); each becomes a blank.
std::string TextoDeUmaLinha(std::string_view s);

}  // namespace mdfe::ini_formato
