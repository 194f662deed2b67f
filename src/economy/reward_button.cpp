/*
 * Switches the ad button and its off-state node together; Start hands the component to the ad
 * manager, or turns it off when there is none.
 */
#include "economy/reward_button.h"

#include "app/data.h"
#include "economy/admob_manager.h"
#include "engine/node.h"
#include "engine/ui_button.h"

void RewardButton::SetActive(bool enable) {
  if (offState) offState->SetActive(!enable);
  if (button) button->interactable = enable;
}

bool RewardButton::IsUsable() const { return button && button->interactable; }

void RewardButton::Start() {
  Data* data = Data::Instance();
  if (data && data->admobManager)
    data->admobManager->SetRewardButton(this);
  else
    SetActive(false);
}
