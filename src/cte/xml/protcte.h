#pragma once
// The protCTe element of a processed CT-e, CT-e OS or GTV-e, built in this one
// place for the document writer and the processed-document envelope.
#include <string>
#include <string_view>

#include "cte/model/protocol.h"

namespace cte {

// Namespace of the published CT-e layout (CT-e, CT-e OS and GTV-e alike).
inline constexpr std::string_view kNameSpaceCTe = "http://www.portalfiscal.inf.br/cte";

// protCTe with infProt (and infFisco when cMsg > 0 or xMsg is filled) from the
// protocol's own fields. `versao` is the version attribute as written ("4.00");
// `dhRecbto` is the reception time already formatted, as the writer and the
// envelope each write it in their own form. Every value, the protocol's own
// included, is escaped: the authority's answer is outside input.
std::string GerarProtCTeXML(const TProcCTe& prot, std::string_view versao, std::string_view dhRecbto);

}  // namespace cte
