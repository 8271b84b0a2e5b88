// Tables inside a BDD manager: the unique table of nodes, the cache of
// supports and the table of computed and/or results. Only the engine includes it.
#ifndef KELM_BDDPP_TABLES_H
#define KELM_BDDPP_TABLES_H

#include "bddpp.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Key of a node: (variable id, then child's global id, else child's global
// id, normal else edge). Global ids are never reused, so a key names one
// node for the life of the manager.
struct bdd_node_key {
    long var_id;
    long then_id;
    long else_id;
    int normal;

    bool operator==(const bdd_node_key& o) const
    {
        return var_id == o.var_id && then_id == o.then_id && else_id == o.else_id && normal == o.normal;
    }
    // Lexicographic; it sorts as the signatures do while ids fit their fields.
    bool operator<(const bdd_node_key& o) const
    {
        if (var_id != o.var_id)
            return var_id < o.var_id;
        if (then_id != o.then_id)
            return then_id < o.then_id;
        if (else_id != o.else_id)
            return else_id < o.else_id;
        return normal < o.normal;
    }
    uint64_t hash() const;
};

// Open addressing with linear probing over node pointers, each slot tagged
// in its 16 unused high bits with the top bits of its node's key hash: a
// probe reads a node only when the tags agree, and a slot costs 8 bytes. A
// node is found by its key's parts, children compared as pointers (a live
// node's children are live, and global ids name live nodes one to one); the
// hash comes from the key, so that nothing depends on where nodes lie in
// memory. Removal shifts the following entries back, so lookups never meet
// tombstones.
class bdd_unique_table {
public:
    bdd_unique_table();
    bdd_node* find(long var_id, const bdd_node* then_node, const bdd_node* else_node, int else_link) const;
    // Enters node, replacing the node of the same key already there, if any.
    void insert(bdd_node* node);
    // Removes the node of node's key, if any.
    void erase(const bdd_node* node);
    // Removes every node for which dead(node) holds, in one pass: each run of
    // slots is walked once, and a node is moved back (its hash computed) only
    // when a slot before it in its run was freed.
    template <class F> void erase_if(F dead);
    size_t size() const { return count; }
    size_t bytes() const { return slots.capacity() * sizeof(uintptr_t); }
    // f(key, node) for every node; f must not change the table.
    template <class F> void for_each(F f) const
    {
        for (uintptr_t s : slots)
            if (s)
                f(key_of(node_of(s)), node_of(s));
    }
    static bdd_node_key key_of(const bdd_node* n)
    {
        return bdd_node_key{n->var_id, n->then_node->global_id, n->else_node->global_id, n->else_link == 1 ? 1 : 0};
    }

private:
    static const int address_bits = 48;
    static bdd_node* node_of(uintptr_t slot)
    {
        return reinterpret_cast<bdd_node*>(slot & ((uintptr_t(1) << address_bits) - 1));
    }
    static uintptr_t tag_of(uint64_t hash) { return static_cast<uintptr_t>(hash >> address_bits) << address_bits; }
    static uint64_t hash_of(const bdd_node* n) { return key_of(n).hash(); }
    void grow();
    void place(uintptr_t slot, uint64_t hash);
    std::vector<uintptr_t> slots;
    size_t mask;
    size_t count;
};

template <class F> void bdd_unique_table::erase_if(F dead)
{
    // From an empty slot (there is one: the table is at most three quarters
    // full), so that no run is cut at the end of the array.
    size_t start = 0;
    while (slots[start])
        start++;
    bool freed_in_run = false;
    for (size_t k = 1; k <= mask; k++) {
        const size_t i = (start + k) & mask;
        const uintptr_t s = slots[i];
        if (!s) {
            freed_in_run = false;
        } else if (dead(node_of(s))) {
            slots[i] = 0;
            count--;
            freed_in_run = true;
        } else if (freed_in_run) {
            // Its home is at or before i in the run: place stops at the first
            // free slot from there, i itself at worst.
            slots[i] = 0;
            place(s, hash_of(node_of(s)));
        }
    }
}

// Supports that dependency queries computed, by node global id (never
// reused, so an entry never names another function). Bounded: past its
// budget the cache is emptied, so that long chains do not keep a support of
// their length for each of their nodes.
class bdd_support_cache {
public:
    using support = std::shared_ptr<const std::vector<long>>;
    support find(long global_id) const;
    void store(long global_id, const support& s, size_t budget);
    size_t bytes() const { return stored_bytes + entries.bucket_count() * sizeof(void*); }

private:
    std::unordered_map<long, support> entries;
    size_t stored_bytes = 0;
};

// Lossy table of computed conjunctions, keyed by the operands' global ids and
// links. An entry is only trusted while no collection has freed a node since
// it was written (generation), so its result node is still alive.
class bdd_computed_table {
public:
    bdd_computed_table();
    bool find(long x_id, int a, long y_id, int b, unsigned generation, bdd_node*& r, int& link) const;
    void store(long x_id, int a, long y_id, int b, unsigned generation, bdd_node* r, int link);
    // Grows with the unique table so that large computations keep their results.
    void fit(size_t nodes);
    size_t bytes() const { return entries.capacity() * sizeof(entry); }

private:
    // Operands as global id * 2 + (link -1): global ids stay below 2^31.
    struct entry {
        uint32_t x;
        uint32_t y;
        uint32_t generation;
        int32_t link;
        bdd_node* r;
    };
    size_t index(uint64_t x, uint64_t y) const;
    std::vector<entry> entries;
    size_t mask;
};

// Function key (global id, then the link) -> its prime implicants, its
// level-1 cover: cube lists, each cube as its literals (variable id, value).
// Global ids are never reused, so a key names one function for the
// manager's life. No handle is kept: what a collection frees stays what it
// frees without the table.
struct bdd_covers_memo {
    std::unordered_map<uint64_t, bdd_cube_lists> primes;
    std::unordered_map<uint64_t, bdd_cube_lists> sop_1;
    // Counts the bytes of an entry just filled.
    void stored(const bdd_cube_lists& cubes);
    size_t bytes() const { return entry_bytes + (primes.bucket_count() + sop_1.bucket_count()) * sizeof(void*); }

private:
    size_t entry_bytes = 0;
};

#endif
