// Story panels: thumbnails of films (StoryButton) in panels (StoriesUI): a challenge's stories
// with their pager, the user's own stories, and the film maker's list of own stories.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "community/themes_manager.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "film/scenes_data.h"

namespace engine {
class Node;
class RawImage;
class Text;
class UIImage;
}  // namespace engine
namespace ui {
class Button;
class ScrollList;
}  // namespace ui

class StoriesUI;

class StoryButton : public engine::Component {
 public:
  engine::Ref<engine::RawImage> thumb;
  engine::Ref<engine::Text> likesField;
  engine::Ref<engine::Text> usernameField;
  engine::Ref<StoriesUI> panel;
  std::shared_ptr<ScenesData::FilmData> filmData;
  engine::Node* mirelLike = nullptr;
  engine::Ref<engine::UIImage> likeIcon;
  bool isWinnerThumb = false;
  ThemesManager::Winner winner;
  std::string winnerThemeId;  // the challenge the winner won
  engine::Node* winnerIcon = nullptr;

  void Init(StoriesUI* owner, std::shared_ptr<ScenesData::FilmData> film);
  void InitWinnerThumb(const ThemesManager::Winner& w, const std::string& themeId);
  void Clicked();

  static constexpr engine::Color kLiked{1, 1, 1, 1};
  static constexpr engine::Color kNotLiked{0.5f, 0.5f, 0.5f, 1};
};

// A panel of story thumbnails; subclasses say what fills it and what a tap does.
class StoriesUI : public engine::Component {
 public:
  // Builds one thumbnail under the list (set by the panel's builder).
  std::function<engine::Node*(engine::Node* content)> button;
  engine::Node* panel = nullptr;
  engine::Ref<ui::ScrollList> container;

  void Init();
  void SetOff();
  StoryButton* AddStory(std::shared_ptr<ScenesData::FilmData> filmData);
  // The panel rebuilt with one thumbnail per film, in order.
  void Fill(const ScenesData::FilmList& films);
  void Clear();
  virtual void Open(StoryButton* button);
  virtual void OnInit();

 protected:
  void Start() override;
  void OnDestroy() override;
  // Loads the tapped story with `load` and opens the player.
  void PlayStory(StoryButton* button, void (ScenesData::*load)(const std::string&));

 private:
  bool subscribed_ = false;
};

class MoreStories : public engine::Component {
 public:
  int id = 0;
  engine::Ref<ui::Button> next;

  void NextClicked();
  void ResetPages() { id = 0; }
};

// A challenge's stories, featured (most liked) or latest.
class UsersStories : public StoriesUI {
 public:
  enum class categories { BEST_STORIES = 0, LAST_STORIES = 1 };

  categories category = categories::BEST_STORIES;
  engine::Ref<engine::Text> titleField;
  engine::Ref<engine::Text> themeName;
  engine::Ref<engine::Text> tabButtonField;
  engine::Ref<ui::Button> tabButton;
  engine::Ref<MoreStories> moreStories;

  void OnInit() override;
  void Open(StoryButton* button) override;
  void ToogleCategory();
  void ShowThemes();
  void SetTabTexts();
};

// The user's own stories, and the start of a new one.
class MyStoriesUI : public StoriesUI {
 public:
  bool firstStory = false;

  void OnInit() override;
  void Open(StoryButton* button) override;
  void AddNewStory();
  void InsertStoryName();
  void OnStoryNamed(const std::string& name);

 protected:
  void Awake() override;
};

// The film maker's list of own stories: another one opens in the editor on a fresh stage.
class UIMovies : public StoriesUI {
 public:
  void SetActive(bool isOn);
  void Clicked(const std::shared_ptr<ScenesData::FilmData>& data);
  void Close() { SetOff(); }
  void Open(StoryButton* button) override;
  void OnInit() override;

 protected:
  void Awake() override;
};

// Builders: each makes a self-contained panel under `parent` (a canvas or a menu's area) and
// returns its component. The main menu places them; --scene can show one alone.
UsersStories* BuildUsersStoriesPanel(engine::Node* parent);
MyStoriesUI* BuildMyStoriesPanel(engine::Node* parent);
UIMovies* BuildMoviesPanel(engine::Node* parent);
// A tappable card filling `parent` with its StoryButton; `face` gets the card's face, where its
// content goes.
StoryButton* BuildStoryCard(engine::Node* parent, const std::string& name, float radius, engine::Node** face);
// One story thumbnail (a card) under `parent`, for any panel's list or a fixed place.
engine::Node* BuildStoryButton(engine::Node* parent, const std::string& name = "Story");
// The frame every story panel shares, under `root`: a paper panel with its heading (at
// `headingLeft`) and a grid list of thumbnails below `listTop`; returns the panel's face.
engine::Node* BuildStoryPanelFrame(engine::Node* root, StoriesUI* component, const std::string& heading,
                                   engine::Text** headingOut, float headingLeft, float listTop);
