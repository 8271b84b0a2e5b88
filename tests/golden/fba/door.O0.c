/* Expected level-0 C for door: reset activates X0, each call computes next states, sets the motor,
   then commits. */
int door_X0,
    door_X1,
    door_X0next,
    door_X1next;

void door_reset_automaton(int door_open, int door_tick, int *door_motor)
{
  door_X0= !0;
  door_X1= 0;
}

void door_automaton(int door_open, int door_tick, int *door_motor)
{
  door_X0next= ! door_X1 && ! door_open;
  door_X1next= door_X1 || ! door_X1 && door_open;

  *door_motor= door_X0next;

  door_X0= door_X0next;
  door_X1= door_X1next;
}

