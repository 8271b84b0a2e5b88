#include "kelm_reporter.h"

#include <iostream>
#include <utility>

namespace {

warning_sink& installed_sink()
{
    static warning_sink sink;
    return sink;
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
