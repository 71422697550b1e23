#pragma once
// State registration (inscrição estadual) check digits of the 27 states, as
// each state's revenue office publishes them.
#include <string>
#include <string_view>

namespace platform::util {

// An empty text when `ie` is a valid registration of the state `uf` (letters,
// any case); otherwise the reason. Dots, dashes, bars and blanks in the number
// are ignored; "ISENTO" (exempt) is accepted for every state. São Paulo's rural
// producers keep their leading "P".
std::string ValidarDocumentoIE(std::string_view ie, std::string_view uf);

}  // namespace platform::util
