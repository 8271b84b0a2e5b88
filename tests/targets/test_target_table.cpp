// The table of targets: the rules its rows must keep, which the driver, the
// window and --help take on trust.
#include "target_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Writers that build nodes come after every writer that does not: the node
// numbers that a file prints are those of the nodes made before the writers.
TEST(TargetTable, WritersThatBuildNodesComeLast)
{
    bool seen_builder = false;
    for (const target_row& row : target_table()) {
        if (row.builds_nodes)
            seen_builder = true;
        else
            EXPECT_FALSE(seen_builder) << row.option << " comes after a writer that builds nodes";
        EXPECT_FALSE(row.builds_nodes && row.prints_node_numbers) << row.option;
    }
}

// Options, extensions and ranks each name one row; every row can be asked for
// and is found by its option and its flavour's.
TEST(TargetTable, RowsAreDistinctAndReachable)
{
    std::set<String> options, extensions;
    std::set<int> help_ranks, window_ranks;
    for (const target_row& row : target_table()) {
        EXPECT_TRUE(options.insert(row.option).second) << row.option;
        ASSERT_FALSE(row.extensions.empty()) << row.option;
        EXPECT_LE(row.extensions.size(), 2u) << row.option;
        for (const char* extension : row.extensions)
            EXPECT_TRUE(extensions.insert(extension).second) << extension;
        EXPECT_TRUE(help_ranks.insert(row.help_rank).second) << row.option;
        if (row.window_label) {
            EXPECT_TRUE(window_ranks.insert(row.window_rank).second) << row.option;
        }
        EXPECT_EQ(target_by_option(row.option), &row);
        EXPECT_EQ(&target_of(row.id), &row);
        if (row.flavour) {
            EXPECT_TRUE(options.insert(row.flavour->option).second) << row.flavour->option;
            EXPECT_EQ(target_by_option(row.flavour->option), &row);
        }
        EXPECT_EQ(row.equational == in_equational_mode::refused, row.refusal != nullptr) << row.option;
        EXPECT_FALSE(row.equational != in_equational_mode::written && row.prints_node_numbers) << row.option;
    }
    EXPECT_EQ(target_by_option("-run"), nullptr);
    EXPECT_EQ(targets_in_help_order().size(), target_table().size());
    EXPECT_EQ(targets_in_window_order().size(), window_ranks.size());
}

TEST(TargetTable, HelpEntriesAlignTheirText)
{
    struct Case {
        String label;
        String text;
        std::vector<String> lines;
    };
    const Case cases[] = {
        {"-sc", "one", {"  -sc            one"}},
        {"-O0, -O1, -O2", "two\nlines", {"  -O0, -O1, -O2  two", "                   lines"}},
        {"-a-very-long-option", "x", {"  -a-very-long-option x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(help_entry_lines(c.label, c.text), c.lines) << c.label;
}

} // namespace
