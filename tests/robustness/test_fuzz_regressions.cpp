// The inputs of past fuzz findings (tests/fuzz_regressions/<target>/), kept
// because they reach depths or sizes that ordinary tests do not.
//
// fuzz_expression/deep_square_brackets: 6658 "[" and a few other bytes. The
// fuzz target's reference reader overflowed its stack on it (it recursed
// three frames per bracket); the engine's parser, whose stack is on the heap,
// refused the text. The reference reader now runs on a large stack; this test
// keeps the engine's side.
#include "kelm_test_util.h"

#include "bddpp.h"

#include <gtest/gtest.h>

using namespace kelm_test;

TEST(FuzzRegressions, ExpressionInputsParseOrFailCleanly)
{
    const std::string folder = source_path("tests/fuzz_regressions/fuzz_expression");
    const std::vector<std::string> files = list_files(folder);
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        const std::string text = read_file(folder + "/" + file);
        bddpp_manager m;
        for (const char* name : {"a", "b", "c", "X1", "e.f"})
            m.New_var_last(name);
        int prio = 77;
        int error = 77;
        testing::internal::CaptureStderr();
        const bdd f = m.Parse_expression(text, &prio, &error);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(error == 0 || error == 1 || error == 2) << file << ": " << error;
        EXPECT_TRUE(m.Bdd_is_correct(f)) << file;
        if (error != 0) {
            EXPECT_EQ(f, m.Bdd_zero()) << file;
            EXPECT_EQ(prio, 0) << file;
        }
    }
}
