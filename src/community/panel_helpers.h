// Small helpers the community panels share: the managers they read and button wiring that
// outlives neither side.
#pragma once

#include "app/data.h"
#include "community/themes_manager.h"
#include "engine/handle.h"
#include "film/scenes_data.h"
#include "ui/button.h"

namespace community {

inline Data* App() { return Data::Instance(); }
inline ScenesData* Films() { return App() ? App()->scenesData : nullptr; }
inline ThemesManager* Themes() { return App() ? App()->themesManager : nullptr; }

// A tap runs `fn` on `target` while it lives.
template <class T, class F>
void OnClick(ui::Button* button, T* target, F fn) {
  engine::Ref<T> ref(target);
  button->onClick.AddListener([ref, fn] {
    if (T* t = ref.Get()) fn(*t);
  });
}

}  // namespace community
