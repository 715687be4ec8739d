// The answers given on the command line, typed at the questions as a user types them.
//
// Each answer is decoded as keys from a pipe are (a character in UTF-8 is one key, its code
// page 437 byte, or "?" without one) and followed by Enter. Once the answers are used up, the
// keys come from the keyboard as usual, so a question without an answer is asked as always,
// and the run is the run in which the same answers are typed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_source.hpp"

namespace velinterp {

// The keys that type a text, without Enter.
std::vector<Key> keys_typing(std::string_view utf8_text);

// A text as it reads when typed: its code page 437 bytes (a file name given on the command
// line means what the same name typed at a question means).
std::string text_as_typed(std::string_view utf8_text);

class AnswerKeySource final : public KeySource {
 public:
  // keyboard: the keys after the answers; it outlives this source.
  explicit AnswerKeySource(KeySource& keyboard) : keyboard_(keyboard) {}

  // The answers, typed before any key of the keyboard.
  void type_ahead(const std::vector<std::string>& answers);

  std::optional<Key> next_key() override;
  void discard_typed_ahead() override;

 private:
  std::vector<Key> answer_keys_;
  std::size_t next_ = 0;
  KeySource& keyboard_;
};

}  // namespace velinterp
