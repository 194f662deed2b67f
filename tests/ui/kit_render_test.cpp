// What the kit draws: rounded corners, colours from the theme, and a sample sheet of every
// control saved as a picture to look at.
#include <cmath>

#include "engine/ui_image.h"
#include "kit_fixture.h"

namespace {

bool Near(engine::Rgba8 p, engine::Color c, int tolerance = 12) {
  auto ch = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
  return std::abs(p.r - ch(c.r)) <= tolerance && std::abs(p.g - ch(c.g)) <= tolerance &&
         std::abs(p.b - ch(c.b)) <= tolerance;
}

// Every control of the kit on one screen, as a screen of the app would use them.
void BuildSample(engine::Node* canvas) {
  using namespace ui;
  Label(Pinned(canvas, "Title", {0.5f, 1.0f}, {1200, 90}, {0, -16}), "Historias", TextRole::Title);
  engine::Node* panel = Panel(canvas, "Panel", {0.0f, 1.0f}, {560, 560}, {30, -120});
  Label(Pinned(panel, "Heading", {0.5f, 1.0f}, {500, 70}, {0, -18}), "Mis historias", TextRole::Heading);
  engine::Node* tabsBox = Pinned(panel, "TabsBox", {0.5f, 1.0f}, {500, 64}, {0, -96});
  Tabs* tabs = MakeTabs(tabsBox, "Tabs");
  tabs->Add("Últimas");
  tabs->Add("Destacadas");
  tabs->Add("", "icons/star");
  engine::Node* listBox = Pinned(panel, "ListBox", {0.5f, 0.0f}, {500, 360}, {0, 30});
  ScrollList* list = MakeScrollList(listBox, "List", {}, [](engine::Node* content) { return MakeRow(content, 84); });
  list->Fill(std::vector<std::string>{"El gato en la luna", "Sofía y el dragón", "La playa", "Un día en la granja"},
             [](engine::Node* row, const std::string& name, size_t) {
               engine::Node* text = Box(row, "Name");
               text->GetComponent<engine::RectTransform>()->SetOffsets({24, 0}, {-24, 0});
               Label(text, name, TextRole::Body, engine::TextAnchor::MiddleLeft);
             });

  engine::Node* right = Box(canvas, "Right");
  const Tone tones[] = {Tone::Primary, Tone::Secondary, Tone::Confirm, Tone::Danger, Tone::Accent, Tone::Neutral};
  const char* words[] = {"¡Empezar!", "Ingresar", "¡Listo!", "Borrar", "Registrate", "Cancelar"};
  for (int i = 0; i < 6; ++i) {
    ButtonSpec spec;
    spec.text = words[i];
    spec.tone = tones[i];
    spec.anchor = {0.0f, 1.0f};
    spec.size = {300, 0};
    spec.position = {640.0f + (i % 2) * 320.0f, -130.0f - (i / 2) * 104.0f};
    MakeButton(right, words[i], spec);
  }
  const char* icons[] = {"icons/home", "icons/play", "icons/camera", "icons/menu", "icons/share"};
  for (int i = 0; i < 5; ++i) {
    ButtonSpec spec;
    spec.icon = icons[i];
    spec.tone = i == 0 ? Tone::Secondary : i == 1 ? Tone::Confirm : i == 4 ? Tone::Accent : Tone::Primary;
    spec.round = true;
    spec.anchor = {0.0f, 1.0f};
    spec.position = {640.0f + i * 116.0f, -450.0f};
    Button* b = MakeButton(right, icons[i], spec);
    if (i == 3) MakeBadge(b->GetNode())->SetCount(3);
  }
  ButtonSpec both;
  both.text = "Mis historias";
  both.icon = "icons/stories";
  both.tone = Tone::Secondary;
  both.anchor = {0.0f, 1.0f};
  both.position = {640.0f, -570.0f};
  MakeButton(right, "Both", both);
  ButtonSpec off;
  off.text = "Apagado";
  off.anchor = {0.0f, 1.0f};
  off.position = {980.0f, -570.0f};
  MakeButton(right, "Disabled", off)->interactable = false;
}

}  // namespace

TEST_F(KitTest, PanelsHaveRoundCornersAndAnOutline) {
  const ui::Theme& theme = ui::Kit::For(*engine).GetTheme();
  ui::Panel(canvas, "Panel", {0.0f, 1.0f}, {400, 300}, {100, -100});
  const engine::Image img = Frame();
  // The panel's box starts at (100, 100): its very corner is sky, its edge's middle is outline
  // and its middle is paper.
  EXPECT_TRUE(Near(img.GetPixel(101, 101), ui::Hex(0x8fcdf2)));
  EXPECT_TRUE(Near(img.GetPixel(300, 101), theme.ink, 40));
  EXPECT_TRUE(Near(img.GetPixel(300, 250), theme.paper.face));
  // Along the diagonal the outline only starts well inside the corner.
  const int r = static_cast<int>(theme.cornerRadius);
  EXPECT_TRUE(Near(img.GetPixel(100 + r / 5, 100 + r / 5), ui::Hex(0x8fcdf2)));
}

// A change of style is one edit: a theme with another primary colour gives new buttons that
// colour, with nothing else told.
TEST_F(KitTest, ButtonsTakeTheirColourFromTheTheme) {
  ui::Theme theme = ui::Theme::Default();
  const ui::Button* first = ui::MakeButton(canvas, "A", ui::ButtonSpec().Text("A").At({0.25f, 0.5f}));
  theme.primary = {ui::Hex(0x3fc2b4), ui::Hex(0x379c9b), ui::Hex(0xffffff)};
  ui::Kit::For(*engine).SetTheme(theme);
  const ui::Button* second = ui::MakeButton(canvas, "B", ui::ButtonSpec().Text("B").At({0.75f, 0.5f}));
  const engine::Image img = Frame();
  auto probe = [&](const ui::Button* b) {
    const engine::Rect r = b->GetFace()->GetNode()->GetComponent<engine::RectTransform>()->ScreenRect();
    return img.GetPixel(static_cast<int>(r.x + r.w * 0.5f) - 30, static_cast<int>(r.y + r.h * 0.4f));
  };
  EXPECT_TRUE(Near(probe(first), ui::Theme::Default().primary.face));
  EXPECT_TRUE(Near(probe(second), theme.primary.face));
}

TEST_F(KitTest, SampleSheetRendersEveryControl) {
  BuildSample(canvas);
  ui::YesNoPanel* ask = ui::MakeYesNoPanel(canvas);
  Step(3);
  const engine::Image plain = Frame();
  ASSERT_FALSE(plain.Empty());
  EXPECT_TRUE(plain.SavePng(KIT_SAMPLE_PNG));
  ask->Ask("¿Querés borrar la historia?", [](bool) {});
  const engine::Image asking = Frame();
  EXPECT_TRUE(asking.SavePng(std::string(KIT_SAMPLE_PNG).insert(std::string(KIT_SAMPLE_PNG).size() - 4, "_question")));
  // The question dims the sheet: a pixel of the sky grows darker behind it.
  EXPECT_LT(asking.GetPixel(5, 700).b, plain.GetPixel(5, 700).b);
}

// A panel kept as one picture (engine::CachedLayer) looks as its shapes drawn one by one, is
// drawn anew only once a change has held for a frame, and never for what changes under a
// DrawnLive node or in a render target it shows.
class CachedLayerTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Behind the panel, so blending over something other than one colour is compared too.
    engine::Node* stripes = ui::Box(canvas, "Stripes");
    for (int i = 0; i < 6; ++i)
      ui::Pinned(stripes, "Stripe", {0, 0.5f}, {40, 720}, {120.0f + 90.0f * static_cast<float>(i), 0})
          ->AddComponent<engine::UIImage>()
          ->color = ui::Hex(i % 2 ? 0xe04040 : 0x203080);
    // Wholly under the panel's opaque middle: left out while the panel is kept.
    ui::Pinned(canvas, "Under", {0.0f, 1.0f}, {120, 90}, {280, -280})->AddComponent<engine::UIImage>()->color = ui::Hex(0x20c020);
    engine::Node* face = ui::Panel(canvas, "Panel", {0.0f, 1.0f}, {560, 420}, {60, -100});
    panel = face->Parent();
    layer = panel->AddComponent<engine::CachedLayer>();
    title = ui::Label(ui::Pinned(face, "Title", {0.5f, 1}, {500, 64}, {0, -14}), "Personajes", ui::TextRole::Heading);
    ui::MakeButton(face, "Ok", ui::ButtonSpec().Text("¡Listo!").Toned(ui::Tone::Confirm).At({0.5f, 0.0f}, {0, 28}));
    auto* veil = ui::Pinned(face, "Veil", {0.5f, 0.5f}, {300, 120})->AddComponent<engine::UIImage>();
    veil->color = {0.2f, 0.8f, 0.3f, 0.45f};  // translucent over the paper
    engine::Node* liveNode = ui::Pinned(face, "Live", {0.0f, 0.5f}, {80, 80}, {30, 0});
    liveNode->AddComponent<engine::DrawnLive>();
    live = liveNode->AddComponent<engine::UIImage>();
    live->color = {1, 0, 0, 0.6f};
  }
  // The frame drawn even where it equals the last one, so every step shows what the layer did.
  engine::Image Fresh() {
    backend->Device().ForgetLastFrame();
    return Frame();
  }
  // Pixels of the two frames that differ by more than one step in some channel.
  static int Differing(const engine::Image& a, const engine::Image& b) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) {
        const engine::Rgba8 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
        if (std::abs(p.r - q.r) > 1 || std::abs(p.g - q.g) > 1 || std::abs(p.b - q.b) > 1) ++n;
      }
    return n;
  }
  engine::Image Unlayered() {
    layer->SetEnabled(false);
    engine::Image img = Fresh();
    layer->SetEnabled(true);
    return img;
  }
  long Redraws() { return backend->Device().LayerRedraws(); }
  bool Layered() const { return backend->Renderer() == engine::RendererKind::Gl; }

  engine::Node* panel = nullptr;
  engine::CachedLayer* layer = nullptr;
  engine::Text* title = nullptr;
  engine::UIImage* live = nullptr;
};

TEST_F(CachedLayerTest, LooksAsItsShapesDrawnOneByOne) {
  Fresh();
  const engine::Image kept = Fresh();
  const engine::Image direct = Unlayered();
  ASSERT_EQ(direct.Width(), kept.Width());
  EXPECT_EQ(Differing(direct, kept), 0);
  if (!Layered()) GTEST_SKIP() << "no premultiplied blending on the software renderer: drawn as it is";
  EXPECT_EQ(Redraws(), 1);
  EXPECT_TRUE(layer->layer.picture);
  // What lies under the kept panel is left out (the square) or drawn around it (the stripes),
  // and the frame is the same for it.
  EXPECT_GE(backend->Device().HiddenDraws(), 2);
}

TEST_F(CachedLayerTest, IsDrawnAnewOnlyForChangesOfItsOwn) {
  if (!Layered()) GTEST_SKIP() << "no premultiplied blending on the software renderer: drawn as it is";
  Fresh();
  Fresh();
  ASSERT_EQ(Redraws(), 1);
  for (int i = 0; i < 5; ++i) {
    live->color.a = 0.2f + 0.15f * static_cast<float>(i);  // what is drawn live moves on
    const engine::Image kept = Fresh();
    EXPECT_EQ(Differing(kept, Unlayered()), 0) << "frame " << i;
  }
  EXPECT_EQ(Redraws(), 1);

  title->text = "Objetos";
  const engine::Image changing = Fresh();  // a change shows at once, drawn as it is
  EXPECT_EQ(Redraws(), 1);
  EXPECT_EQ(Differing(changing, Unlayered()), 0);
  const engine::Image held = Fresh();  // held for a frame: kept
  EXPECT_EQ(Redraws(), 2);
  EXPECT_EQ(Differing(held, Unlayered()), 0);

  panel->GetComponent<engine::RectTransform>()->anchoredPosition.x += 40;  // moving: never kept
  Fresh();
  EXPECT_EQ(Redraws(), 2);
}

TEST_F(CachedLayerTest, ARenderTargetItShowsKeepsItDrawingAsItIs) {
  engine::TexturePtr target = engine::Texture::CreateTarget(64, 64, "picture");
  auto* shown = ui::Pinned(panel, "Shown", {1.0f, 0.5f}, {64, 64}, {-40, 0})->AddComponent<engine::RawImage>();
  shown->texture = target;
  engine::RenderDevice& device = backend->Device();
  for (const engine::Color colour : {engine::Color{1, 0, 0, 1}, engine::Color{0, 0, 1, 1}}) {
    engine::Texture* screen = device.Target();
    ASSERT_TRUE(device.SetTarget(target.get()));
    device.Clear(colour);
    device.SetTarget(screen);
    Fresh();
    const engine::Image img = Fresh();
    const engine::Rect r = shown->GetRectTransform()->ScreenRect();
    const engine::Rgba8 p = img.GetPixel(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2));
    EXPECT_TRUE(Near(p, colour, 2)) << int(p.r) << "," << int(p.g) << "," << int(p.b);
  }
  EXPECT_EQ(Redraws(), 0);
}
