#pragma once
// One-way password storage: PBKDF2-HMAC-SHA512 with a random salt, written as
//   $pbkdf2-sha512$<iterations>$<salt, Base64>$<key, Base64>
// so the cost can grow later without invalidating stored values.
#include <string>
#include <string_view>

namespace platform::util {

inline constexpr int kPasswordIterations = 210000;

// A new salted hash of `password`.
std::string HashPassword(std::string_view password, int iterations = kPasswordIterations);
// Whether a stored value is in the hash form above (anything else is a legacy value).
bool IsPasswordHash(std::string_view stored);
// Whether `password` matches a stored hash; false for a value not in hash form.
bool VerifyPassword(std::string_view password, std::string_view stored);

}  // namespace platform::util
