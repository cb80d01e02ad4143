// The process-wide tables of the DSP (saturation curves, exp2 table, asinh segments). initDspTables builds them
// once per process: it runs when the library is loaded and again, harmlessly, from the engine's
// and the ladder's constructors (UI thread). The audio thread never builds anything.
#pragma once

/// Builds every process-wide DSP table exactly once; thread-safe and idempotent. The stage rows,
/// tilt rows and break shapes are compile-time constants and need no building.
void initDspTables();
