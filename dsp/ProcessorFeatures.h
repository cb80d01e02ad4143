// What the processor offers beyond SSE2, read once at load for the kernels that have a build for
// it. Safe on any thread (a plain read, no lock).
#pragma once

/// True where the processor (and the system) has AVX and FMA.
bool processorHasAvxFma() noexcept;
/// True where it also has AVX-512 F and VL (and the system keeps their registers): 32 vector
/// registers for 128-bit lanes.
bool processorHasAvx512Vl() noexcept;
