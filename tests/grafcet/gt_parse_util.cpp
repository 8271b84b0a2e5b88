/*
 * Parses .gt text from a string within the test process. It returns the parser's status, the
 * scanner's log, whatever went to standard error during parsing, and the chart the parser built.
 */
#include "gt_parse_util.h"

#include "class_gt_parser.h"

#include <gtest/gtest.h>

#include <sstream>

parsed_chart parse_gt_text(const std::string& text, int explain)
{
    std::istringstream in(text);
    std::ostringstream log;
    gtFlexLexer scanner(&in, &log);
    class_gt_parser parser;
    parser.scanner = &scanner;
    parsed_chart result;
    testing::internal::CaptureStderr();
    result.status = parser.parse(log, explain);
    result.err = testing::internal::GetCapturedStderr();
    result.log = log.str();
    result.chart = std::move(parser.chart);
    return result;
}
