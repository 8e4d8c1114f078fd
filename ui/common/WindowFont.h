// The font of the main window and its dialogs: SimSun where it is installed, else one of the
// Chinese fonts Linux distributions ship, 12 pixels high, so that English and Chinese texts fit
// the same controls.
#pragma once

#include <QFont>

QFont WindowFont();
