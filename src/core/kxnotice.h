#pragma once

#include <QString>

#include <functional>

// The few core routines that tell the user something (a missing person type, no
// default browser) cannot reach the message boxes, which live above this library.
// The shell installs a handler that shows the text with the message box of that
// kind; without one the text goes to the log.
using TKxNoticeHandler = std::function<void(const QString& text, int kind)>;

void KxSetNoticeHandler(TKxNoticeHandler handler);
void KxShowNotice(const QString& text, int kind);
