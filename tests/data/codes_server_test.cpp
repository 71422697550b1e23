// Two workstations on one server take new codes from one table at the same
// time: every code is given once and neither sees an error.
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>

#include "data_fixture.h"
#include "support/fake_authority/process.h"

using namespace data_test;

TEST(NextCodeOnServer, TwoWorkstationsTake400DistinctCodes) {
  test_support::FirebirdProcess::Instance();
  test_support::FirebirdServer server;
  ASSERT_TRUE(server.Start()) << server.Why();
  auto p = NewDatabaseFromReference(server.DataFolder());
  p.server = server.Host();
  std::string go = server.DataFolder() + "/go";
  std::vector<std::string> env = {server.EnvUser(), server.EnvPassword()};
  std::string out[2] = {server.DataFolder() + "/w1.out", server.DataFolder() + "/w2.out"};
  pid_t pid[2];
  for (int i = 0; i < 2; ++i) {
    std::string lock = server.DataFolder() + "/lock" + std::to_string(i) + "/";
    std::filesystem::create_directories(lock);
    std::vector<std::string> e = env;
    e.push_back("FIREBIRD_LOCK=" + lock);
    pid[i] = test_support::StartProgram({DATA_CODES_WORKER, p.Address(), "200", go}, out[i], e);
  }
  std::ofstream(go) << "go";
  std::set<int> codes;
  size_t total = 0;
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    waitpid(pid[i], &status, 0);
    std::string text = test_support::ReadFile(out[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
    EXPECT_EQ(text.find("shown"), std::string::npos) << text;
    std::istringstream in(text);
    int c;
    while (in >> c) { codes.insert(c); ++total; }
  }
  EXPECT_EQ(total, 400u);
  EXPECT_EQ(codes.size(), 400u);
  EXPECT_EQ(*codes.begin(), 1);
  EXPECT_EQ(*codes.rbegin(), 400);
}
