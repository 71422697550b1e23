#include "platform/util/brazil/ie_validator.h"

#include <gtest/gtest.h>

namespace pu = platform::util;

// The per-state table lives with the document utilities' tests; here only the
// handling of the text around the digits.
TEST(IEValidator, PunctuationExemptAndStrayCharacters) {
  EXPECT_EQ(pu::ValidarDocumentoIE("110.042.490.114", "SP"), "");
  EXPECT_EQ(pu::ValidarDocumentoIE("P-01100424.3/002", "sp"), "");
  EXPECT_EQ(pu::ValidarDocumentoIE(" isento ", "RJ"), "");
  EXPECT_NE(pu::ValidarDocumentoIE("11004249011X", "SP"), "");
  EXPECT_NE(pu::ValidarDocumentoIE("", "SP"), "");
  EXPECT_NE(pu::ValidarDocumentoIE("110042490114", "XX"), "");
}
