// Events: the app-wide bus; one public multicast list per named event, raised synchronously.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data.h"
#include "app/menu_data.h"
#include "app/multicast.h"
#include "app/ui_sfx_type.h"

// Declarations are enough for these types, since the lists below pass them by pointer or
// shared_ptr. Data and MenuData must be included whole because the signatures use types nested in
// them, which cannot be declared ahead.
struct SOData;
struct SOActionData;
struct SOExpData;
struct CustomizationData;
struct ItemData;
class ObjectSignal;
class Avatar;

// Subscribe with Events::X.Add(this, &Me::X) (or a receiver, a name and a lambda), remove with
// the same pair, raise with Events::X.Invoke(args...). Every list starts with a do-nothing entry.
// Some events have no sender or no receiver yet; they are declared all the same.
class Events {
 public:
  // The lists are static, so there is no state for an object to hold.
  Events() = delete;

  using CustomizationList = std::vector<std::shared_ptr<CustomizationData>>;
  using StringCallback = std::function<void(const std::string&)>;
  using BoolCallback = std::function<void(bool)>;
  using Action = std::function<void()>;
  using GateCallback = std::function<void(bool, Action)>;

  // Being static inline, each list is one object shared by the whole program, with no definition
  // needed in a source file. Data::LoadLevel raises this one after its LoadScene call has
  // returned. The string is passed by reference to every receiver in turn, so one that needs it
  // after the raise must copy it.
  static inline Multicast<const std::string&> OnSceneChange;
  static inline Multicast<> GameStart;
  static inline Multicast<> RestartGame;
  static inline Multicast<> GameOver;
  static inline Multicast<> AllLoaded;
  static inline Multicast<int> OnAddScore;
  static inline Multicast<> OnUpdateScore;
  static inline Multicast<const std::string&> OnMusic;
  static inline Multicast<UiSfxType> OnUiSfx;
  static inline Multicast<const MenuData::ButtonData&> OnMenuButtoAction;
  static inline Multicast<int, const std::shared_ptr<SOActionData>&> OnAction;
  static inline Multicast<int, const std::shared_ptr<SOExpData>&> OnExpression;
  static inline Multicast<ObjectSignal*> OnInputField;
  // The last argument is the way back to the sender. It arrives by reference, so a receiver that
  // answers after the raise has ended must keep its own copy.
  static inline Multicast<const std::string&, const std::string&, const StringCallback&> OnInputFieldAction;
  static inline Multicast<MenuData::MenuCategories> OnOpenMarket;
  static inline Multicast<int, const CustomizationList&, int> OnColorize;
  static inline Multicast<int, const CustomizationList&> OnCustomize;
  static inline Multicast<int> OnCustomizeButton;
  static inline Multicast<const std::shared_ptr<ItemData>&> OnBuyitem;
  static inline Multicast<const std::shared_ptr<SOData>&> AddSceneObject;
  static inline Multicast<const std::shared_ptr<SOData>&> DeleteSceneObject;
  static inline Multicast<> RemoveSceneObject;
  static inline Multicast<> OnLoadFilm;
  static inline Multicast<> ResetScenario;
  static inline Multicast<int> ChangeSpeed;
  static inline Multicast<> OnSaveScene;
  static inline Multicast<> ReorderSceneObjectsInZ;
  static inline Multicast<float, float, float, const std::shared_ptr<SOData>&> ShowSoButtons;
  static inline Multicast<> HideSoButtons;
  static inline Multicast<> OnResetScene;
  static inline Multicast<Avatar*> OnUpdateAvatarIcon;
  static inline Multicast<int> JumpTo;
  static inline Multicast<bool> OnTimelinePlay;
  static inline Multicast<> OnMovieOver;
  static inline Multicast<int> OnEarnScore;
  static inline Multicast<> ResetRegisterFields;
  static inline Multicast<> OnTokenUpdated;
  static inline Multicast<> OnLogout;
  static inline Multicast<bool> OnLogin;
  static inline Multicast<bool> OnSignUp;
  static inline Multicast<bool> OnResetPassword;
  static inline Multicast<const std::string&, const std::string&> OnSimplePopup;
  static inline Multicast<const GateCallback&, const Action&> OnParentalGate;
  static inline Multicast<> OnHamburgerButtonClicked;
  // Loading answers true by showing the overlay and arming its watchdog, and false by hiding it
  // and cancelling. A sender that raises true must therefore raise false on every way out,
  // failures included, or the user gets the connection popup and is sent to the main menu.
  static inline Multicast<bool> OnLoading;
  static inline Multicast<> OnThemesLoadedComplete;
  // Data stores the state and, unless it is NONE or the level is already "MainMenu", loads that
  // level, which raises OnSceneChange inside this raise. A receiver that subscribes while the
  // raise is running is not reached by it.
  static inline Multicast<Data::MainMenuStates> ChangeMainState;
  // Carries the question and a callback for the answer. With no receiver subscribed the callback
  // never runs, so a sender must treat silence as a no, as IntroScreen::AskReset does.
  static inline Multicast<const std::string&, const BoolCallback&> OnConfirmationSignal;
  static inline Multicast<> OnShareToMirel;
  static inline Multicast<> OnUpdateFilmIcon;
  static inline Multicast<const std::string&> SetNewCustomization;
  static inline Multicast<const std::string&> OnGetUserName;
  static inline Multicast<bool> OnVideoError;
  static inline Multicast<> RewardAdDialog;
  static inline Multicast<bool> UserChoseToWatchAd;
  static inline Multicast<> SceneCompleteLoading;
  static inline Multicast<bool> EnableMoreMirelFav;
};
