/*
 * Keeps one process-wide sink in a function-local static. Each call copies its callback before
 * running it, so a callback that installs another sink does not destroy itself. An empty callback
 * does nothing.
 */
#include "kxwaitsink.h"

namespace KxWaitSinkImpl {

TKxWaitSink& Current()
{
    static TKxWaitSink sink;
    return sink;
}

} // namespace KxWaitSinkImpl

TKxWaitSink KxSetWaitSink(TKxWaitSink sink)
{
    TKxWaitSink previous = std::move(KxWaitSinkImpl::Current());
    KxWaitSinkImpl::Current() = std::move(sink);
    return previous;
}

void KxWaitShow(const QString& text, int max)
{
    const auto show = KxWaitSinkImpl::Current().Show;
    if (show)
        show(text, max);
}

void KxWaitStep()
{
    const auto step = KxWaitSinkImpl::Current().Step;
    if (step)
        step();
}

void KxWaitHide()
{
    const auto hide = KxWaitSinkImpl::Current().Hide;
    if (hide)
        hide();
}
