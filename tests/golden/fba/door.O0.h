/* Level-0 header for door: inputs by value, the motor through a pointer. */
extern void door_reset_automaton(int door_open, int door_tick, int *door_motor);

extern void door_automaton(int door_open, int door_tick, int *door_motor);
