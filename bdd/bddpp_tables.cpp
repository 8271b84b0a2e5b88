// The unique table, the shared support sets and the table of computed results.
#include "bddpp_tables.h"

#include <algorithm>
#include <iterator>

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

bdd_unique_table::bdd_unique_table() : slots(64, slot{bdd_node_key{0, 0, 0, 0}, nullptr}), mask(63), count(0) {}

bdd_node* bdd_unique_table::find(const bdd_node_key& key) const
{
    for (size_t i = key.hash() & mask;; i = (i + 1) & mask) {
        const slot& s = slots[i];
        if (!s.node)
            return nullptr;
        if (s.key == key)
            return s.node;
    }
}

void bdd_unique_table::insert(const bdd_node_key& key, bdd_node* node)
{
    if (2 * (count + 1) > slots.size())
        grow();
    for (size_t i = key.hash() & mask;; i = (i + 1) & mask) {
        slot& s = slots[i];
        if (!s.node) {
            s.key = key;
            s.node = node;
            count++;
            return;
        }
        if (s.key == key) {
            s.node = node;
            return;
        }
    }
}

void bdd_unique_table::erase(const bdd_node_key& key)
{
    size_t i = key.hash() & mask;
    for (;; i = (i + 1) & mask) {
        if (!slots[i].node)
            return;
        if (slots[i].key == key)
            break;
    }
    // Shift back every following entry of the run that may sit at or before
    // the freed slot, so that no lookup stops early.
    size_t hole = i;
    for (size_t j = (i + 1) & mask; slots[j].node; j = (j + 1) & mask) {
        const size_t home = slots[j].key.hash() & mask;
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!stays) {
            slots[hole] = slots[j];
            hole = j;
        }
    }
    slots[hole].node = nullptr;
    count--;
}

void bdd_unique_table::grow()
{
    std::vector<slot> old(slots.size() * 2, slot{bdd_node_key{0, 0, 0, 0}, nullptr});
    old.swap(slots);
    mask = slots.size() - 1;
    count = 0;
    for (const slot& s : old)
        if (s.node)
            insert(s.key, s.node);
}

// ---------------------------------------------------------------- support sets

size_t bdd_support_pool::vector_hash::operator()(const std::vector<long>& v) const
{
    uint64_t h = v.size();
    for (long x : v)
        h = mix(h ^ static_cast<uint64_t>(x));
    return static_cast<size_t>(h);
}

bdd_support_pool::bdd_support_pool() : cache(4096, recent{-1, nullptr, nullptr, nullptr}) {}

const std::vector<long>* bdd_support_pool::of_node(long var_id, const std::vector<long>* st,
                                                   const std::vector<long>* se)
{
    const uint64_t h = mix(static_cast<uint64_t>(var_id) ^ reinterpret_cast<uintptr_t>(st) * 31 ^
                           reinterpret_cast<uintptr_t>(se) * 131);
    recent& r = cache[h & (cache.size() - 1)];
    if (r.result && r.var_id == var_id && r.then_support == st && r.else_support == se)
        return r.result;
    std::vector<long> s;
    s.reserve(st->size() + se->size() + 1);
    std::set_union(st->begin(), st->end(), se->begin(), se->end(), std::back_inserter(s));
    auto at = std::lower_bound(s.begin(), s.end(), var_id);
    if (at == s.end() || *at != var_id)
        s.insert(at, var_id);
    const auto inserted = sets.insert(std::move(s));
    if (inserted.second)
        stored_bytes += sizeof(std::vector<long>) + inserted.first->capacity() * sizeof(long) + 32;
    const std::vector<long>* result = &*inserted.first;
    r = recent{var_id, st, se, result};
    return result;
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
    const uint64_t x = static_cast<uint64_t>(x_id) << 1 | (a == -1);
    const uint64_t y = static_cast<uint64_t>(y_id) << 1 | (b == -1);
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
    const uint64_t x = static_cast<uint64_t>(x_id) << 1 | (a == -1);
    const uint64_t y = static_cast<uint64_t>(y_id) << 1 | (b == -1);
    entries[index(x, y)] = entry{x, y, r, link, generation};
}

void bdd_computed_table::fit(size_t nodes)
{
    size_t wanted = 1u << 12;
    const size_t limit = size_t(1) << 22;
    while (wanted < nodes && wanted < limit)
        wanted *= 2;
    if (wanted <= entries.size())
        return;
    // Entries are rehashed rather than dropped: the table only ever grows.
    std::vector<entry> old(wanted, entry{0, 0, nullptr, 0, 0});
    old.swap(entries);
    mask = entries.size() - 1;
    for (const entry& e : old)
        if (e.r)
            entries[index(e.x, e.y)] = e;
}

// ---------------------------------------------------------------- remembered covers

static size_t cube_lists_bytes(const std::unordered_map<uint64_t, bdd_cube_lists>& lists)
{
    // An entry: the hash node (key, lists, next pointer, cached hash) and
    // the two arrays; a bucket: one pointer.
    size_t bytes = lists.bucket_count() * sizeof(void*);
    for (const auto& entry : lists)
        bytes += sizeof(entry) + 2 * sizeof(void*) + entry.second.literals.capacity() * sizeof(uint32_t) +
                 entry.second.ends.capacity() * sizeof(size_t);
    return bytes;
}

size_t bdd_covers_memo::bytes() const
{
    return cube_lists_bytes(primes) + cube_lists_bytes(sop_1);
}
