// Brings into memory, on a thread of its own, the memory a window is first painted into. The first
// paint fills the whole backing store (the main window's is 1200 × 725 × 4 bytes, 850 pages) and
// takes a page fault on every page. On a virtual machine that costs far more than the paint: on a
// 2-core EPYC one a fault took 10 to 14 µs, and a page mapped in by madvise(MADV_POPULATE_WRITE)
// still cost some 5 µs at its first touch, as the hypervisor learns of it. A second thread that
// maps the pages in and reads one byte of each while the window builds its controls takes both
// costs off the window's thread.
#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <thread>

class QWidget;

class CBackingStorePages : public QObject {
public:
    // Brings a run of bytes into memory; it runs on the thread.
    using MapIn = std::function<void(const uchar* data, qsizetype bytes)>;

    // Sizes the window's backing store to the window and starts bringing its pages in. The window
    // must have its native window already (QWidget::create() or winId()), and keep its size until
    // shown. Where the store paints into something other than an image in this process's memory, this
    // does nothing; where no thread can be started, the pages are mapped in on this one.
    explicit CBackingStorePages(QWidget& window, MapIn mapIn = MapInPages);
    // Waits for the thread.
    ~CBackingStorePages() override;
    CBackingStorePages(const CBackingStorePages&) = delete;
    CBackingStorePages& operator=(const CBackingStorePages&) = delete;

    // Waits until the pages are in. The store is the window's thread's again afterwards.
    void Wait();
    bool Reading() const { return m_reader.joinable(); }

    // Maps the pages of the bytes in for writing and reads one byte of each.
    static void MapInPages(const uchar* data, qsizetype bytes);

protected:
    // The thread only reads the store while nothing else uses it: before anything that may paint
    // into, resize or free the store reaches the window, the thread is waited for.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StopWatching();

    QWidget& m_window;
    std::thread m_reader;
};
