/*
 * Puts an item into a style list so that it replaces the last entry with the same cloth, or is
 * appended when there is none.
 */
#include "records/customization_data.h"

bool CustomizationData::IsColorOnlyKind(const std::string& kind) {
  return kind == "eyes" || kind == "skin" || kind == "skinbasic" || kind == "skinfull";
}

void CustomizationData::AddOrReplace(std::vector<CustomizationData>& styles, const CustomizationData& item) {
  CustomizationData copy;
  copy.cloth = item.cloth;
  copy.clothPart = item.clothPart;
  copy.colorID = item.colorID;
  copy.colorPallete = item.colorPallete;
  copy.id = item.id;
  copy.sex = item.sex;
  // Colour-only items are filed under their palette: a second "skin" replaces the first, whatever
  // cloth either came with.
  if (IsColorOnlyKind(item.colorPallete)) copy.cloth = item.colorPallete;
  for (size_t i = styles.size(); i-- > 0;) {
    if (styles[i].cloth == copy.cloth) {
      styles[i] = std::move(copy);
      return;
    }
  }
  styles.push_back(std::move(copy));
}
