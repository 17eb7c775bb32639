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
    // The stored report on the preview as sheets, its parameters asked.
    TPedidoSaidaHandle::HooksImpressao.ExecutaConsulta = [](const QString& consulta, const QStringList& parametros) {
        if (!TGeradorRelatorio::Hooks.ExecutaConsulta)
            throw EKxError(TGeradorRelatorio::MsgIndisponivel);
        QStringList arquivos;
        TGeradorRelatorio::Hooks.ExecutaConsulta(consulta, parametros, arquivos, true, 1, 0);
    };
    TPedidoSaidaHandle::HooksImpressao.EnviaPorEmail = [](const QString& consulta, TKxDataSet* registro) {
        if (!TGeradorRelatorio::Hooks.EnviaConsulta)
            throw EKxError(TGeradorRelatorio::MsgIndisponivel);
        TGeradorRelatorio::Hooks.EnviaConsulta(consulta, registro);
    };
}
