// The unique table, the cache of supports and the table of computed results.
#include "bddpp_tables.h"
#include "kelm_error.h"

static uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return h;
}

uint64_t bdd_node_key::hash() const
{
    uint64_t h = static_cast<uint64_t>(var_id) * 0x9E3779B97F4A7C15u;
    h ^= static_cast<uint64_t>(then_id) * 0xBF58476D1CE4E5B9u;
    h ^= (static_cast<uint64_t>(else_id) << 1 | static_cast<uint64_t>(normal)) * 0x94D049BB133111EBu;
    return mix(h);
}

// ---------------------------------------------------------------- unique table

static_assert(sizeof(uintptr_t) == 8, "the unique table tags 64-bit pointers");

bdd_unique_table::bdd_unique_table() : slots(64, 0), mask(63), count(0) {}

bdd_node* bdd_unique_table::find(long var_id, const bdd_node* t, const bdd_node* e, int else_link) const
{
    const uint64_t h = bdd_node_key{var_id, t->global_id, e->global_id, else_link == 1 ? 1 : 0}.hash();
    const uintptr_t tag = tag_of(h);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const uintptr_t s = slots[i];
        if (!s)
            return nullptr;
        if ((s ^ tag) >> address_bits == 0) {
            bdd_node* n = node_of(s);
            if (n->then_node == t && n->else_node == e && n->var_id == var_id && n->else_link == else_link)
                return n;
        }
    }
}

void bdd_unique_table::place(uintptr_t slot, uint64_t hash)
{
    size_t i = hash & mask;
    while (slots[i])
        i = (i + 1) & mask;
    slots[i] = slot;
}

void bdd_unique_table::insert(bdd_node* node)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(node);
    if (address >> address_bits) {
        kelm_internal_failure("FATAL ERROR: a BDD node lies above the 48-bit addresses of the unique table!\n");
    }
    erase(node);
    // Three nodes for four slots at most.
    if (4 * (count + 1) > 3 * slots.size())
        grow();
    const uint64_t h = hash_of(node);
    place(address | tag_of(h), h);
    count++;
}

void bdd_unique_table::erase(const bdd_node* node)
{
    const uint64_t h = hash_of(node);
    const uintptr_t tag = tag_of(h);
    size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
        const uintptr_t s = slots[i];
        if (!s)
            return;
        if ((s ^ tag) >> address_bits == 0) {
            const bdd_node* n = node_of(s);
            if (n->then_node == node->then_node && n->else_node == node->else_node && n->var_id == node->var_id &&
                n->else_link == node->else_link)
                break;
        }
    }
    // Shift back every following entry of the run that may sit at or before
    // the freed slot, so that no lookup stops early.
    size_t hole = i;
    for (size_t j = (i + 1) & mask; slots[j]; j = (j + 1) & mask) {
        const size_t home = hash_of(node_of(slots[j])) & mask;
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!stays) {
            slots[hole] = slots[j];
            hole = j;
        }
    }
    slots[hole] = 0;
    count--;
}

void bdd_unique_table::grow()
{
    std::vector<uintptr_t> old(slots.size() * 2, 0);
    old.swap(slots);
    mask = slots.size() - 1;
    for (uintptr_t s : old)
        if (s)
            place(s, hash_of(node_of(s)));
}

// ---------------------------------------------------------------- supports

bdd_support_cache::support bdd_support_cache::find(long global_id) const
{
    const auto found = entries.find(global_id);
    return found == entries.end() ? nullptr : found->second;
}

// An entry's bytes: the hash node (key, pointer, next, cached hash), the
// shared block (counts and vector) and the ids.
static size_t support_entry_bytes(const std::vector<long>& ids)
{
    return sizeof(std::pair<const long, bdd_support_cache::support>) + 2 * sizeof(void*) + 16 +
           sizeof(std::vector<long>) + ids.capacity() * sizeof(long);
}

void bdd_support_cache::store(long global_id, const support& s, size_t budget)
{
    const size_t bytes = support_entry_bytes(*s);
    if (stored_bytes + bytes > budget) {
        entries.clear();
        stored_bytes = 0;
        if (bytes > budget)
            return;
    }
    if (entries.emplace(global_id, s).second)
        stored_bytes += bytes;
}

// ---------------------------------------------------------------- computed table

bdd_computed_table::bdd_computed_table() : mask(0) {}

size_t bdd_computed_table::index(uint64_t x, uint64_t y) const
{
    return static_cast<size_t>(mix(x * 0x9E3779B97F4A7C15u ^ y)) & mask;
}

bool bdd_computed_table::find(long x_id, int a, long y_id, int b, unsigned generation, bdd_node*& r,
                              int& link) const
{
    if (entries.empty())
        return false;
    const uint32_t x = static_cast<uint32_t>(x_id) << 1 | (a == -1);
    const uint32_t y = static_cast<uint32_t>(y_id) << 1 | (b == -1);
    const entry& e = entries[index(x, y)];
    if (!e.r || e.x != x || e.y != y || e.generation != generation)
        return false;
    r = e.r;
    link = e.link;
    return true;
}

void bdd_computed_table::store(long x_id, int a, long y_id, int b, unsigned generation, bdd_node* r, int link)
{
    if (entries.empty())
        fit(0);
    const uint32_t x = static_cast<uint32_t>(x_id) << 1 | (a == -1);
    const uint32_t y = static_cast<uint32_t>(y_id) << 1 | (b == -1);
    entries[index(x, y)] = entry{x, y, generation, link, r};
}

void bdd_computed_table::fit(size_t nodes)
{
    // One entry for every four nodes at least: the charts measured take the
    // same processor time as with one entry per node, in a quarter of the
    // bytes (an entry is about a third of a node).
    size_t wanted = 1u << 12;
    const size_t limit = size_t(1) << 22;
    while (4 * wanted < nodes && wanted < limit)
        wanted *= 2;
    if (wanted <= entries.size())
        return;
    // Entries are rehashed rather than dropped: the table only ever grows.
    std::vector<entry> old(wanted, entry{0, 0, 0, 0, nullptr});
    old.swap(entries);
    mask = entries.size() - 1;
    for (const entry& e : old)
        if (e.r)
            entries[index(e.x, e.y)] = e;
}

// ---------------------------------------------------------------- remembered covers

void bdd_covers_memo::stored(const bdd_cube_lists& cubes)
{
    // The hash node (key, lists, next pointer, cached hash) and both arrays.
    entry_bytes += sizeof(std::pair<const uint64_t, bdd_cube_lists>) + 2 * sizeof(void*) +
                   cubes.literals.capacity() * sizeof(uint32_t) + cubes.ends.capacity() * sizeof(size_t);
}
