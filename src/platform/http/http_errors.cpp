/*
 * Turns a transport error number into its English text by a linear search over a fixed table. The
 * table is built at compile time and only read, so calls from several threads need no lock.
 */
#include "platform/http/http_errors.h"

#include <array>
#include <utility>

namespace platform::http {

std::string SystemErrorText(uint32_t code) {
  // The count is written out, so a new row needs it raised too. A count larger than the rows would
  // compile and leave zero-filled pairs whose text is a null pointer, and a lookup of 0 would then
  // build a string from null.
  static constexpr std::array<std::pair<uint32_t, const char*>, 19> kTexts{{
      {kErrTimeout, "The operation timed out"},
      {kErrInternal, "An internal error occurred in the Microsoft Internet extensions"},
      {kErrInvalidUrl, "The URL is invalid"},
      {kErrUnrecognizedScheme, "The URL does not use a recognized protocol"},
      {kErrNameNotResolved, "The server name or address could not be resolved"},
      {kErrOperationCancelled, "The operation has been canceled"},
      {kErrCannotConnect, "A connection with the server could not be established"},
      {kErrConnectionError, "The connection with the server was terminated abnormally"},
      {kErrConnectionReset, "The connection with the server was reset"},
      {kErrCertDateInvalid, "The date in the certificate is invalid or has expired"},
      {kErrCertCNInvalid, "The host name in the certificate is invalid or does not match"},
      {kErrClientAuthCertNeeded, "A certificate is required to complete client authentication"},
      {kErrInvalidCA, "The certificate authority is invalid or incorrect"},
      {kErrCertRevFailed,
       "The revocation function was unable to check revocation because the revocation server was offline"},
      {kErrInvalidServerResponse, "The server returned an invalid or unrecognized response"},
      {kErrSecureChannel, "An error occurred in the secure channel support"},
      {kErrSecureFailure, "A security error occurred"},
      {kErrClientCertNoPrivateKey,
       "The context for the SSL client certificate does not have a private key associated with it. "
       "The client certificate may have been imported to the computer without the private key"},
      {kErrClientCertNoAccessPrivateKey,
       "The application does not have the required privileges to access the private key associated "
       "with the client certificate"},
  }};
  // The first match wins, so a number should have one row; 12002 gives "The operation timed out".
  for (const auto& [c, text] : kTexts)
    if (c == code) return text;
  // kErrOk has no row, so 0 ends here like an unknown number.
  return {};
}

}  // namespace platform::http
