// Tests of the fatal conditions of the layers: each throws the kelm_error that
// ends a run, which the driver alone reports.
#ifndef KELM_FATAL_ERROR_UTIL_H
#define KELM_FATAL_ERROR_UTIL_H

#include "kelm_error.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace kelm_test {

// What the driver writes on standard error for error.
inline std::string standard_error_of(const kelm_error& error)
{
    std::string text = error.message();
    if (error.reported_on() == kelm_error::channel::message_box)
        text += "\n";
    return text + error.then_on_standard_error();
}

// Runs f, which must end the run with status 1 on channel; the text the
// driver writes on standard error must contain a match of pattern
// (ECMAScript; ^ and $ hold at its ends).
template <class F>
void expect_fatal(F f, const std::string& pattern,
                  kelm_error::channel channel = kelm_error::channel::standard_error)
{
    try {
        f();
    } catch (const kelm_error& error) {
        EXPECT_EQ(error.status(), 1);
        EXPECT_EQ(error.reported_on(), channel) << error.message();
        const std::string text = standard_error_of(error);
        EXPECT_TRUE(std::regex_search(text, std::regex(pattern))) << text << "\ndoes not match\n" << pattern;
        return;
    }
    ADD_FAILURE() << "no fatal error, expected " << pattern;
}

} // namespace kelm_test

#endif
