// Ease: the easing curves of tweens and UI animations, one set for both.
#pragma once

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InOutSine, OutBack };
float ApplyEase(Ease ease, float t);  // t clamped to 0..1

}  // namespace engine
