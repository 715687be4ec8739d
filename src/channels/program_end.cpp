/*
 * Throws ProgramEnd for the normal end and for a pending break request.
 */
#include "channels/program_end.hpp"

namespace velinterp {

void end_program() {
  throw ProgramEnd{EndReason::normal};
}

void check_break() {
  if (take_break_request())
    throw ProgramEnd{EndReason::break_key};
}

}  // namespace velinterp
