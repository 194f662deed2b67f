// Items: the app-wide lists of actions, expressions, props, backgrounds, preset characters and
// the end sign, looked up by id.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "records/categories.h"
#include "records/so_data.h"

class Items : public engine::Component {
 public:
  std::vector<std::shared_ptr<SOActionData>> actions;
  std::vector<std::shared_ptr<SOExpData>> expressions;
  // Empty from creation until the catalogue has loaded (not cleared at Start, so a catalogue
  // that answers within the first frame is kept).
  std::vector<std::shared_ptr<SOIconData>> stickers;
  std::vector<std::shared_ptr<SOBGData>> backgrounds;
  std::vector<std::shared_ptr<SOAvatarData>> avatars;
  std::shared_ptr<SOIconData> finItem;
  // Reads the shipped lists from `dataDir` (actions.json, expressions.json, avatars.json,
  // fin.json). A missing file gives an empty list (logged); a malformed entry is skipped.
  // The records come without their pictures: each is loaded when something first shows it
  // (LoadIcon); a missing picture is an empty one.
  void LoadConfigured(const std::filesystem::path& dataDir);

  std::shared_ptr<SOBGData> GetBackground(int id) const;
  std::shared_ptr<SOIconData> GetObject(int id) const;
  std::shared_ptr<SOActionData> GetAction(int id) const;
  std::shared_ptr<SOExpData> GetExpression(int id) const;

  // Builds the prop and background records of every catalogue, active or not, then raises
  // AllLoaded. The two lists are rebuilt on each call, so a pack that loads later does not
  // leave every prop in the palettes twice. The records come without pictures (LoadIcon).
  void AddItems(const std::vector<Categories>& categories);
  // AddItems with the catalogues that ship with the app (assets/data/catalogue.json), so the
  // palettes are full before, or without, the backend's answer. False when the file is unusable.
  bool AddShippedItems(const std::filesystem::path& file);
};
