#pragma once
// Transport error numbers. The transports above this layer were written against
// the Windows HTTP stacks and turn these numbers into their own messages, so
// every failure comes out as the Windows number of the same meaning.
#include <cstdint>
#include <string>

namespace platform::http {

// The numbers this layer reports (WinHTTP / WinINet numbering).
inline constexpr uint32_t kErrOk = 0;
inline constexpr uint32_t kErrInternal = 12004;              // anything without a better number
inline constexpr uint32_t kErrTimeout = 12002;
inline constexpr uint32_t kErrInvalidUrl = 12005;
inline constexpr uint32_t kErrUnrecognizedScheme = 12006;
inline constexpr uint32_t kErrNameNotResolved = 12007;
inline constexpr uint32_t kErrOperationCancelled = 12017;    // Abort()
inline constexpr uint32_t kErrCannotConnect = 12029;
inline constexpr uint32_t kErrConnectionError = 12030;       // connection ended abnormally
inline constexpr uint32_t kErrConnectionReset = 12031;
inline constexpr uint32_t kErrCertDateInvalid = 12037;
inline constexpr uint32_t kErrCertCNInvalid = 12038;         // host name does not match
inline constexpr uint32_t kErrClientAuthCertNeeded = 12044;  // server asked, we had none
inline constexpr uint32_t kErrInvalidCA = 12045;
inline constexpr uint32_t kErrCertRevFailed = 12057;
inline constexpr uint32_t kErrInvalidServerResponse = 12152;
inline constexpr uint32_t kErrSecureChannel = 12157;         // handshake, protocol version, TLS alert
inline constexpr uint32_t kErrSecureFailure = 12175;         // other server certificate faults
inline constexpr uint32_t kErrClientCertNoPrivateKey = 12185;
inline constexpr uint32_t kErrClientCertNoAccessPrivateKey = 12186;  // PFX unreadable (password)

// The English system text of a number, as the Windows message tables give it;
// empty for 0 and for numbers the tables do not hold.
std::string SystemErrorText(uint32_t code);

}  // namespace platform::http
