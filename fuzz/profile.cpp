// Fuzzes the INI parser: any bytes must read and update without a crash, and an update must
// read back as the value written.
#include <cstdint>
#include <string>

#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::ProfileLookup(text, "System", "SaveDir", "def");
  const std::string updated = platform::ProfileUpdate(text, "Sound", "CDPlay", "1");
  if (platform::ProfileLookup(updated, "Sound", "CDPlay", "") != "1") __builtin_trap();
  return 0;
}
