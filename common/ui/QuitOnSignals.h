// SIGTERM and SIGINT end a Qt program through its event loop, so windows close normally
// (readers stop, endpoints are removed) instead of the process dying mid-write.
#pragma once

namespace orn::ui {

// Call once, after the QApplication exists. The signal handler only writes to an eventfd; every
// running event loop (the main one, a dialog's) ends when it next runs.
void QuitOnTerminateSignals();

}  // namespace orn::ui
