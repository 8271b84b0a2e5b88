// Linked into kelm_memory only: kelm as it is, which writes at its end, on
// standard error, what each BDD manager held when it held the most: its
// nodes, and the bytes per node of the node objects, the unique table, the
// supports, the computed table and the remembered covers, with the
// process's resident memory at that moment. The program's own output is
// untouched; the report goes after it.
#include "bddpp.h"

#include <cstdio>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

struct peak {
    bdd_memory_use use;
    size_t resident = 0;
    size_t largest_resident = 0;
};

// Current resident memory of the process, in bytes.
size_t resident_bytes()
{
    size_t pages = 0;
    size_t resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%zu %zu", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

struct report {
    // Managers alive, by address; ended ones in the order they ended.
    std::map<const bddpp_manager*, peak> alive;
    std::vector<peak> ended;

    ~report()
    {
        for (auto& entry : alive)
            ended.push_back(entry.second);
        std::fprintf(stderr, "| manager | nodes | node B/node | table B/node | supports B/node | computed B/node | "
                             "covers B/node | total B/node | total MiB | resident MiB | largest resident MiB |\n");
        std::fprintf(stderr, "|---|---|---|---|---|---|---|---|---|---|---|\n");
        int k = 0;
        for (const peak& p : ended) {
            const bdd_memory_use& u = p.use;
            if (u.nodes == 0)
                continue;
            const double n = static_cast<double>(u.nodes);
            std::fprintf(stderr, "| %d | %zu | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n", k++,
                         u.nodes, u.node_bytes / n, u.table_bytes / n, u.support_bytes / n, u.computed_bytes / n,
                         u.cover_bytes / n, u.total() / n, u.total() / 1048576.0, p.resident / 1048576.0,
                         p.largest_resident / 1048576.0);
        }
    }
};

report& the_report()
{
    static report r;
    return r;
}

void observe(const bddpp_manager& manager, bdd_memory_event event)
{
    report& r = the_report();
    peak& p = r.alive[&manager];
    const bdd_memory_use use = manager.Memory_use();
    const size_t resident = resident_bytes();
    if (resident > p.largest_resident)
        p.largest_resident = resident;
    if (use.total() >= p.use.total()) {
        p.use = use;
        p.resident = resident;
    }
    if (event == bdd_memory_event::end) {
        r.ended.push_back(p);
        r.alive.erase(&manager);
    }
}

struct install {
    install()
    {
        the_report();
        Bdd_set_memory_observer(observe);
    }
} set_before_main;

} // namespace
