/*
 * Shows the app's art page by page for viewing: dressed figures, expressions, props, backgrounds
 * and staged scenes. BuildGallery creates the managers, camera and texts, hands them to
 * ArtGallery, and only then builds the pages and shows the first. ShowPage throws away the
 * previous page's node, lays out the new one, frames it with FitCamera and starts the current
 * action. Update turns taps and keys into page or action changes, and a repeating timer moves the
 * action on for most kinds of page.
 */
#include "dev/art_gallery.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "customization/avatar_customizer.h"
#include "customization/avatar_model.h"
#include "customization/colors_manager.h"
#include "customization/customizer.h"
#include "economy/items.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/sprite_renderer.h"
#include "engine/ui_canvas.h"
#include "engine/ui_text.h"
#include "platform/log.h"
#include "records/so_data.h"
#include "ui/theme.h"

namespace {

namespace fs = std::filesystem;

// Resource paths (no extension) of the pictures in one folder of the assets, sorted.
std::vector<std::string> PicturesIn(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path dir = fs::path(engine::Resources::Default().Root()) / folder;
  // The error-code forms end the loop when a folder is missing or unreadable, keeping whatever was
  // found until then.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto ext = it->path().extension();
    if (ext == ".svg" || ext == ".png") out.push_back(folder + "/" + it->path().stem().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole string is
// returned.
std::string Leaf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

constexpr float kFigureHeight = 880.0f;  // model units, soles to the top of the hair

}  // namespace

// The picture folders are read first, since each background also gets a stage page of its own at
// the end of the list.
void ArtGallery::BuildPages() {
  props_ = PicturesIn("objects");
  backgrounds_ = PicturesIn("Backgrounds");
  pages_.clear();
  pages_.push_back({PageKind::GIRLS, "Ropa de chicas", ""});
  pages_.push_back({PageKind::BOYS, "Ropa de chicos", ""});
  pages_.push_back({PageKind::FACES, "Caras", ""});
  pages_.push_back({PageKind::PROPS, "Objetos", ""});
  pages_.push_back({PageKind::BACKGROUNDS, "Fondos", ""});
  for (const auto& bg : backgrounds_) pages_.push_back({PageKind::STAGE, "Escenario: " + Leaf(bg), bg});
}

// Skips references to figures that have since been destroyed.
std::vector<AvatarCustomizer*> ArtGallery::Figures() const {
  std::vector<AvatarCustomizer*> out;
  for (const auto& f : figures_)
    if (f) out.push_back(f.Get());
  return out;
}

// Dresses a figure from its outfit number alone, so the same number and sex give the same look
// each time. It calls the figure's handlers directly instead of raising the app's events.
void ArtGallery::DressOutfit(AvatarCustomizer& figure, int outfit) const {
  if (!customizer) return;
  const sexs sex = figure.data.sex;
  const int id = figure.AvatarId();
  auto dressWith = [&](const std::string& kind, int itemId, int colour) {
    auto pieces = customizer->GetAllDataOf(kind, itemId, sex);
    // A kind or id with no fitting piece leaves the figure as it is, without dressing or tinting.
    if (pieces.empty()) return;
    figure.OnCustomize(id, pieces);
    figure.OnColorize(id, pieces, colour);
  };
  struct Rule {
    const char* kind;
    bool worn;
  };
  // Everyone wears the basics; hats, glasses and accessories come and go so every page shows
  // some of each.
  const Rule rules[] = {{"hair", true},
                        {"dress", true},
                        {"pants", true},
                        {"shoe", true},
                        {"hat", outfit % 2 == 1},
                        {"glasses", outfit % 3 == 2},
                        {"accesories", outfit % 2 == 0 && outfit > 0}};
  int k = 0;
  for (const Rule& rule : rules) {
    // Counted before the skip, so a kind keeps its colour offset whether or not the others are
    // worn: shoes are the fourth rule, and outfit 2 tints them with 2 * 3 + 4 = 10.
    ++k;
    if (!rule.worn) continue;
    const auto ids = customizer->GetAllClothesOf(rule.kind, sex);
    if (ids.empty()) continue;
    // Hats appear only on odd outfits. Halving turns 1, 3, 5 into 0, 1, 2, so successive hats are
    // shown; the plain number would miss every other one when the count is even.
    const int pick = rule.kind == std::string("hat") ? outfit / 2 : outfit;
    dressWith(rule.kind, ids[static_cast<size_t>(pick) % ids.size()], outfit * 3 + k);
  }
  // The last outfit of a page shows the fantasy skin tones.
  const bool fantasy = outfit % kOutfitsPerPage == kOutfitsPerPage - 1;
  // The fantasy tones use colour indexes 7 to 10, while the basic ones use the outfit number.
  dressWith(fantasy ? "skinfull" : "skinbasic", 1, fantasy ? 7 + outfit % 4 : outfit);
  dressWith("eyes", 1, outfit * 2);
}

// The body is built under the holder before the dresser is added and initialised, and the sex is
// set before DressOutfit, which chooses garments by it. The figure joins figures_ last, so the
// depth above counts only earlier figures: the third one stands at -0.04.
AvatarCustomizer* ArtGallery::AddFigure(engine::Node* parent, int sex, int outfit, float x, float y, float scale) {
  const sexs s = sex == 1 ? sexs::BOY : sexs::GIRL;
  engine::Node* holder = parent->CreateChild(std::string(s == sexs::BOY ? "boy" : "girl") + std::to_string(outfit));
  // Each figure gets its own slice of depth, so overlapping figures never interleave layers.
  holder->SetLocalPosition(engine::Vec3(x, y, -0.02f * static_cast<float>(figures_.size())));
  holder->SetLocalScale({scale, scale});
  if (auto model = AvatarModel::Shipped(s))
    model->Instantiate(GetEngine(), holder, engine::Resources::Default(), &AvatarModel::ShippedClips());
  auto* figure = holder->AddComponent<AvatarCustomizer>();
  // The counter is not reset between pages, so figures do not share an id.
  figure->standaloneId = nextFigureId_++;
  figure->colorsManager = colors;
  figure->data.sex = s;
  figure->Init();
  DressOutfit(*figure, outfit);
  figures_.emplace_back(figure);
  return figure;
}

// pivotY decides what y means: 0 stands the picture on that height, 0.5 centres it there.
engine::Node* ArtGallery::AddPicture(engine::Node* parent, const std::string& path, float x, float y, float pivotY,
                                     float scale) {
  engine::Node* n = parent->CreateChild(Leaf(path));
  n->SetLocalPosition(engine::Vec3(x, y, 0.5f));  // behind the figures
  n->SetLocalScale({scale, scale});
  auto* sr = n->AddComponent<engine::SpriteRenderer>();
  sr->pixelsPerUnit = 1.0f;  // one unit per picture pixel: the common scale of props and avatars
  sr->pivot = {0.5f, pivotY};
  sr->SetSprite(engine::Resources::Default().LoadTexture(path));
  return n;
}

// Takes the larger of the half height and the half height the width needs at this aspect. For the
// stage's 1920 by 1080 area on a 16:9 screen both are 540, so the size is 637.2 and the centre
// rises by 21.6, leaving 118.8 units above and 75.6 below.
void ArtGallery::FitCamera(float minX, float minY, float maxX, float maxY) {
  if (!camera) return;
  const float aspect = static_cast<float>(GetEngine().ScreenWidth()) / std::max(1, GetEngine().ScreenHeight());
  const float halfH = std::max((maxY - minY) / 2.0f, (maxX - minX) / 2.0f / aspect);
  // Room at the top for the title.
  camera->orthographicSize = halfH * 1.18f;
  camera->GetNode()->SetPosition(engine::Vec2{(minX + maxX) / 2.0f, (minY + maxY) / 2.0f + halfH * 0.04f});
}

void ArtGallery::ShowPage(int index) {
  if (pages_.empty()) BuildPages();
  const int count = static_cast<int>(pages_.size());
  // Wraps in both directions: with 8 pages, index -1 gives -1, then 7, and index 8 gives 0. Adding
  // the count is needed because % keeps the sign of a negative number.
  currentPage_ = ((index % count) + count) % count;
  if (content_) content_->Destroy();
  figures_.clear();
  // Stops the previous page's action timer; without this each page shown would add another one.
  CancelInvoke();
  content_ = GetEngine().CreateNode("page");
  engine::Node* page = content_.Get();
  const Page& p = pages_[currentPage_];

  switch (p.kind) {
    case PageKind::GIRLS:
    case PageKind::BOYS: {
      // Positions are offset by half the row, so it is centred on x = 0: three figures would stand
      // at -620, 0 and 620.
      const float spacing = 620.0f;
      for (int i = 0; i < kOutfitsPerPage; ++i)
        AddFigure(page, p.kind == PageKind::BOYS ? 1 : 0, i, (i - (kOutfitsPerPage - 1) / 2.0f) * spacing, 0.0f, 1.0f);
      const float half = spacing * kOutfitsPerPage / 2.0f;
      FitCamera(-half, -40.0f, half, kFigureHeight + 40.0f);
      break;
    }
    case PageKind::FACES: {
      // Every expression, alternately on a girl and a boy, in the order of the expression list.
      const int perRow = 6;
      const float spacing = 620.0f, rowStep = kFigureHeight + 200.0f;
      const int count = items ? static_cast<int>(items->expressions.size()) : 0;
      for (int i = 0; i < count; ++i) {
        // Figure 8 is a girl in column 2 of row 1, at x = 1240 and y = -1080.
        AvatarCustomizer* f = AddFigure(page, i % 2, i, (i % perRow) * spacing, -(i / perRow) * rowStep, 1.0f);
        engine::Node* head = f->GetNode()->FindRecursive("head");
        auto* face = head ? head->GetComponent<engine::Animator>() : nullptr;
        const std::string& clip = items->expressions[i]->clip;
        // The face is animated by an animator on the head node, apart from the body's. A model
        // lacking the head, the animator or the clip simply keeps its face.
        if (face && face->HasState(clip)) face->Play(clip, engine::Animator::PlayMode::Restart);
      }
      // Rounded up, and at least one, so an empty list still gives the camera a sensible area.
      const int rows = std::max(1, (count + perRow - 1) / perRow);
      FitCamera(-spacing / 2.0f, -(rows - 1) * rowStep - 40.0f, (perRow - 0.5f) * spacing, kFigureHeight + 40.0f);
      break;
    }
    case PageKind::PROPS: {
      // Shelves: props left to right at their own size, a new shelf when one is full; the
      // shelf width is chosen so the whole set comes out about as wide as the screen.
      const float gap = 140.0f;
      // A first pass over the pictures measures them, because the shelf width must be known before
      // the first prop is placed.
      float sumWidth = 0.0f, sumHeight = 0.0f;
      for (const auto& prop : props_)
        if (auto t = engine::Resources::Default().LoadTexture(prop)) {
          sumWidth += static_cast<float>(t->Width()) + gap;
          sumHeight += static_cast<float>(t->Height());
        }
      const float aspect = static_cast<float>(GetEngine().ScreenWidth()) / std::max(1, GetEngine().ScreenHeight());
      const float rowHeight = props_.empty() ? 1.0f : 1.8f * sumHeight / static_cast<float>(props_.size()) + 2.0f * gap;
      // The shelves cover about sumWidth * rowHeight. For a width to height ratio of aspect, the
      // width is the square root of aspect times that area; 3000 is the least it may be.
      const float shelfWidth = std::max(3000.0f, std::sqrt(aspect * sumWidth * rowHeight));
      AddFigure(page, 0, 0, 0.0f, 0.0f, 1.0f);
      // The figure at x = 0 gives the props a scale to compare with. The first shelf starts to its
      // right and counts as at least the figure's height.
      float x = 450.0f, y = 0.0f, shelfHeight = kFigureHeight, maxX = 0.0f;
      for (const auto& prop : props_) {
        engine::Node* n = AddPicture(page, prop, 0.0f, 0.0f, 0.0f, 1.0f);
        auto* sr = n->GetComponent<engine::SpriteRenderer>();
        // A picture that failed to load still takes a 200 by 200 place in the row.
        const engine::Vec2 size = sr->Sprite() ? sr->Size() : engine::Vec2{200.0f, 200.0f};
        // The test on x keeps a prop wider than the whole shelf from opening a new shelf when the
        // current one is still empty.
        if (x + size.x > shelfWidth && x > 0.0f) {
          y -= shelfHeight + gap * 2.0f;
          x = 0.0f;
          shelfHeight = 0.0f;
        }
        // The pivot is at the middle of the bottom edge, so half the width is added to put the
        // left edge at x.
        n->SetLocalPosition(engine::Vec3(x + size.x / 2.0f, y, 0.5f));
        x += size.x + gap;
        maxX = std::max(maxX, x);
        shelfHeight = std::max(shelfHeight, size.y);
      }
      FitCamera(-350.0f, y - 40.0f, maxX, kFigureHeight + 900.0f);
      break;
    }
    case PageKind::BACKGROUNDS: {
      const int columns = 4;
      const float w = 1920.0f, h = 1080.0f, gap = 60.0f;
      for (size_t i = 0; i < backgrounds_.size(); ++i) {
        const float cx = static_cast<float>(i % columns) * (w + gap);
        const float cy = -static_cast<float>(i / columns) * (h + gap);
        AddPicture(page, backgrounds_[i], cx, cy, 0.5f, 1.0f);
      }
      // Rounds up, so 9 backgrounds in 4 columns take 3 rows.
      const int rows = static_cast<int>((backgrounds_.size() + columns - 1) / columns);
      FitCamera(-w / 2.0f, -(rows - 1) * (h + gap) - h / 2.0f, (columns - 1) * (w + gap) + w / 2.0f, h / 2.0f);
      break;
    }
    case PageKind::STAGE: {
      AddPicture(page, p.background, 0.0f, 0.0f, 0.5f, 1.0f);
      // The floor is the lower third of a background; figures at about a third of its height.
      const float floor = -380.0f, scale = 0.42f;
      // Using the page number as the outfit makes the figures differ from one stage page to the
      // next.
      AddFigure(page, 0, currentPage_, -330.0f, floor, scale);
      AddFigure(page, 1, currentPage_ + 1, 330.0f, floor - 40.0f, scale);
      for (const char* prop : {"objects/cat", "objects/tree"}) {
        const bool cat = std::string(prop) == "objects/cat";
        engine::Node* n = AddPicture(page, prop, cat ? 680.0f : -720.0f, floor - (cat ? 60.0f : -40.0f), 0.0f, scale);
        // Smaller z is nearer: the cat at -0.1 stands in front of both figures, while the tree at
        // 0.3 is behind them yet in front of the background at 0.5.
        n->SetLocalPosition(engine::Vec3(n->LocalPosition().x, n->LocalPosition().y, cat ? -0.1f : 0.3f));
      }
      FitCamera(-960.0f, -540.0f, 960.0f, 540.0f);
      break;
    }
  }
  // Runs once the figures exist, and carries the action reached on the previous page over to this
  // one.
  PlayAction(currentAction_);
  if (p.kind != PageKind::BACKGROUNDS && p.kind != PageKind::FACES && actionSeconds > 0.0f) {
    engine::Ref<ArtGallery> self(this);
    InvokeRepeating([self] {
      if (self) self->PlayAction(self->CurrentAction() + 1);
    }, actionSeconds, actionSeconds);
  }
}

// Wraps the index as ShowPage does, so the timer and the space key can keep adding 1.
void ArtGallery::PlayAction(int index) {
  const int count = items ? static_cast<int>(items->actions.size()) : 0;
  // With no actions there is nothing to play or to divide by, but the title must still follow the
  // page.
  if (count == 0) {
    RefreshTitle();
    return;
  }
  currentAction_ = ((index % count) + count) % count;
  const auto& action = items->actions[currentAction_];
  std::shared_ptr<SOExpData> expression = items->GetExpression(action->expressionID);
  // On the faces page bodies stand still and every head keeps its own expression.
  const bool faces = !pages_.empty() && pages_[currentPage_].kind == PageKind::FACES;
  if (faces) expression = nullptr;
  const std::string clip = faces ? "idle" : action->clip;
  for (AvatarCustomizer* figure : Figures()) {
    // Takes the first animator found in the figure's tree as the body's; figures without the clip
    // go on with what they were playing.
    if (auto* body = figure->GetNode()->GetComponentInChildren<engine::Animator>())
      if (body->HasState(clip)) body->Play(clip, engine::Animator::PlayMode::Restart);
    engine::Node* head = figure->GetNode()->FindRecursive("head");
    auto* face = head ? head->GetComponent<engine::Animator>() : nullptr;
    if (face && expression && face->HasState(expression->clip)) face->Play(expression->clip, engine::Animator::PlayMode::Restart);
  }
  RefreshTitle();
}

// Both ShowPage, by way of PlayAction, and a change of action end here, so the title matches the
// page and the action showing.
void ArtGallery::RefreshTitle() {
  if (!title || pages_.empty()) return;
  const Page& p = pages_[currentPage_];
  std::string text = p.title;
  const bool actionsShown = p.kind != PageKind::BACKGROUNDS && p.kind != PageKind::PROPS && p.kind != PageKind::FACES;
  if (actionsShown && items && !items->actions.empty())
    text += "  -  " + items->actions[currentAction_]->itemName;
  text += "   (" + std::to_string(currentPage_ + 1) + "/" + std::to_string(pages_.size()) + ")";
  title->text = text;
}

void ArtGallery::Update() {
  engine::Input& input = GetEngine().GetInput();
  // One branch per frame: a tap or the right key wins over the left key, and that over space.
  if (input.GetMouseButtonDown(engine::mouse::kLeft) || input.GetKeyDown(SDLK_RIGHT)) {
    NextPage();
  } else if (input.GetKeyDown(SDLK_LEFT)) {
    PreviousPage();
  } else if (input.GetKeyDown(SDLK_SPACE)) {
    PlayAction(currentAction_ + 1);
  }
}

namespace {

void BuildGallery(engine::Engine& engine) {
  engine::Node* root = engine.CreateNode("gallery");
  // The gallery keeps its own managers, so it needs nothing of the app state.
  auto* colors = root->AddComponent<ColorsManager>();  // reads the shipped palettes
  auto* customizer = root->AddComponent<Customizer>();
  customizer->LoadShipped();
  auto* items = root->AddComponent<Items>();
  items->LoadConfigured(fs::path(engine::Resources::Default().Root()) / "data");

  engine::Node* camNode = engine.CreateNode("camera");
  auto* camera = camNode->AddComponent<engine::Camera>();
  camera->isMain = true;
  camera->backgroundColor = {0.93f, 0.94f, 0.97f, 1.0f};

  engine::Node* canvasNode = engine.CreateNode("canvas");
  canvasNode->AddComponent<engine::Canvas>();
  canvasNode->AddComponent<engine::RectTransform>()->Stretch();
  engine::Node* titleNode = canvasNode->CreateChild("title");
  auto* rt = titleNode->AddComponent<engine::RectTransform>();
  rt->anchorMin = {0.0f, 1.0f};
  rt->anchorMax = {1.0f, 1.0f};
  rt->pivot = {0.5f, 1.0f};
  // The anchors span the full width, so -40 makes the title 40 units narrower than the canvas, 20
  // on each side with the centred pivot.
  rt->sizeDelta = {-40.0f, 60.0f};
  rt->anchoredPosition = {0.0f, -10.0f};
  auto* title = titleNode->AddComponent<engine::Text>();
  title->fontSize = 34;
  title->bold = true;
  title->color = ui::Theme::Default().ink;
  title->alignment = engine::TextAnchor::UpperCenter;
  title->raycastTarget = false;
  engine::Node* hintNode = canvasNode->CreateChild("hint");
  auto* hrt = hintNode->AddComponent<engine::RectTransform>();
  hrt->anchorMin = {0.0f, 0.0f};
  hrt->anchorMax = {1.0f, 0.0f};
  hrt->pivot = {0.5f, 0.0f};
  hrt->sizeDelta = {-40.0f, 40.0f};
  hrt->anchoredPosition = {0.0f, 8.0f};
  auto* hint = hintNode->AddComponent<engine::Text>();
  hint->text = "Tocá para pasar de página";
  hint->fontSize = 22;
  hint->color = {0.35f, 0.3f, 0.38f, 1.0f};
  hint->alignment = engine::TextAnchor::LowerCenter;
  hint->raycastTarget = false;

  auto* gallery = root->AddComponent<ArtGallery>();
  // The fields are filled before ShowPage, which builds and dresses figures, fits the camera and
  // writes the title at once. The managers and the gallery sit on the same root node, so the plain
  // pointers refer to components of one owner.
  gallery->colors = colors;
  gallery->customizer = customizer;
  gallery->items = items;
  gallery->camera = camera;
  gallery->title = title;
  gallery->BuildPages();
  gallery->ShowPage(0);
}

}  // namespace

// Only registers the builder under its name; nothing is created until the scene is loaded.
void RegisterArtGalleryScene(engine::SceneManager& scenes) { scenes.Register("gallery", BuildGallery); }
