// A window's backing store is in memory before its first paint fills it.
#include "ui/common/BackingStorePages.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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

TEST(BackingStorePages, TheMainWindowsSizeOfStoreIsInMemoryBeforeItsFirstPaint)
{
    QWidget window;
    window.resize(1200, 725);
    window.winId();   // its native window and its store, as when it is first shown
    MapInBackingStore(window);

    QBackingStore* store = window.backingStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), QSize(1200, 725));
    store->beginPaint(QRegion());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    ASSERT_NE(image, nullptr);
    const auto [resident, pages] = ResidentPages(image->constBits(), image->sizeInBytes());
    store->endPaint();
    EXPECT_GE(pages, 1200 * 725 * 4 / 4096);
    EXPECT_EQ(resident, pages);
}

}  // namespace
