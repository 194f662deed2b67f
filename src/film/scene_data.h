// SceneData: one keyframe (background id + one text line per stage object) and its text format.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SOData;
struct SOAvatarData;

class SceneData {
 public:
  int bgID = 0;
  // One line per stage object; absent until the keyframe is first initialised or captured.
  std::optional<std::vector<std::string>> all;

  void Init() { all.emplace(); }
  void Reset() { all.emplace(); }

  // Appends the line of a record; `customizerData` is an avatar's customization string.
  void AddSO(const SOData& record, std::string_view customizerData);

  // "bgID#line&line"; a keyframe without lines (or without a list) is "bgID#".
  std::string Serialize() const;
  // Replaces bgID and the lines. False, with nothing changed, when the background id is not a
  // number (a hand-edited or half-written text).
  bool Deserialize(std::string_view text);
  SceneData Clone() const { return *this; }

  // An avatar line read into a fresh record; null for other kinds and for unreadable lines.
  static std::shared_ptr<SOAvatarData> GetAvatarFromSring(std::string_view line);
  // Fields 0-5 and 8 of a line into a record. Lines come from other users' films: fewer than
  // nine fields or a bad number gives false and leaves the record untouched.
  static bool SetSOData(std::string_view line, SOData& record);
  // Field 7 of a line ("a", "o", ...), empty when the line has fewer than nine fields.
  static std::string_view KindOf(std::string_view line);

  // Culture-invariant general format with 7 significant digits ("0.5", "100", "1E-05",
  // "1.234568E+07"); the same float always gives the same text, -0 gives "0".
  static std::string FormatFloat(float value);
  static void AppendFloat(std::string& out, float value);
  // Reads every form FormatFloat writes (and plain decimals); false on anything else.
  static bool ParseFloat(std::string_view text, float* out);

 private:
  static constexpr char stringSeparator = '|';
  static constexpr char stringCustomizerSeparator = '*';
  static constexpr char serialSeparator = '#';
  static constexpr char soSeparator = '&';
};
