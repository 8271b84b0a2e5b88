// Verilog generation from door

module door (
  input wire open,
  input wire tick,
  input wire reset,
  input wire clk,
  output wire motor
);

  reg X0;
  reg X1;
  wire X0next;
  wire X1next;

  assign X0next = ~X1 & ~open;
  assign X1next = X1 | ~X1 & open;
  assign motor = X0next;

  // The active-low reset loads the initial values.
  always @(posedge clk or negedge reset)
    if (!reset) begin
      X0 <= 1'b1;
      X1 <= 1'b0;
    end else begin
      X0 <= X0next;
      X1 <= X1next;
    end

  // Signals that nothing reads, gathered for lint tools.
  wire unused = &{tick, X0};

endmodule
