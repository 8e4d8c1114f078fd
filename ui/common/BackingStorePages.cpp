#include "ui/common/BackingStorePages.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace {

// What may paint into the store, give it a new size, or free it. Qt does all of it on the
// window's thread, in answer to one of these reaching the window or its native window.
bool MayUseTheStore(QEvent::Type type)
{
    switch (type) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Resize:
    case QEvent::Expose:
    case QEvent::PlatformSurface:
    case QEvent::WinIdChange:
    case QEvent::ParentChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::WindowStateChange:
        return true;
    default:
        return false;
    }
}

// The image the store paints into, sized to the window; null where the store paints elsewhere.
const QImage* SizedStoreImage(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    if (!store)
        return nullptr;
    store->resize(window.size());
    // The paint device is the store's only between beginPaint() and endPaint(); an empty region
    // paints nothing, and the image stays allocated after.
    store->beginPaint(QRegion());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    store->endPaint();
    return image;
}

}  // namespace

CBackingStorePages::CBackingStorePages(QWidget& window, MapIn mapIn) : m_window(window)
{
    const QImage* image = SizedStoreImage(window);
    if (!image)
        return;
    const uchar* data = image->constBits();
    const qsizetype bytes = image->sizeInBytes();
    try {
        m_reader = std::thread([mapIn = std::move(mapIn), data, bytes] { mapIn(data, bytes); });
    } catch (const std::system_error&) {
        mapIn(data, bytes);
        return;
    }
    m_window.installEventFilter(this);
    if (QWindow* native = m_window.windowHandle())
        native->installEventFilter(this);
}

CBackingStorePages::~CBackingStorePages()
{
    Wait();
}

void CBackingStorePages::Wait()
{
    if (m_reader.joinable()) {
        m_reader.join();
        StopWatching();
    }
}

void CBackingStorePages::StopWatching()
{
    m_window.removeEventFilter(this);
    if (QWindow* native = m_window.windowHandle())
        native->removeEventFilter(this);
}

bool CBackingStorePages::eventFilter(QObject* /*watched*/, QEvent* event)
{
    if (MayUseTheStore(event->type()))
        Wait();
    return false;
}

// Whole pages only: madvise takes a page-aligned start, and the page holding the image's first
// byte is the image's too. A kernel that does not know the advice refuses it, and the reads map
// the pages alone.
void CBackingStorePages::MapInPages(const uchar* data, qsizetype bytes)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + static_cast<std::uintptr_t>(bytes);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
    // The first touch of a page is what the hypervisor sees; a read is enough, and writes
    // nothing the window could see.
    for (std::uintptr_t at = begin; at < end; at += page)
        (void)*reinterpret_cast<const volatile uchar*>(std::max(at, reinterpret_cast<std::uintptr_t>(data)));
}
