// The wait for the next key, as the typed-line editor and the KYBD: device both wait.
//
// The break key takes effect before the wait and while it lasts: the keys typed ahead are
// dropped and the run ends by the break path. What the screen shows is flushed before each
// wait, so that a reader at the other end of a pipe sees the question it is to answer.
#pragma once

#include <functional>
#include <optional>

#include "platform/key_source.hpp"

namespace velinterp {

// The next key; none when the keys have ended.
std::optional<Key> wait_for_key(KeySource& keys, const std::function<void()>& flush_screen);

}  // namespace velinterp
