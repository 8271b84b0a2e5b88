#include "compil_test_charts.h"

#include "class_gt_parser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace compil_test {

std::string gt(const std::string& inputs, const std::string& outputs, const std::string& steps,
               const std::string& transitions, const std::string& assertions)
{
    return "Name: m\nInput:\n" + inputs + "\nEndInput:\nOutput:\n" + outputs + "\nEndOutput:\nStep:\n" + steps +
           "\nEndStep:\nTransition:\n" + transitions + "\nEndTransition:\nLink:\nEndLinkTable:\nAssertion:\n" +
           assertions + "\nEndAssertion:\n";
}

std::unique_ptr<tpen_fichier> read_chart(const std::string& text)
{
    std::istringstream in(text);
    std::ostringstream log;
    gtFlexLexer scanner(&in, &log);
    class_gt_parser parser;
    parser.scanner = &scanner;
    int status = parser.parse(log, 0);
    EXPECT_EQ(status, 0) << text;
    if (status != 0)
        return nullptr;
    return std::move(parser.chart);
}

std::unique_ptr<tpen_BDD_fichier> bdd_form(const std::string& text)
{
    std::unique_ptr<tpen_fichier> chart = read_chart(text);
    if (!chart)
        return nullptr;
    return std::make_unique<tpen_BDD_fichier>(chart.get());
}

bdd expr(tpen_BDD_fichier& chart, const std::string& text)
{
    int error = 0;
    bdd f = chart.man()->Parse_expression(text, &error);
    EXPECT_EQ(error, 0) << text;
    return f;
}

std::set<int> vars(const tpen_BDD_fichier& chart, std::initializer_list<const char*> names)
{
    std::set<int> result;
    for (const char* name : names) {
        long index = chart.man()->Index_var_by_name(name);
        EXPECT_GE(index, 0) << name;
        result.insert(static_cast<int>(index));
    }
    return result;
}

} // namespace compil_test
