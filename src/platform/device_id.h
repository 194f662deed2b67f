// The device's unique identifier: random once, then kept in the data folder for every start.
#pragma once

#include <string>

#include "platform/data_folder.h"

namespace platform {

class DeviceId {
 public:
  // 32 lowercase hex characters. Read from the folder's "device_id" file, or made from the
  // system's cryptographic generator and saved there when the file is missing or not an id.
  // If it cannot be saved, the new id still serves this run (and the failure is logged).
  static std::string Get(const DataFolder& folder);
  static bool IsValid(const std::string& id);
};

}  // namespace platform
