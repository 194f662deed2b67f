// CustomizationString: writing an avatar's look, action and expression as text, and reading it
// back into whatever stands for the avatar.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "records/customization_data.h"

struct SOActionData;
struct SOExpData;
class Items;
class Customizer;

// What the reader hands over; the avatar actor implements it (dressing and tinting come there).
class CustomizationTarget {
 public:
  virtual ~CustomizationTarget() = default;
  virtual void SetRecordId(int id) = 0;
  virtual void ShowExpression(const std::shared_ptr<SOExpData>& expression) = 0;
  virtual void PlayAction(const std::shared_ptr<SOActionData>& action) = 0;
  // The sex of the avatar customizer's own record.
  virtual void SetSex(sexs sex) = 0;
  virtual sexs GetSex() const = 0;
  // Dress with the pieces (OnCustomize), then tint them with the colour index (OnColorize).
  virtual void Dress(const std::vector<std::shared_ptr<CustomizationData>>& items, int colorIndex) = 0;
};

class CustomizationString {
 public:
  CustomizationString() = delete;

  // "id*action*b|g*kind:id:colorID*...*ex_expression*"; BOY is "b", GIRL and BI "g".
  static std::string Write(int avatarId, int actionId, sexs sex, const std::vector<CustomizationData>& styles,
                           int expressionId);
  // Applies a string to an avatar; strings of one character or less are not read (false).
  // Fields that are not numbers where numbers belong are skipped.
  static bool Read(const std::string& text, const Items& items, const Customizer& customizer, CustomizationTarget& avatar);
  // Field 3 "b" picks the boy model; anything else the girl model.
  static sexs GetSexByString(const std::string& text);
};
