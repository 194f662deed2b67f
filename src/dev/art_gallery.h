// ArtGallery: the "gallery" scene, both avatar models dressed in several outfits playing each
// action, then the props and the backgrounds, for judging the art without the editor.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Camera;
class Engine;
class Node;
class SceneManager;
class Text;
}  // namespace engine

class AvatarCustomizer;
class ColorsManager;
class Customizer;
class Items;

// Pages: girls' outfits, boys' outfits, every expression, props at the common scale (a girl
// beside them for size), every background, then each background as a stage with both models and a few props.
// A tap or the right arrow turns the page, the left arrow goes back, space plays the next
// action; on outfit and stage pages the action also changes every `actionSeconds`.
class ArtGallery : public engine::Component {
 public:
  enum class PageKind { GIRLS, BOYS, FACES, PROPS, BACKGROUNDS, STAGE };
  struct Page {
    PageKind kind = PageKind::GIRLS;
    std::string title;
    std::string background;  // resource path, stage pages only
  };

  static constexpr int kOutfitsPerPage = 5;
  // Figures in events use ids from here on, away from the stage's preset ids.
  static constexpr int kFirstFigureId = 10000;

  float actionSeconds = 2.5f;
  // Set by the scene builder.
  ColorsManager* colors = nullptr;
  Customizer* customizer = nullptr;
  Items* items = nullptr;
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::Text> title;

  // Reads the prop and background lists from the resources' folders and builds the pages.
  void BuildPages();
  void ShowPage(int index);
  void NextPage() { ShowPage(currentPage_ + 1); }
  void PreviousPage() { ShowPage(currentPage_ - 1); }
  // Plays the action with that index (wrapping) on every figure of the page, with the
  // action's own expression on the head.
  void PlayAction(int index);

  const std::vector<Page>& Pages() const { return pages_; }
  int CurrentPage() const { return currentPage_; }
  int CurrentAction() const { return currentAction_; }
  std::vector<AvatarCustomizer*> Figures() const;
  // Dresses a figure in outfit number `outfit` of its sex, from the item list.
  void DressOutfit(AvatarCustomizer& figure, int outfit) const;

 protected:
  void Update() override;

 private:
  AvatarCustomizer* AddFigure(engine::Node* parent, int sex, int outfit, float x, float y, float scale);
  engine::Node* AddPicture(engine::Node* parent, const std::string& path, float x, float y, float pivotY, float scale);
  void FitCamera(float minX, float minY, float maxX, float maxY);
  void RefreshTitle();

  std::vector<Page> pages_;
  std::vector<std::string> props_;
  std::vector<std::string> backgrounds_;
  std::vector<engine::Ref<AvatarCustomizer>> figures_;
  engine::Ref<engine::Node> content_;
  int currentPage_ = 0;
  int currentAction_ = 0;
  int nextFigureId_ = kFirstFigureId;
};

// Registers the scene "gallery" with the engine's scene manager.
void RegisterArtGalleryScene(engine::SceneManager& scenes);
