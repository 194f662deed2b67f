// Rewarded ads: load one ad, show it, and learn through callbacks when it has paid its reward.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct AdReward {
  std::string type;
  int amount = 0;
};

struct RewardedAdCallbacks {
  std::function<void()> onLoaded;
  std::function<void(const std::string& message)> onFailedToLoad;
  std::function<void()> onOpening;
  std::function<void(const std::string& message)> onFailedToShow;
  std::function<void(const AdReward& reward)> onReward;
  std::function<void()> onClosed;
};

class RewardedAds {
 public:
  virtual ~RewardedAds() = default;
  virtual void Initialize() = 0;
  // Creates a rewarded ad for `adUnitId` (dropping any previous one) and starts loading it.
  virtual void Load(const std::string& adUnitId, RewardedAdCallbacks callbacks) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  // The reward the loaded ad will pay, if the service attached one.
  virtual std::optional<AdReward> RewardItem() const = 0;
  // Delivers callbacks on the calling (main) thread and advances a playing ad by `dt` seconds.
  virtual void Pump(double dt) = 0;
};

// A local house ad: it loads at once, plays for `watchSeconds` of Pump time, pays `reward`,
// closes. It can be told to fail every load or every show, so each branch can be tried.
class DesktopRewardedAds : public RewardedAds {
 public:
  struct Options {
    double watchSeconds = 5.0;
    AdReward reward{"mirelotes", 20};
    bool failToLoad = false;
    bool failToShow = false;
  };

  explicit DesktopRewardedAds(double watchSeconds = 5.0, AdReward reward = {"mirelotes", 20});
  explicit DesktopRewardedAds(Options options);
  void Initialize() override {}
  void Load(const std::string& adUnitId, RewardedAdCallbacks callbacks) override;
  bool IsLoaded() const override { return state_ == State::Loaded; }
  void Show() override;
  std::optional<AdReward> RewardItem() const override;
  void Pump(double dt) override;

  // For an overlay that shows the ad playing, and its close button (closing early pays nothing).
  bool IsShowing() const { return state_ == State::Showing; }
  double SecondsLeft() const;
  double WatchSeconds() const { return options_.watchSeconds; }
  void CloseEarly();
  // Loads asked for so far (a provider that fails at once must not be asked every frame).
  int LoadCount() const { return loads_; }

 private:
  enum class State { Idle, Loading, Loaded, Showing };
  void Queue(std::function<void()> event) { events_.push_back(std::move(event)); }

  Options options_;
  int loads_ = 0;
  State state_ = State::Idle;
  double elapsed_ = 0;
  RewardedAdCallbacks callbacks_;
  std::vector<std::function<void()>> events_;
};

}  // namespace platform
