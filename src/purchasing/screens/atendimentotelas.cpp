#include "atendimentotelas.h"

#include "pedidoentrada.h"

#include "dm.h"
#include "kxexception.h"
#include "msgstack.h"

#include <QAction>

namespace atendimentotelas {

int AbrePedidoNaTela(TPedidoEntrada* pedido)
{
    TDM* dm = DM();
    QAction* acao = dm ? dm->FindAction(QStringLiteral("actPedidoCompra")) : nullptr;
    if (!acao || !acao->isEnabled())
        throw EKxError(QString::fromUtf8("-Usuário sem acesso ao Pedido de Compra."));
    dm->MsgStack()->Push(TMsgObject(pedido), QStringLiteral("FrmPedidoCompra"), {QStringLiteral("ATENDIMENTO_COTACAO")});
    acao->setData(QVariant::fromValue(static_cast<QObject*>(pedido)));
    acao->setToolTip(QStringLiteral("MODAL"));
    int resposta = -2;
    try {
        acao->trigger();
        bool ok = false;
        const int lida = acao->data().toInt(&ok);
        if (ok)
            resposta = lida;
    } catch (...) {
        acao->setData(0);
        acao->setToolTip(QString());
        throw;
    }
    acao->setData(0);
    acao->setToolTip(QString());
    return resposta;
}

} // namespace atendimentotelas
