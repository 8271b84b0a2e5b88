// The error that ends a run. A stage that meets a fatal condition throws it
// with the message and the exit status; the driver alone reports it (the
// message box and standard error, or standard error only), flushes the log
// and ends the process, so that no layer below the driver calls exit().
#ifndef KELM_ERROR_H
#define KELM_ERROR_H

#include "Stringpp.h"

#include <exception>

class kelm_error : public std::exception {
public:
    // Where the driver writes the message: the message box then standard
    // error followed by a line end (the messages of the stages), or standard
    // error only, as it is (the BDD engine's and the expression wood's own
    // messages, which end their lines themselves).
    enum class channel { message_box, standard_error };

    // then_on_standard_error: written to standard error after the message
    // (never in the box), as it is.
    explicit kelm_error(const String& message, channel where = channel::message_box, int status = 1,
                        const String& then_on_standard_error = String())
        : text(message), where(where), exit_status(status), after(then_on_standard_error)
    {
    }

    const String& message() const { return text; }
    channel reported_on() const { return where; }
    int status() const { return exit_status; }
    const String& then_on_standard_error() const { return after; }
    const char* what() const noexcept override { return text.c_str(); }

private:
    String text;
    channel where;
    int exit_status;
    String after;
};

// Ends the run with a message of the engine's kind: standard error only.
[[noreturn]] inline void kelm_internal_failure(const String& message)
{
    throw kelm_error(message, kelm_error::channel::standard_error);
}

#endif
