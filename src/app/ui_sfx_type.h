// The interface sounds a component may ask for through OnUiSfx.
#pragma once

// Lives here rather than inside UiSfxManager so the bus can name it before the sound player
// exists; UiSfxManager re-exports it as its nested name.
enum class UiSfxType {
  CLICK = 0,
  COIN = 1,
  HAMGURGUER = 2,
  OK = 3,
  CANCEL = 4,
  PLAY = 5,
  STOP = 6,
  OPEN = 7,
  CLOSE = 8,
  WRONG = 9,
  LIKE = 10,
  MIRELLIKE = 11,
};
