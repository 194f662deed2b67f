// AdmobManager: keeps one rewarded ad loaded or loading, offers it, shows it when the user
// agrees, and credits its reward.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "platform/rewarded_ads.h"

class RewardButton;

class AdmobManager : public engine::Component {
 public:
  // The ad settings; the unit ids' values are ours to choose (config/settings.json "ads").
  struct Config {
    std::string productionAdUnitId;
    std::string testAdUnitId;
    bool produccion = false;
    bool showLogs = false;
    int32_t mirelotesReward = 20;
  };
  // Longest wait between two loads after failures.
  static constexpr double kMaxRetrySeconds = 60.0;

  AdmobManager(std::unique_ptr<platform::RewardedAds> ads, Config config);

  int32_t mirelotesReward = 20;
  engine::Ref<RewardButton> rewardButton;
  bool showLogs = false;
  bool produccion = false;
  std::string productionAdUnitId;
  std::string testAdUnitId;

  bool IsRewardAdLoaded() const;
  // The coin counter's ad button asked: offer the ad.
  void RewardAdDialog();
  void UserChoseToWatchAd(bool enable);

  void CreateAndLoadRewardedAd();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const std::string& message);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const std::string& message);
  void HandleRewardedAdClosed();
  void HandleUserEarnedReward(const platform::AdReward& reward);

  // A button that appears in a scene takes the current state at once.
  void SetRewardButton(RewardButton* button);
  platform::RewardedAds* Ads() const { return ads_.get(); }
  // Seconds before the next load after `failures` failed loads in a row: the next frame, then
  // 1 s, doubling up to a minute.
  static double RetryDelay(int failures);
  int FailedLoads() const { return failedLoads_; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SetButton(bool enable);
  void AdLog(const std::string& line) const;

  std::unique_ptr<platform::RewardedAds> ads_;
  int failedLoads_ = 0;
  bool subscribed_ = false;
};
