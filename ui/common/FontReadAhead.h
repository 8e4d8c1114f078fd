// Reads the system's font configuration on a thread of its own while the window's first steps
// run. Fontconfig parses every configuration file and font cache the first time any text is
// measured, some 24 million instructions; begun before the application connects to the display,
// that work is done by the time the first control lays out its text instead of holding it up.
// Fontconfig takes care of two threads initialising it at once: whichever finishes second drops
// its copy. Where the program is built without fontconfig this does nothing.
#pragma once

#include <thread>

class CFontReadAhead {
public:
    CFontReadAhead();
    // Waits for the thread, which has long finished by the time the window closes.
    ~CFontReadAhead();
    CFontReadAhead(const CFontReadAhead&) = delete;
    CFontReadAhead& operator=(const CFontReadAhead&) = delete;

private:
    std::thread m_reader;
};
