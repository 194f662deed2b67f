/*
 * Carries a photo from the shutter to the share sheet as a chain of callbacks: TakePhoto shows the
 * flash and asks for the capture, OnShot encodes and saves the image, and a delayed step opens the
 * sheet. Start fills the share texts with the built-in defaults, which the backend's answer may
 * later overwrite one by one. OnShot raises the loading overlay and the delayed step lowers it,
 * whether or not the photo was saved.
 */
#include "playback/ui_photo.h"

#include <cstdio>

#include "app/data.h"
#include "app/events.h"
#include "backend/backend_client.h"
#include "editor/screenshot.h"
#include "engine/handle.h"
#include "engine/image.h"
#include "engine/node.h"
#include "platform/gallery.h"
#include "platform/log.h"
#include "playback/sound_source.h"

std::tm LocalTime(const std::function<std::tm()>& clock) {
  if (clock) return clock();
  std::tm when{};
  std::time_t t = std::time(nullptr);
  localtime_r(&t, &when);
  return when;
}

// tm counts months from 0 and years from 1900: mday 5, mon 2, year 124 at 14:07:09 becomes
// "Screenshot05-03-2024-14-07-09.png".
std::string UIPhoto::PhotoName(const std::tm& t) {
  char name[64];
  std::snprintf(name, sizeof name, "Screenshot%02d-%02d-%04d-%02d-%02d-%02d.png", t.tm_mday, t.tm_mon + 1,
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

void UIPhoto::Start() {
  asource = GetComponent<SoundSource>();
  share.subject = kDefaultSubject;
  share.title = kDefaultTitle;
  share.text = kDefaultText;
  Data* data = Data::Instance();
  if (!data || !data->firebaseAuthManager) return;
  // The answer can arrive after this component is gone, so the callback holds a Ref and checks it
  // instead of capturing `this`.
  engine::Ref<UIPhoto> self(this);
  data->firebaseAuthManager->LoadShareInfo([self](const std::vector<std::pair<std::string, std::string>>& texts) {
    UIPhoto* photo = self.Get();
    if (!photo) return;
    for (const auto& [member, value] : texts) {
      if (member == "subject") photo->share.subject = value;
      else if (member == "title") photo->share.title = value;
      else if (member == "text") photo->share.text = value;
    }
  });
}

void UIPhoto::TakePhoto() {
  if (flash) flash->SetActive(true);
  if (asource) asource->Play();
  // Scheduled before the capture is checked, so the flash goes down even when there is no
  // screenShot.
  Invoke(
      [this] {
        if (flash) flash->SetActive(false);
      },
      0.1);
  if (!screenShot) {
    platform::Log::Error("UIPhoto: no stage capture to take a photo with");
    return;
  }
  screenShot->TakeShot([this](const engine::Image& image) { OnShot(image); });
}

void UIPhoto::OnShot(const engine::Image& image) {
  Events::OnLoading.Invoke(true);
  std::string error;
  std::vector<uint8_t> png = image.EncodePng(&error);
  const std::tm when = LocalTime(now);
  std::optional<std::filesystem::path> saved;
  // An empty PNG means the encoding failed; `saved` then stays empty and the failure branch logs
  // `error`.
  if (!png.empty()) {
    saved = platform::SavePhotoFile(folder, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                    PhotoName(when), &error);
  }
  if (saved) {
    platform::Log::Info("UIPhoto: " + saved->string());
    lastPhoto_ = saved;
  } else {
    // Nothing to share; the overlay still goes away on time.
    platform::Log::Error("UIPhoto: the photo could not be saved: " + error);
  }
  // `saved` is captured by value because OnShot has returned by the time this runs.
  Invoke(
      [this, saved] {
        if (saved) {
          // The sheet offers the photo just taken, not every earlier one of this screen.
          share.files = {*saved};
          if (openShareSheet) openShareSheet(share);
        }
        Events::OnLoading.Invoke(false);
      },
      2.0);
}
