// The helpers the security facade leans on: the password scrambler and Base64.
#include <gtest/gtest.h>

#include "platform/util/crypto/crypto.h"

using namespace platform::util;

TEST(CryptoRoundTrip, ScramblerAndBase64GiveTheirInputBack) {
  const std::string senha = std::string("s3nh@ \xC3\xA7", 8) + std::string(1, '\0') + "x";
  const std::string key = "163512045";
  const std::string scrambled = StrCrypt(senha, key);
  EXPECT_NE(scrambled, senha);
  EXPECT_EQ(StrCrypt(scrambled, key), senha);
  EXPECT_EQ(EncodeBase64("abc"), "YWJj");
  EXPECT_EQ(DecodeBase64(EncodeBase64(senha)), senha);
  EXPECT_EQ(ToHex("\x01\xAB", true), "01AB");
}
