/* The same sequences of operations as bdd_bench.cpp, on BuDDy. */
#include "buddy_work.h"

#include <bdd.h>
#include <stdlib.h>

/* Counts finished collections since program start; buddy_start does not reset it, so
   buddy_collections sums over every run. */
static int collections = 0;

static void count_collection(int pre, bddGbcStat* stat)
{
    (void)stat;
    /* The hook is called with pre set before a collection and cleared after it; counting only the
       second call counts each collection once. */
    if (!pre)
        collections++;
}

void buddy_start(int vars)
{
    bdd_init(8000000, 1000000);
    bdd_setmaxincrease(4000000);
    bdd_gbc_hook(count_collection);
    /* The hook is installed after bdd_init, which it needs, and before any node exists. */
    bdd_setvarnum(vars);
}

void buddy_stop(void)
{
    bdd_done();
}

int buddy_collections(void)
{
    return collections;
}

static void replace(BDD* held, BDD next)
{
    /* The new function is referenced before the old one is released. When next and *held are the
       same node, its count therefore never drops to zero in between. */
    bdd_addref(next);
    bdd_delref(*held);
    *held = next;
}

long buddy_random(const int* initial, int slots, const int* steps, int count)
{
    /* bdd_getnodenum counts live nodes. The difference gives the nodes created only while no
       collection frees any, hence the large table. */
    const int before = bdd_getnodenum();
    BDD* slot = malloc(sizeof(BDD) * (size_t)slots);
    for (int s = 0; s < slots; s++)
        slot[s] = bdd_addref(bdd_ithvar(initial[s]));
    for (int k = 0; k < count; k++) {
        const int* s = steps + 6 * k;
        /* Both operands stay referenced for the whole step, so a collection inside bdd_and or
           bdd_or cannot free them. Step fields: 0 slot, 1 a, 2 b, 3 is_and, 4 not_a, 5 not_b. */
        const BDD a = bdd_addref(s[4] ? bdd_not(slot[s[1]]) : slot[s[1]]);
        /* An index past the slots names a variable: with 16 slots, b = 19 is the literal of
           variable 3. */
        const BDD operand = s[2] < slots ? slot[s[2]] : bdd_ithvar(s[2] - slots);
        const BDD b = bdd_addref(s[5] ? bdd_not(operand) : operand);
        replace(&slot[s[0]], s[3] ? bdd_and(a, b) : bdd_or(a, b));
        bdd_delref(a);
        bdd_delref(b);
    }
    /* The count is taken while the slots are still referenced, before they are released. */
    const long created = bdd_getnodenum() - before;
    for (int s = 0; s < slots; s++)
        bdd_delref(slot[s]);
    free(slot);
    return created;
}

static int attacks(int i, int j, int k, int l)
{
    if (i == k && j == l)
        return 0;
    return i == k || j == l || k - i == l - j || k - i == j - l;
}

long buddy_queens(int n)
{
    const int before = bdd_getnodenum();
    BDD board = bdd_addref(bddtrue);
    for (int i = 0; i < n; i++) {
        BDD row = bdd_addref(bddfalse);
        for (int j = 0; j < n; j++)
            replace(&row, bdd_or(row, bdd_ithvar(i * n + j)));
        replace(&board, bdd_and(board, row));
        bdd_delref(row);
    }
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            BDD alone = bdd_addref(bddtrue);
            for (int k = 0; k < n; k++)
                for (int l = 0; l < n; l++)
                    if (attacks(i, j, k, l))
                        replace(&alone, bdd_and(alone, bdd_nithvar(k * n + l)));
            /* rule says that a queen on (i, j) implies no queen on any square it attacks. */
            BDD rule = bdd_addref(bdd_or(bdd_nithvar(i * n + j), alone));
            replace(&board, bdd_and(board, rule));
            bdd_delref(rule);
            bdd_delref(alone);
        }
    /* Measured while board still holds the result, before its reference goes. */
    const long created = bdd_getnodenum() - before;
    bdd_delref(board);
    return created;
}
