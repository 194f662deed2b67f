// The shipped art against the rules the code relies on: file names, palettes, model pictures
// and the nodes the clips address. A failure names the file to fix in the art generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "dressing_fixture.h"
#include "engine/animator.h"
#include "engine/node.h"
#include "platform/json.h"
#include "records/so_data.h"

using dressing_test::DressingFixture;
using dressing_test::kAssets;

namespace {

namespace fs = std::filesystem;

// The loop runs one step past the last character so that the final part is stored too. Empty parts
// are kept, and an empty string gives one empty part, so parts[0] can be read without a size
// check.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == sep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// Digits only: an empty string, a sign or a space makes it false.
bool IsNumber(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The letters each art kind uses, as the layer table gives them.
const std::map<std::string, std::string> kLetters = {
    {"hair", "ABCD"}, {"dress", "ABCD"}, {"pants", "ABC"}, {"shoe", "AB"},
    {"hat", "AB"},    {"glasses", "A"},  {"accesories", "A"}};

// Walks the node tree depth first, parent before children, and adds to out without clearing it.
// Nodes without a picture are passed over.
void CollectSprites(const AvatarModel::NodeSpec& n, std::vector<std::string>& out) {
  if (!n.sprite.empty()) out.push_back(n.sprite);
  for (const auto& c : n.children) CollectSprites(c, out);
}

}  // namespace

// Sorts the files of a kind's folder into button pictures (two parts) and garment pieces (five
// parts), noting kind and id in one set for each. The sets must be equal at the end, so a garment
// without a button picture fails just as a picture without a garment does.
TEST(Art, EveryGarmentFileNameFollowsTheGrammarAndNamesAPalette) {
  ColorsManager colors;
  ASSERT_GT(colors.LoadFolder(kAssets + "/palettes"), 0);
  std::set<std::string> garments, pictures;
  int pieces = 0;
  for (const auto& [kind, letters] : kLetters) {
    const fs::path folder = fs::path(kAssets) / "customization" / "all" / kind;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string file = entry.path().filename().string();
      // Cut at the first dot, as the name parser does, while extension() below looks at the last
      // one.
      const std::string stem = file.substr(0, file.find('.'));
      const auto parts = Split(stem, '_');
      SCOPED_TRACE(kind + "/" + file);
      EXPECT_TRUE(entry.path().extension() == ".svg" || entry.path().extension() == ".png");
      EXPECT_TRUE(parts[0] == "girl" || parts[0] == "boy" || parts[0] == "bi") << "sex word";
      if (parts.size() == 2) {  // the garment's picture for the item buttons: <sex>_<id>
        EXPECT_TRUE(IsNumber(parts[1]));
        // The key leaves out the sex word, so hat 7 is "hat_7" whichever sex its files name. Being
        // a set, it also counts the several pieces of a garment once.
        pictures.insert(kind + "_" + parts[1]);
        continue;
      }
      // Has to be an ASSERT: parts[2] and parts[3] are read below.
      ASSERT_EQ(parts.size(), 5u) << "neither a piece nor a button picture";
      auto item = Customizer::SetCustomDataItem(file);
      ASSERT_TRUE(item);
      ++pieces;
      EXPECT_EQ(item->cloth, kind);
      EXPECT_TRUE(IsNumber(parts[2]));
      EXPECT_EQ(parts[3].size(), 1u);
      EXPECT_NE(letters.find(parts[3]), std::string::npos) << "letter " << parts[3];
      // "notint" is the one palette word that needs no palette file, since such a piece keeps its
      // own colours.
      EXPECT_TRUE(item->colorPallete == "notint" || colors.GetPallete(item->colorPallete))
          << "palette " << item->colorPallete;
      garments.insert(kind + "_" + parts[2]);
    }
  }
  // Keeps the comparison below from passing on two empty sets.
  EXPECT_GT(pieces, 50);
  EXPECT_EQ(garments, pictures) << "every garment has a button picture and every picture a garment";
}

TEST(Art, EveryPictureTheModelsNameExists) {
  engine::Resources res(kAssets);
  for (sexs sex : {sexs::GIRL, sexs::BOY}) {
    std::string error;
    auto model = AvatarModel::Load(kAssets + (sex == sexs::BOY ? "/models/boy.json" : "/models/girl.json"), error);
    ASSERT_TRUE(model) << error;
    std::vector<std::string> sprites;
    CollectSprites(model->root, sprites);
    // A lower bound, so that a model whose nodes carry no pictures cannot pass by giving the loop
    // nothing to check.
    EXPECT_GT(sprites.size(), 20u);
    for (const auto& s : sprites) EXPECT_TRUE(res.Resolve(s)) << model->name << ": " << s;
  }
}

class ArtClips : public DressingFixture {};

// A clip finds its nodes by path, and both sexes share the clips, so a node renamed in just one
// model breaks here. The figures are built in the fixture's engine to look the paths up on real
// nodes.
TEST_F(ArtClips, EveryShippedClipLoadsAndNamesOnlyNodesBothModelsHave) {
  std::vector<std::string> errors;
  const AvatarClips clips = AvatarClips::LoadFolder(kAssets, &errors);
  // The message is only evaluated on failure, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // One body clip per action type at least; which states the lists use is checked below.
  EXPECT_GE(clips.body.size(), static_cast<size_t>(SOActionData::kTypeCount));
  EXPECT_FALSE(clips.head.empty());
  engine::Resources res(kAssets);
  for (sexs sex : {sexs::GIRL, sexs::BOY}) {
    auto model = AvatarModel::Shipped(sex);
    ASSERT_TRUE(model);
    engine::Node* root = model->Instantiate(engine, nullptr, engine::Resources::Default());
    // Head clips give their paths from the head node, body clips from the model's root; the table
    // below pairs each set with its starting node.
    engine::Node* head = root->Find("body/torso/head");
    ASSERT_TRUE(head) << model->name;
    const struct {
      const std::map<std::string, std::shared_ptr<const engine::AnimationClip>>* clips;
      engine::Node* animated;
    } sets[] = {{&clips.body, root}, {&clips.head, head}};
    for (const auto& set : sets)
      for (const auto& [state, clip] : *set.clips)
        for (const auto& track : clip->tracks) {
          // An empty path is accepted without a lookup, as it names no node below the animated
          // one.
          EXPECT_TRUE(track.path.empty() || set.animated->Find(track.path))
              << model->name << " " << state << ": no node " << track.path;
          // Picture names are looked up for Sprite tracks alone; keys of other tracks are not
          // checked for one.
          if (track.property != engine::AnimationClip::Property::Sprite) continue;
          for (const auto& key : track.keys)
            EXPECT_TRUE(res.Resolve(key.sprite)) << state << ": no picture " << key.sprite;
        }
  }
}

TEST_F(ArtClips, EveryActionAndExpressionNamesAStateOfTheFigure) {
  AvatarCustomizer* d = MakeFigure(sexs::GIRL, 1);
  auto* body = d->GetNode()->GetComponentInChildren<engine::Animator>();
  // The model hangs under the figure's node by its own name, hence the leading "girl". The head
  // has a separate Animator, so a face can change while the body plays something else.
  auto* face = d->GetNode()->Find("girl/body/torso/head")->GetComponent<engine::Animator>();
  ASSERT_TRUE(body && face);
  // Checked by name because the loop below covers only the states that the two lists mention.
  for (const char* plain : {"idle", "walk", "run"}) EXPECT_TRUE(body->HasState(plain)) << plain;
  EXPECT_TRUE(face->HasState("idle"));
  const struct {
    const char* file;
    engine::Animator* animator;
  } lists[] = {{"actions.json", body}, {"expressions.json", face}};
  for (const auto& list : lists) {
    std::ifstream in(kAssets + "/data/" + list.file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto json = platform::ParseJson(text);
    // A file that cannot be opened leaves the text empty, which is no JSON array, so it fails here
    // too.
    ASSERT_TRUE(json && json->is_array()) << list.file;
    EXPECT_FALSE(json->empty());
    for (const auto& entry : *json) {
      const std::string clip = platform::GetString(entry, "clip");
      EXPECT_TRUE(list.animator->HasState(clip)) << list.file << ": " << clip;
    }
  }
}
