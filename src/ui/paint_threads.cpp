#include "ui/paint_threads.h"

#include <QThreadPool>

namespace tarven {

// Qt's raster engine cuts every fill that is not one plain colour and runs over more than 96
// lines into 64-line pieces for the global thread pool: here, the shaded grooves and handles
// of the tall scroll bars, a few hundred pixels a piece. Waking a thread per core for them,
// each started for the first frame, took longer than the fills; one thread does them in
// turn. Nothing in these programs gives the pool work of its own.
void limitPaintThreads() {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

}  // namespace tarven
