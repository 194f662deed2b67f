// The smaller platform services: log redaction, Base64, JSON reads, data folder, device id,
// random numbers, and the desktop ads, push, gallery and share implementations.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "platform/data_folder.h"
#include "platform/device_id.h"
#include "platform/gallery.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/push_client.h"
#include "platform/random.h"
#include "platform/rewarded_ads.h"
#include "platform/share_sheet.h"
#include "temp_dir.h"

namespace {

using namespace platform;
using platform_test::TempDir;

// Returns only the nine permission bits, with the file type masked off. A path that can't be
// examined gives 0, which equals neither 0600 nor 0700, so a missing file fails the mode checks
// instead of slipping through.
unsigned ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// Each row pairs a line with its redacted form. Only the secret's value becomes three asterisks,
// while the key, spacing, quoting and following fields must survive. The password row holds an
// escaped quote and an escaped backslash, so the match has to run past them to the real closing
// quote.
TEST(LogTest, RedactsCredentials) {
  const struct {
    std::string line, expected;
  } cases[] = {
      {"GET https://db/usuarios/u1/.json?auth=eyJh.b-c_d", "GET https://db/usuarios/u1/.json?auth=***"},
      {"GET /t.json?orderBy=\"$key\"&auth=abc&limitToFirst=5",
       "GET /t.json?orderBy=\"$key\"&auth=***&limitToFirst=5"},
      {R"({"idToken":"abc","email":"a@b.c"})", R"({"idToken":"***","email":"a@b.c"})"},
      {R"({"refreshToken" : "r1", "expiresIn":"3600"})", R"({"refreshToken" : "***", "expiresIn":"3600"})"},
      {R"({"email":"a@b","password":"p\"w\\d","returnSecureToken":true})",
       R"({"email":"a@b","password":"***","returnSecureToken":true})"},
      {R"(token {"token":"t1"} {"id_token":"t2","refresh_token":"t3"})",
       R"(token {"token":"***"} {"id_token":"***","refresh_token":"***"})"},
      {"Authorization: Bearer abc.def-ghi", "Authorization: Bearer ***"},
      {"grant_type=refresh_token&refresh_token=XYZ", "grant_type=refresh_token&refresh_token=***"},
      {R"(body "{\"idToken\":\"abc\",\"x\":1}")", R"(body "{\"idToken\":\"***\",\"x\":1}")"},
      // Nothing that merely looks alike is touched.
      {"Server: GetThemes", "Server: GetThemes"},
      {R"({"tokenCount":3,"username":"Tokenito","oauth=1":"bearer"})",
       R"({"tokenCount":3,"username":"Tokenito","oauth=1":"bearer"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Log::Redact(c.line), c.expected) << c.line;
}

TEST(LogTest, FileIsPrivateAndRedacted) {
  TempDir dir;
  auto file = dir.path() / "debug.log";
  ASSERT_TRUE(Log::Open(file));
  // Log state is static and shared by the whole process, so stderr output is turned back on after
  // the log is closed.
  Log::SetStderr(false);
  Log::Info("sign-in body {\"password\":\"hunter2\"}\nforged line");
  Log::Close();
  Log::SetStderr(true);
  // A failed read becomes an empty string. That would satisfy the "hunter2" check by itself, but
  // the search for the masked password and the newline count would then fail.
  std::string text = ReadFile(file).value_or("");
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_NE(text.find("\"password\":\"***\""), std::string::npos);
  // The message contains a newline of its own, yet the file must hold exactly one. One call
  // therefore yields one log line, and text inside a message can't pose as a separate entry.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(Base64Test, EncodesAndDecodesStrictly) {
  // The length is given for the last vector because its first byte is NUL. Bytes 00 FF FE split
  // into the six-bit groups 0, 15, 63 and 62, which are A, P, / and +, so both non-alphanumeric
  // symbols get exercised.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xff\xfe", 3), "AP/+"},
  };
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), bytes) << text;
  }
  // Decoding accepts only the one canonical spelling. "Zh==" has correct padding, but h is 33
  // (100001) and its low four bits belong to no byte, so they must be zero as in "Zg==". The
  // others cover missing or misplaced padding, stray whitespace or quotes, and the URL-safe
  // alphabet.
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zh==", "Zm9=", "Zm9v\n", "Zm=v", "Zm9v====",
                          "Zm8=Zm8=", "-_8=", " Zg=", "\"Zg==\""}) {
    EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
  }
}

TEST(JsonTest, ReadsMembersWithoutThrowing) {
  // The value of "big" is 2^64 - 1, too large for a signed 64-bit integer, so GetInt must give the
  // fallback instead of a wrapped number.
  auto json = ParseJson(R"({"s":"x","i":5,"f":5.0,"h":5.5,"b":true,"n":null,"big":18446744073709551615})");
  ASSERT_TRUE(json);
  EXPECT_EQ(GetString(*json, "s"), "x");
  EXPECT_EQ(GetString(*json, "i", "d"), "d");
  EXPECT_EQ(GetInt(*json, "i"), 5);
  // A float converts only when it is whole: 5.0 reads as 5, while 5.5 returns the fallback and
  // isn't truncated.
  EXPECT_EQ(GetInt(*json, "f"), 5);
  EXPECT_EQ(GetInt(*json, "h", -1), -1);
  EXPECT_EQ(GetInt(*json, "s", -1), -1);
  EXPECT_EQ(GetInt(*json, "big", -1), -1);
  EXPECT_TRUE(GetBool(*json, "b"));
  EXPECT_TRUE(GetBool(*json, "n", true));
  // Lookups on something other than an object, here an array and then a null value, also return
  // the fallback.
  EXPECT_EQ(GetString(Json::array({1}), "s", "d"), "d");
  EXPECT_EQ(GetInt(Json(), "i", 3), 3);

  std::string error;
  EXPECT_FALSE(ParseJson("{\"a\":", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ParseJson(""));
  // The text "null" is a successful parse that holds a null value, which callers must tell apart
  // from the empty result of a failed parse.
  auto null = ParseJson("null");
  ASSERT_TRUE(null);
  EXPECT_TRUE(null->is_null());
  // Members keep insertion order, so b stays ahead of a. The lone byte FF isn't valid UTF-8 and is
  // written as U+FFFD, the bytes EF BF BD, instead of making serialization fail.
  EXPECT_EQ(ToJsonText(Json{{"b", 1}, {"a", "\xff"}}), "{\"b\":1,\"a\":\"\xEF\xBF\xBD\"}");
}

TEST(DataFolderTest, RefusesNamesThatLeaveTheFolder) {
  // Dots are refused only when they form the whole name, so "film..png" passes. The last name has
  // an explicit length of 3 to keep its embedded NUL, which a C path call would take as the end of
  // the name.
  const std::pair<std::string, bool> names[] = {
      {"movie_thumb_3.png", true}, {".hidden", true}, {"film..png", true},
      {"", false}, {".", false}, {"..", false}, {"a/b", false}, {"/etc/passwd", false},
      {"../settings.db", false}, {std::string("a\0b", 3), false},
  };
  for (const auto& [name, safe] : names) {
    EXPECT_EQ(DataFolder::IsSafeName(name), safe) << name;
    // Join must agree with IsSafeName on each name, giving no path at all for a refused one.
    EXPECT_EQ(DataFolder::Join("/data", name).has_value(), safe) << name;
  }
}

TEST(DataFolderTest, CreatesPrivateFoldersAndWritesAtomically) {
  TempDir dir;
  // Neither level exists yet, so Ensure has to create the parent as well as the root.
  DataFolder folder(dir.path() / "nested" / "historias");
  ASSERT_TRUE(folder.Ensure());
  EXPECT_EQ(ModeOf(folder.Root()), 0700u);
  auto thumbs = folder.Subfolder("Thumbs");
  ASSERT_TRUE(thumbs);
  EXPECT_EQ(ModeOf(*thumbs), 0700u);
  EXPECT_FALSE(folder.Subfolder(".."));

  auto file = DataFolder::Join(*thumbs, "movie_thumb_1.png");
  ASSERT_TRUE(WriteFileAtomic(*file, "first"));
  // The count of 7 includes the trailing NUL, which shows that contents are handled by length.
  // This second write also replaces an existing file.
  ASSERT_TRUE(WriteFileAtomic(*file, std::string("second\0", 7)));
  EXPECT_EQ(ReadFile(*file), std::string("second\0", 7));
  EXPECT_EQ(ModeOf(*file), 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(*thumbs), {}), 1);  // no temp left
  std::string error;
  EXPECT_FALSE(ReadFile(*thumbs / "missing.png", &error));
  EXPECT_FALSE(error.empty());
}

TEST(DataFolderTest, DefaultRootFollowsXdg) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // The value is copied before setenv runs, because the pointer from getenv may not stay valid
  // once the variable changes. An empty optional records that the variable was unset, which
  // differs from set but empty.
  std::optional<std::string> keep = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(DataFolder::DefaultRoot(), std::filesystem::path("/srv/data/historias"));
  ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as XDG asks
  // The fallback root depends on the account running the test, so only its last two parts,
  // share/historias, are checked.
  EXPECT_EQ(DataFolder::DefaultRoot().filename(), "historias");
  EXPECT_EQ(DataFolder::DefaultRoot().parent_path().filename(), "share");
  // The environment belongs to the whole process, so later tests would see the altered value if it
  // weren't put back.
  if (keep) ::setenv("XDG_DATA_HOME", keep->c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

// Each call gets a new DataFolder object, so equal ids have to come from the folder's path and not
// from the object. A second folder must get a different id.
TEST(DeviceIdTest, MadeOnceThenKept) {
  TempDir a, b;
  std::string first = DeviceId::Get(DataFolder(a.path()));
  EXPECT_TRUE(DeviceId::IsValid(first));
  EXPECT_EQ(DeviceId::Get(DataFolder(a.path())), first);
  EXPECT_NE(DeviceId::Get(DataFolder(b.path())), first);

  // An unusable stored id is replaced by a valid one, and the replacement has to be kept in turn,
  // not regenerated on each call.
  ASSERT_TRUE(WriteFileAtomic(b.path() / "device_id", "garbage"));
  std::string replaced = DeviceId::Get(DataFolder(b.path()));
  EXPECT_TRUE(DeviceId::IsValid(replaced));
  EXPECT_EQ(DeviceId::Get(DataFolder(b.path())), replaced);
}

TEST(RandomTest, SeededDrawsRepeatAndStayInRange) {
  // Integer ranges exclude the upper bound, while Value may return exactly 1. Adding the two draws
  // puts both into the compared sequence.
  auto draw = [] {
    std::vector<float> values;
    for (int i = 0; i < 50; ++i) {
      int n = Random::Range(-2000, 2000);
      EXPECT_GE(n, -2000);
      EXPECT_LT(n, 2000);
      float f = Random::Value();
      EXPECT_GE(f, 0.0f);
      EXPECT_LE(f, 1.0f);
      values.push_back(static_cast<float>(n) + f);
    }
    return values;
  };
  Random::Seed(7);
  auto first = draw();
  // Seeding again with the same number restarts the sequence, so the second run of 50 pairs must
  // match the first exactly.
  Random::Seed(7);
  EXPECT_EQ(draw(), first);
  // An empty range returns its bound, although the upper bound is normally excluded.
  EXPECT_EQ(Random::Range(3, 3), 3);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

// Records callbacks as strings in arrival order, so one vector comparison checks both which events
// fired and their sequence. The lambdas capture this, so the object must stay alive and in place
// for as long as a callback may run.
struct AdLog {
  std::vector<std::string> events;
  RewardedAdCallbacks Callbacks() {
    RewardedAdCallbacks c;
    c.onLoaded = [this] { events.push_back("loaded"); };
    c.onFailedToLoad = [this](const std::string&) { events.push_back("failedToLoad"); };
    c.onOpening = [this] { events.push_back("opening"); };
    c.onFailedToShow = [this](const std::string&) { events.push_back("failedToShow"); };
    c.onReward = [this](const AdReward& r) {
      events.push_back("reward " + std::to_string(r.amount) + " " + r.type);
    };
    c.onClosed = [this] { events.push_back("closed"); };
    return c;
  }
};

TEST(RewardedAdsTest, LocalAdPaysAfterItsTimeThenCloses) {
  DesktopRewardedAds ads(3.0, {"coins", 20});
  AdLog log;
  // Showing before any load has no callbacks to report to, and the log must still be empty after
  // the Load below.
  ads.Show();
  ads.Load("unit", log.Callbacks());
  // Load only starts the work. Completion is delivered by a later Pump, so no callback runs inside
  // Load itself.
  EXPECT_FALSE(ads.IsLoaded());
  EXPECT_TRUE(log.events.empty());
  ads.Pump(0.016);
  ASSERT_TRUE(ads.IsLoaded());
  EXPECT_EQ(ads.RewardItem()->amount, 20);
  ads.Show();
  ads.Pump(1.0);
  ads.Pump(1.5);
  EXPECT_TRUE(ads.IsShowing());
  EXPECT_DOUBLE_EQ(ads.SecondsLeft(), 0.5);
  // The ad lasts 3.0 seconds and 2.5 have passed, so 0.6 overshoots the remaining 0.5. This one
  // Pump both pays and closes, and the ad is used up: another show needs another load.
  ads.Pump(0.6);
  EXPECT_FALSE(ads.IsShowing());
  EXPECT_FALSE(ads.IsLoaded());
  const std::vector<std::string> expected = {"loaded", "opening", "reward 20 coins", "closed"};
  EXPECT_EQ(log.events, expected);
}

TEST(RewardedAdsTest, ClosingEarlyOrShowingUnloadedPaysNothing) {
  DesktopRewardedAds ads(3.0);
  AdLog log;
  ads.Load("unit", log.Callbacks());
  // This reports failedToShow but doesn't cancel the pending load, which still finishes in the
  // next Pump.
  ads.Show();  // still loading
  ads.Pump(0.1);
  ads.Show();
  ads.Pump(1.0);
  ads.CloseEarly();
  // Five seconds would cover the whole ad, so a timer left running after the early close would
  // show up here as a reward or a second "closed".
  ads.Pump(5.0);
  const std::vector<std::string> expected = {"failedToShow", "loaded", "opening", "closed"};
  EXPECT_EQ(log.events, expected);
}

TEST(PushClientTest, DesktopReportsUnavailableAndNeverCallsHooks) {
  DesktopPushClient push;
  int hooks = 0;
  std::vector<PushStatus> statuses;
  push.SetTokenReceivedHook([&](const std::string&) { ++hooks; });
  push.SetMessageReceivedHook([&](const PushMessage&) { ++hooks; });
  push.CheckAndFixPrerequisites([&](PushStatus s) { statuses.push_back(s); });
  EXPECT_TRUE(statuses.empty());
  // The status is queued until Pump, and pumping three times shows that it is delivered once and
  // not repeated.
  for (int i = 0; i < 3; ++i) push.Pump();
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0], PushStatus::Unavailable);
  EXPECT_STREQ(PushStatusName(statuses[0]), "Unavailable");
  EXPECT_EQ(hooks, 0);
}

TEST(ShareAndGalleryTest, DesktopCopiesIntoItsFolders) {
  TempDir dir;
  DataFolder data(dir.path() / "data");
  auto photo = dir.path() / "Screenshot05-03-2021-14-07-09.png";
  ASSERT_TRUE(WriteFileAtomic(photo, "png"));

  DesktopShareSheet share(data);
  ShareResult shared = share.Show({"Mirel World", "title", "text", {photo}});
  ASSERT_TRUE(shared.ok) << shared.error;
  // The shared copy keeps the original file name under the data folder's Shared directory.
  EXPECT_EQ(ReadFile(data.Root() / "Shared" / photo.filename()), "png");
  EXPECT_EQ(share.LastRequest().subject, "Mirel World");
  EXPECT_FALSE(share.Show({"", "", "", {dir.path() / "missing.png"}}).ok);

  std::filesystem::create_directory(dir.path() / "Pictures");
  DesktopGallery withPictures(data, dir.path() / "Pictures");
  EXPECT_EQ(withPictures.SavePng("png", "a.png"), dir.path() / "Pictures" / "Historias" / "a.png");
  // This directory is never created, so the gallery falls back to Screenshots in the data folder.
  // With an existing pictures folder it uses a Historias subfolder there.
  DesktopGallery without(data, dir.path() / "NoPictures");
  EXPECT_EQ(without.SavePng("png", "b.png"), data.Root() / "Screenshots" / "b.png");
  // The name rules apply to the gallery too: a name that climbs out of the folder saves nothing
  // and returns no path.
  EXPECT_EQ(without.SavePng("png", "../b.png"), std::nullopt);
}

}  // namespace
