#pragma once
// The 36-digit key of a DACTE printed on security paper in contingency: the
// taker's state and document, the emission form, the total, the ICMS flags
// and the day, with a modulo-11 check digit. The component and the DACTE
// both call this one routine.
#include <string>

#include "cte/model/document.h"

namespace cte {

std::string GerarChaveContingencia(const TCTe& FCTe);

}  // namespace cte
