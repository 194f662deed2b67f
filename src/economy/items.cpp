/*
 * Reads the configured lists from JSON files and turns catalogue items into prop and background
 * records. The two sources are independent: LoadConfigured resets only the lists it reads, while
 * AddItems replaces only props and backgrounds and then raises AllLoaded. Records are shared
 * pointers, so a holder of an old one keeps it valid after a rebuild. Bad input costs a single
 * record or a single list and is logged.
 */
#include "economy/items.h"

#include <algorithm>
#include <cctype>

#include "app/events.h"
#include "platform/data_folder.h"
#include "platform/json.h"
#include "platform/log.h"

namespace {

// Both failures give nullopt, which leaves the caller's already cleared list empty. `wantArray` is
// true for the lists and false for the end sign, whose file is a single object.
std::optional<platform::Json> ReadList(const std::filesystem::path& file, bool wantArray) {
  std::string error;
  auto text = platform::ReadFile(file, &error);
  if (!text) {
    platform::Log::Warning("Items: " + file.string() + " not read (" + error + "); the list stays empty");
    return std::nullopt;
  }
  auto json = platform::ParseJson(*text, &error);
  if (!json || (wantArray ? !json->is_array() : !json->is_object())) {
    platform::Log::Warning("Items: " + file.string() + " is malformed; the list stays empty");
    return std::nullopt;
  }
  return json;
}

// The fields every record shares; false when a present field has the wrong type.
bool ReadCommon(const platform::Json& j, SOData& r) {
  r.itemName = platform::GetString(j, "itemName");
  r.id = static_cast<int>(platform::GetInt(j, "id", 0));
  r.goLeft = platform::GetBool(j, "goLeft", false);
  r.customizationSerialized = platform::GetString(j, "customizationSerialized");
  // An absent size, rot or pos keeps the record's default, but one of the wrong type rejects the
  // whole record: a pos of [1, 2] or [1, 2, "3"] returns false. The record may be half filled by
  // then, so callers drop it.
  if (const auto* v = platform::GetMember(j, "size")) {
    if (!v->is_number()) return false;
    r.size = v->get<float>();
  }
  if (const auto* v = platform::GetMember(j, "rot")) {
    if (!v->is_number()) return false;
    r.rot = v->get<float>();
  }
  if (const auto* p = platform::GetMember(j, "pos")) {
    if (!p->is_array() || p->size() != 3 ||
        !std::all_of(p->begin(), p->end(), [](const platform::Json& x) { return x.is_number(); }))
      return false;
    r.pos = engine::Vec3((*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>());
  }
  return true;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char can hold, hence the unsigned
  // char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

template <class T>
std::shared_ptr<T> FirstWithId(const std::vector<std::shared_ptr<T>>& list, int id) {
  // A linear search: with duplicate ids the earliest record wins, and an id that none has gives
  // null.
  for (const auto& r : list)
    if (r && r->id == id) return r;
  return nullptr;
}

}  // namespace

void Items::LoadConfigured(const std::filesystem::path& dataDir) {
  // Cleared before reading, so a second call does not double the lists and a file that fails
  // leaves no old records.
  actions.clear();
  expressions.clear();
  avatars.clear();
  finItem.reset();

  if (auto list = ReadList(dataDir / "expressions.json", true)) {
    for (const auto& j : *list) {
      auto e = std::make_shared<SOExpData>();
      if (!j.is_object() || !ReadCommon(j, *e)) {
        platform::Log::Warning("Items: skipped a malformed expression");
        continue;
      }
      // The default is built from itemName, which ReadCommon has just filled: an itemName of
      // "smile" without a clip gives "head/smile".
      e->clip = platform::GetString(j, "clip", "head/" + e->itemName);
      e->iconPath = platform::GetString(j, "icon");
      expressions.push_back(std::move(e));
    }
  }
  if (auto list = ReadList(dataDir / "actions.json", true)) {
    for (const auto& j : *list) {
      auto a = std::make_shared<SOActionData>();
      SOActionData::types type{};
      // The order matters: ReadCommon looks up members, so non-objects are turned away first. An
      // unknown type name drops the action, as there is no default type.
      if (!j.is_object() || !ReadCommon(j, *a) ||
          !SOActionData::TypeFromName(platform::GetString(j, "type"), &type)) {
        platform::Log::Warning("Items: skipped a malformed action");
        continue;
      }
      a->type = type;
      a->expressionID = static_cast<int>(platform::GetInt(j, "expressionID", 0));
      // The default clip comes from the type's name in lower case, so a type named "Walk" would
      // give "body/walk".
      a->clip = platform::GetString(j, "clip", "body/" + Lower(SOActionData::TypeName(type)));
      a->iconPath = platform::GetString(j, "icon");
      actions.push_back(std::move(a));
    }
  }
  // Written by the art side; absent until the presets are drawn.
  if (std::filesystem::exists(dataDir / "avatars.json")) {
    if (auto list = ReadList(dataDir / "avatars.json", true)) {
      for (const auto& j : *list) {
        auto a = std::make_shared<SOAvatarData>();
        if (!j.is_object() || !ReadCommon(j, *a)) {
          platform::Log::Warning("Items: skipped a malformed preset character");
          continue;
        }
        a->iconPath = platform::GetString(j, "icon");
        avatars.push_back(std::move(a));
      }
    }
  }
  if (auto fin = ReadList(dataDir / "fin.json", false)) {
    auto f = std::make_shared<SOIconData>();
    if (ReadCommon(*fin, *f)) {
      finItem = std::move(f);  // its picture comes when a palette or the stage draws it
    } else {
      platform::Log::Warning("Items: the end sign record is malformed");
    }
  }
}

std::shared_ptr<SOBGData> Items::GetBackground(int id) const { return FirstWithId(backgrounds, id); }
std::shared_ptr<SOIconData> Items::GetObject(int id) const { return FirstWithId(stickers, id); }
std::shared_ptr<SOActionData> Items::GetAction(int id) const { return FirstWithId(actions, id); }
std::shared_ptr<SOExpData> Items::GetExpression(int id) const { return FirstWithId(expressions, id); }

void Items::AddItems(const std::vector<Categories>& categories) {
  // Built aside and moved in at the end, so the members keep the old lists until both new ones are
  // complete.
  std::vector<std::shared_ptr<SOIconData>> props;
  std::vector<std::shared_ptr<SOBGData>> bgs;
  for (const Categories& catalogue : categories) {
    if (catalogue.objects) {
      for (const auto& item : *catalogue.objects) {
        if (!item) continue;
        auto r = std::make_shared<SOIconData>();
        // The record shares the catalogue's item instead of copying it, so a change to the item
        // shows in both.
        r->itemData = item;
        r->itemName = "objects/" + item->partName;
        props.push_back(std::move(r));
      }
    }
    if (catalogue.backgrounds) {
      for (const auto& item : *catalogue.backgrounds) {
        if (!item) continue;
        auto r = std::make_shared<SOBGData>();
        r->itemData = item;
        r->id = item->id;
        // The capital B matters where file names are case-sensitive; UIBuyItems::PicturePath uses
        // the same folder for packaged backgrounds.
        r->itemName = "Backgrounds/" + item->partName;
        bgs.push_back(std::move(r));
      }
    }
  }
  stickers = std::move(props);
  backgrounds = std::move(bgs);
  // Raised last, so listeners that read the lists find the new ones.
  Events::AllLoaded.Invoke();
}
