extern void my_setup(void);
extern void my_before(void);
extern void my_after(void);
extern int open(void);
extern int tick(void);
extern void motor_true(void);
extern void motor_false(void);

int door_X0,
    door_X1,
    door_open,
    door_tick,
    door_motor,
    door_X0next,
    door_X1next;

void setup()
{
  my_setup();
  door_X0= !0;
  door_X1= 0;
}

void loop()
{
  /* user before() function call */
  my_before();

  /* inputs reading */
  door_open= open();
  door_tick= tick();

  door_X0next= ! door_X1 && ! door_open;
  door_X1next= door_X1 || ! door_X1 && door_open;

  door_motor= door_X0next;
  if(door_motor)
  {
    motor_true();
  }
  else
  {
    motor_false();
  }

  door_X0= door_X0next;
  door_X1= door_X1next;
  /* user after() function call */
  my_after();
}

