#include "impressaopedidos.h"

#include "pedidosaidahandle.h"

#include "geradorrelatorio.h"
#include "kxexception.h"

void InstalaImpressaoPedidos()
{
    TPedidoSaidaHandle::HooksImpressao.ExibeModelo = [](const QString& modelo, const QString& pk) {
        if (!TGeradorRelatorio::Hooks.ExibeModelo)
            throw EKxError(TGeradorRelatorio::MsgIndisponivel);
        TGeradorRelatorio::Hooks.ExibeModelo(TGeradorRelatorio::ResolveModelo(modelo), pk);
    };
}
