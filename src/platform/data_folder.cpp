/*
 * Locates the data folder, creates it and its subfolders for the owner only, and reads and writes
 * whole files. Names pass through Join, which accepts a single path component, before they become
 * paths. Failures come back as a false or empty result, with the reason in an optional string.
 */
#include "platform/data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace platform {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Reads errno, so it must run before another system call can replace the value.
std::string Errno(std::string_view what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// New folders are made 0700. An existing folder keeps its mode: it may be one the user named
// with --data-dir, and the files holding secrets are 0600 on their own.
bool MakePrivateFolder(const std::filesystem::path& dir, std::string* error) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::path parent = dir.parent_path();
  if (!parent.empty() && parent != dir && !std::filesystem::exists(parent, ec)) {
    // Missing parents get the default mode; only the last folder is made 0700.
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      SetError(error, "cannot create " + parent.string() + ": " + ec.message());
      return false;
    }
  }
  if (::mkdir(dir.c_str(), 0700) != 0) {
    // Something else may have created the folder since the first check. That counts as success,
    // while a plain file of that name does not.
    if (errno == EEXIST && std::filesystem::is_directory(dir, ec)) return true;
    SetError(error, Errno("cannot create", dir));
    return false;
  }
  // mkdir's mode passes through the umask; a private folder must not depend on it.
  if (::chmod(dir.c_str(), 0700) != 0) {
    SetError(error, Errno("cannot set the mode of", dir));
    return false;
  }
  return true;
}

// write may accept only part of the data: if it takes 4 of 10 bytes, the view moves on and the
// next turn offers 6. An interrupted call is repeated.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::filesystem::path DataFolder::DefaultRoot() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "historias";
  const char* home = std::getenv("HOME");
  // Without HOME the result is relative to the working directory.
  std::filesystem::path base = (home && *home) ? std::filesystem::path(home) : std::filesystem::path(".");
  return base / ".local" / "share" / "historias";
}

DataFolder::DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

bool DataFolder::Ensure(std::string* error) const { return MakePrivateFolder(root_, error); }

bool DataFolder::IsSafeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A slash would reach into another folder, and a NUL would cut the name short in the C calls
  // that open it.
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::filesystem::path> DataFolder::Join(const std::filesystem::path& folder,
                                                      std::string_view name) {
  if (!IsSafeName(name)) return std::nullopt;
  return folder / std::filesystem::path(std::string(name));
}

std::optional<std::filesystem::path> DataFolder::File(std::string_view name) const {
  return Join(root_, name);
}

std::optional<std::filesystem::path> DataFolder::Subfolder(std::string_view name,
                                                           std::string* error) const {
  auto dir = Join(root_, name);
  if (!dir) {
    SetError(error, "refused folder name");
    return std::nullopt;
  }
  // The root is made first in its own right; as a mere missing parent of `dir` it would not get
  // mode 0700.
  if (!MakePrivateFolder(root_, error) || !MakePrivateFolder(*dir, error)) return std::nullopt;
  return dir;
}

// Reads blocks until end of file instead of relying on a reported size; an empty file gives an
// empty string, not a missing one.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, Errno("cannot open", path));
    return std::nullopt;
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The message is built before close, which may change errno.
      SetError(error, Errno("cannot read", path));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

// The temporary file sits in the target's folder because rename replaces atomically only within
// one file system.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error,
                     unsigned mode) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::random_device rd;
  // Appended rather than concatenated: GCC 12 misreads the temporary chain in Release.
  std::string tempName = ".";
  tempName.append(path.filename().string()).append(".tmp").append(std::to_string(rd() % 1000000));
  std::filesystem::path temp = dir / tempName;
  // O_EXCL makes a clash with an existing temporary name fail instead of overwriting that file.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    SetError(error, Errno("cannot create", temp));
    return false;
  }
  // Each step runs only if the one before succeeded, so errno still belongs to the failure. fchmod
  // sets the exact mode whatever the umask, and fsync puts the content on disk before the rename
  // exposes it.
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
  if (!ok) SetError(error, Errno("cannot write", temp));
  // The descriptor is closed in either case, but a close error is reported only if nothing failed
  // earlier.
  if (::close(fd) != 0 && ok) {
    SetError(error, Errno("cannot close", temp));
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    SetError(error, Errno("cannot replace", path));
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself is durable only once the folder entry is on disk.
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new content is already in place, so failing to open or sync the folder does not change the
  // result.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace platform
