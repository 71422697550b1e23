// The fake authority ends by itself, so a test that dies never leaves it behind.
#include "http_fixture.h"

namespace http_test {
namespace {

TEST_F(HttpTest, TheFakeAuthorityStopsAfterItsLastAnswerOrItsTime) {
  TFakeAuthorityOptions o;
  o.WorkFolder = work_;
  o.ServerCert = Pki().ServerCert;
  o.ServerKey = Pki().ServerKey;
  o.ClientCA = Pki().CA;
  o.MaxRequests = 1;
  TFakeAuthority byCount(o);
  THttpClient client;
  EXPECT_EQ(client.Execute(SoapRequest(byCount.BaseURL(), kCTeStatus)).StatusCode, 200);
  EXPECT_TRUE(byCount.LogContains("stopped after 1 answers"));
  EXPECT_EQ(client.Execute(SoapRequest(byCount.BaseURL(), kCTeStatus)).ErrorCode, kErrCannotConnect);

  o.MaxRequests = 1000;
  o.MaxSeconds = 1;
  TFakeAuthority byTime(o);
  EXPECT_TRUE(byTime.LogContains("stopped after 0 answers"));
  EXPECT_EQ(client.Execute(SoapRequest(byTime.BaseURL(), kCTeStatus)).ErrorCode, kErrCannotConnect);
}

}  // namespace
}  // namespace http_test
