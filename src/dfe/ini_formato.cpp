/*
 * Turns numbers and dates into the fixed text forms of INI keys, every date and time through
 * FormatDateTime.
 */
#include "dfe/ini_formato.h"

#include <cmath>
#include <cstdio>

#include "platform/util/dates/datetime.h"

namespace dfe::ini_formato {

namespace pu = platform::util;

std::string Num(int n, int digitos) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", digitos, n);
  return buf;
}

std::string Data(TDateTime d) { return pu::FormatDateTime("dd/mm/yyyy", d); }

std::string Hora(TDateTime d) { return pu::FormatDateTime("hh:nn:ss", d); }

std::string DataHora(TDateTime d) { return pu::FormatDateTime("dd/mm/yyyy hh:nn:ss", d); }

// A whole-number value carries no time, so midnight gives the date alone.
std::string DataEHoraSeHouver(TDateTime d) { return d.Value() == std::floor(d.Value()) ? Data(d) : DataHora(d); }

}  // namespace dfe::ini_formato
