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
