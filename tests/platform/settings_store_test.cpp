/*
 * Exercises the settings store against real database files, each test working in its own temporary
 * folder. Persistence is checked by opening another SettingsStore on the same path and reading
 * back what the first one wrote. Writes inside a transaction still go through the store, while the
 * transaction object only decides whether they are kept, and destroying it without a commit drops
 * them. The remaining tests give the store a corrupt file, a read-only file and a process killed
 * in mid-write, where the scopes, file modes and process steps must run in the order shown.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/data_folder.h"
#include "temp_dir.h"

namespace {

using platform::SettingsStore;
using platform_test::TempDir;

// Gives 0 when the path doesn't exist, so an absent side file fails its 0600 check.
unsigned ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// GoogleTest builds a new fixture object for each test, so every test starts with an empty folder
// and no database file.
class SettingsStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return dir_.path() / "settings.db"; }
  TempDir dir_;
};

TEST_F(SettingsStoreTest, StoresIntsAndStringsAcrossReopen) {
  {
    SettingsStore store(File());
    ASSERT_TRUE(store.Writable()) << store.LastError();
    // The number needs more than 32 bits, so it checks that a wide value is accepted before being
    // overwritten.
    EXPECT_TRUE(store.SetInt("score", 1234567890123));
    // Quotes, SQL text and non-ASCII letters must come back unchanged, which requires the value to
    // be handled as data and never as part of a statement.
    EXPECT_TRUE(store.SetString("username", "Ñandú \"quote\" 'x'; DROP TABLE settings;--"));
    EXPECT_TRUE(store.SetString("empty", ""));
    EXPECT_TRUE(store.SetInt("score", -5));  // overwrite
  }
  SettingsStore store(File());
  EXPECT_EQ(store.GetInt("score", 7), -5);
  EXPECT_EQ(store.GetString("username"), "Ñandú \"quote\" 'x'; DROP TABLE settings;--");
  EXPECT_TRUE(store.HasKey("empty"));
  // A stored empty string is a real value, so the fallback must not replace it.
  EXPECT_EQ(store.GetString("empty", "fallback"), "");
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_EQ(store.GetInt("missing", 42), 42);
  EXPECT_EQ(store.GetString("missing", "none"), "none");
  // A value of the other type reads as the fallback rather than a converted guess.
  EXPECT_EQ(store.GetInt("username", 3), 3);
  EXPECT_EQ(store.GetString("score", "s"), "s");
}

TEST_F(SettingsStoreTest, DeletesOneKeyOrAll) {
  SettingsStore store(File());
  store.SetInt("a", 1);
  store.SetString("b", "two");
  store.SetInt("c", 3);
  EXPECT_TRUE(store.DeleteKey("a"));
  // Deleting an absent key counts as success, since the key is gone either way.
  EXPECT_TRUE(store.DeleteKey("never-there"));
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_TRUE(store.HasKey("b"));
  EXPECT_TRUE(store.DeleteAll());
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_FALSE(store.HasKey("c"));
  EXPECT_TRUE(store.SetInt("after", 1));
  EXPECT_EQ(store.GetInt("after"), 1);
}

TEST_F(SettingsStoreTest, FilesArePrivate) {
  {
    SettingsStore store(File());
    store.SetString("token", "secret");
    EXPECT_EQ(ModeOf(File()), 0600u);
    // SQLite keeps these side files beside the database in write-ahead mode and normally removes
    // them when the last connection closes, so they are checked while the store is open. They can
    // hold the same values as the main file and need the same mode.
    EXPECT_EQ(ModeOf(File().string() + "-wal"), 0600u);
    EXPECT_EQ(ModeOf(File().string() + "-shm"), 0600u);
  }
  ::chmod(File().c_str(), 0644);
  SettingsStore reopened(File());
  // Opening an existing file tightens its mode again: it was loosened to 0644 just before, and its
  // contents stay intact.
  EXPECT_EQ(ModeOf(File()), 0600u);
  EXPECT_EQ(reopened.GetString("token"), "secret");
}

TEST_F(SettingsStoreTest, TransactionCommitsOrRollsBackWhole) {
  SettingsStore store(File());
  store.SetInt("kept", 1);
  {
    auto tx = store.BeginTransaction();
    store.SetInt("kept", 2);
    store.SetString("frame", "dropped");
  }  // destroyed uncommitted
  EXPECT_EQ(store.GetInt("kept"), 1);
  EXPECT_FALSE(store.HasKey("frame"));
  {
    auto tx = store.BeginTransaction();
    store.SetInt("kept", 3);
    store.SetString("frame", "saved");
    EXPECT_TRUE(tx.Commit());
  }
  // The first store is still open here, so the committed values must be visible to a second
  // connection, not only to the one that wrote them.
  SettingsStore reopened(File());
  EXPECT_EQ(reopened.GetInt("kept"), 3);
  EXPECT_EQ(reopened.GetString("frame"), "saved");
}

TEST_F(SettingsStoreTest, NestedTransactionsJoinTheOuterOne) {
  SettingsStore store(File());
  {
    auto outer = store.BeginTransaction();
    store.SetInt("a", 1);
    {
      auto inner = store.BeginTransaction();
      store.SetInt("b", 2);
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_FALSE(store.HasKey("missing"));
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_EQ(store.GetInt("b"), 2);
  {
    auto outer = store.BeginTransaction();
    store.SetInt("a", 10);
    {
      auto inner = store.BeginTransaction();
      store.SetInt("b", 20);
    }  // the inner part gave up, so the whole save must not land
    // Once an inner transaction ends without a commit, the outer commit must fail too. Otherwise a
    // = 10 would be saved without b = 20. Both keys keep their earlier values, 1 and 2.
    EXPECT_FALSE(outer.Commit());
  }
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_EQ(store.GetInt("b"), 2);
  // A failed commit must still end the transaction, or later writes would join one that is never
  // saved.
  EXPECT_FALSE(store.InTransaction());
}

TEST_F(SettingsStoreTest, CorruptFileIsReportedAndLeftUntouched) {
  const std::string garbage(4096, 'x');
  {
    // The inner scope closes the stream, so all the bytes are on disk before the store opens the
    // file.
    std::ofstream out(File(), std::ios::binary);
    out << garbage;
  }
  SettingsStore store(File());
  EXPECT_FALSE(store.Writable());
  EXPECT_FALSE(store.LastError().empty());
  EXPECT_EQ(store.GetString("uid", "none"), "none");
  EXPECT_EQ(store.GetInt("score", 9), 9);
  EXPECT_FALSE(store.SetString("uid", "x"));
  EXPECT_FALSE(store.DeleteAll());
  // Beginning a transaction on an unusable store still returns an object, and the failure appears
  // when it commits.
  EXPECT_FALSE(store.BeginTransaction().Commit());
  EXPECT_EQ(platform::ReadFile(File()).value_or(""), garbage);
}

TEST_F(SettingsStoreTest, ReadOnlyFileStillReads) {
  {
    SettingsStore store(File());
    store.SetString("uid", "abc");
  }
  // A database file that refuses writes (as on a read-only medium): what was stored stays
  // readable. Root ignores file modes, so as root the check runs in a child that gives up root.
  ::chmod(File().c_str(), 0400);
  // Returns a distinct code for each failed step, because an assertion failing in a forked child
  // wouldn't reach the parent's test result. Code 10 means the file is still writable, so the
  // test's own setup didn't take effect.
  auto check = [this]() -> int {
    if (::access(File().c_str(), W_OK) == 0) return 10;
    SettingsStore store(File());
    if (store.Writable() || !store.Readable()) return 11;
    if (store.GetString("uid") != "abc") return 12;
    if (store.SetString("uid", "other")) return 13;
    return 0;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(check(), 0);
  } else {
    constexpr uid_t kNobody = 65534;
    // The folder changes owner as well, so the child can still reach the database after giving up
    // root.
    ASSERT_EQ(::chown(dir_.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(File().c_str(), kNobody, kNobody), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group is changed first, because a process that has given up root may no longer change
      // it. Leaving through _exit skips destructors, so the child doesn't delete the parent's
      // temporary folder.
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(20);
      ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(platform::ReadFile(File()).has_value(), true);
}

// A child writes numbered values and reports each acknowledged one over a pipe; it is killed
// with SIGKILL mid-stream. Every acknowledged value (or a later one) must be there, and the
// multi-key save must be all-or-nothing.
TEST_F(SettingsStoreTest, AcknowledgedWritesSurviveSigkill) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    SettingsStore store(File());
    if (!store.Writable()) ::_exit(2);
    for (uint32_t i = 1;; ++i) {
      // The order in each round matters to the final checks: the single value first, then the
      // three-key transaction, then the acknowledgement.
      if (!store.SetInt("single", i)) ::_exit(3);
      auto tx = store.BeginTransaction();
      store.SetInt("a", i);
      store.SetString("b", std::to_string(i));
      store.SetInt("c", i);
      if (!tx.Commit()) ::_exit(4);
      // Writes this small go into a pipe whole, so the parent never reads part of a number.
      if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(5);
    }
  }
  ::close(fds[1]);
  // The parent waits for 300 acknowledgements before killing the child, then drains those still in
  // the pipe. That last loop ends only because the parent has closed its own write end and the
  // child is dead.
  uint32_t lastAck = 0, value = 0;
  while (lastAck < 300 && ::read(fds[0], &value, sizeof value) == sizeof value) lastAck = value;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  while (::read(fds[0], &value, sizeof value) == sizeof value) lastAck = value;
  ::close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);
  ASSERT_GE(lastAck, 300u);

  SettingsStore store(File());
  ASSERT_TRUE(store.Writable()) << store.LastError();
  int64_t a = store.GetInt("a", -1);
  // The child may die after a commit but before reporting it. If the last acknowledgement is 300,
  // a can be 300 or 301. Keys b and c must match it exactly, since all three were saved together.
  EXPECT_GE(a, lastAck);
  EXPECT_LE(a, lastAck + 1);
  EXPECT_EQ(store.GetString("b"), std::to_string(a));
  EXPECT_EQ(store.GetInt("c", -1), a);
  int64_t single = store.GetInt("single", -1);
  // The single value is written before its round's transaction, so it may be one ahead: with a at
  // 300, a kill between the two leaves 301 here.
  EXPECT_GE(single, a);
  EXPECT_LE(single, a + 1);
}

}  // namespace
