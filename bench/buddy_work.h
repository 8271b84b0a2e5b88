/* The benchmark work on BuDDy, compiled as C: BuDDy's C++ header would name
   a class bdd, as kelm's engine does. */
#ifndef KELM_BUDDY_WORK_H
#define KELM_BUDDY_WORK_H

#ifdef __cplusplus
extern "C" {
#endif

/* A node table large enough that no collection runs, so that the node count
   gives the nodes created. */
void buddy_start(int vars);
void buddy_stop(void);
int buddy_collections(void);
/* steps: six ints per step (slot, a, b, is_and, not_a, not_b). Both return
   the nodes created. */
long buddy_random(const int* initial, int slots, const int* steps, int count);
long buddy_queens(int n);

#ifdef __cplusplus
}
#endif

#endif
