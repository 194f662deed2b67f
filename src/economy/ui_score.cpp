/*
 * Shows the user's coins beside the market and ad buttons, and runs the full-screen panel of the
 * house ad. UIScore is driven by events: a score update rewrites the number, while scene and menu
 * state changes switch the counter. HouseAdPanel instead asks its ads object every frame and
 * derives visibility, countdown and pictures from the answers, keeping no clock of its own. Its
 * close button only passes the request on; the panel hides once the ads object stops showing.
 */
#include "economy/ui_score.h"

#include <cmath>

#include "app/events.h"
#include "app/quillo_utils.h"
#include "backend/user_data.h"
#include "economy/reward_button.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_animation.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "platform/rewarded_ads.h"
#include "ui/kit.h"

namespace {

// Where the counter belongs: the film maker, and the main menu in its main state.
bool ShownIn(const std::string& scene) {
  if (scene == "Game") return true;
  Data* data = Data::Instance();
  // Without Data the menu state is unknown and the counter is shown.
  return scene == "MainMenu" && (!data || data->mainMenuState == Data::MainMenuStates::MAIN);
}

}  // namespace

// These listeners stay until OnDestroy, even while the counter is hidden. MakeScoreCounter makes
// the panel the very node this component sits on, so ChangeMainState relies on them to bring it
// back.
void UIScore::Awake() {
  Events::OnUpdateScore.Add(this, &UIScore::OnUpdateScore);
  Events::OnSceneChange.Add(this, &UIScore::OnSceneChange);
  Events::ChangeMainState.Add(this, &UIScore::ChangeMainState);
}

void UIScore::OnDestroy() {
  Events::OnUpdateScore.Remove(this, &UIScore::OnUpdateScore);
  Events::OnSceneChange.Remove(this, &UIScore::OnSceneChange);
  Events::ChangeMainState.Remove(this, &UIScore::ChangeMainState);
}

void UIScore::Start() {
  // One counter rides on every scene's overlays; it shows where the child has coins to see.
  const std::string& scene = GetEngine().Scenes().CurrentScene();
  if (panel) panel->SetActive(ShownIn(scene));
  // The film maker's save button owns the top right corner and its palettes the middle: there
  // the counter stands in the top row, in the middle where the stage's skies leave room (just
  // left of the save button it sat over the first background's cloud, which peeked out under
  // it like a stray shadow); its bottom menu has the market's door.
  if (panel && scene == "Game") {
    if (auto* rect = panel->GetComponent<engine::RectTransform>()) rect->Pin({0.5f, 1.0f}, {300, 76}, {-130, -24});
    if (engine::Node* door = panel->Find("Market")) door->SetActive(false);
  }
  // Replaces the placeholder "0" with the real number without waiting for the first score event.
  OnUpdateScore();
}

void UIScore::AdRewardDialog() { Events::RewardAdDialog.Invoke(); }

void UIScore::OnUpdateScore() {
  Data* data = Data::Instance();
  // Without user data the counter reads 0.
  const int coins = data && data->userData ? data->userData->userDataInDatabase.score : 0;
  if (field) field->text = QuilloUtils::SetFormatedNumber(std::to_string(coins));
  if (anim) anim->Play("bump");
}

// Only ever switches the counter on, for "Game"; hiding is left to Start and ChangeMainState.
void UIScore::OnSceneChange(const std::string& sceneName) {
  if (sceneName == "Game" && panel) panel->SetActive(true);
}

void UIScore::ChangeMainState(Data::MainMenuStates state) {
  if (panel) panel->SetActive(state == Data::MainMenuStates::MAIN);
}

// The cart opens the market with category MAIN, which has no shelf of its own there, so all items
// are shown.
UIScore* MakeScoreCounter(engine::Node* canvas) {
  const ui::Theme& theme = ui::Kit::For(canvas->GetEngine()).GetTheme();
  engine::Node* root = ui::Pinned(canvas, "ScoreCounter", {1.0f, 1.0f}, {300, 76}, {-20, -18});
  // The market's door, beside the coins.
  ui::MakeButton(root, "Market", ui::ButtonSpec().Icon("icons/cart").Round().Toned(ui::Tone::Confirm)
                                     .Sized({0, 68}).At({0.0f, 0.5f}, {-84, 0}).Sounds(ui::Sound::Open))
      ->onClick.AddListener([] { Events::OnOpenMarket.Invoke(MenuData::MenuCategories::MAIN); });
  auto* score = root->AddComponent<UIScore>();
  score->panel = root;
  engine::Node* pill = ui::Pinned(root, "Coins", {0.0f, 0.5f}, {212, 68});
  ui::Raised(pill, {theme.accent, 34, true});
  ui::Icon(ui::Pinned(pill, "Coin", {0.0f, 0.5f}, {54, 54}, {8, 2}), "icons/coin");
  engine::Node* number = ui::Box(pill, "Number");
  number->GetComponent<engine::RectTransform>()->SetOffsets({66, 4}, {-14, 0});
  score->field = ui::Label(number, "0", ui::TextRole::Heading, engine::TextAnchor::MiddleRight);
  score->field->color = theme.accent.text;
  score->anim = pill->AddComponent<engine::UIAnimation>();
  // Runs after the coin and number are made, since it reaches only graphics that already exist.
  // The market and ad buttons hang from the root, not the pill, and keep their clicks.
  for (engine::Graphic* g : pill->GetComponentsInChildren<engine::Graphic>()) g->raycastTarget = false;

  ui::Button* ad = ui::MakeButton(root, "AdButton", ui::ButtonSpec().Icon("icons/ad").Round().Toned(ui::Tone::Secondary)
                                                        .Sized({0, 68}).At({1.0f, 0.5f}));
  engine::Ref<UIScore> ref(score);
  ad->onClick.AddListener([ref] {
    if (ref) ref->AdRewardDialog();
  });
  auto* look = ad->GetNode()->AddComponent<RewardButton>();
  look->button = ad;
  // While no ad is ready a padlock sits on the button.
  engine::Node* off = ui::Pinned(ad->GetNode(), "Off", {1.0f, 0.0f}, {30, 30}, {4, -4});
  ui::Icon(off, "icons/lock")->raycastTarget = false;
  look->offState = off;
  look->SetActive(false);
  return score;
}

// Rounds up, so 2.3 gives 3, and anything below zero gives 0. The tiny subtraction absorbs
// floating point error: 3.0000000001 still reads 3 instead of jumping to 4.
std::string HouseAdPanel::CountdownText(double secondsLeft) {
  const int n = static_cast<int>(std::ceil(std::max(0.0, secondsLeft) - 1e-9));
  return "El anuncio termina en " + std::to_string(n);
}

void HouseAdPanel::CloseEarly() {
  if (ads) ads->CloseEarly();
}

void HouseAdPanel::Update() {
  const bool showing = ads && ads->IsShowing();
  // Touches the node only when the state changes, not every frame.
  if (panel && panel->ActiveSelf() != showing) panel->SetActive(showing);
  if (!showing) {
    // -1 matches no picture index, so the next ad sets its first pictures at once.
    shown_ = -1;
    return;
  }
  const double left = ads->SecondsLeft();
  if (countdown) countdown->text = CountdownText(left);
  const double elapsed = ads->WatchSeconds() - left;
  // With 1.25 seconds a slide, 3 seconds gone give 3 / 1.25 = 2.4, cut to index 2, the third
  // picture. secondsPerSlide must stay above zero.
  const int index = static_cast<int>(elapsed / secondsPerSlide);
  // Pictures are set and the pop is played only when the index moves; doing so every frame would
  // keep restarting the animation.
  if (index != shown_) {
    shown_ = index;
    // The remainder starts the list over: with four slides, index 5 shows slide 1, the second.
    // Slides and props wrap separately.
    if (slide && !slides.empty()) slide->SetSpritePath(slides[static_cast<size_t>(index) % slides.size()]);
    if (prop && !props.empty()) prop->SetSpritePath(props[static_cast<size_t>(index) % props.size()]);
    if (prop) {
      if (auto* a = prop->GetNode()->GetComponent<engine::UIAnimation>()) a->Play("pop");
    }
  }
}

// `ads` may be null: the countdown then starts from 0 and Update keeps the panel hidden.
HouseAdPanel* BuildHouseAdPanel(engine::Node& appState, platform::DesktopRewardedAds* ads) {
  engine::Node* holder = appState.CreateChild("HouseAd");
  auto* canvas = holder->AddComponent<engine::Canvas>();
  canvas->sortingOrder = 300;  // above every scene's overlays
  const ui::Theme& theme = ui::Kit::For(appState.GetEngine()).GetTheme();
  engine::Node* root = ui::Backdrop(holder, "Panel");
  // Sits on the holder, not on the panel it hides, so Update keeps running while the panel is off
  // and can show it again.
  auto* panel = holder->AddComponent<HouseAdPanel>();
  panel->ads = ads;
  panel->panel = root;
  auto* slide = ui::Box(root, "Slide")->AddComponent<engine::UIImage>();
  slide->raycastTarget = false;
  panel->slide = slide;
  engine::Node* propNode = ui::Pinned(root, "Prop", {0.72f, 0.3f}, {260, 260});
  auto* prop = propNode->AddComponent<engine::UIImage>();
  prop->preserveAspect = true;
  prop->raycastTarget = false;
  propNode->AddComponent<engine::UIAnimation>();
  panel->prop = prop;
  engine::Node* banner = ui::Pinned(root, "Banner", {0.5f, 1.0f}, {760, 120}, {0, -30});
  ui::Raised(banner, {theme.paper, theme.cornerRadius});
  ui::Label(banner, "¡Hacé tu propia historia!", ui::TextRole::Title);
  engine::Node* footer = ui::Pinned(root, "Countdown", {0.5f, 0.0f}, {560, 64}, {0, 30});
  ui::Flat(footer, {theme.paper, 32});
  panel->countdown = ui::Label(footer, HouseAdPanel::CountdownText(ads ? ads->WatchSeconds() : 0), ui::TextRole::Body);
  engine::Ref<HouseAdPanel> ref(panel);
  ui::MakeButton(root, "Close", ui::ButtonSpec().Icon("icons/close").Round().Toned(ui::Tone::Neutral)
                                    .Sized({0, theme.smallButtonHeight}).At({1.0f, 1.0f}, {-24, -24}))
      ->onClick.AddListener([ref] {
        if (ref) ref->CloseEarly();
      });
  // Both lists have four entries, so each background keeps the same prop on every round, the park
  // with the rocket for one. Lists of different lengths would drift apart.
  panel->slides = {"Backgrounds/park", "Backgrounds/beach", "Backgrounds/space", "Backgrounds/forest"};
  panel->props = {"objects/rocket", "objects/cat", "objects/castle", "objects/kite"};
  root->SetActive(false);
  return panel;
}

