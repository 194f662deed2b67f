#include "platform/device_id.h"

#include <random>

#include "platform/log.h"
#include "platform/random.h"

namespace platform {
namespace {

constexpr const char* kFileName = "device_id";

}  // namespace

bool DeviceId::IsValid(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string DeviceId::Get(const DataFolder& folder) {
  auto file = folder.File(kFileName);
  bool save = true;
  std::string readError;
  if (auto stored = ReadFile(*file, &readError)) {
    std::string id = *stored;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    if (IsValid(id)) return id;
    Log::Warning("DeviceId: " + file->string() + " does not hold an id; making a new one");
  } else {
    std::error_code ec;
    if (std::filesystem::exists(*file, ec)) {
      // There is an id we cannot read right now: use a fresh one for this run, keep the file.
      Log::Error("DeviceId: " + readError);
      save = false;
    }
  }
  unsigned char bytes[16];
  if (!SecureRandomBytes(bytes, sizeof bytes)) {
    // Without the system generator an id is still needed; it only has to be unlikely to repeat.
    std::random_device rd;
    for (auto& b : bytes) b = static_cast<unsigned char>(rd());
  }
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id.push_back(kHex[b >> 4]);
    id.push_back(kHex[b & 15]);
  }
  std::string error;
  if (save && (!folder.Ensure(&error) || !WriteFileAtomic(*file, id + "\n", &error)))
    Log::Error("DeviceId: cannot save the device id: " + error);
  return id;
}

}  // namespace platform
