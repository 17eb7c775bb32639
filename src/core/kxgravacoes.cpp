/*
 * Counts committed transactions in one process-wide atomic counter, read and bumped without
 * ordering constraints.
 */
#include "kxgravacoes.h"

#include <atomic>

namespace {

std::atomic<quint64> g_gravacoes{0};

} // namespace

quint64 KxGravacoesConfirmadas()
{
    return g_gravacoes.load(std::memory_order_relaxed);
}

void KxConfirmouGravacao()
{
    g_gravacoes.fetch_add(1, std::memory_order_relaxed);
}
