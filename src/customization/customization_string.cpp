/*
 * Converts an avatar's look to and from one text of fields that each end in '*': record id,
 * action, sex, garments, expression. Read applies the fields to a CustomizationTarget as it goes
 * and skips those it cannot parse, so true does not mean that every field took effect.
 */
#include "customization/customization_string.h"

#include "customization/customizer.h"
#include "economy/items.h"
#include "records/so_data.h"
#include "records/text.h"

// Avatar 7, action 2, a girl with hair 12 in colour 3 and expression 4 give
// "7*2*g*hair:12:3*ex_4*". BI is written as "g" and so reads back as GIRL.
std::string CustomizationString::Write(int avatarId, int actionId, sexs sex, const std::vector<CustomizationData>& styles,
                                       int expressionId) {
  std::string out = std::to_string(avatarId);
  out += '*';
  out += std::to_string(actionId);
  out += '*';
  out += sex == sexs::BOY ? "b" : "g";
  out += '*';
  for (const CustomizationData& s : styles) {
    out += s.cloth;
    out += ':';
    out += std::to_string(s.id);
    out += ':';
    out += std::to_string(s.colorID);
    out += '*';
  }
  out += "ex_";
  out += std::to_string(expressionId);
  out += '*';
  return out;
}

sexs CustomizationString::GetSexByString(const std::string& text) {
  const auto fields = SplitText(text, '*');
  return fields.size() > 2 && fields[2] == "b" ? sexs::BOY : sexs::GIRL;
}

bool CustomizationString::Read(const std::string& text, const Items& items, const Customizer& customizer,
                               CustomizationTarget& avatar) {
  if (text.size() <= 1) return false;
  const auto fields = SplitText(text, '*');

  bool expressionShown = false;
  // The closing '*' leaves an empty last field, so the expression is the one before it. It is
  // handled first because it takes precedence over the action's own expression.
  if (text.size() > 3 && fields.size() >= 2) {
    const auto parts = SplitText(fields[fields.size() - 2], '_');
    int expressionId = 0;
    if (parts.size() >= 2 && parts[0].substr(0, 2) == "ex" && ParseStoredInt(parts[1], &expressionId)) {
      for (const auto& e : items.expressions) {
        if (e && e->id == expressionId) {
          avatar.ShowExpression(e);
          expressionShown = true;
        }
      }
    }
  }

  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string_view field = fields[i];
    int number = 0;
    if (i == 0) {
      if (ParseStoredInt(field, &number)) avatar.SetRecordId(number);
    } else if (i == 1) {
      if (!ParseStoredInt(field, &number)) continue;
      if (auto action = items.GetAction(number)) {
        avatar.PlayAction(action);
        if (!expressionShown)
          if (auto own = items.GetExpression(action->expressionID)) avatar.ShowExpression(own);
      }
    } else if (i == 2) {
      // Must precede the garments, whose lookup below asks the avatar for its sex.
      avatar.SetSex(field == "b" ? sexs::BOY : sexs::GIRL);
    } else {
      const auto parts = SplitText(field, ':');
      // This also passes over the expression field and the empty last one, which have no colons.
      if (parts.size() < 3) continue;
      int id = 0, colour = 0;
      if (!ParseStoredInt(parts[1], &id) || !ParseStoredInt(parts[2], &colour)) continue;
      auto pieces = customizer.GetAllDataOf(std::string(parts[0]), id, avatar.GetSex());
      if (!pieces.empty()) avatar.Dress(pieces, colour);
    }
  }
  return true;
}
