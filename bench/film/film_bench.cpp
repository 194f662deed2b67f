// Keyframe text and device film saves, against a bare SQLite transaction of the same bytes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "film/scene_data.h"
#include "film/scenes_data.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "records/so_data.h"
#include "../../tests/platform/temp_dir.h"

namespace {

// Measures turning keyframes into text and back, and saving and loading a whole film, beside a
// plain SQLite transaction that writes comparable rows. Everything is built from one deterministic
// keyframe generator, so the film and the bare rows carry the same content. The film benchmarks
// share a fixture that wires a film component to a store in a temporary folder; the load benchmark
// has to save once before it has anything to read.
constexpr int kObjects = 50;
constexpr int kKeyframes = 25;

// 50 stage objects: every fifth an avatar, the rest props and a balloon, on uneven positions.
SceneData MakeKeyframe(int seed) {
  SceneData k;
  k.bgID = seed % 10;
  k.Init();
  for (int i = 0; i < kObjects; ++i) {
    // Unique over all keyframes: seed 1, i = 3 gives 53, and each seed covers its own block of 50.
    // No two objects share a value, so the positions differ.
    const float f = static_cast<float>(seed * kObjects + i);
    if (i % 5 == 0) {
      SOAvatarData a;
      // Avatars fall on i = 0, 5, ... 45, which gives ids 0 to 9.
      a.id = i / 5;
      a.pos = {f * 0.37f - 4.1f, f * -0.013f + 1.5f, f * 0.0021f};
      a.rot = f * 1.7f;
      a.size = 0.8f + (i % 7) * 0.05f;
      a.goLeft = (i % 2) == 0;
      k.AddSO(a, std::to_string(a.id) + "*3*g*hair:5:2*dress:12:1*pants:3:1*shoe:1:0*eyes:1:4*skinbasic:1:1*ex_2*");
    } else if (i % 5 == 1) {
      // Remainder 1 gives ten balloons with text; the other three remainders give thirty props.
      // Only avatars pass an outfit string to AddSO.
      SOInputData b;
      b.itemName = "objects/balloon_1";
      b.customizationSerialized = "Hola, ¿vamos a la playa?";
      b.pos = {f * 0.11f, f * 0.07f, 0.0f};
      k.AddSO(b, "");
    } else {
      SOIconData p;
      p.itemName = "objects/prop_" + std::to_string(i);
      p.pos = {f * 0.29f - 3.3f, f * 0.041f - 2.0f, f * -0.001f};
      p.rot = -f * 0.9f;
      p.size = 1.0f + (i % 3) * 0.25f;
      k.AddSO(p, "");
    }
  }
  return k;
}

// Building the keyframe is inside the loop, so the result includes MakeKeyframe as well as
// Serialize.
void BM_KeyframeSerialize(benchmark::State& state) {
  for (auto _ : state) {
    SceneData k = MakeKeyframe(1);
    benchmark::DoNotOptimize(k.Serialize());
  }
}
BENCHMARK(BM_KeyframeSerialize);

void BM_KeyframeRead(benchmark::State& state) {
  const std::string text = MakeKeyframe(1).Serialize();
  for (auto _ : state) {
    SceneData k;
    k.Deserialize(text);
    for (const std::string& line : *k.all) {
      // Each line is tried as an avatar first. The rest, balloons included, are read into
      // SOIconData.
      if (auto a = SceneData::GetAvatarFromSring(line)) {
        benchmark::DoNotOptimize(a);
      } else {
        SOIconData r;
        SceneData::SetSOData(line, r);
        benchmark::DoNotOptimize(r);
      }
    }
  }
}
BENCHMARK(BM_KeyframeRead);

// A film store on a real settings store in a temporary folder, holding one 25-keyframe film.
struct FilmFixture {
  // Declared first so it is destroyed last: the engine and then the store go away before the
  // folder they use.
  platform_test::TempDir dir;
  platform::SettingsStore store{dir.path() / "settings.db"};
  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  ScenesData* films = nullptr;

  FilmFixture() {
    platform::Log::SetLevel(platform::LogLevel::Warning);
    films = engine.CreateNode("app")->AddComponent<ScenesData>();
    // The store and folder are set before the engine's first step, so the component has them by
    // then.
    films->store = &store;
    films->dataFolder = dir.path() / "data";
    films->defaultThemeId = "default";
    engine.Step(0.016);
    films->StartNewStory("Banco");
    // Whatever scenes the new story came with are replaced by the 25 generated ones.
    films->scenes.clear();
    for (int n = 0; n < kKeyframes; ++n) films->scenes.push_back(MakeKeyframe(n));
    films->currentSceneId = 2;  // no thumbnail wait
  }
};

void BM_FilmSaveDevice(benchmark::State& state) {
  FilmFixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.films->SaveFilm());
}
BENCHMARK(BM_FilmSaveDevice)->Unit(benchmark::kMicrosecond);

void BM_FilmLoadDevice(benchmark::State& state) {
  FilmFixture f;
  // Puts the film on the device once, outside the timing, so each load finds it.
  f.films->SaveFilm();
  const std::string id = f.films->currentFDataID;
  for (auto _ : state) {
    f.films->LoadUserFilm(id);
    benchmark::DoNotOptimize(f.films->scenes.size());
  }
}
BENCHMARK(BM_FilmLoadDevice)->Unit(benchmark::kMicrosecond);

// The floor: the same keys and texts (already serialized) in one SQLite transaction on a file
// with the store's durability settings.
void BM_BareSqliteTransaction(benchmark::State& state) {
  platform_test::TempDir dir;
  sqlite3* db = nullptr;
  sqlite3_open((dir.path() / "bare.db").c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
               "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)", nullptr, nullptr, nullptr);
  std::vector<std::pair<std::string, std::string>> rows;
  // Serialized before the loop, so only the database work is timed. With the index row below, 26
  // rows are written each time.
  for (int n = 0; n < kKeyframes; ++n) rows.emplace_back(ScenesData::KeyframeKey("412", n), MakeKeyframe(n).Serialize());
  rows.emplace_back("Films_ids", "412#0#Banco#25|");
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1, &put, nullptr);
  for (auto _ : state) {
    // Takes the write lock at once and groups all rows, so they share one commit instead of paying
    // for one each.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const auto& [key, value] : rows) {
      // SQLITE_STATIC means SQLite makes no copy, so rows must stay unchanged while the statement
      // runs.
      sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_text(put, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
      sqlite3_step(put);
      // A statement must be reset before new values can be bound. The first pass inserts the rows;
      // later ones replace them.
      sqlite3_reset(put);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  // The statement goes first, because sqlite3_close refuses to close a connection that still has
  // one.
  sqlite3_finalize(put);
  sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteTransaction)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
