/*
 * Decides how keys and values sort, which keys and paths are accepted, and how new child keys are
 * made. CompareKeys and CompareSortValues return -1, 0 or 1; the first backs KeyLess, the second
 * works on values that SortValue::From has reduced to a kind and payload. ParsePath runs ValidKey
 * on each non-empty segment, which in turn runs ValidUtf8. PushKeys is the one part with state,
 * guarded by its mutex.
 */
#include "ordering.h"

#include <algorithm>
#include <charconv>

namespace server {

std::optional<int64_t> IntegerKey(std::string_view key) {
  std::string_view digits = key;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // Leading zeros do not count towards the ten digits, as on the hosted service.
  size_t zeros = 0;
  while (zeros + 1 < digits.size() && digits[zeros] == '0') ++zeros;
  digits.remove_prefix(zeros);
  if (digits.size() > 10) return std::nullopt;
  // Ten digits fit easily in 64 bits, so the range test below sees the true value: "2147483648"
  // parses and is then refused as one past INT32_MAX.
  int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (key.front() == '-') value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return value;
}

int CompareKeys(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  auto ia = IntegerKey(a);
  auto ib = IntegerKey(b);
  if (ia && ib) {
    if (*ia != *ib) return *ia < *ib ? -1 : 1;
    // Equal numbers spelled with different lengths are told apart by length, so "7" sorts before
    // "07".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }
  if (ia) return -1;
  if (ib) return 1;
  return a < b ? -1 : 1;
}

SortValue SortValue::From(const Json& v) {
  SortValue s;
  if (v.is_null()) {
    s.kind = kNull;
  } else if (v.is_boolean()) {
    s.kind = v.get<bool>() ? kTrue : kFalse;
  } else if (v.is_number()) {
    s.kind = kNumber;
    s.number = v.get<double>();
  } else if (v.is_string()) {
    s.kind = kString;
    s.text = v.get<std::string>();
  } else {
    s.kind = kObject;
  }
  return s;
}

int CompareSortValues(const SortValue& a, const SortValue& b) {
  // The order of the Kind enum is the sort order across types, so renumbering it would reorder
  // indexes and queries. Two objects tie here; Index::Less then falls back to the key.
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  if (a.kind == SortValue::kNumber) {
    if (a.number == b.number) return 0;
    return a.number < b.number ? -1 : 1;
  }
  if (a.kind == SortValue::kString) return a.text.compare(b.text) < 0 ? -1 : (a.text == b.text ? 0 : 1);
  return 0;
}

bool ValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // 0xC0, 0xC1, stray continuation bytes and 0xF5 upwards match no branch below and are refused.
    // For 0xE2 0x82 0xAC, point goes 0x2, 0x82, 0x20AC.
    size_t extra;
    uint32_t point;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      point = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      point = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      point = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so a sequence cut short is refused before
    // anything past the end is read.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      point = (point << 6) | (d & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and points past U+10FFFF are not text.
    if ((extra == 2 && point < 0x800) || (extra == 3 && point < 0x10000) || point > 0x10FFFF ||
        (point >= 0xD800 && point <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

bool ValidKey(std::string_view key, std::string* why) {
  if (key.empty()) {
    *why = "empty key";
    return false;
  }
  if (key.size() > kMaxKeyBytes) {
    *why = "key longer than 768 bytes";
    return false;
  }
  for (unsigned char c : key) {
    if (c < 0x20 || c == 0x7f || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/') {
      *why = "keys must be non-empty strings and can't contain \".\", \"#\", \"$\", \"/\", \"[\", or \"]\"";
      return false;
    }
  }
  if (!ValidUtf8(key)) {
    // Stored, such a key would make every answer that lists it unreadable as JSON.
    *why = "keys must be valid UTF-8";
    return false;
  }
  return true;
}

bool ParsePath(std::string_view text, Path* out, std::string* why) {
  out->clear();
  size_t pos = 0;
  // Empty segments are skipped, so "//a/" and "a" both give {"a"}, and "/" gives the root. On
  // failure out may hold the segments read so far.
  while (pos <= text.size()) {
    size_t slash = text.find('/', pos);
    if (slash == std::string_view::npos) slash = text.size();
    std::string_view segment = text.substr(pos, slash - pos);
    if (!segment.empty()) {
      if (!ValidKey(segment, why)) return false;
      out->emplace_back(segment);
    }
    pos = slash + 1;
  }
  if (out->size() > kMaxDepth) {
    *why = "path is deeper than 32 levels";
    return false;
  }
  return true;
}

std::string JoinPath(const Path& path, size_t count) {
  count = std::min(count, path.size());
  if (count == 0) return "/";
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    s += '/';
    s += path[i];
  }
  return s;
}

std::string PushKeys::Next(int64_t nowMs) {
  static constexpr char kChars[] =
      "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
  std::lock_guard lock(mutex_);
  // A clock that steps back must not break creation order.
  if (nowMs < lastMs_) nowMs = lastMs_;
  bool sameMs = nowMs == lastMs_;
  lastMs_ = nowMs;
  std::string key(20, ' ');
  int64_t t = nowMs;
  // Eight base-64 digits, the most significant first; kChars ascends in byte order, so later times
  // give greater text. For 65 the key starts "------00".
  for (int i = 7; i >= 0; --i) {
    key[i] = kChars[t % 64];
    t /= 64;
  }
  if (!sameMs) {
    for (int& r : lastRandom_) r = static_cast<int>(random_() % 64);
  } else {
    // Within one millisecond the tail of the previous key is counted up by one, carrying from the
    // right: an ending of 5, 63 becomes 6, 0.
    int i = 11;
    for (; i >= 0 && lastRandom_[i] == 63; --i) lastRandom_[i] = 0;
    if (i >= 0) lastRandom_[i]++;
  }
  for (int i = 0; i < 12; ++i) key[8 + i] = kChars[lastRandom_[i]];
  return key;
}

}  // namespace server
