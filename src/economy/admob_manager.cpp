/*
 * Runs a cycle around one rewarded ad: load, offer, show, credit, load again. Start initializes
 * the provider, subscribes to the two app events and asks for the first ad. Each load hands over a
 * fresh set of callbacks that lead into the Handle methods, and a failed load or a closed ad leads
 * to the next load. The button is switched on when an ad has loaded and off while one is loading,
 * opening or has failed.
 */
#include "economy/admob_manager.h"

#include <algorithm>
#include <cmath>

#include "app/events.h"
#include "economy/reward_button.h"
#include "engine/engine.h"
#include "platform/log.h"

AdmobManager::AdmobManager(std::unique_ptr<platform::RewardedAds> ads, Config config)
    : mirelotesReward(config.mirelotesReward),
      showLogs(config.showLogs),
      produccion(config.produccion),
      productionAdUnitId(std::move(config.productionAdUnitId)),
      testAdUnitId(std::move(config.testAdUnitId)),
      ads_(std::move(ads)) {}

double AdmobManager::RetryDelay(int failures) {
  if (failures <= 1) return 0.0;
  // Two failures give 1 s, five give 8 s, and eight would give 64 s but are cut to 60. The
  // exponent is held at 10 however long the failures go on.
  return std::min(kMaxRetrySeconds, std::ldexp(1.0, std::min(failures - 2, 10)));
}

void AdmobManager::AdLog(const std::string& line) const {
  if (showLogs) platform::Log::Debug(line);
}

void AdmobManager::Start() {
  if (ads_) ads_->Initialize();
  // Once, here: an offer answered after several ads must still be asked a single time.
  Events::RewardAdDialog.Add(this, &AdmobManager::RewardAdDialog);
  Events::UserChoseToWatchAd.Add(this, &AdmobManager::UserChoseToWatchAd);
  // Lets OnDestroy skip the removal when Start never ran and nothing was added.
  subscribed_ = true;
  CreateAndLoadRewardedAd();
}

void AdmobManager::OnDestroy() {
  if (!subscribed_) return;
  Events::RewardAdDialog.Remove(this, &AdmobManager::RewardAdDialog);
  Events::UserChoseToWatchAd.Remove(this, &AdmobManager::UserChoseToWatchAd);
}

void AdmobManager::Update() {
  if (ads_) ads_->Pump(GetEngine().GetClock().DeltaTimeExact());
}

bool AdmobManager::IsRewardAdLoaded() const { return ads_ && ads_->IsLoaded(); }

void AdmobManager::SetButton(bool enable) {
  if (rewardButton) rewardButton->SetActive(enable);
}

void AdmobManager::SetRewardButton(RewardButton* button) {
  rewardButton = button;
  SetButton(IsRewardAdLoaded());
}

void AdmobManager::CreateAndLoadRewardedAd() {
  // Comes before the provider check, so without a provider the button stays off.
  SetButton(false);
  if (!ads_) return;
  // The callbacks may arrive after this component is gone; each tests the Ref first and then does
  // nothing.
  engine::Ref<AdmobManager> self(this);
  platform::RewardedAdCallbacks callbacks;
  callbacks.onLoaded = [self] {
    if (self) self->HandleRewardedAdLoaded();
  };
  callbacks.onFailedToLoad = [self](const std::string& m) {
    if (self) self->HandleRewardedAdFailedToLoad(m);
  };
  callbacks.onOpening = [self] {
    if (self) self->HandleRewardedAdOpening();
  };
  callbacks.onFailedToShow = [self](const std::string& m) {
    if (self) self->HandleRewardedAdFailedToShow(m);
  };
  callbacks.onReward = [self](const platform::AdReward& r) {
    if (self) self->HandleUserEarnedReward(r);
  };
  callbacks.onClosed = [self] {
    if (self) self->HandleRewardedAdClosed();
  };
  ads_->Load(produccion ? productionAdUnitId : testAdUnitId, std::move(callbacks));
}

void AdmobManager::HandleRewardedAdLoaded() {
  AdLog("HandleRewardedAdLoaded event received");
  // Ends the row of failures, so the next failed load is again retried without delay.
  failedLoads_ = 0;
  if (ads_) {
    if (const auto reward = ads_->RewardItem()) {
      AdLog(reward->type + ": " + std::to_string(reward->amount));
      // The loaded ad's amount replaces the configured one, so the offer, the credit and the popup
      // quote the same figure. An ad without a reward item leaves the previous amount in place.
      mirelotesReward = reward->amount;
    }
  }
  SetButton(true);
}

void AdmobManager::HandleRewardedAdFailedToLoad(const std::string& message) {
  AdLog("HandleRewardedAdFailedToLoad event received with message: " + message);
  SetButton(false);
  // A provider that fails at once would otherwise be asked again every frame, for ever.
  ++failedLoads_;
  engine::Ref<AdmobManager> self(this);
  // The count was raised first, so a first failure asks for RetryDelay(1), which is 0. Even then
  // the load goes through Invoke and not straight from inside the provider's callback.
  Invoke([self] {
    if (self) self->CreateAndLoadRewardedAd();
  }, RetryDelay(failedLoads_));
}

void AdmobManager::HandleRewardedAdOpening() {
  AdLog("HandleRewardedAdOpening event received");
  SetButton(false);
}

void AdmobManager::HandleRewardedAdFailedToShow(const std::string& message) {
  AdLog("HandleRewardedAdFailedToShow event received with message: " + message);
  SetButton(false);
  // The spent ad will never close; without a new one the offer would be gone for the run.
  if (ads_ && !ads_->IsLoaded()) CreateAndLoadRewardedAd();
}

void AdmobManager::HandleRewardedAdClosed() {
  AdLog("HandleRewardedAdClosed event received");
  CreateAndLoadRewardedAd();
}

// The coins credited are mirelotesReward, the figure the offer showed; the amount passed in only
// goes to the log.
void AdmobManager::HandleUserEarnedReward(const platform::AdReward& reward) {
  AdLog("HandleRewardedAdRewarded event received for " + std::to_string(reward.amount) + " " + reward.type);
  // The profile keeps coins earned before a signed-in balance has loaded aside and merges them.
  Events::OnEarnScore.Invoke(mirelotesReward);
  Events::OnSimplePopup.Invoke("¡FELICITACIONES!", "Te ganaste " + std::to_string(mirelotesReward) + " mirelotes.");
}

void AdmobManager::RewardAdDialog() {
  engine::Ref<AdmobManager> self(this);
  Events::OnConfirmationSignal.Invoke("¿Querés ganar " + std::to_string(mirelotesReward) + " mirelotes por ver un anuncio?",
                                      [self](bool yes) {
                                        if (self) self->UserChoseToWatchAd(yes);
                                      });
}

// The ad is checked again because it may have gone while the question was open. The check also
// covers a null provider, which makes the call to Show valid.
void AdmobManager::UserChoseToWatchAd(bool enable) {
  if (enable && IsRewardAdLoaded()) ads_->Show();
}
