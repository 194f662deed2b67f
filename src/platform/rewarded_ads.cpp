#include "platform/rewarded_ads.h"

namespace platform {

DesktopRewardedAds::DesktopRewardedAds(double watchSeconds, AdReward reward)
    : watchSeconds_(watchSeconds), reward_(std::move(reward)) {}

void DesktopRewardedAds::Load(const std::string&, RewardedAdCallbacks callbacks) {
  // Events already queued keep the handlers they were queued with.
  callbacks_ = std::move(callbacks);
  state_ = State::Loading;
  elapsed_ = 0;
}

void DesktopRewardedAds::Show() {
  if (state_ != State::Loaded) {
    auto failed = callbacks_.onFailedToShow;
    Queue([failed] {
      if (failed) failed("no ad is loaded");
    });
    return;
  }
  state_ = State::Showing;
  elapsed_ = 0;
  auto opening = callbacks_.onOpening;
  Queue([opening] {
    if (opening) opening();
  });
}

std::optional<AdReward> DesktopRewardedAds::RewardItem() const {
  if (state_ != State::Loaded && state_ != State::Showing) return std::nullopt;
  return reward_;
}

double DesktopRewardedAds::SecondsLeft() const {
  if (state_ != State::Showing) return 0;
  double left = watchSeconds_ - elapsed_;
  return left > 0 ? left : 0;
}

void DesktopRewardedAds::CloseEarly() {
  if (state_ != State::Showing) return;
  state_ = State::Idle;
  auto closed = callbacks_.onClosed;
  Queue([closed] {
    if (closed) closed();
  });
}

void DesktopRewardedAds::Pump(double dt) {
  if (state_ == State::Loading) {
    state_ = State::Loaded;
    auto loaded = callbacks_.onLoaded;
    Queue([loaded] {
      if (loaded) loaded();
    });
  } else if (state_ == State::Showing) {
    elapsed_ += dt > 0 ? dt : 0;
    if (elapsed_ >= watchSeconds_) {
      state_ = State::Idle;
      auto rewarded = callbacks_.onReward;
      auto closed = callbacks_.onClosed;
      AdReward reward = reward_;
      Queue([rewarded, reward] {
        if (rewarded) rewarded(reward);
      });
      Queue([closed] {
        if (closed) closed();
      });
    }
  }
  // Handlers may load the next ad while we deliver; what they queue waits for the next Pump.
  std::vector<std::function<void()>> now;
  now.swap(events_);
  for (auto& event : now) event();
}

}  // namespace platform
