#include "app/quillo_utils.h"

#include <algorithm>

#include "engine/node.h"

void QuilloUtils::RemoveAllChildsIn(engine::Node* container) {
  if (!container) return;
  // Count first: each Destroy takes the child out of the list at once.
  const size_t count = container->ChildCount();
  for (size_t i = 0; i < count; ++i) {
    engine::Node* first = container->GetChild(0);
    if (!first) break;
    first->Destroy();
  }
}

std::string QuilloUtils::SetFormatedNumber(std::string_view text) {
  const size_t comma = text.find(',');
  const std::string_view integer = text.substr(0, comma);
  // Built back to front, then turned around: each character is prepended, and every third
  // one from the right (but the first) gets a "." to its left.
  std::string result;
  size_t i = 1;
  for (size_t pos = integer.size(); pos-- > 0; ++i) {
    result.push_back(integer[pos]);
    if (i % 3 == 0 && pos != 0) result.push_back('.');
  }
  if (integer.empty()) result.push_back('0');
  std::reverse(result.begin(), result.end());
  if (comma != std::string_view::npos) {
    std::string_view rest = text.substr(comma + 1);
    // Only the second piece of the split is kept.
    rest = rest.substr(0, rest.find(','));
    result += ',';
    result += rest;
  }
  return result;
}
