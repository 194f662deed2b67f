/*
 * Simulates a rewarded ad as a small state machine: Load enters Loading, the next Pump makes it
 * Loaded, Show makes it Showing, and Pump returns it to Idle once enough time has been counted.
 * Load, Show and CloseEarly run no handler themselves; events are queued with a copy of their
 * handler and run at the end of Pump.
 */
#include "platform/rewarded_ads.h"

namespace platform {

DesktopRewardedAds::DesktopRewardedAds(double watchSeconds, AdReward reward)
    : DesktopRewardedAds(Options{watchSeconds, std::move(reward), false, false}) {}

DesktopRewardedAds::DesktopRewardedAds(Options options) : options_(std::move(options)) {}

void DesktopRewardedAds::Load(const std::string& adUnitId, RewardedAdCallbacks callbacks) {
  // Events already queued keep the handlers they were queued with.
  callbacks_ = std::move(callbacks);
  elapsed_ = 0;
  ++loads_;
  if (options_.failToLoad || adUnitId.empty()) {
    state_ = State::Idle;
    auto failed = callbacks_.onFailedToLoad;
    const std::string why = adUnitId.empty() ? "no ad unit" : "no fill";
    Queue([failed, why] {
      if (failed) failed(why);
    });
    return;
  }
  state_ = State::Loading;
}

void DesktopRewardedAds::Show() {
  // A refused Show during Loading or Showing leaves that state alone.
  if (state_ != State::Loaded || options_.failToShow) {
    const std::string why = state_ != State::Loaded ? "no ad is loaded" : "the ad could not be shown";
    // A loaded ad that fails to show is spent, as with the mobile service.
    if (state_ == State::Loaded) state_ = State::Idle;
    auto failed = callbacks_.onFailedToShow;
    Queue([failed, why] {
      if (failed) failed(why);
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
  return options_.reward;
}

double DesktopRewardedAds::SecondsLeft() const {
  if (state_ != State::Showing) return 0;
  double left = options_.watchSeconds - elapsed_;
  return left > 0 ? left : 0;
}

void DesktopRewardedAds::CloseEarly() {
  if (state_ != State::Showing) return;
  // Going Idle keeps Pump from reaching the reward branch, so only onClosed is queued.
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
    // A negative dt counts as zero. With watchSeconds 5 and a dt of 2, the third Pump reaches 6
    // and pays.
    elapsed_ += dt > 0 ? dt : 0;
    if (elapsed_ >= options_.watchSeconds) {
      state_ = State::Idle;
      auto rewarded = callbacks_.onReward;
      auto closed = callbacks_.onClosed;
      AdReward reward = options_.reward;
      // Queued ahead of the close event, so onReward runs before onClosed within the same Pump.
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
