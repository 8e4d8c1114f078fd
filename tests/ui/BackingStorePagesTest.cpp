// A window's backing store comes into memory on a thread of its own before its first paint, and
// the window's thread waits for it before anything uses the store.
#include "ui/common/BackingStorePages.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QCloseEvent>
#include <QHideEvent>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// How many of the pages that hold the bytes are in memory, and how many pages hold them.
std::pair<int, int> ResidentPages(const uchar* data, qsizetype bytes)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + static_cast<std::uintptr_t>(bytes);
    std::vector<unsigned char> inMemory((end - begin + page - 1) / page);
    const int pages = static_cast<int>(inMemory.size());
    if (mincore(reinterpret_cast<void*>(begin), end - begin, inMemory.data()) != 0)
        return {-1, pages};
    int resident = 0;
    for (const unsigned char flags : inMemory)
        resident += flags & 1;
    return {resident, pages};
}

const QImage* StoreImage(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    if (!store)
        return nullptr;
    store->beginPaint(QRegion());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    store->endPaint();
    return image;
}

TEST(BackingStorePages, TheMainWindowsSizeOfStoreIsInMemoryBeforeItsFirstPaint)
{
    QWidget window;
    window.resize(1200, 725);
    window.winId();   // its native window, and with it the store
    CBackingStorePages pages(window);
    pages.Wait();
    EXPECT_FALSE(pages.Reading());

    ASSERT_NE(window.backingStore(), nullptr);
    EXPECT_EQ(window.backingStore()->size(), QSize(1200, 725));
    const QImage* image = StoreImage(window);
    ASSERT_NE(image, nullptr);
    const auto [resident, pages_] = ResidentPages(image->constBits(), image->sizeInBytes());
    EXPECT_GE(pages_, 1200 * 725 * 4 / 4096);
    EXPECT_EQ(resident, pages_);
}

TEST(BackingStorePages, TheThreadIsGivenTheStoresBytes)
{
    QWidget window;
    window.resize(300, 200);
    window.winId();   // its native window, and with it the store
    const uchar* given = nullptr;
    qsizetype givenBytes = 0;
    {
        CBackingStorePages pages(window, [&](const uchar* data, qsizetype bytes) {
            given = data;
            givenBytes = bytes;
        });
    }   // waits for the thread
    const QImage* image = StoreImage(window);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(given, image->constBits());
    EXPECT_EQ(givenBytes, image->sizeInBytes());
    EXPECT_EQ(givenBytes, qsizetype{300} * 200 * 4);
}

// Notes whether the thread had finished when an event reached the window, after the filters
// installed later (the pages' among them) have seen it.
class CFinishedWhen : public QObject {
public:
    CFinishedWhen(QEvent::Type type, const std::atomic<bool>& finished) : m_type(type), m_finished(finished) {}
    bool seen = false;
    bool finishedThen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type && !seen) {
            seen = true;
            finishedThen = m_finished.load();
        }
        return false;
    }

private:
    QEvent::Type m_type;
    const std::atomic<bool>& m_finished;
};

// Lets the thread go on when an event reaches the window, before the pages' filter sees it.
class CReleaseOn : public QObject {
public:
    CReleaseOn(QEvent::Type type, std::latch& release) : m_type(type), m_release(release) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type && !m_released) {
            m_released = true;
            m_release.count_down();
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::latch& m_release;
    bool m_released = false;
};

struct EventCase {
    const char* name;
    std::function<std::unique_ptr<QEvent>()> make;
};

void PrintTo(const EventCase& c, std::ostream* out)
{
    *out << c.name;
}

// The thread holds on until the event reaches the window; what comes after the pages' filter
// finds it finished only if the filter waited for it.
class BackingStorePagesWait : public ::testing::TestWithParam<EventCase> {};

TEST_P(BackingStorePagesWait, AnEventThatMayUseTheStoreWaitsForTheThread)
{
    const std::unique_ptr<QEvent> event = GetParam().make();
    const QEvent::Type type = event->type();
    QWidget window;
    window.resize(300, 200);
    window.winId();   // its native window, and with it the store
    std::latch release(1);
    std::atomic<bool> finished{false};
    CFinishedWhen after(type, finished);
    window.installEventFilter(&after);   // filters run newest first: this one last
    CBackingStorePages pages(window, [&](const uchar*, qsizetype) {
        release.wait();
        finished = true;
    });
    CReleaseOn before(type, release);
    window.installEventFilter(&before);
    EXPECT_TRUE(pages.Reading());

    QCoreApplication::sendEvent(&window, event.get());

    EXPECT_TRUE(after.seen);
    EXPECT_TRUE(after.finishedThen);
    EXPECT_FALSE(pages.Reading());
}

INSTANTIATE_TEST_SUITE_P(
    Events, BackingStorePagesWait,
    ::testing::Values(EventCase{"Show", [] { return std::make_unique<QShowEvent>(); }},
                      EventCase{"Paint", [] { return std::make_unique<QPaintEvent>(QRect(0, 0, 300, 200)); }},
                      EventCase{"UpdateRequest", [] { return std::make_unique<QEvent>(QEvent::UpdateRequest); }},
                      EventCase{"Resize", [] { return std::make_unique<QResizeEvent>(QSize(400, 300), QSize(300, 200)); }},
                      EventCase{"Hide", [] { return std::make_unique<QHideEvent>(); }},
                      EventCase{"Close", [] { return std::make_unique<QCloseEvent>(); }}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

TEST(BackingStorePages, EventsThatLeaveTheStoreAloneDoNotWait)
{
    QWidget window;
    window.resize(300, 200);
    window.winId();   // its native window, and with it the store
    std::latch release(1);
    CBackingStorePages pages(window, [&](const uchar*, qsizetype) { release.wait(); });
    QEvent polish(QEvent::PolishRequest);
    QCoreApplication::sendEvent(&window, &polish);
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(&window, &layout);
    EXPECT_TRUE(pages.Reading());
    release.count_down();
    pages.Wait();
    EXPECT_FALSE(pages.Reading());
}

}  // namespace
