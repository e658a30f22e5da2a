// The elapsed-time settings of a Qt locale, derived from its long time format.
#pragma once

#include "ui/ElapsedTime.h"

class QLocale;

tarnwort::TTimeSettings TimeSettingsOf(const QLocale& locale);
