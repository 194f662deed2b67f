// FirebaseAuthManager: keyframes and film records as the database keeps them in JSON.
#include "backend/backend_client.h"


using platform::Json;

Json FirebaseAuthManager::KeyframesToJson(const std::vector<SceneData>& sd) {
  Json list = Json::array();
  for (const SceneData& scene : sd) {
    Json element = Json::object();
    element["bgID"] = scene.bgID;
    // A scene without `all` and one with an empty `all` are both written as [], so the JSON text
    // no longer tells them apart.
    element["all"] = scene.all ? Json(*scene.all) : Json::array();
    list.push_back(std::move(element));
  }
  return list;
}

std::optional<std::vector<SceneData>> FirebaseAuthManager::KeyframesFromJson(const Json& json) {
  // The database hands a list back as an array, or as an object when its keys have gaps.
  auto elements = [](const Json& node) {
    // The pointers lead into `node`, so the result may be used only while the parsed tree is
    // alive.
    std::vector<const Json*> out;
    if (node.is_array()) {
      for (const auto& e : node) out.push_back(&e);
    } else if (node.is_object()) {
      for (const auto& [key, e] : node.items()) out.push_back(&e);
    }
    return out;
  };
  if (!json.is_array() && !json.is_object()) return std::nullopt;
  std::vector<SceneData> scenes;
  for (const Json* element : elements(json)) {
    // Null gaps in an array are skipped and later scenes move up: [a, null, b] gives two scenes,
    // with b at index 1.
    if (!element->is_object()) continue;
    SceneData scene;
    scene.bgID = static_cast<int>(platform::GetInt(*element, "bgID"));
    if (const Json* all = platform::GetMember(*element, "all")) {
      // Set before any line is read, so an `all` that is present but holds no strings becomes an
      // empty list, while a missing one leaves the optional unset.
      scene.all.emplace();
      for (const Json* line : elements(*all)) {
        if (line->is_string()) scene.all->push_back(line->get<std::string>());
      }
    }
    scenes.push_back(std::move(scene));
  }
  return scenes;
}

ScenesData::ServerFilmData FirebaseAuthManager::FilmRecordFromJson(const Json& json) {
  ScenesData::ServerFilmData fd;
  fd.thumb = platform::GetString(json, "thumb");
  fd.name = platform::GetString(json, "name");
  fd.userID = platform::GetString(json, "userID");
  fd.likes = static_cast<int>(platform::GetInt(json, "likes"));
  fd.speed = static_cast<int>(platform::GetInt(json, "speed"));
  return fd;
}

std::optional<FirebaseAuthManager::FilmRecords> FirebaseAuthManager::FilmRecordsFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  FilmRecords records;
  for (const auto& [key, value] : json.items()) {
    // One bad entry is dropped without failing the rest. An empty object therefore gives an empty
    // list; only an answer that is no object, null included, gives nothing, and callers that
    // accept null test for it first.
    if (!backend::IsValidKey(key) || !value.is_object()) continue;
    records.emplace_back(key, FilmRecordFromJson(value));
  }
  return records;
}
