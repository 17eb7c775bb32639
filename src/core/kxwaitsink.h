#pragma once

#include <QString>

#include <functional>

// The wait box seen from below the screens: long work in the headless areas
// shows its text (and counts its steps) here, and the screen side puts the real
// box in (KxInstallMessageHooks). Without one installed nothing is shown; tests
// install their own to see what was shown.
struct TKxWaitSink {
    std::function<void(const QString& text, int max)> Show;
    std::function<void()> Step;
    std::function<void()> Hide;
};

// Installs a sink and answers the one it replaces.
TKxWaitSink KxSetWaitSink(TKxWaitSink sink);

void KxWaitShow(const QString& text, int max = 0);
void KxWaitStep();
void KxWaitHide();

// Shows the box while it lives: hidden again however the work ends.
class TKxWaitGuard final {
public:
    explicit TKxWaitGuard(const QString& text, int max = 0) { KxWaitShow(text, max); }
    ~TKxWaitGuard() { Hide(); }
    TKxWaitGuard(const TKxWaitGuard&) = delete;
    TKxWaitGuard& operator=(const TKxWaitGuard&) = delete;
    // Hides the box now (before a message box, say); the destructor then does nothing.
    void Hide()
    {
        if (m_shown) {
            m_shown = false;
            KxWaitHide();
        }
    }

private:
    bool m_shown = true;
};
