/*
 * Builds small zip packs in a temporary folder and follows them through the bundle manager, from
 * the address given to AddBundle to the sprites on a dressed figure. The AssetPacks fixture writes
 * pack1 and joins the manager, the app state and the customizer; its Load adds a pack and then
 * steps the engine, because the loading happens in that step. A refused or unreadable pack is
 * recognised by an empty bundlesData, an unchanged refreshes counter and the lines LogCapture
 * counts in the debug log. Loading single pictures from disk through TextureUtils is tested apart,
 * without the fixture.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "app/data.h"
#include "backend/asset_bundles_manager.h"
#include "backend/texture_utils.h"
#include "customization/customization_managers.h"
#include "dressing_fixture.h"
#include "engine/image.h"
#include "engine/node.h"
#include "platform/log.h"

using dressing_test::DressingFixture;

namespace {

namespace fs = std::filesystem;

using dressing_test::TempDir;

std::vector<uint8_t> Png(int w, int h, engine::Rgba8 fill) { return engine::Image(w, h, fill).EncodePng(); }

// Writes a zip with the given entries (name -> bytes).
void WriteZip(const fs::path& file, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
  int err = 0;
  // ZIP_TRUNCATE discards an existing archive of that name, so the file holds just the given
  // entries.
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_TRUE(z);
  for (const auto& [name, bytes] : entries) {
    // The last argument 0 leaves the buffer with the caller: libzip reads it only in zip_close, so
    // the entries must stay alive until then.
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    ASSERT_TRUE(src);
    ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
  }
  // The archive is written to disk here, so this is where a write error shows up.
  ASSERT_EQ(zip_close(z), 0);
}

// Lines of the debug log written while alive that contain `needle`.
class LogCapture {
 public:
  // The log is opened through a static call rather than an object, so keep one capture alive at a
  // time.
  explicit LogCapture(const fs::path& file) : file_(file) { platform::Log::Open(file_); }
  ~LogCapture() { platform::Log::Close(); }
  int Count(const std::string& needle) {
    // Closed before reading so that what was written so far is in the file, then opened again so
    // later lines are still caught and the destructor has a log to close.
    platform::Log::Close();
    std::ifstream in(file_);
    int n = 0;
    // Adds one per matching line, however often the needle occurs in it.
    for (std::string line; std::getline(in, line);) n += line.find(needle) != std::string::npos;
    platform::Log::Open(file_);
    return n;
  }

 private:
  fs::path file_;
};

const char* kHairA = "assets/update_assets/pack1/customization/hair/girl_hair_20_a_hair.png";

}  // namespace

class AssetPacks : public DressingFixture {
 protected:
  void SetUp() override {
    // Comes first because app and customizer, used below, are created there.
    DressingFixture::SetUp();
    fs::create_directories(dir.path() / "packs");
    hairPng = Png(4, 3, {255, 255, 255, 255});
    // Two entries follow the naming of clothing pieces and two do not, so the tests can tell which
    // ones reach the item list. The pack file itself has no extension.
    WriteZip(dir.path() / "packs" / "pack1",
             {{kHairA, hairPng},
              {"assets/update_assets/pack1/customization/hair/girl_hair_20_c_notint.png", Png(2, 2, {9, 9, 9, 255})},
              {"assets/update_assets/pack1/objects/kite.png", Png(8, 8, {255, 0, 0, 255})},
              {"assets/update_assets/pack1/readme.txt", {'h', 'i'}}});
    packs = app->AddComponent<AssetBundlesManager>();
    // Relative addresses such as "packs/" are resolved against this folder.
    packs->dataPath = dir.path();
    // Dressing finds pack pictures through the app state, as in the app.
    app->AddComponent<Data>(Data::Config{})->packSprites = packs;
    // Connected before any pack is added, so the pieces of a pack loaded later reach the
    // customizer's list.
    ConnectAssetPacks(*packs, *customizer);
    packs->refreshItems = [this] { ++refreshes; };
  }
  // Loading runs as a timed step.
  void Load(const std::string& url, const std::string& name) {
    packs->AddBundle(url, name);
    engine.Step(1.0 / 60.0);
  }

  // Destroyed after TearDown has run, so the folder still exists while the nodes are being torn
  // down.
  TempDir dir;
  std::vector<uint8_t> hairPng;
  AssetBundlesManager* packs = nullptr;
  int refreshes = 0;
};

TEST_F(AssetPacks, RoundTripFromZipToADressedAvatar) {
  const size_t before = customizer->all.size();
  Load("packs/", "pack1");
  ASSERT_EQ(packs->bundlesData.size(), 1u);
  EXPECT_EQ(packs->bundlesData[0].name, "pack1");
  EXPECT_EQ(packs->bundlesData[0].url, "file://" + (dir.path() / "packs" / "pack1").string());
  EXPECT_EQ(refreshes, 1);
  auto bundle = packs->GetBundle("pack1");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->GetAllAssetNames().size(), 4u);
  EXPECT_FALSE(packs->GetBundle("pack2"));

  // The two hair pieces joined the item list (readme and kite do not follow the grammar).
  ASSERT_EQ(customizer->all.size(), before + 2);
  // Both pieces carry the number 20 in their names, so one id returns the pair.
  auto hair = customizer->GetAllDataOf("hair", 20, sexs::GIRL);
  ASSERT_EQ(hair.size(), 2u);
  EXPECT_EQ(hair[0]->bundleName, "pack1");

  // Names are looked up without regard to case; the picture decodes at its own size.
  EXPECT_TRUE(bundle->Contains("ASSETS/update_assets/PACK1/customization/hair/girl_hair_20_A_hair.png"));
  auto bytes = bundle->ReadAsset(kHairA);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, hairPng);
  auto kite = packs->LoadSprite("pack1", "assets/update_assets/pack1/objects/Kite.PNG");
  ASSERT_TRUE(kite);
  EXPECT_EQ(kite->Width(), 8);
  // Compares pointers: the spellings Kite.PNG and kite.png must lead to the same sprite object.
  EXPECT_EQ(packs->LoadSprite("pack1", "assets/update_assets/pack1/objects/kite.png"), kite);  // decoded once
  // An entry that exists but is no picture gives null, just like a name the pack does not have.
  EXPECT_FALSE(packs->LoadSprite("pack1", "assets/update_assets/pack1/readme.txt"));
  EXPECT_FALSE(packs->LoadSprite("pack1", "assets/update_assets/pack1/objects/none.png"));

  // The dresser reads pack pieces through the store: the letter comes lower case from the pack.
  AvatarCustomizer* d = MakeFigure(sexs::GIRL, 2);
  // The 2 matches the id given to MakeFigure, which has already run a frame so that the figure is
  // listening.
  Events::OnCustomize.Invoke(2, hair);
  ASSERT_TRUE(d->hairOver->Sprite());
  // Width 4 identifies the 4x3 picture of piece a; piece c is only 2 wide.
  EXPECT_EQ(d->hairOver->Sprite()->Width(), 4);
  ASSERT_TRUE(d->hairShades->Sprite());
  EXPECT_FALSE(d->hairUnder->IsEnabled());
  // Colour index 3 must tint hairOver from the hair palette, while the notint piece stays plain
  // white.
  Events::OnColorize.Invoke(2, hair, 3);
  EXPECT_EQ(d->hairOver->color, Palette("hair")->colors[3]);
  EXPECT_EQ(d->hairShades->color, (engine::Color{1, 1, 1, 1}));  // notint from a pack too
}

TEST_F(AssetPacks, HostileAddressesAreRefused) {
  const struct {
    const char* url;
    const char* name;
  } cases[] = {{"../", "pack1"},
               {"packs/../../", "pack1"},
               {"packs/", ".."},
               {"/", "etc/passwd"},
               {"/tmp/", "pack1"},
               {"http://example.invalid/", "pack1"},
               {"https:", "//example.invalid/pack1"},
               {"file:///", "etc/passwd"},
               {"file:", "/etc/passwd"},
               {"C:", "pack1"},
               {"packs\\", "pack1"},
               {"packs/", ""}};
  LogCapture log(dir.path() / "log.txt");
  // Some cases split the scheme or root between url and name ("https:" with
  // "//example.invalid/pack1"), so the check has to hold for the two joined together. Each pair is
  // tried twice: directly for the reason, then through Load to see that nothing is added.
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(AssetBundlesManager::ResolvePackAddress(dir.path(), c.url, c.name, &why)) << c.url << c.name;
    EXPECT_FALSE(why.empty());
    Load(c.url, c.name);
  }
  // The zero byte is appended by hand because a string built from a literal would end in front of
  // it.
  std::string nul("packs/");
  nul.push_back('\0');
  EXPECT_FALSE(AssetBundlesManager::ResolvePackAddress(dir.path(), nul, "pack1"));
  EXPECT_TRUE(packs->bundlesData.empty());
  EXPECT_EQ(refreshes, 0);
  // One line per case: the direct ResolvePackAddress calls, including the one with the zero byte,
  // add none to the log.
  EXPECT_EQ(log.Count("refused"), static_cast<int>(std::size(cases)));

  // Plain relative addresses, with or without the local-file scheme, stay inside the folder.
  EXPECT_EQ(AssetBundlesManager::ResolvePackAddress(dir.path(), "packs/", "pack1"), dir.path() / "packs" / "pack1");
  EXPECT_EQ(AssetBundlesManager::ResolvePackAddress(dir.path(), "file:packs/", "pack1"), dir.path() / "packs" / "pack1");
  EXPECT_EQ(AssetBundlesManager::ResolvePackAddress(dir.path(), "", "pack1"), dir.path() / "pack1");
}

TEST_F(AssetPacks, UnreadablePacksAreSkipped) {
  {
    std::ofstream junk(dir.path() / "packs" / "junk", std::ios::binary);
    // Starts with the signature of a zip entry, so the first bytes look right but no archive
    // follows.
    junk << "PK\x03\x04 this is not really a zip";
  }
  // A real zip cut short: the central directory is gone.
  const fs::path good = dir.path() / "packs" / "pack1";
  const auto size = fs::file_size(good);
  fs::copy_file(good, dir.path() / "packs" / "cut");
  fs::resize_file(dir.path() / "packs" / "cut", size / 2);
  fs::create_directories(dir.path() / "packs" / "folder");
  LogCapture log(dir.path() / "log.txt");
  for (const char* name : {"junk", "cut", "missing", "folder"}) Load("packs/", name);
  EXPECT_EQ(log.Count("skipped, not readable"), 4);
  EXPECT_TRUE(packs->bundlesData.empty());
  EXPECT_EQ(refreshes, 0);
  // A good pack still loads after four failures, so a skipped one does not block those after it.
  Load("packs/", "pack1");
  EXPECT_EQ(packs->bundlesData.size(), 1u);
}

TEST_F(AssetPacks, AnEntryLargerThanTheCapIsNotInflated) {
  // One byte over the cap, the smallest size that must be refused; zeros compress so well that the
  // zip stays small.
  std::vector<uint8_t> big(AssetBundle::kMaxAssetBytes + 1, 0);
  WriteZip(dir.path() / "packs" / "big", {{"assets/update_assets/big/objects/huge.png", big}});
  Load("packs/", "big");
  auto bundle = packs->GetBundle("big");
  // The pack itself opens normally; the size limit applies to the single entry when it is read.
  ASSERT_TRUE(bundle);
  std::string error;
  EXPECT_FALSE(bundle->ReadAsset("assets/update_assets/big/objects/huge.png", &error));
  EXPECT_NE(error.find("larger"), std::string::npos);
  EXPECT_FALSE(bundle->LoadSprite("assets/update_assets/big/objects/huge.png"));
}

TEST(TextureUtilsLoadLocal, MissingCorruptAndGoodFiles) {
  TempDir dir;
  const fs::path png = dir.path() / "thumb.png";
  ASSERT_TRUE(engine::Image(5, 7, {1, 2, 3, 255}).SavePng(png.string()));
  auto texture = TextureUtils::LoadLocal(png.string());
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Width(), 5);
  EXPECT_EQ(texture->Height(), 7);
  // Passing a null texture as the second argument must still return a loaded one.
  EXPECT_TRUE(TextureUtils::LoadLocal(png.string(), engine::TexturePtr()));
  {
    std::ofstream bad(dir.path() / "bad.png", std::ios::binary);
    // Has the first four bytes of the PNG signature but not the rest, so the file exists and
    // decoding fails.
    bad << "\x89PNG garbage";
  }
  EXPECT_FALSE(TextureUtils::LoadLocal((dir.path() / "bad.png").string()));
  LogCapture log(dir.path() / "log.txt");
  EXPECT_FALSE(TextureUtils::LoadLocal((dir.path() / "none.png").string()));
  // The message must carry the full path, and appear once for the one missing file.
  EXPECT_EQ(log.Count("FILE NOT FOUND AT: " + (dir.path() / "none.png").string()), 1);
  EXPECT_FALSE(TextureUtils::LoadLocal(dir.path().string()));  // a folder is not a picture
}
