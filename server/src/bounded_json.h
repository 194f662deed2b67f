// Reading JSON from the network with bounded memory: a nesting and a value limit checked by a
// streaming pass before any tree is built.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace server {

// Deeper than any value the database can store (32 levels) plus its wrappers (".value", ".sv").
constexpr size_t kMaxJsonNesting = 64;
// Values (leaves, objects and arrays) in one request body: far beyond any record the app
// writes, and a bound on the tree a hostile body of tiny values could otherwise grow.
constexpr size_t kMaxJsonValues = 250000;

// Parses text into *out; false with the hosted service's style of message when the text is not
// JSON or passes a limit.
bool ParseBounded(const std::string& text, nlohmann::json* out, std::string* error);

// The longest prefix of text of at most `bytes` bytes that does not cut a UTF-8 sequence.
std::string Utf8Prefix(const std::string& text, size_t bytes);

}  // namespace server
