#pragma once

// How long a test waits for work it started on another thread or a real timer before it gives up.
// A wait ends as soon as its condition holds, so the bound costs nothing when the work is quick; it is
// this long because a loaded two-core machine running many test processes can stall a worker for seconds.
inline constexpr int kEventuallyMs = 30000;
