// Routines the executable exports by name for the suite's other programs.
