#pragma once

namespace sequence {

class exception;

// A failure callback for add_exception_callback: raises the failure into the
// application's event dispatch, which shows notifications and logic errors
// through the notification centre and every other error as a critical error.
void show_notification(exception const& a_exception);

// Records that a step threw something of an unexpected type.
void unhadled_exception();

} // namespace sequence
