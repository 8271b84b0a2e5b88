-- VHDL generation from door

entity door is
  port(door_open, door_tick,  door_reset, door_clk: in bit;
     door_motor: out bit);
end door;

architecture door_a of door is
signal open, tick, X0, X1, opennext, ticknext, X0next, X1next :bit;

begin
-- state and output computation
process (door_clk,door_reset)
begin
  if (door_reset = '0') then 
    door_motor <= '0';

    X0 <= '1';
    X1 <= '0';
  elsif ( door_clk'event and door_clk='1') then 
    open <= door_open;
    tick <= door_tick;
  elsif ( door_clk'event and door_clk='0') then 
    door_motor <= (X0next);

    X0 <= X0next;
    X1 <= X1next;
  end if;
end process;

-- future computation
  X0next <= (not X1 and not open);

  X1next <= (X1) or (not X1 and open);

end door_a;

