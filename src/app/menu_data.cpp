/*
 * Parses the menu file into four button lists, one ReadButtons call per list, and then turns two
 * of them around in Start. The reversal happens in place and once, so LoadFrom has to run before
 * Start; a later reload would leave those two lists in file order.
 */
#include "app/menu_data.h"

#include <algorithm>

#include "engine/resources.h"
#include "platform/data_folder.h"
#include "platform/json.h"
#include "platform/log.h"

namespace {

// False means only that the key holds something other than an array. A missing key is a valid
// empty list, and out is cleared first so that no earlier buttons remain in either case.
bool ReadButtons(const platform::Json& root, const char* key, std::vector<MenuData::ButtonData>& out) {
  out.clear();
  const platform::Json* list = platform::GetMember(root, key);
  if (!list) return true;
  if (!list->is_array()) return false;
  for (const auto& item : *list) {
    if (!item.is_object()) continue;
    MenuData::ButtonData b;
    b.iconPath = platform::GetString(item, "icon");
    const int64_t action = platform::GetInt(item, "menuAction", 0);
    const int64_t category = platform::GetInt(item, "category", 0);
    // The bounds are the last values of MenuActions and MenuCategories and must grow with them,
    // since the casts below check nothing. A button outside them is dropped alone; the rest of the
    // list is still read.
    if (action < 0 || action > 9 || category < 0 || category > 2) {
      platform::Log::Warning(std::string("MenuData: skipped a button of ") + key + " with an unknown action or category");
      continue;
    }
    b.menuAction = static_cast<MenuData::MenuActions>(action);
    b.category = static_cast<MenuData::MenuCategories>(category);
    // Anything but exactly four numbers leaves the default white.
    if (const platform::Json* c = platform::GetMember(item, "iconColor"); c && c->is_array() && c->size() == 4) {
      bool ok = std::all_of(c->begin(), c->end(), [](const platform::Json& v) { return v.is_number(); });
      if (ok) b.iconColor = {(*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>(), (*c)[3].get<float>()};
    }
    if (!b.iconPath.empty()) b.icon = engine::Resources::Default().LoadTexture(b.iconPath);
    out.push_back(std::move(b));
  }
  return true;
}

}  // namespace

bool MenuData::LoadFrom(const std::filesystem::path& file) {
  std::string error;
  auto text = platform::ReadFile(file, &error);
  std::optional<platform::Json> json;
  if (text) json = platform::ParseJson(*text, &error);
  if (!json || !json->is_object()) {
    platform::Log::Warning("MenuData: " + file.string() + " not usable (" + error + "); menus stay empty");
    main.clear(), sceneMenu.clear(), avatarMenu.clear(), closeMenu.clear();
    return false;
  }
  bool ok = ReadButtons(*json, "main", main);
  // The call stands to the left of && so that it runs even after an earlier list has failed; the
  // other way round, the remaining lists would keep their old content.
  ok = ReadButtons(*json, "sceneMenu", sceneMenu) && ok;
  ok = ReadButtons(*json, "avatarMenu", avatarMenu) && ok;
  ok = ReadButtons(*json, "closeMenu", closeMenu) && ok;
  if (!ok) platform::Log::Warning("MenuData: a list in " + file.string() + " is not an array");
  return ok;
}

void MenuData::Start() {
  // These two menus are laid out in the reverse of their configured order.
  std::reverse(sceneMenu.begin(), sceneMenu.end());
  std::reverse(avatarMenu.begin(), avatarMenu.end());
}
