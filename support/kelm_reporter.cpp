/*
 * Sends warnings to an installable sink or to standard error, and passes notices through a switch.
 * Both settings live in function-local statics, so they exist before any caller first uses them.
 */
#include "kelm_reporter.h"

#include <iostream>
#include <utility>

namespace {

warning_sink& installed_sink()
{
    static warning_sink sink;
    return sink;
}

bool& notices_written()
{
    // Notices are written until set_notices_written(false) is called.
    static bool written = true;
    return written;
}

} // namespace

void report_warning(const String& text)
{
    const warning_sink& sink = installed_sink();
    if (sink)
        sink(text);
    else
        std::cerr << text << std::endl;
}

warning_sink set_warning_sink(warning_sink sink)
{
    return std::exchange(installed_sink(), std::move(sink));
}

void report_diagnostic(const String& text)
{
    std::cerr << text << std::endl;
}

void report_notice(const String& text)
{
    if (notices_written())
        report_diagnostic(text);
}

bool set_notices_written(bool written)
{
    return std::exchange(notices_written(), written);
}
