// Verilog generation from bare

module bare (
  input wire reset,
  input wire clk
);

  reg X0;
  reg X1;
  reg X2;
  wire X0next;
  wire X1next;
  wire X2next;

  assign X0next = 1'b0;
  assign X1next = 1'b1;
  assign X2next = 1'b0;

  // The active-low reset loads the initial values.
  always @(posedge clk or negedge reset)
    if (!reset) begin
      X0 <= 1'b1;
      X1 <= 1'b0;
      X2 <= 1'b1;
    end else begin
      X0 <= X0next;
      X1 <= X1next;
      X2 <= X2next;
    end

  // Signals that nothing reads, gathered for lint tools.
  wire unused = &{X0, X1, X2};

endmodule
