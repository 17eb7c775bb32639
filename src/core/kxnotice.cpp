/*
 * Keeps one notice handler behind a mutex and hands each notice to it, or to the log when none is
 * set.
 */
#include "kxnotice.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace KxNoticeImpl {

struct State {
    QMutex lock;
    TKxNoticeHandler handler;
};

State& GlobalState()
{
    static State state;
    return state;
}

} // namespace KxNoticeImpl

void KxSetNoticeHandler(TKxNoticeHandler handler)
{
    QMutexLocker locker(&KxNoticeImpl::GlobalState().lock);
    KxNoticeImpl::GlobalState().handler = std::move(handler);
}

void KxShowNotice(const QString& text, int kind)
{
    TKxNoticeHandler handler;
    {
        QMutexLocker locker(&KxNoticeImpl::GlobalState().lock);
        // Copied under the lock and called after the lock is released, so a handler may call
        // KxSetNoticeHandler itself without deadlocking.
        handler = KxNoticeImpl::GlobalState().handler;
    }
    if (handler)
        handler(text, kind);
    else
        qWarning().noquote() << text;
}
