// SOData and its kinds: records of everything that stands on the stage or an avatar performs.
#pragma once

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/render_device.h"

struct ItemData;

// Where the pictures of downloaded asset packs come from; the asset-pack store provides one.
class PackSprites {
 public:
  virtual ~PackSprites() = default;
  // `path` is inside the pack, e.g. "assets/update_assets/pack1/objects/cat.png".
  virtual engine::TexturePtr LoadSprite(const std::string& bundleName, const std::string& path) = 0;
};

struct SOData {
  virtual ~SOData() = default;

  std::string itemName;
  engine::Vec3 pos;
  bool goLeft = false;
  float size = 1.0f;
  float rot = 0.0f;
  int id = 0;
  std::string customizationSerialized;
  // Set on records that put back what a keyframe already holds (showing it), as opposed to
  // what the user places; only placing earns coins.
  bool restored = false;

  // A copy of the same kind (the props palette hands the stage copies).
  virtual std::shared_ptr<SOData> Clone() const { return std::make_shared<SOData>(*this); }

  // Item names come inside other users' films: only names of packaged pictures are looked up
  // (relative, no "..", no backslash, no drive, no NUL); anything else is never a path.
  static bool IsPackagedName(const std::string& itemName);
  // The app's own picture for a name; empty for a missing or refused one. With a width, an SVG
  // is rasterized that wide (its height follows); raster pictures come as they are.
  static engine::TexturePtr LoadPackaged(const std::string& itemName, int width = 0);
  // `icon`, loaded from `path` the first time it is asked for (a missing one is looked for again).
  static const engine::TexturePtr& LoadOnce(engine::TexturePtr& icon, const std::string& path);
  // The width to rasterize a picture drawn `pixels` wide: widths come in steps, so cells of
  // nearly one size share one rasterization. 0 (its own size) when not laid out yet.
  static int PreviewWidth(float pixels);


 protected:
  // The picture of a record: from its item's asset pack (through `packs`, the app state's pack
  // store; none: no pack pictures) when it has one, else packaged.
  static engine::TexturePtr FindPicture(const std::string& itemName, const ItemData* item, PackSprites* packs,
                                        int width = 0);
};

struct SOAvatarData : SOData {
  engine::TexturePtr icon;
  engine::TexturePtr renderTexture;
  engine::Rect renderRect{0.0f, 0.0f, 1.0f, 1.0f};  // its part of renderTexture (0..1, top-left)
  std::string iconPath;  // the preset's picture path in the configured list
  std::shared_ptr<SOData> Clone() const override { return std::make_shared<SOAvatarData>(*this); }
  // The still picture: a capture of the character once taken, else the shipped one, loaded
  // when first shown.
  const engine::TexturePtr& LoadIcon() { return LoadOnce(icon, iconPath); }
};

// A catalogue's prop and background records come without their pictures: a catalogue holds
// dozens of large ones and a start draws none of them. Whatever draws one asks for it: the
// stage at its own size (LoadIcon), a palette or market cell at the cell's width (IconAt).
struct SOCatalogueData : SOData {
  engine::TexturePtr icon;
  std::shared_ptr<ItemData> itemData;

  void SetIcon(PackSprites* packs);
  // The picture, looked up the first time (kept in `icon`).
  const engine::TexturePtr& LoadIcon(PackSprites* packs);
  // The picture rasterized `width` pixels wide (0: its own size); not kept in `icon`.
  engine::TexturePtr IconAt(PackSprites* packs, int width) const;
};

struct SOIconData : SOCatalogueData {
  std::shared_ptr<SOData> Clone() const override { return std::make_shared<SOIconData>(*this); }
  engine::TexturePtr SetRealIcon() const;
  static std::string GetRealImageFor(const std::string& itemName);
};

struct SOInputData : SOIconData {
  std::string inputValue;
  std::shared_ptr<SOData> Clone() const override { return std::make_shared<SOInputData>(*this); }
};

struct SOBGData : SOCatalogueData {
  std::shared_ptr<SOData> Clone() const override { return std::make_shared<SOBGData>(*this); }
};

struct SOExpData : SOData {
  engine::TexturePtr icon;
  std::string iconPath;  // in the configured list; loaded when its palette first shows it
  std::string clip;  // head animator state, "head/" + expression name
  std::shared_ptr<SOData> Clone() const override { return std::make_shared<SOExpData>(*this); }
  const engine::TexturePtr& LoadIcon() { return LoadOnce(icon, iconPath); }
};

struct SOActionData : SOData {
  enum class types {
    IDLE = 0, CHOMP = 1, CRY = 2, DEAD = 3, KISS_LOVE = 4, LOL = 5, MIREL_BEAR = 6, RAGE = 7,
    SHAME_HAPPY = 8, SIT_HAPPY = 9, SMILE_NERVOUS = 10, SOB = 11, SUSPICIOUS = 12,
    SWEAT_SMILE = 13, WOW = 14, YUM = 15, BOSS = 16, JUMP = 17, SIT = 18, HELLO = 19, WALK = 20,
    RUN = 21, DANCE1 = 22, WEAVE = 23, WOW_HEAD = 24,
  };
  static constexpr int kTypeCount = 25;

  int expressionID = 0;
  engine::TexturePtr icon;
  std::string iconPath;  // as SOExpData's
  types type = types::IDLE;
  std::string clip;  // body animator state, "body/" + the lower-case type name

  std::shared_ptr<SOData> Clone() const override { return std::make_shared<SOActionData>(*this); }
  const engine::TexturePtr& LoadIcon() { return LoadOnce(icon, iconPath); }
  // "IDLE".."WOW_HEAD" and back; nothing for an unknown name.
  static const char* TypeName(types type);
  static bool TypeFromName(const std::string& name, types* out);
};
