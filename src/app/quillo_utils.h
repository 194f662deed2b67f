// QuilloUtils: emptying UI containers before a list is rebuilt, and coin-total formatting.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Node;
}

class QuilloUtils {
 public:
  QuilloUtils() = delete;

  // Destroys every child of the container at once (not at the end of the frame).
  static void RemoveAllChildsIn(engine::Node* container);
  // "1234" -> "1.234", "1000,5" -> "1.000,5", "" -> "0".
  static std::string SetFormatedNumber(std::string_view text);
};
