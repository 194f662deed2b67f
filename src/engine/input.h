// Input: touches, pointer buttons, keys and typed text for one frame, fed by SDL or by injection.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;          // small number, lowest free one when the finger lands
  Vec2 position;             // pixels, origin top-left, y down
  Vec2 deltaPosition;        // movement since the previous frame, pixels
  TouchPhase phase = TouchPhase::Began;
};

// Modifier bits carried by injected pointer events (SDL's KMOD_* collapse onto these).
enum Modifier : uint16_t { kModNone = 0, kModShift = 1, kModCtrl = 2, kModAlt = 4 };

struct KeyEvent {
  int32_t key = 0;       // SDL_Keycode value
  uint16_t mods = 0;     // Modifier bits
  bool down = true;
  bool repeat = false;
};

namespace mouse {
inline constexpr int kLeft = 0;
inline constexpr int kMiddle = 1;
inline constexpr int kRight = 2;
}  // namespace mouse

// One stream of pointer input:
// - Real touch screens give real touches; SDL's mouse events synthesized from them are dropped,
//   and the first real touch drives the pointer (mouse position, button 0) instead.
// - With no real touch down, the left mouse button is one finger; SDL's touch events synthesized
//   from the mouse are dropped.
// - Second-finger emulation, chosen when the left button goes down:
//     Ctrl held: pinch. Touch 1 mirrors the mouse about the press point, so dragging away from
//                the press point spreads both fingers (and circling twists them).
//     Shift held: twist. Touch 1 stays fixed at the press point and the mouse circles it.
//   Touch 0 is always the mouse.
// Events are queued as they arrive and applied by BeginFrame. A press and release of the same
// finger or button in one frame are split over two frames, so "went down" is always seen.
class Input {
 public:
  // Called by the engine at the start of every frame, after the back end has pumped events.
  void BeginFrame();

  // --- touches ---
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const;  // index in [0, TouchCount())
  const std::vector<Touch>& Touches() const { return touches_; }

  // --- pointer ---
  Vec2 MousePosition() const { return mousePosition_; }
  bool GetMouseButton(int button) const;      // held
  bool GetMouseButtonDown(int button) const;  // went down this frame
  bool GetMouseButtonUp(int button) const;    // went up this frame
  Vec2 MouseWheel() const { return wheel_; }  // scroll this frame, SDL units (y > 0: away)

  // --- keyboard and text, for the UI layer ---
  const std::vector<KeyEvent>& KeyEvents() const { return keyEvents_; }
  bool GetKeyDown(int32_t key) const;
  bool GetKeyUp(int32_t key) const;
  bool GetKey(int32_t key) const;
  uint16_t Modifiers() const { return mods_; }
  const std::string& TextInput() const { return text_; }  // UTF-8 typed this frame

  // --- "is the pointer over an interface control" ---
  // The UI layer installs a test of a screen point; without one nothing is over UI.
  void SetPointerOverUIHook(std::function<bool(Vec2 screenPoint)> hook) { overUI_ = std::move(hook); }
  bool IsPointerOverUI() const { return IsPointOverUI(mousePosition_); }
  bool IsPointOverUI(Vec2 screenPoint) const { return overUI_ ? overUI_(screenPoint) : false; }

  // --- feeding from SDL (window back end) ---
  // width/height: window size in the same units as mouse coordinates, used to turn SDL's
  // normalized finger positions into pixels. Returns true if the event was input.
  bool FeedSdlEvent(const SDL_Event& event, int width, int height);

  // --- injection for tests and scripts (pixels; applied at the next BeginFrame) ---
  void InjectMouseDown(Vec2 position, int button = mouse::kLeft, uint16_t mods = kModNone);
  void InjectMouseMove(Vec2 position);
  void InjectMouseUp(Vec2 position, int button = mouse::kLeft);
  void InjectWheel(Vec2 amount);
  void InjectTouchDown(int64_t touchId, Vec2 position);
  void InjectTouchMove(int64_t touchId, Vec2 position);
  void InjectTouchUp(int64_t touchId, Vec2 position);
  void InjectTouchCancel(int64_t touchId);
  void InjectKey(int32_t key, bool down, uint16_t mods = kModNone, bool repeat = false);
  void InjectText(std::string utf8);

  // Ends every touch and releases every button (as cancelled) at the next frame; for focus loss.
  void CancelAll();

  // Input arrived this frame, waits for the next, or a button, touch or key is held: the user is
  // doing something, so the frame loop should not nap.
  bool Busy() const;

 private:
  enum class Kind { MouseDown, MouseUp, MouseMove, Wheel, TouchDown, TouchMove, TouchUp, TouchCancel, Key, Text, CancelAll };
  struct Raw {
    explicit Raw(Kind k) : kind(k) {}
    Raw(Kind k, int64_t id, Vec2 pos, uint16_t mods = 0) : kind(k), id(id), pos(pos), mods(mods) {}
    Kind kind;
    int64_t id = 0;  // touch id or mouse button
    Vec2 pos;
    uint16_t mods = 0;
    KeyEvent key;
    std::string text;
  };
  struct Finger {
    int64_t rawId;   // real touch id, or kMouseFinger / kEmulatedFinger
    Touch touch;
    Vec2 lastFramePos;
  };
  static constexpr int64_t kMouseFinger = -1000001;
  static constexpr int64_t kEmulatedFinger = -1000002;
  enum class Emulation { None, Pinch, Twist };

  void Apply(const Raw& raw);
  Finger* FindFinger(int64_t rawId);
  void AddFinger(int64_t rawId, Vec2 pos);
  void EndFinger(int64_t rawId, TouchPhase phase, const Vec2* pos);
  void MoveFinger(int64_t rawId, Vec2 pos);
  int LowestFreeFingerId() const;
  bool HasRealTouch() const;
  void SetButton(int button, bool down);
  void UpdateEmulatedFinger();

  std::deque<Raw> queue_;
  int appliedThisFrame_ = 0;
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  Vec2 mousePosition_;
  Vec2 wheel_;
  bool buttons_[3] = {false, false, false};
  bool buttonsDown_[3] = {false, false, false};
  bool buttonsUp_[3] = {false, false, false};
  std::vector<KeyEvent> keyEvents_;
  std::vector<int32_t> keysHeld_;
  std::string text_;
  uint16_t mods_ = 0;
  int64_t pointerTouch_ = 0;       // real touch that drives the pointer, when pointerFromTouch_
  bool pointerFromTouch_ = false;
  Emulation emulation_ = Emulation::None;
  Vec2 pressPoint_;
  std::function<bool(Vec2)> overUI_;
};

}  // namespace engine
