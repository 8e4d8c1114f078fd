// Maps in, with one call, the memory a window is first painted into. The first paint fills the
// whole backing store (the main window's is 1200 × 725 × 4 bytes, 850 pages) and takes a page
// fault on every page; on a virtual machine each fault may exit to the hypervisor, 10 to 14 µs
// a page on a 2-core EPYC one, against under 1 µs a page mapped by madvise(MADV_POPULATE_WRITE).
// There the faults were a tenth of the window's start.
#pragma once

class QWidget;

// Sizes the top-level window's backing store to the window and maps its pages in. Call it once
// the window has its native window (from its first showEvent), before the first paint. Where the
// store paints into something other than an image in this process's memory, or the system
// cannot map pages ahead (Linux before 5.14, other systems), the first paint faults them in
// as before.
void MapInBackingStore(QWidget& window);
