// Micro-benchmarks of the BDD engine's core operations, fast and literal,
// side by side with BuDDy on the same work: a seeded sequence of and, or and
// not on random functions, and the n-queens construction. Each reports the
// nodes its work creates and the time per created node ("ns/node").
//
// BuDDy serves only as a black box to measure against; kelm never links it.
#include "bddpp.h"

#include "buddy_work.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- the work, for any engine

// One step of the random sequence: slot = (maybe not) a op (maybe not) b.
struct random_step {
    int slot, a, b;
    bool is_and, not_a, not_b;
};

struct random_work {
    int vars;
    std::vector<int> initial;  // variable of each slot at the start
    std::vector<random_step> steps;
};

random_work make_random_work(int vars, int slots, int steps, unsigned seed)
{
    std::mt19937 rng(seed);
    random_work w{vars, {}, {}};
    for (int s = 0; s < slots; s++)
        w.initial.push_back(static_cast<int>(rng() % vars));
    for (int k = 0; k < steps; k++)
    {
        // The second operand is a slot or, half of the time, the literal of
        // variable b - slots: random formulas that keep growing.
        const int slot = static_cast<int>(rng() % slots);
        const int a = static_cast<int>(rng() % slots);
        const int b = rng() % 2 ? static_cast<int>(rng() % slots) : slots + static_cast<int>(rng() % vars);
        const bool is_and = rng() % 2 == 0;
        const bool not_a = rng() % 3 == 0;
        const bool not_b = rng() % 3 == 0;
        w.steps.push_back(random_step{slot, a, b, is_and, not_a, not_b});
    }
    return w;
}

// A queen on (i, j) attacks (k, l): same row, column or diagonal.
bool attacks(int i, int j, int k, int l)
{
    if (i == k && j == l)
        return false;
    return i == k || j == l || k - i == l - j || k - i == j - l;
}

// ---------------------------------------------------------------- kelm

long kelm_random(bddpp_manager& m, const random_work& w)
{
    const long before = m.Bdd_total_size();
    std::vector<bdd> slot;
    for (int v : w.initial)
        slot.push_back(m.Bdd_var_by_index(v));
    for (const random_step& s : w.steps) {
        const bdd a = s.not_a ? m.Bdd_not(slot[s.a]) : slot[s.a];
        const bdd operand = s.b < static_cast<int>(slot.size()) ? slot[s.b] : m.Bdd_var_by_index(s.b - slot.size());
        const bdd b = s.not_b ? m.Bdd_not(operand) : operand;
        slot[s.slot] = s.is_and ? m.Bdd_and(a, b) : m.Bdd_or(a, b);
    }
    return m.Bdd_total_size() - before;
}

long kelm_queens(bddpp_manager& m, int n)
{
    const long before = m.Bdd_total_size();
    bdd board = m.Bdd_one();
    for (int i = 0; i < n; i++) {
        bdd row = m.Bdd_zero();
        for (int j = 0; j < n; j++) {
            const bdd x = m.Bdd_var_by_index(i * n + j);
            row = m.Bdd_or(row, x);
        }
        board = m.Bdd_and(board, row);
    }
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const bdd x = m.Bdd_var_by_index(i * n + j);
            const bdd not_x = m.Bdd_not(x);
            bdd alone = m.Bdd_one();
            for (int k = 0; k < n; k++)
                for (int l = 0; l < n; l++)
                    if (attacks(i, j, k, l)) {
                        const bdd other = m.Bdd_not(m.Bdd_var_by_index(k * n + l));
                        alone = m.Bdd_and(alone, other);
                    }
            const bdd rule = m.Bdd_or(not_x, alone);
            board = m.Bdd_and(board, rule);
        }
    return m.Bdd_total_size() - before;
}

// ---------------------------------------------------------------- benchmarks

void report(benchmark::State& state, long nodes_per_run)
{
    state.counters["nodes"] = static_cast<double>(nodes_per_run);
    // Seconds per created node, printed in ns.
    state.counters["ns/node"] = benchmark::Counter(static_cast<double>(nodes_per_run) * state.iterations(),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void kelm_random_bench(benchmark::State& state, bdd_engine engine)
{
    const random_work w = make_random_work(static_cast<int>(state.range(0)), 16, 4000, 7);
    long nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bddpp_manager* m = new bddpp_manager(bdd_policy{engine, true});
        for (int v = 0; v < w.vars; v++)
            m->New_var_last("v" + std::to_string(v));
        state.ResumeTiming();
        nodes = kelm_random(*m, w);
        state.PauseTiming();
        delete m;
        state.ResumeTiming();
    }
    report(state, nodes);
}

void BM_random_kelm_fast(benchmark::State& state)
{
    kelm_random_bench(state, bdd_engine::fast);
}
void BM_random_kelm_literal(benchmark::State& state)
{
    kelm_random_bench(state, bdd_engine::literal);
}
void BM_random_buddy(benchmark::State& state)
{
    const random_work w = make_random_work(static_cast<int>(state.range(0)), 16, 4000, 7);
    long nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buddy_start(w.vars);
        std::vector<int> steps;
        for (const random_step& s : w.steps)
            steps.insert(steps.end(), {s.slot, s.a, s.b, s.is_and, s.not_a, s.not_b});
        state.ResumeTiming();
        nodes = buddy_random(w.initial.data(), static_cast<int>(w.initial.size()), steps.data(),
                             static_cast<int>(w.steps.size()));
        state.PauseTiming();
        buddy_stop();
        state.ResumeTiming();
    }
    report(state, nodes);
    state.counters["collections"] = buddy_collections();
}

void kelm_queens_bench(benchmark::State& state, bdd_engine engine)
{
    const int n = static_cast<int>(state.range(0));
    long nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bddpp_manager* m = new bddpp_manager(bdd_policy{engine, true});
        for (int c = 0; c < n * n; c++)
            m->New_var_last("x" + std::to_string(c));
        state.ResumeTiming();
        nodes = kelm_queens(*m, n);
        state.PauseTiming();
        delete m;
        state.ResumeTiming();
    }
    report(state, nodes);
}

void BM_queens_kelm_fast(benchmark::State& state)
{
    kelm_queens_bench(state, bdd_engine::fast);
}
void BM_queens_kelm_literal(benchmark::State& state)
{
    kelm_queens_bench(state, bdd_engine::literal);
}
void BM_queens_buddy(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    long nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buddy_start(n * n);
        state.ResumeTiming();
        nodes = buddy_queens(n);
        state.PauseTiming();
        buddy_stop();
        state.ResumeTiming();
    }
    report(state, nodes);
    state.counters["collections"] = buddy_collections();
}

} // namespace

BENCHMARK(BM_random_kelm_fast)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_random_kelm_literal)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_random_buddy)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_queens_kelm_fast)->Arg(6)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_queens_kelm_literal)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_queens_buddy)->Arg(6)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
