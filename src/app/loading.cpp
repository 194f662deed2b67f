/*
 * Turns OnLoading raises into a visible overlay with a timed way out: Watchdog shows the popup and
 * arms FollowUp, which asks for the main menu.
 */
#include "app/loading.h"

#include "app/events.h"
#include "engine/node.h"

void Loading::Start() {
  Events::OnLoading.Add(this, &Loading::OnLoading);
  subscribed_ = true;
}

void Loading::OnDestroy() {
  if (subscribed_) Events::OnLoading.Remove(this, &Loading::OnLoading);
  subscribed_ = false;
}

void Loading::OnLoading(bool on) {
  if (on) {
    if (container) container->SetActive(true);
    // Each raise with true arms one more firing; one false cancels them all.
    Invoke([this] { Watchdog(); }, kWatchdogSeconds);
    return;
  }
  if (container) container->SetActive(false);
  // Also drops a pending FollowUp. With true at 0 s the popup comes at 10 s and the menu at 13 s;
  // a false at 12 s still keeps the user on the current screen.
  CancelInvoke();
}

void Loading::Watchdog() {
  Events::OnSimplePopup.Invoke("Ops!", "Algo anduvo mal en la conexión...");
  Invoke([this] { FollowUp(); }, kFollowUpSeconds);
}

void Loading::FollowUp() { Events::ChangeMainState.Invoke(Data::MainMenuStates::MAIN); }
