/*
 * Turns SDL events and injected calls into mouse, touch, key and text state that holds still for a
 * whole frame. FeedSdlEvent translates an event and hands it to the Inject methods, which only
 * append to queue_. BeginFrame, meant to run once per frame before the getters are read, takes
 * events off the queue, lets Apply change the state and rebuilds touches_ from fingers_. Mouse and
 * touch stand in for each other: a left press adds a finger, and a finger can drive the pointer
 * and left button.
 */
#include "engine/input.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {

// SDL's masks cover the left and right key of each pair, so either one sets the flag. Lock keys
// and other bits are dropped.
uint16_t FromSdlMods(uint16_t sdl) {
  uint16_t m = kModNone;
  if (sdl & KMOD_SHIFT) m |= kModShift;
  if (sdl & KMOD_CTRL) m |= kModCtrl;
  if (sdl & KMOD_ALT) m |= kModAlt;
  return m;
}

int FromSdlButton(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return mouse::kLeft;
    case SDL_BUTTON_MIDDLE: return mouse::kMiddle;
    case SDL_BUTTON_RIGHT: return mouse::kRight;
    default: return -1;
  }
}

// SDL finger ids are only unique per touch device; fold the device in.
int64_t TouchKey(SDL_TouchID device, SDL_FingerID finger) {
  // Unsigned arithmetic wraps on overflow, which would be undefined for signed values. Finger 1 on
  // device 2 gives 1 * 1000003 + 2 = 1000005.
  return static_cast<int64_t>(static_cast<uint64_t>(finger) * 1000003u + static_cast<uint64_t>(device));
}

bool Contains(const std::vector<int64_t>& v, int64_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

// A bad index yields a shared default Touch, so the reference is valid either way. A reference to
// a real touch lasts only until the next BeginFrame, which refills touches_.
const Touch& Input::GetTouch(int index) const {
  static const Touch none{};
  if (index < 0 || index >= TouchCount()) return none;
  return touches_[static_cast<size_t>(index)];
}

bool Input::GetMouseButton(int b) const { return b >= 0 && b < 3 && buttons_[b]; }
bool Input::GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && buttonsDown_[b]; }
bool Input::GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && buttonsUp_[b]; }

// Looks at this frame's events, not at the held keys: a key pressed and released within one frame
// reports both down and up while GetKey is already false. Auto-repeat does not count as a press.
bool Input::GetKeyDown(int32_t key) const {
  return std::any_of(keyEvents_.begin(), keyEvents_.end(), [key](const KeyEvent& e) { return e.key == key && e.down && !e.repeat; });
}
bool Input::GetKeyUp(int32_t key) const {
  return std::any_of(keyEvents_.begin(), keyEvents_.end(), [key](const KeyEvent& e) { return e.key == key && !e.down; });
}
bool Input::GetKey(int32_t key) const { return std::find(keysHeld_.begin(), keysHeld_.end(), key) != keysHeld_.end(); }

void Input::BeginFrame() {
  // Finished fingers stayed for one frame so that readers could see the end. Removing them now
  // also frees their fingerId for reuse.
  std::erase_if(fingers_, [](const Finger& f) {
    return f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled;
  });
  for (Finger& f : fingers_) {
    // Saved before any event is applied, so the delta computed below covers all of the frame's
    // moves together.
    f.lastFramePos = f.touch.position;
    f.touch.phase = TouchPhase::Stationary;
  }
  for (int i = 0; i < 3; ++i) buttonsDown_[i] = buttonsUp_[i] = false;
  keyEvents_.clear();
  text_.clear();
  wheel_ = {};

  // Stop at the first event that would undo something this frame already started (or ended),
  // so every press and every release is seen for a whole frame.
  std::vector<int64_t> begun, ended;
  bool pressed[3] = {false, false, false}, released[3] = {false, false, false};
  appliedThisFrame_ = 0;
  while (!queue_.empty()) {
    const Raw& raw = queue_.front();
    // For touch events the id is a touch key and b means nothing; the switch uses b only for mouse
    // buttons.
    const int b = static_cast<int>(raw.id);
    const bool button = b >= 0 && b < 3;
    bool conflict = false;
    switch (raw.kind) {
      case Kind::TouchDown: conflict = Contains(ended, raw.id); break;
      case Kind::TouchUp:
      case Kind::TouchCancel: conflict = Contains(begun, raw.id); break;
      case Kind::MouseDown: conflict = button && released[b]; break;
      case Kind::MouseUp: conflict = button && pressed[b]; break;
      case Kind::CancelAll: conflict = !begun.empty() || pressed[0] || pressed[1] || pressed[2]; break;
      default: break;
    }
    // The event stays at the front, so order is kept and it goes first next frame, when nothing
    // has begun or ended yet and it cannot conflict. A queue of down, up, down for one button
    // therefore takes three frames.
    if (conflict) break;
    if (raw.kind == Kind::TouchDown) begun.push_back(raw.id);
    if (raw.kind == Kind::TouchUp || raw.kind == Kind::TouchCancel) ended.push_back(raw.id);
    if (raw.kind == Kind::MouseDown && button) pressed[b] = true;
    if (raw.kind == Kind::MouseUp && button) released[b] = true;
    // raw refers to the queue's front element, so it must be applied before the pop.
    Apply(raw);
    ++appliedThisFrame_;
    queue_.pop_front();
  }

  touches_.clear();
  for (Finger& f : fingers_) {
    if (f.touch.phase == TouchPhase::Began) {
      f.touch.deltaPosition = {};
    } else {
      // A finger going from x 10 to 14 to 20 in one frame gets a delta of 10. One that returns to
      // its starting point stays Stationary, and an ended finger keeps its phase but still gets
      // its last delta.
      f.touch.deltaPosition = f.touch.position - f.lastFramePos;
      if (f.touch.phase == TouchPhase::Stationary && f.touch.deltaPosition != Vec2{})
        f.touch.phase = TouchPhase::Moved;
    }
    touches_.push_back(f.touch);
  }
}

bool Input::Busy() const {
  // The applied count keeps a frame busy when its events leave nothing held, such as a wheel turn.
  return appliedThisFrame_ > 0 || !queue_.empty() || !fingers_.empty() || !keysHeld_.empty() || buttons_[0] || buttons_[1] ||
         buttons_[2];
}

// Finished fingers are skipped because one may still be listed beside a new finger with the same
// raw id, as when a touch follows CancelAll. The pointer is invalid once fingers_ grows.
Input::Finger* Input::FindFinger(int64_t rawId) {
  for (Finger& f : fingers_)
    if (f.rawId == rawId && f.touch.phase != TouchPhase::Ended && f.touch.phase != TouchPhase::Canceled) return &f;
  return nullptr;
}

// With ids 0 and 2 in use this gives 1. A finger that ended this frame still holds its id.
int Input::LowestFreeFingerId() const {
  for (int id = 0;; ++id) {
    const bool used = std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.touch.fingerId == id; });
    if (!used) return id;
  }
}

bool Input::HasRealTouch() const {
  return std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) {
    return f.rawId != kMouseFinger && f.rawId != kEmulatedFinger && f.touch.phase != TouchPhase::Ended &&
           f.touch.phase != TouchPhase::Canceled;
  });
}

void Input::AddFinger(int64_t rawId, Vec2 pos) {
  if (FindFinger(rawId)) return;
  Finger f;
  f.rawId = rawId;
  f.touch.fingerId = LowestFreeFingerId();
  f.touch.position = pos;
  f.touch.phase = TouchPhase::Began;
  f.lastFramePos = pos;
  fingers_.push_back(f);
}

void Input::MoveFinger(int64_t rawId, Vec2 pos) {
  if (Finger* f = FindFinger(rawId)) f->touch.position = pos;
}

// Only marks the finger; BeginFrame erases it a frame later. A null pos keeps the last known
// position.
void Input::EndFinger(int64_t rawId, TouchPhase phase, const Vec2* pos) {
  if (Finger* f = FindFinger(rawId)) {
    if (pos) f->touch.position = *pos;
    f->touch.phase = phase;
  }
}

void Input::SetButton(int button, bool down) {
  if (button < 0 || button >= 3) return;
  // The down and up flags are set only on a real change, so a repeated press or a release of an
  // idle button leaves no trace.
  if (down && !buttons_[button]) buttonsDown_[button] = true;
  if (!down && buttons_[button]) buttonsUp_[button] = true;
  buttons_[button] = down;
}

void Input::UpdateEmulatedFinger() {
  // Mirrors the mouse through the press point: pressed at x 100 and moved to 130, the second
  // finger sits at 70. For a twist it stays at the press point while the mouse finger circles it.
  if (emulation_ == Emulation::Pinch) MoveFinger(kEmulatedFinger, pressPoint_ * 2.0f - mousePosition_);
  if (emulation_ == Emulation::Twist) MoveFinger(kEmulatedFinger, pressPoint_);
}

void Input::Apply(const Raw& raw) {
  const int b = static_cast<int>(raw.id);
  switch (raw.kind) {
    case Kind::MouseDown:
      if (pointerFromTouch_) return;  // a finger owns the pointer
      mousePosition_ = raw.pos;
      SetButton(b, true);
      // While a real finger is down the mouse still works its button but adds no finger.
      if (b == mouse::kLeft && !HasRealTouch() && !FindFinger(kMouseFinger)) {
        AddFinger(kMouseFinger, raw.pos);
        pressPoint_ = raw.pos;
        // A modifier counts if either the event or the latest key event carries it; Ctrl wins over
        // Shift.
        const uint16_t mods = raw.mods | mods_;
        emulation_ = (mods & kModCtrl) ? Emulation::Pinch : (mods & kModShift) ? Emulation::Twist : Emulation::None;
        if (emulation_ != Emulation::None) AddFinger(kEmulatedFinger, pressPoint_);
      }
      break;
    case Kind::MouseMove:
      if (pointerFromTouch_) return;
      mousePosition_ = raw.pos;
      MoveFinger(kMouseFinger, raw.pos);
      UpdateEmulatedFinger();
      break;
    case Kind::MouseUp:
      if (pointerFromTouch_) return;
      mousePosition_ = raw.pos;
      SetButton(b, false);
      if (b == mouse::kLeft) {
        // Both moves must precede the ends, since MoveFinger ignores a finger that has already
        // ended.
        MoveFinger(kMouseFinger, raw.pos);
        UpdateEmulatedFinger();
        EndFinger(kMouseFinger, TouchPhase::Ended, nullptr);
        EndFinger(kEmulatedFinger, TouchPhase::Ended, nullptr);
        emulation_ = Emulation::None;
      }
      break;
    case Kind::Wheel:
      wheel_ += raw.pos;
      break;
    case Kind::TouchDown:
      if (FindFinger(raw.id)) return;
      AddFinger(raw.id, raw.pos);
      // One finger at a time owns the pointer. Once it lifts, the next new touch may take over,
      // but fingers already down do not.
      if (!pointerFromTouch_ && !FindFinger(kMouseFinger)) {
        pointerFromTouch_ = true;
        pointerTouch_ = raw.id;
        mousePosition_ = raw.pos;
        SetButton(mouse::kLeft, true);
      }
      break;
    case Kind::TouchMove:
      MoveFinger(raw.id, raw.pos);
      if (pointerFromTouch_ && pointerTouch_ == raw.id) mousePosition_ = raw.pos;
      break;
    case Kind::TouchUp:
    case Kind::TouchCancel:
      // A cancel carries no real position, so the finger and the pointer stay where they were.
      EndFinger(raw.id, raw.kind == Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled,
                raw.kind == Kind::TouchUp ? &raw.pos : nullptr);
      if (pointerFromTouch_ && pointerTouch_ == raw.id) {
        if (raw.kind == Kind::TouchUp) mousePosition_ = raw.pos;
        SetButton(mouse::kLeft, false);
        pointerFromTouch_ = false;
      }
      break;
    case Kind::Key:
      keyEvents_.push_back(raw.key);
      mods_ = raw.key.mods;
      if (raw.key.down) {
        if (!GetKey(raw.key.key)) keysHeld_.push_back(raw.key.key);
      } else {
        std::erase(keysHeld_, raw.key.key);
      }
      break;
    case Kind::Text:
      text_ += raw.text;
      break;
    case Kind::CancelAll:
      // Fingers are marked rather than erased so that readers see the cancel for a frame, and
      // SetButton reports a release for held buttons. Held keys are simply forgotten, without a
      // key-up event.
      for (Finger& f : fingers_)
        if (f.touch.phase != TouchPhase::Ended && f.touch.phase != TouchPhase::Canceled) f.touch.phase = TouchPhase::Canceled;
      for (int i = 0; i < 3; ++i) SetButton(i, false);
      keysHeld_.clear();
      mods_ = 0;
      emulation_ = Emulation::None;
      pointerFromTouch_ = false;
      break;
  }
}

void Input::InjectMouseDown(Vec2 position, int button, uint16_t mods) {
  queue_.emplace_back(Kind::MouseDown, button, position, mods);
}
void Input::InjectMouseMove(Vec2 position) { queue_.emplace_back(Kind::MouseMove, 0, position); }
void Input::InjectMouseUp(Vec2 position, int button) { queue_.emplace_back(Kind::MouseUp, button, position); }
void Input::InjectWheel(Vec2 amount) { queue_.emplace_back(Kind::Wheel, 0, amount); }
void Input::InjectTouchDown(int64_t touchId, Vec2 position) {
  queue_.emplace_back(Kind::TouchDown, touchId, position);
}
void Input::InjectTouchMove(int64_t touchId, Vec2 position) {
  queue_.emplace_back(Kind::TouchMove, touchId, position);
}
void Input::InjectTouchUp(int64_t touchId, Vec2 position) { queue_.emplace_back(Kind::TouchUp, touchId, position); }
void Input::InjectTouchCancel(int64_t touchId) { queue_.emplace_back(Kind::TouchCancel, touchId, Vec2{}); }
void Input::InjectKey(int32_t key, bool down, uint16_t mods, bool repeat) {
  Raw r(Kind::Key);
  r.key = KeyEvent{key, mods, down, repeat};
  queue_.push_back(std::move(r));
}
void Input::InjectText(std::string utf8) {
  Raw r(Kind::Text);
  r.text = std::move(utf8);
  queue_.push_back(std::move(r));
}
// Queued like the rest, so input injected earlier is still seen before it is cancelled.
void Input::CancelAll() { queue_.push_back(Raw(Kind::CancelAll)); }

// Returns true for every event type handled here, even when the event itself is dropped, and false
// for the others.
bool Input::FeedSdlEvent(const SDL_Event& e, int width, int height) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // SDL's copy of a touch: dropped
      const int button = FromSdlButton(e.button.button);
      if (button < 0) return true;
      const Vec2 pos{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      // SDL's mouse button events carry no modifiers, so the current keyboard state is read
      // instead.
      if (e.type == SDL_MOUSEBUTTONDOWN)
        InjectMouseDown(pos, button, FromSdlMods(static_cast<uint16_t>(SDL_GetModState())));
      else
        InjectMouseUp(pos, button);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      InjectMouseMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
      return true;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      InjectWheel({static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip});
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // SDL's copy of the mouse: dropped
      const int64_t id = TouchKey(e.tfinger.touchId, e.tfinger.fingerId);
      // SDL gives finger positions as fractions of the window: 0.5 across a width of 1280 becomes
      // 640. Mouse positions need no scaling.
      const Vec2 pos{e.tfinger.x * static_cast<float>(width), e.tfinger.y * static_cast<float>(height)};
      if (e.type == SDL_FINGERDOWN)
        InjectTouchDown(id, pos);
      else if (e.type == SDL_FINGERMOTION)
        InjectTouchMove(id, pos);
      else
        InjectTouchUp(id, pos);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      InjectKey(e.key.keysym.sym, e.type == SDL_KEYDOWN, FromSdlMods(e.key.keysym.mod), e.key.repeat != 0);
      return true;
    case SDL_TEXTINPUT:
      InjectText(e.text.text);
      return true;
    default:
      return false;
  }
}

}  // namespace engine
