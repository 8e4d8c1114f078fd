#include "ui/common/FontReadAhead.h"

#ifdef QUENDA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

CFontReadAhead::CFontReadAhead()
{
#ifdef QUENDA_HAVE_FONTCONFIG
    try {
        m_reader = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself when the first text needs it.
    }
#endif
}

CFontReadAhead::~CFontReadAhead()
{
    if (m_reader.joinable())
        m_reader.join();
}
