// CustomizationData: one customization item (a garment piece or a colour choice) and its sexes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class sexs { GIRL = 0, BOY = 1, BI = 2 };

struct CustomizationData {
  sexs sex = sexs::GIRL;
  std::string cloth;        // part kind; empty for a colour-only item outside a style list
  std::string clothPart;    // "A".."D", compared without regard to case
  int32_t id = 0;
  std::string colorPallete; // palette name, or "notint"
  int32_t colorID = 0;
  std::string bundleName;   // "" for art shipped with the app

  // True for the kinds that only choose a colour: "eyes", "skin", "skinbasic", "skinfull".
  static bool IsColorOnlyKind(const std::string& kind);
  // An avatar's style list keeps at most one entry per kind: a copy of `item` (without its
  // bundle) replaces the last entry of the same kind, or is appended.
  static void AddOrReplace(std::vector<CustomizationData>& styles, const CustomizationData& item);
};
