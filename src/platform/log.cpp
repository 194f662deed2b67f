/*
 * Writes timestamped log lines to stderr and an optional file, masking credential values on the
 * way. Write passes the message through Redact, which tries three matchers at each position and
 * replaces the value they find. The outputs and the minimum level live in one process-wide
 * LogState, and its mutex is held for the whole of Write, Open, Close and the setters. That mutex
 * is not recursive, so code running under it must not log.
 */
#include "platform/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace platform {
namespace {

// Names whose values are credentials, whether they travel as a query/form field or a JSON member.
constexpr std::array<std::string_view, 8> kSecretNames = {
    "auth", "token", "idToken", "refreshToken", "password", "id_token", "refresh_token",
    "access_token"};

constexpr std::string_view kMask = "***";

// Compares `word` with the text at `pos`; a word that would run past the end is a mismatch, so
// callers need no length check. The casts matter because tolower is undefined for negative char
// values.
bool EqualsIgnoreCase(std::string_view text, size_t pos, std::string_view word) {
  if (pos + word.size() > text.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(text[pos + k])) !=
        std::tolower(static_cast<unsigned char>(word[k])))
      return false;
  }
  return true;
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

size_t SkipSpaces(std::string_view text, size_t pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  return pos;
}

// `"name" : "value"` (also with the quotes backslash-escaped, as when JSON is logged inside a
// JSON string). Returns the end of the name and the span of the value on a match.
bool MatchJsonMember(std::string_view text, size_t pos, size_t* valueBegin, size_t* valueEnd,
                     size_t* nameEnd) {
  bool escaped = false;
  // `pos` must lie inside the text, since the first character is read unchecked.
  size_t p = pos;
  if (text[p] == '\\' && p + 1 < text.size() && text[p + 1] == '"') {
    escaped = true;
    p += 2;
  } else if (text[p] == '"') {
    p += 1;
  } else {
    return false;
  }
  for (std::string_view name : kSecretNames) {
    if (!EqualsIgnoreCase(text, p, name)) continue;
    size_t q = p + name.size();
    // The closing quote must follow the name directly and in the same style as the opening one, so
    // "tokens" does not match "token".
    if (escaped) {
      if (q + 1 >= text.size() || text[q] != '\\' || text[q + 1] != '"') continue;
      q += 2;
    } else {
      if (q >= text.size() || text[q] != '"') continue;
      q += 1;
    }
    *nameEnd = q;
    q = SkipSpaces(text, q);
    if (q >= text.size() || text[q] != ':') continue;
    q = SkipSpaces(text, q + 1);
    if (escaped) {
      if (q + 1 >= text.size() || text[q] != '\\' || text[q + 1] != '"') continue;
      q += 2;
      // The value ends at the next quote, and the backslash before that quote is left out of the
      // span, so {\"token\":\"abc\"} becomes {\"token\":\"***\"}.
      size_t end = text.find('"', q);
      if (end == std::string_view::npos) end = text.size();
      else if (end > q && text[end - 1] == '\\') end -= 1;
      *valueBegin = q;
      *valueEnd = end;
      return true;
    }
    if (q >= text.size() || text[q] != '"') continue;
    q += 1;
    // A backslash skips the character after it, so an escaped quote does not end the value. That
    // step of two can pass the end of a cut-off line, hence the clamp below.
    size_t end = q;
    while (end < text.size() && text[end] != '"') end += (text[end] == '\\') ? 2 : 1;
    if (end > text.size()) end = text.size();
    *valueBegin = q;
    *valueEnd = end;
    return true;
  }
  return false;
}

// `name=value` as in a query string or a form body.
bool MatchField(std::string_view text, size_t pos, size_t* valueBegin, size_t* valueEnd) {
  // A name must start at a boundary: the "auth" inside "oauth=1" is not a match.
  if (pos > 0 && IsNameChar(text[pos - 1])) return false;
  for (std::string_view name : kSecretNames) {
    if (!EqualsIgnoreCase(text, pos, name)) continue;
    size_t q = pos + name.size();
    if (q >= text.size() || text[q] != '=') continue;
    q += 1;
    size_t end = q;
    while (end < text.size() && std::string_view("& \t\r\n\"'#<>,;").find(text[end]) ==
                                    std::string_view::npos)
      ++end;
    *valueBegin = q;
    *valueEnd = end;
    return true;
  }
  return false;
}

// Matches the word, at least one blank and a non-empty credential, so "Bearer abc, x" becomes
// "Bearer ***, x".
bool MatchBearer(std::string_view text, size_t pos, size_t* valueBegin, size_t* valueEnd) {
  constexpr std::string_view kBearer = "bearer";
  if (pos > 0 && IsNameChar(text[pos - 1])) return false;
  if (!EqualsIgnoreCase(text, pos, kBearer)) return false;
  size_t q = pos + kBearer.size();
  if (q >= text.size() || (text[q] != ' ' && text[q] != '\t')) return false;
  q = SkipSpaces(text, q);
  size_t end = q;
  while (end < text.size() &&
         std::string_view(" \t\r\n\"',;").find(text[end]) == std::string_view::npos)
    ++end;
  if (end == q) return false;
  *valueBegin = q;
  *valueEnd = end;
  return true;
}

struct LogState {
  std::mutex mutex;
  FILE* file = nullptr;
  LogLevel minLevel = LogLevel::Debug;
  bool toStderr = true;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "?";
}

}  // namespace

// Copies the text up to a value, writes the mask and resumes at the value's end, so the delimiter
// survives: "/a?token=abc&x=1" becomes "/a?token=***&x=1". An empty value is masked too, and the
// scan still advances because `end` lies past the name.
std::string Log::Redact(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  size_t i = 0;
  while (i < line.size()) {
    size_t begin = 0, end = 0, nameEnd = 0;
    if (MatchJsonMember(line, i, &begin, &end, &nameEnd) || MatchField(line, i, &begin, &end) ||
        MatchBearer(line, i, &begin, &end)) {
      out.append(line.substr(i, begin - i));
      out.append(kMask);
      i = end;
      continue;
    }
    out.push_back(line[i]);
    ++i;
  }
  return out;
}

bool Log::Open(const std::filesystem::path& file) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The previous file is closed first, so if opening fails no file is attached and only stderr
  // output can continue.
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  // Keep one previous run's log and start afresh once it grows past a few megabytes.
  std::error_code ec;
  // 4u << 20 is 4194304 bytes. The rename replaces an earlier ".1"; if it fails, logging appends
  // to the large file.
  if (std::filesystem::exists(file, ec) && std::filesystem::file_size(file, ec) > (4u << 20)) {
    std::filesystem::rename(file, file.string() + ".1", ec);
  }
  // The mode given to open applies only to a newly created file, so fchmod sets it on an existing
  // one too. O_CLOEXEC keeps the descriptor out of programs the process starts.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  s.file = ::fdopen(fd, "a");
  // fdopen takes over the descriptor only on success; otherwise it has to be closed here.
  if (!s.file) {
    ::close(fd);
    return false;
  }
  return true;
}

void Log::Close() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void Log::SetLevel(LogLevel minLevel) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.minLevel = minLevel;
}

void Log::SetStderr(bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.toStderr = enabled;
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (level < s.minLevel) return;
  std::string clean = Redact(message);
  // One physical line per entry, so a message with newlines cannot forge further entries.
  for (char& c : clean) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The remainder is the part below one second: 1700000000123 ms gives 123, printed with three
  // digits.
  int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  if (s.toStderr) std::fprintf(stderr, "%s.%03d %s %s\n", stamp, ms, LevelName(level), clean.c_str());
  if (s.file) {
    std::fprintf(s.file, "%s.%03d %s %s\n", stamp, ms, LevelName(level), clean.c_str());
    // Flushed after each entry so that lines already written are not lost in the buffer if the
    // process crashes.
    std::fflush(s.file);
  }
}

}  // namespace platform
