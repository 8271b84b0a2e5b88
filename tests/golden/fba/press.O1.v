// Verilog generation from press

module press (
  input wire a,
  input wire e,
  input wire reset,
  input wire clk,
  output wire lamp,
  output wire beep,
  output wire alarm
);

  reg X1;
  reg X5;
  wire X1next;
  wire X5next;

  assign X1next = ~X5 & ~e | ~a;
  assign X5next = X5 & a | a & e;
  assign lamp = X5next & e;
  assign beep = X1 & ~X5 & a & e;
  assign alarm = 1'b0;

  // The active-low reset loads the initial values.
  always @(posedge clk or negedge reset)
    if (!reset) begin
      X1 <= 1'b1;
      X5 <= 1'b0;
    end else begin
      X1 <= X1next;
      X5 <= X5next;
    end

endmodule
