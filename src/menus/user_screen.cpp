/*
 * Shows the account's name and mail and runs the sign-out, which empties the settings store,
 * resets the user data and quits the app. The sign-out passes two questions raised as events, the
 * parental gate and then a yes-or-no confirmation, and a wrong sum or a no ends it with nothing
 * erased.
 */
#include "menus/user_screen.h"

#include "app/data.h"
#include "app/events.h"
#include "backend/user_data.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_text.h"
#include "platform/log.h"
#include "platform/settings_store.h"

void UserScreen::Start() {
  Events::OnLoading.Invoke(false);
  Data* data = Data::Instance();
  UserData* user = data ? data->userData : nullptr;
  platform::SettingsStore* store = data ? data->store : nullptr;
  // The store is read only when there is no UserData at all; an empty name in UserData is shown
  // empty.
  const std::string name = user ? user->userDataInDatabase.username : store ? store->GetString("username") : "";
  const std::string mail = user ? user->userDataInDatabase.email : store ? store->GetString("email") : "";
  if (engine::Text* t = usernameField.Get()) t->text = name;
  if (engine::Text* t = mailField.Get()) t->text = mail;
  if (member) member->SetActive(user && user->IsLogged());
}

void UserScreen::SignOut() {
  // Signing out erases every story and coin on the device: an adult confirms it first.
  engine::Ref<UserScreen> ref(this);
  Events::OnParentalGate.Invoke(
      [](bool correct, const Events::Action& next) {
        if (correct && next) next();
      },
      [ref] {
        if (!ref) return;
        Events::OnConfirmationSignal.Invoke(kQuestion, [ref](bool yes) {
          if (ref) ref->LogoutConfirmation(yes);
        });
      });
}

void UserScreen::LogoutConfirmation(bool yes) {
  if (!yes) return;
  Data* data = Data::Instance();
  // Closing the app after a wipe that did not happen would tell the family it did.
  if (data && data->store && !data->store->DeleteAll()) {
    platform::Log::Error("UserScreen: the settings store could not be emptied: " + data->store->LastError());
    Events::OnSimplePopup.Invoke("Ops!", "No se pudo borrar lo guardado en este device");
    return;
  }
  // Reached only once the store is emptied, or when there is none, so a failed wipe leaves the
  // user data as it was.
  if (data && data->userData) data->userData->ResetUserData();
  GetEngine().RequestQuit();
}
