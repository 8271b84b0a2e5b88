// The stages before a compilation mode, called as one: what the observer
// hears and when, what a refused chart ends with, and what the prepared
// chart holds.
#include "chart_stages.h"
#include "compil/compil_test_charts.h"
#include "kelm_error.h"
#include "kelm_reporter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Hears the warnings through the reporter and the checked chart through the
// observer, in one list.
struct recorder : chart_stages_observer {
    std::vector<String> heard;
    warning_sink previous;
    recorder()
    {
        previous = set_warning_sink([this](const String& text) { heard.push_back("warning: " + text); });
    }
    ~recorder() override { set_warning_sink(previous); }
    void checked(const tpen_fichier& chart) override
    {
        heard.push_back("checked: " + std::to_string(chart.nbr_outputs()) + " outputs");
    }
};

prepared_chart prepare(const std::string& text, const chart_settings& settings, recorder& observer,
                       std::ostringstream& log)
{
    std::istringstream in(text);
    return prepare_chart(in, "m.gt", log, settings, bdd_policy{bdd_engine::fast, true}, observer);
}

// Readings and shadows warn in the order of the stages, through the reporter; the chart is seen
// checked before -simul adds its outputs, and the impulse outputs are the
// declared ones.
TEST(ChartStages, WarningsAndTheCheckedChartComeInStageOrder)
{
    const std::string text = compil_test::gt("\"a\": bool", "\"o\": event",
                                             "IS: 0 100 40\nAction:\n0 \"N\" : \"a\"\nEndAction:\nNS: 1 100 40",
                                             "0 100 100 FR: (0) TO: (1) : \"a and zz\"");
    chart_settings settings;
    settings.simul = true;
    recorder observer;
    std::ostringstream log;
    prepared_chart prepared = prepare(text, settings, observer, log);
    const std::vector<String> expected = {
        "warning: WARNING: unknown variable \"zz\" in expression \"a and zz\", read as 0",
        "checked: 1 outputs",
    };
    ASSERT_GE(observer.heard.size(), 2u);
    EXPECT_EQ(observer.heard.front(), expected.front());
    EXPECT_EQ(observer.heard.back(), expected.back());
    for (size_t k = 1; k + 1 < observer.heard.size(); k++)
        EXPECT_NE(observer.heard[k].find("shadows"), String::npos) << observer.heard[k];
    EXPECT_EQ(prepared.chart().nbr_outputs(), 1 + 2 * 2);
    EXPECT_EQ(prepared.impulse_outputs, std::list<String>{"o"});
    EXPECT_NE(log.str().find("EXPORTED_ZX1"), std::string::npos);
}

// A refused chart ends the call with its message; the observer has heard
// nothing of the chart being checked.
TEST(ChartStages, RefusedChartsEndWithTheirMessage)
{
    struct Case {
        std::string text;
        chart_settings settings;
        String message_start;
    };
    chart_settings plain;
    const Case cases[] = {
        {"Name: m\nInput:\n", plain, "file m.gt not found or syntax error ..."},
        {compil_test::gt("\"a\": bool", "", "NS: 0 100 40", "0 100 100 FR: (0) TO: (0) : \"a\""), plain,
         "ERROR: No initial step found !!!"},
        {compil_test::gt("\"a\": bool\n\"b\": bool", "", "IS: 0 100 40\nNS: 1 100 160\nNS: 2 300 160",
                         "0 100 100 FR: (0) TO: (1) : \"a\",\n1 300 100 FR: (0) TO: (2) : \"b\""),
         plain, "ERROR: \n"},
    };
    for (const Case& c : cases) {
        recorder observer;
        std::ostringstream log;
        try {
            prepare(c.text, c.settings, observer, log);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const kelm_error& error) {
            EXPECT_EQ(error.message().rfind(c.message_start, 0), 0u) << error.message();
            EXPECT_EQ(error.status(), 1);
        }
        const bool checked = !observer.heard.empty() && observer.heard.back().rfind("checked", 0) == 0;
        EXPECT_EQ(checked, c.message_start == "ERROR: \n") << c.message_start;
    }
}

} // namespace
