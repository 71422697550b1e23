#pragma once
// Stand-in for the foundation's signature element until dfe/signature.h is
// available on this branch: the four values of a signed document, as the
// reader fills them. Replace by dfe::TSignature (which also writes the
// element) as soon as it lands; the field names are the same.
#include <string>

namespace cte {

struct TSignature {
  std::string URI;
  std::string DigestValue;
  std::string SignatureValue;
  std::string X509Certificate;
};

}  // namespace cte
