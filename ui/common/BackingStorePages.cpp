#include "ui/common/BackingStorePages.h"

#include <QBackingStore>
#include <QImage>
#include <QRegion>
#include <QWidget>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace {

// Whole pages only: madvise takes a page-aligned start, and the page holding the image's first
// byte is the image's too.
void MapInForWriting(const uchar* data, qsizetype bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + static_cast<std::uintptr_t>(bytes);
    // A kernel that does not know the advice refuses it, and the first paint maps the pages.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace

// The paint device is the store's only between beginPaint() and endPaint(); an empty region
// paints nothing.
void MapInBackingStore(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    if (!store)
        return;
    store->resize(window.size());
    store->beginPaint(QRegion());
    if (const auto* image = dynamic_cast<const QImage*>(store->paintDevice()))
        MapInForWriting(image->constBits(), image->sizeInBytes());
    store->endPaint();
}
