/*
 * Turns stage objects into text lines and back. AddSO writes nine fields joined by '|': id, three
 * position values, rotation, size, direction, kind and a payload. Serialize joins those lines with
 * '&' after the background id and '#', and Deserialize splits them again without looking inside a
 * line. Lines are read only on demand, by KindOf, SetSOData and GetAvatarFromSring, so one bad
 * line does not stop the keyframe from loading. The writer's field order and the readers' indexes
 * must change together.
 */
#include "film/scene_data.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "records/so_data.h"
#include "records/text.h"

namespace {

// Seven digits do not tell every float apart, so a value read back can differ slightly from the
// one written.
constexpr int kSignificant = 7;

}  // namespace

void SceneData::AppendFloat(std::string& out, float value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "Infinity" : "-Infinity";
    return;
  }
  if (value == 0.0f) {  // negative zero too
    out += '0';
    return;
  }
  // The exact decimal digits of the float, then rounded half away from zero at the seventh:
  // the same value always gives the same text, whatever the platform's printf does with ties.
  char buf[96];
  // The layout is one digit, a point, 40 more digits and the exponent, which fits well within the
  // buffer. The sign is left out here and added at the end.
  auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(std::fabs(value)),
                           std::chars_format::scientific, 40);
  const char* end = res.ptr;
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<size_t>(end - buf)));
  int exponent = 0;
  // from_chars does not accept a leading plus sign, so it is stepped over; a minus sign is read as
  // part of the number.
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
  char digits[kSignificant + 1];
  digits[0] = buf[0];
  // buf[1] is the decimal point, so digits two to seven start at buf[2] and the eighth, which
  // decides the rounding, is at buf[8].
  std::memcpy(digits + 1, buf + 2, kSignificant - 1);
  if (buf[2 + kSignificant - 1] >= '5') {
    // The carry runs left through nines: 1299999 rounds up to 1300000.
    int i = kSignificant - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';  // 9999999.5 -> 1000000, one decade up
      ++exponent;
    }
  }
  // Trailing zeros are dropped but one digit is kept, so 100 is held as "1" with exponent 2.
  int count = kSignificant;
  while (count > 1 && digits[count - 1] == '0') --count;

  if (value < 0) out += '-';
  // 0.0001 has exponent -4 and stays plain, while 0.00001 becomes "1E-05"; 1000000 stays plain and
  // 10000000 becomes "1E+07".
  if (exponent <= -5 || exponent >= kSignificant) {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out.append(digits + 1, static_cast<size_t>(count - 1));
    }
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // The exponent is written with at least two digits.
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return;
  }
  // For 0.05 the exponent is -2, which gives one zero after the point and then the digit 5.
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(digits, static_cast<size_t>(count));
    return;
  }
  // 1234.5 has exponent 3, so four digits go before the point and the remaining 5 after it. For
  // 100 the two places beyond the kept digit are filled with zeros.
  const int integerDigits = exponent + 1;
  for (int i = 0; i < integerDigits; ++i) out += i < count ? digits[i] : '0';
  if (count > integerDigits) {
    out += '.';
    out.append(digits + integerDigits, static_cast<size_t>(count - integerDigits));
  }
}

std::string SceneData::FormatFloat(float value) {
  std::string out;
  AppendFloat(out, value);
  return out;
}

bool SceneData::ParseFloat(std::string_view text, float* out) {
  if (text == "NaN") {
    *out = std::nanf("");
    return true;
  }
  if (text == "Infinity" || text == "-Infinity") {
    *out = text[0] == '-' ? -INFINITY : INFINITY;
    return true;
  }
  if (text.empty()) return false;
  // from_chars would also take "inf" and "nan" spellings; the writer never makes those.
  const char first = text[0] == '-' ? (text.size() > 1 ? text[1] : '\0') : text[0];
  if (!(first >= '0' && first <= '9') && first != '.') return false;
  float v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // Trailing characters and values out of a float's range are refused, and *out is written only
  // after this check.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
  *out = v;
  return true;
}

void SceneData::AddSO(const SOData& record, std::string_view customizerData) {
  // The list may still be absent if neither Init nor Reset has run.
  if (!all) all.emplace();
  std::string line;
  line.reserve(96 + customizerData.size() + record.itemName.size());
  line += std::to_string(record.id);
  // With id 3, position (1, 0, 2.5), rotation 0, size 1, facing right and item "chair", the line
  // becomes "3|1|0|2.5|0|1|False|o|chair".
  for (float f : {record.pos.x, record.pos.y, record.pos.z, record.rot, record.size}) {
    line += stringSeparator;
    AppendFloat(line, f);
  }
  line += stringSeparator;
  line += record.goLeft ? "True" : "False";
  line += stringSeparator;
  if (dynamic_cast<const SOAvatarData*>(&record)) {
    line += 'a';
    line += stringSeparator;
    line += customizerData;
  } else {
    line += 'o';
    line += stringSeparator;
    line += record.itemName;
    // An input object carries its own text after the item name, as "name*text", within the same
    // ninth field.
    if (dynamic_cast<const SOInputData*>(&record)) {
      line += stringCustomizerSeparator;
      line += record.customizationSerialized;
    }
  }
  all->push_back(std::move(line));
}

std::string SceneData::Serialize() const {
  std::string text = std::to_string(bgID);
  text += serialSeparator;
  if (!all) return text;
  bool first = true;
  for (const std::string& line : *all) {
    if (!first) text += soSeparator;
    text += line;
    first = false;
  }
  return text;
}

bool SceneData::Deserialize(std::string_view text) {
  const auto pieces = SplitText(text, serialSeparator);
  int id = 0;
  if (!ParseStoredInt(pieces[0], &id)) return false;
  // Lines are collected aside and assigned once the id has parsed. A text with no lines leaves an
  // empty list, not an absent one.
  std::vector<std::string> lines;
  if (pieces.size() > 1) {
    for (std::string_view line : SplitText(pieces[1], soSeparator))
      if (!line.empty()) lines.emplace_back(line);
  }
  bgID = id;
  all = std::move(lines);
  return true;
}

std::string_view SceneData::KindOf(std::string_view line) {
  const auto fields = SplitText(line, stringSeparator);
  return fields.size() < 9 ? std::string_view() : fields[7];
}

bool SceneData::SetSOData(std::string_view line, SOData& record) {
  const auto fields = SplitText(line, stringSeparator);
  if (fields.size() < 9) return false;
  int id = 0;
  // All numbers are parsed before the record is touched, in the order AddSO wrote them: x, y, z,
  // rotation, size. Direction and kind are left to the caller.
  float v[5];
  if (!ParseStoredInt(fields[0], &id)) return false;
  for (int i = 0; i < 5; ++i)
    if (!ParseFloat(fields[static_cast<size_t>(i) + 1], &v[i])) return false;
  record.id = id;
  record.pos = engine::Vec3(v[0], v[1], v[2]);
  record.rot = v[3];
  record.size = v[4];
  // For an avatar line this is the customization string, so GetAvatarFromSring ends up with it in
  // both itemName and customizationSerialized.
  record.itemName = std::string(fields[8]);
  return true;
}

std::shared_ptr<SOAvatarData> SceneData::GetAvatarFromSring(std::string_view line) {
  const auto fields = SplitText(line, stringSeparator);
  if (fields.size() < 9 || fields[7] != "a") return nullptr;
  auto avatar = std::make_shared<SOAvatarData>();
  avatar->customizationSerialized = std::string(fields[8]);
  // Only the exact text "False" faces right.
  avatar->goLeft = fields[6] != "False";
  if (!SetSOData(line, *avatar)) return nullptr;
  return avatar;
}
