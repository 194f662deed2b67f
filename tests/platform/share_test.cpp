// The Pictures folder, photo files and the desktop share panel's actions, on real folders and
// real child processes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/gallery.h"
#include "platform/process.h"
#include "platform/share_sheet.h"
#include "temp_dir.h"

namespace {

// Exercises desktop sharing end to end: where pictures go, how a photo is written, how its path is
// copied and its folder opened, and how a child process's output is read back. The tests that
// touch files work in their own TempDir, and ScopedEnv points HOME there where the folder lookup
// depends on it. Read gives an empty string for a missing file, which the opener test's polling
// relies on.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied into a string before setenv runs, as getenv's pointer may not survive the change; an
    // empty optional means the variable was unset, so the destructor unsets it again.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(PicturesFolder, NamedByTheUserDirsOrPicturesInHome) {
  platform_test::TempDir dir;
  ScopedEnv home("HOME", dir.path().string());
  // Names a folder that does not exist yet, so the machine's own user-dirs setting cannot leak
  // into the first expectation.
  ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
  // Nothing configured: xdg-user-dir answers the home folder, which means ~/Pictures.
  EXPECT_EQ(platform::UserPicturesFolder(), dir.path() / "Pictures");

  std::filesystem::create_directories(dir.path() / "config");
  std::ofstream(dir.path() / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Imágenes\"\n";
  EXPECT_EQ(platform::UserPicturesFolder(), dir.path() / "Imágenes");
}

TEST(PhotoFiles, WrittenIntoAFolderMadeForThemAndRefusedOtherwise) {
  platform_test::TempDir dir;
  std::string error;
  auto folder = dir.path() / "Pictures";
  auto saved = platform::SavePhotoFile(folder, "png bytes", "Screenshot05-03-2021-14-07-09.png", &error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(*saved, folder / "Screenshot05-03-2021-14-07-09.png");
  EXPECT_EQ(Read(*saved), "png bytes");
  // The same name again overwrites.
  ASSERT_TRUE(platform::SavePhotoFile(folder, "second", "Screenshot05-03-2021-14-07-09.png"));
  // Six bytes over nine: an overwrite that did not truncate would read back as "secondtes".
  EXPECT_EQ(Read(*saved), "second");

  std::ofstream(dir.path() / "file") << "x";
  struct Case {
    const char* what;
    std::filesystem::path folder;
    std::string name;
  } cases[] = {
      {"a file stands where the folder should be", dir.path() / "file", "a.png"},
      {"no folder at all", {}, "a.png"},
      {"a name with a folder in it", folder, "../escape.png"},
      {"an empty name", folder, ""},
  };
  for (const auto& c : cases) {
    // Emptied each round so that a message left by the previous case cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(platform::SavePhotoFile(c.folder, "x", c.name, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.png"));
}

TEST(ShareActions, CopyThePathAndOpenTheFolderWithoutAShell) {
  platform_test::TempDir dir;
  // A folder name a shell would act on.
  auto folder = dir.path() / "mis fotos; $(touch pwned)";
  std::filesystem::create_directories(folder);
  auto photo = folder / "Screenshot01-01-2026-10-00-00.png";
  std::ofstream(photo) << "png";
  // The opener stands in for xdg-open: it writes the arguments it got, one a line.
  auto opener = dir.path() / "opener";
  auto args = dir.path() / "args";
  std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args.string() << "'\n";
  ::chmod(opener.c_str(), 0755);

  platform::DesktopShareActions actions;
  std::string copied;
  std::string error;
  EXPECT_FALSE(actions.CopyPath(photo, &error)) << "no clipboard yet";
  actions.clipboard = [&](const std::string& text) {
    copied = text;
    return true;
  };
  ASSERT_TRUE(actions.CopyPath(photo, &error));
  EXPECT_EQ(copied, photo.string());

  actions.opener = {opener.string()};
  ASSERT_TRUE(actions.OpenFolder(photo, &error)) << error;
  // The opener is a separate process and its redirect creates the file before anything is written,
  // so this waits for content, up to 200 times 10 ms, or 2 s.
  for (int i = 0; i < 200 && Read(args).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // One line means one argument: the spaces, the semicolon and the $( ) arrived untouched.
  EXPECT_EQ(Read(args), folder.string() + "\n");
  // A relative touch lands in the working directory, so that is checked as well as the temp
  // folder.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));

  EXPECT_FALSE(actions.OpenFolder(dir.path() / "gone" / "a.png", &error));
  // The folder exists this time, so the failure comes from an opener that cannot be started.
  actions.opener = {"/nonexistent/opener"};
  EXPECT_FALSE(actions.OpenFolder(photo, &error));
}

TEST(Processes, OutputIsReadAndFailuresAreReported) {
  std::string out, error;
  ASSERT_TRUE(platform::RunAndRead({"printf", "%s|", "a b", "$HOME"}, &out, &error)) << error;
  // printf repeats its format for each argument; an unquoted trip through a shell would have split
  // "a b" and expanded $HOME.
  EXPECT_EQ(out, "a b|$HOME|");
  EXPECT_FALSE(platform::RunAndRead({"false"}, &out, &error));
  EXPECT_FALSE(platform::RunAndRead({"/nonexistent/program"}, &out, &error));
  EXPECT_FALSE(platform::RunAndRead({}, &out, &error));
}
