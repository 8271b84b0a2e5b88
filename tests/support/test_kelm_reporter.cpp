/*
 * Checks the two reporting calls. report_warning and report_diagnostic each write their text plus
 * one line end to whatever buffer std::cerr holds at the moment of the call. While a sink is
 * installed, a warning goes to that sink instead, unchanged and with no line end added.
 * set_warning_sink returns the sink it replaces, so installing the returned value again restores
 * writing to standard error.
 */
#include "kelm_reporter.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(KelmReporter, WarningWithoutSinkGoesToStandardErrorWithALineEnd)
{
    CaptureStderr();
    report_warning("WARNING: step: \"E1\" shadows step \"E2\" !!!\n    --> continuing ...");
    EXPECT_EQ(GetCapturedStderr(), "WARNING: step: \"E1\" shadows step \"E2\" !!!\n    --> continuing ...\n");
}

TEST(KelmReporter, InstalledSinkReceivesEveryWarningInOrderUntilRemoved)
{
    std::vector<String> received;
    CaptureStderr();
    // The sink returned here is empty, as the EXPECT_FALSE below checks; handing it back to
    // set_warning_sink removes the lambda, so the later "after" reaches standard error.
    const warning_sink before = set_warning_sink([&received](const String& text) { received.push_back(text); });
    report_warning("first");
    report_warning("");
    report_warning("third\nline");
    const warning_sink mine = set_warning_sink(before);
    report_warning("after");
    EXPECT_EQ(GetCapturedStderr(), "after\n");
    EXPECT_FALSE(before);
    EXPECT_TRUE(mine);
    // The empty warning still reaches the sink as an empty string, and the embedded line end is
    // kept as it is.
    EXPECT_EQ(received, (std::vector<String>{"first", "", "third\nline"}));
}

TEST(KelmReporter, DiagnosticsReachStandardErrorByteForByte)
{
    struct Case {
        String text;
        String written;
    } cases[] = {
        {"syntax error", "syntax error\n"},
        {"", "\n"},
        {"\ncalling with index= -1 :out of range!", "\ncalling with index= -1 :out of range!\n"},
        {"no expression !!!\n", "no expression !!!\n\n"},
        {"PROBLEME DANS L'UTILISATION DE 'nom_etape()':\nIDENT 7 DEMANDE",
         "PROBLEME DANS L'UTILISATION DE 'nom_etape()':\nIDENT 7 DEMANDE\n"},
    };
    // A text that already ends in a line end still gets one more, so report_diagnostic neither
    // trims nor merges line ends.
    for (const Case& c : cases) {
        CaptureStderr();
        report_diagnostic(c.text);
        EXPECT_EQ(GetCapturedStderr(), c.written) << c.text;
    }
}

// A caller that swaps the buffer of std::cerr (to silence or keep a parser's
// messages) receives the diagnostics and warnings written meanwhile.
TEST(KelmReporter, WritesThroughTheBufferThatStandardErrorHasAtTheCall)
{
    std::ostringstream kept;
    std::streambuf* err = std::cerr.rdbuf(kept.rdbuf());
    report_diagnostic("syntax error, unexpected WORD");
    report_warning("WARNING");
    std::cerr.rdbuf(err);
    EXPECT_EQ(kept.str(), "syntax error, unexpected WORD\nWARNING\n");
}
