// The vertex batch's flush: what is pending is drawn, then the render states changed since are
// applied, so that the next batch draws with them.
#pragma once

// Applies the changed render and sampler states (nothing when the device is not ready).
void GR_Batch_Flush();
// Forgets the pending vertices (frame end).
void GR_Batch_Reset();
