// What the device channels reach besides the file system: the screen as the console shows it,
// the program's keys and the machine's character devices.
//
// The channel table is given them when it is made. A device whose part is missing cannot be
// opened (68); the NULL: device needs none of them.
#pragma once

#include <string_view>

#include "platform/character_devices.hpp"
#include "platform/key_source.hpp"

namespace velinterp {

// The console model as the SCRN: device writes on it.
class ScreenWriter {
 public:
  virtual ~ScreenWriter() = default;
  // Exactly as console output: the break check, the fit rule, then every byte at the cursor.
  virtual void print_text(std::string_view text) = 0;
  virtual void end_line() = 0;
  // Everything shown so far reaches standard output, before bytes go there around the screen
  // or before the program waits for a key.
  virtual void flush() = 0;
  // Why standard output dropped what the screen showed, the first time; none while it took
  // everything.
  virtual FileCondition output_refusal() const { return FileCondition::none; }
};

struct DeviceAccess {
  ScreenWriter* screen = nullptr;
  KeySource* keys = nullptr;
  CharacterDevices* devices = nullptr;
};

}  // namespace velinterp
