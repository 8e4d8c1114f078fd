#include "PointerClicks.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <dlfcn.h>

namespace {
constexpr unsigned kLeftButton = 1;
}

// libXtst is opened here rather than linked, so that the start-up measured is the program's own:
// the program does not link it, and a library more would lengthen the start before main.
struct CXTestPointer::XTestFunctions {
    decltype(&XTestQueryExtension) queryExtension = nullptr;
    decltype(&XTestFakeMotionEvent) fakeMotion = nullptr;
    decltype(&XTestFakeButtonEvent) fakeButton = nullptr;
};

CXTestPointer::CXTestPointer() : m_library(dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL))
{
    if (!m_library)
        return;
    m_xtest = std::make_unique<XTestFunctions>();
    m_xtest->queryExtension = reinterpret_cast<decltype(&XTestQueryExtension)>(dlsym(m_library, "XTestQueryExtension"));
    m_xtest->fakeMotion = reinterpret_cast<decltype(&XTestFakeMotionEvent)>(dlsym(m_library, "XTestFakeMotionEvent"));
    m_xtest->fakeButton = reinterpret_cast<decltype(&XTestFakeButtonEvent)>(dlsym(m_library, "XTestFakeButtonEvent"));
    if (!m_xtest->queryExtension || !m_xtest->fakeMotion || !m_xtest->fakeButton)
        return;
    m_display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (m_display && !m_xtest->queryExtension(m_display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

CXTestPointer::~CXTestPointer()
{
    if (m_display)
        XCloseDisplay(m_display);
    if (m_library)
        dlclose(m_library);
}

void CXTestPointer::MoveTo(QPoint global)
{
    m_xtest->fakeMotion(m_display, -1, global.x(), global.y(), CurrentTime);
    XFlush(m_display);
}

void CXTestPointer::Press()
{
    m_xtest->fakeButton(m_display, kLeftButton, True, CurrentTime);
    XFlush(m_display);
}

void CXTestPointer::Release()
{
    m_xtest->fakeButton(m_display, kLeftButton, False, CurrentTime);
    XFlush(m_display);
}
