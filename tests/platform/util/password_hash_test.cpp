// Stored login passwords: salted PBKDF2, checked against OpenSSL's own command.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/util/crypto.h"
#include "platform/util/password_hash.h"
#include "platform/util/text.h"

namespace {

using namespace platform::util;

// The 1000 rounds passed here keep the test quick; the last check leaves the count out and expects
// the default of 210000 in the stored text.
TEST(PasswordHash, VerifiesAndSalts) {
  const std::string a = HashPassword("Segredo çã 1", 1000);
  const std::string b = HashPassword("Segredo çã 1", 1000);
  EXPECT_NE(a, b);  // a fresh salt each time
  EXPECT_TRUE(IsPasswordHash(a));
  EXPECT_TRUE(VerifyPassword("Segredo çã 1", a));
  EXPECT_FALSE(VerifyPassword("Segredo çã 2", a));
  EXPECT_FALSE(VerifyPassword("", a));
  EXPECT_EQ(a.find("Segredo"), std::string::npos);
  EXPECT_TRUE(StartsStr("$pbkdf2-sha512$210000$", HashPassword("x")));
}

TEST(PasswordHash, LegacyAndDamagedValuesAreNotHashes) {
  // Covers empty and plain text, missing parts, a count that is not a number, empty salt and key,
  // and finally salt and key of three bytes each.
  for (const char* s : {"", "1234", "$pbkdf2-sha512$", "$pbkdf2-sha512$x$AAAA$AAAA", "$pbkdf2-sha512$10$$",
                        "$pbkdf2-sha512$10$AAAA$AAAA"}) {
    EXPECT_FALSE(IsPasswordHash(s)) << s;
    // The value is tried as its own password, so a stored plain text must not pass by simple
    // equality.
    EXPECT_FALSE(VerifyPassword(s, s)) << s;
  }
}

// The key is the standard PBKDF2-HMAC-SHA512 of the password and salt.
TEST(PasswordHash, MatchesOpenSSLKdf) {
  const std::string h = HashPassword("senha", 1000);
  const std::vector<std::string> parts = Split(h, '$');  // "", "pbkdf2-sha512", iterations, salt, key
  // The text starts with the separator, so the first of the five pieces is empty; salt and key are
  // then at 3 and 4.
  ASSERT_EQ(parts.size(), 5u);
  const std::string cmd = "openssl kdf -keylen 64 -kdfopt digest:SHA512 -kdfopt pass:senha -kdfopt hexsalt:" +
                          ToHex(DecodeBase64(parts[3])) + " -kdfopt iter:1000 PBKDF2 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512] = {};
  std::string out;
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  // The command prints the key as hex pairs joined by colons. Colons and case are levelled before
  // comparing, and an openssl without this command gives empty output, which fails here.
  EXPECT_EQ(ReplaceAll(UpperCase(Trim(out)), ":", ""), ToHex(DecodeBase64(parts[4]), true));
}

}  // namespace
