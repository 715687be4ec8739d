#include "channels/key_wait.hpp"

#include "channels/program_end.hpp"

namespace velinterp {

std::optional<Key> wait_for_key(KeySource& keys, const std::function<void()>& flush_screen) {
  for (;;) {
    if (break_requested())
      keys.discard_typed_ahead();
    check_break();
    flush_screen();
    std::optional<Key> key = keys.next_key();
    // A wait that the break key interrupted ends at the break check above.
    if (key || !break_requested())
      return key;
  }
}

}  // namespace velinterp
