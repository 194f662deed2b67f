// The shared backend fixture: its info file leads to a running, seeded server.
#include "backend_env.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace backend_test {
namespace {

// Loads the fixture's info file and talks to the server it names: a sign-up with a wrong key must
// fail, one with the file's key must succeed, and the themes must be readable. Together the two
// sign-ups show that the key is really checked.
TEST(BackendFixture, InfoFileLeadsToARunningServer) {
  std::string error;
  auto env = LoadBackendEnv(&error);
  ASSERT_TRUE(env) << error;
  httplib::Client c(env->host, env->port);
  auto wrongKey = c.Post("/www.googleapis.com/identitytoolkit/v3/relyingparty/signupNewUser?key=nope",
                         R"({"email":"fixture@example.com","password":"secreto1"})", "application/json");
  // A result is true only if a response arrived, so this must precede reading status.
  ASSERT_TRUE(wrongKey);
  EXPECT_EQ(wrongKey->status, 400);
  auto signUp = c.Post(("/www.googleapis.com/identitytoolkit/v3/relyingparty/signupNewUser?key=" + env->apiKey).c_str(),
                       R"({"email":"fixture-smoke@example.com","password":"secreto1","returnSecureToken":true})",
                       "application/json");
  ASSERT_TRUE(signUp);
  EXPECT_EQ(signUp->status, 200) << signUp->body;
  auto themes = c.Get("/temas.json");
  ASSERT_TRUE(themes);
  EXPECT_EQ(themes->status, 200) << themes->body;
}

}  // namespace
}  // namespace backend_test
