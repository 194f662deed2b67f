// Key and value ordering of the realtime database, key validation and push-key generation.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace server {

using Json = nlohmann::json;
using Path = std::vector<std::string>;

// Keys that look like 32-bit integers sort first, numerically; "$key" queries rely on it.
std::optional<int64_t> IntegerKey(std::string_view key);
int CompareKeys(std::string_view a, std::string_view b);
struct KeyLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareKeys(a, b) < 0; }
};

// A value reduced to what ordering needs: null (absent), false, true, number, string, object.
struct SortValue {
  enum Kind { kNull = 0, kFalse = 1, kTrue = 2, kNumber = 3, kString = 4, kObject = 5 };
  Kind kind = kNull;
  double number = 0;
  std::string text;
  static SortValue From(const Json& v);  // objects and arrays become kObject
};
int CompareSortValues(const SortValue& a, const SortValue& b);

bool ValidUtf8(std::string_view text);
// Database keys: at most 768 bytes of UTF-8, none of . $ # [ ] / or control characters.
bool ValidKey(std::string_view key, std::string* why);
// Splits "/a/b/" into {"a","b"}; false with a reason when a segment is not a valid key.
bool ParsePath(std::string_view text, Path* out, std::string* why);
std::string JoinPath(const Path& path, size_t count = SIZE_MAX);  // "/a/b", "/" for the root

// 20-character keys that sort in creation order, as the hosted service makes them.
class PushKeys {
 public:
  std::string Next(int64_t nowMs);

 private:
  std::mutex mutex_;
  std::mt19937_64 random_{std::random_device{}()};
  int64_t lastMs_ = -1;
  int lastRandom_[12] = {};
};

constexpr size_t kMaxKeyBytes = 768;
constexpr size_t kMaxDepth = 32;

}  // namespace server
