extern void my_setup(void);
extern void my_before(void);
extern void my_after(void);
extern int a(void);
extern int e(void);
extern void lamp_true(void);
extern void lamp_false(void);
extern void beep(void);
extern void alarm(void);

int press_X1,
    press_X5,
    press_a,
    press_e,
    press_lamp,
    press_beep,
    press_alarm,
    press_X1next,
    press_X5next;

void setup()
{
  my_setup();
  press_X1= !0;
  press_X5= 0;
}

void loop()
{
  /* user before() function call */
  my_before();

  /* inputs reading */
  press_a= a();
  press_e= e();

  press_X1next= ! press_X5 && ! press_e || ! press_a;
  press_X5next= press_X5 && press_a || press_a && press_e;

  press_lamp= press_X5next && press_e;
  if(press_lamp)
  {
    lamp_true();
  }
  else
  {
    lamp_false();
  }
  press_beep= press_X1 && ! press_X5 && press_a && press_e;
  if(press_beep)
  {
    beep();
  }
  press_alarm= 0;
  if(press_alarm)
  {
    alarm();
  }

  press_X1= press_X1next;
  press_X5= press_X5next;
  /* user after() function call */
  my_after();
}

