#pragma once

namespace tarven {

// Keeps Qt's parallel raster fills on one pooled thread. Called once, after the application
// object exists and before the first window shows.
void limitPaintThreads();

}  // namespace tarven
