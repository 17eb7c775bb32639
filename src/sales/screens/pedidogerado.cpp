/*
 * Both hooks are lambdas stored on the handle's shared hook set, so they only take effect for
 * calls made after InstalaPedidoGerado runs.
 */
#include "pedidogerado.h"

#include "pedidosaidahandle.h"

#include "dm.h"
#include "kovaini.h"
#include "pedidosaida.h"

#include <QAction>

void InstalaPedidoGerado()
{
    TPedidoSaidaHandle::HooksCopia.EmpresaIntegracao = [] {
        return TKovaIni::ReadValue(TKovaIni::SecaoIntegracao, QStringLiteral("CP1"));
    };
    TPedidoSaidaHandle::HooksCopia.AbrePedido = [](TPedidoSaida& pedido) {
        QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actPedidoSaida")) : nullptr;
        // Without a data module or that action, the hook returns false and nothing is changed.
        if (!acao)
            return false;
        // The order goes to the screen as the action's tag; both are put
        // back however the screen ends.
        const QVariant tag = acao->data();
        const QString dica = acao->toolTip();
        acao->setData(pedido.PKValue());
        acao->setToolTip(QStringLiteral("MODAL"));
        try {
            acao->trigger();
        } catch (...) {
            acao->setData(tag);
            acao->setToolTip(dica);
            throw;
        }
        acao->setData(tag);
        acao->setToolTip(dica);
        return true;
    };
}
