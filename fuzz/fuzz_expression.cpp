// Fuzz target: Parse_expression on raw text against a manager holding a few
// named variables, compared with the independent reading of
// reference_expression: same acceptance, same error code, same priority, the
// same function on every valuation, the same unknown names.
#include "gt_round_trip.h"
#include "reference_expression.h"

#include "bddpp.h"

#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const variable_names[] = {"a", "b", "c", "X1", "e.f"};
const int variable_count = sizeof variable_names / sizeof variable_names[0];

[[noreturn]] void finding(const char* what, const std::string& text)
{
    std::fprintf(stderr, "fuzz_expression: %s on \"%s\"\n", what, text.c_str());
    std::abort();
}

int index_of(const std::string& name)
{
    for (int i = 0; i < variable_count; ++i)
        if (name == variable_names[i])
            return i;
    return -1;
}

// What the reference reading says of a text: its outcome and, when it
// accepts the text, the names it reads and its value at every point (bit i of
// the point is the value of variable_names[i]).
struct reference_answer {
    fuzz_ref::parse_outcome::status_t status = fuzz_ref::parse_outcome::EMPTY;
    int prio = 0;
    bool prio_out_of_range = false;
    std::vector<std::string> names;
    std::vector<char> values;
};

struct reference_job {
    const std::string* text;
    reference_answer answer;
};

void* answer_job(void* argument)
{
    reference_job& job = *static_cast<reference_job*>(argument);
    fuzz_ref::parse_outcome expected = fuzz_ref::reference_parse(*job.text);
    reference_answer& a = job.answer;
    a.status = expected.status;
    a.prio = expected.prio;
    a.prio_out_of_range = expected.prio_out_of_range;
    if (expected.status == fuzz_ref::parse_outcome::ACCEPTED) {
        fuzz_ref::collect_names(*expected.tree, a.names);
        for (int point = 0; point < (1 << variable_count); ++point)
            a.values.push_back(fuzz_ref::evaluate(*expected.tree, [&](const std::string& name) {
                const int i = index_of(name);
                return i >= 0 && ((point >> i) & 1);
            }));
    }
    return nullptr;
}

// The reference reader, its walks and the destruction of its tree recurse
// once per nesting level, up to the parser's bound of about 10^4 levels:
// deeper than the main stack allows under the sanitizers. They run on a
// thread with a stack of their own.
reference_answer ask_reference(const std::string& text)
{
    reference_job job{&text, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t(512) << 20);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, answer_job, &job) != 0) {
        std::fprintf(stderr, "fuzz_expression: cannot start the reference thread\n");
        std::abort();
    }
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return job.answer;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silence_standard_streams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    bddpp_manager m;
    for (const char* name : variable_names)
        m.New_var_last(name);

    int prio = 77;
    int error = 77;
    const bdd f = m.Parse_expression(text, &prio, &error);
    const reference_answer expected = ask_reference(text);

    if (!f.node() || f.manager_ref() != &m || !m.Bdd_is_correct(f))
        finding("malformed result", text);
    switch (expected.status) {
    case fuzz_ref::parse_outcome::EMPTY:
        if (error != 0 || prio != 0 || f != m.Bdd_zero())
            finding("empty text", text);
        return 0;
    case fuzz_ref::parse_outcome::PRECHECK:
        if (prio != 0 || f != m.Bdd_zero())
            finding("refused by the pre-checks", text);
        return 0;
    case fuzz_ref::parse_outcome::REFUSED:
        if (error != 1 || prio != 0 || f != m.Bdd_zero())
            finding("refused text", text);
        return 0;
    case fuzz_ref::parse_outcome::EXHAUSTED:
        if (error != 2 || prio != 0 || f != m.Bdd_zero())
            finding("exhausted stack", text);
        return 0;
    case fuzz_ref::parse_outcome::ACCEPTED:
        break;
    }
    if (error != 0)
        finding("accepted text refused", text);
    if (!expected.prio_out_of_range && prio != expected.prio)
        finding("priority", text);

    std::vector<std::string> unknown;
    for (const std::string& name : expected.names)
        if (index_of(name) < 0)
            unknown.push_back(name);
    if (m.Parse_unknown_names() != unknown)
        finding("unknown names", text);

    int values[variable_count];
    for (int point = 0; point < (1 << variable_count); ++point) {
        for (int i = 0; i < variable_count; ++i)
            values[m.Index_var_by_name(variable_names[i])] = (point >> i) & 1;
        if (m.Bdd_eval_for_literal(f, values) != (expected.values[point] ? 1 : 0))
            finding("function", text);
    }

    // Without a priority argument a priority mark is refused.
    int plain_error = 77;
    const bdd g = m.Parse_expression(text, &plain_error);
    if (prio != 0 ? (plain_error != 1 || g != m.Bdd_zero()) : (plain_error != 0 || g != f))
        finding("parse without priority", text);
    return 0;
}
