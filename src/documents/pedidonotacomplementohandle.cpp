/*
 * Picks the complement for a generated document by running a fixed sequence of link searches and
 * loading the first key above 0. The document kind sets the company and client link kinds (1 to
 * 8); any other text leaves both at 0. Each search is wrapped in a lambda, so later and broader
 * searches run only when the earlier, narrower ones find nothing.
 */
#include "pedidonotacomplementohandle.h"

#include "pedidonotacomplemento.h"
#include "pedidonotacomplementodao.h"

std::unique_ptr<TPedidoNotaComplemento> TPedidoNotaComplementoHandle::GetPedidoNotaComplemento(
    int empresa, qint64 cliente, const QString& tipoDocumento, const QString& produto, int contratoTipo,
    int municipio)
{
    const QString tipo = tipoDocumento.trimmed().toUpper();
    int tipoEmpresa = 0;
    int tipoCliente = 0;
    // The text is trimmed and upper-cased first, so " entrada" gives company 3 and client 4; an
    // unknown kind keeps 0 and those searches match only links stored with kind 0.
    if (tipo == QLatin1String("SAIDA")) {
        tipoEmpresa = 1;
        tipoCliente = 2;
    } else if (tipo == QLatin1String("ENTRADA")) {
        tipoEmpresa = 3;
        tipoCliente = 4;
    } else if (tipo == QLatin1String("SERVICO")) {
        tipoEmpresa = 5;
        tipoCliente = 6;
    } else if (tipo == QLatin1String("REMESSA")) {
        tipoEmpresa = 7;
        tipoCliente = 8;
    }

    using Dao = TPedidoNotaComplementoDAO;
    // The array order is the priority: the first search above 0 ends the loop, so moving a line
    // changes which complement wins.
    const std::function<qint64()> buscas[] = {
        [&] { return Dao::GetComplementoPorProduto(tipoCliente, cliente, produto); },
        [&] { return Dao::GetComplementoPorProduto(11, cliente, produto); },
        [&] { return Dao::GetComplementoPorProduto(12, cliente, produto); },
        [&] { return Dao::GetComplementoPorProduto(9, empresa, produto); },
        [&] { return Dao::GetComplementoPorProduto(10, empresa, produto); },
        [&] { return Dao::GetComplementoPorLink(tipoCliente, cliente, 0, 0); },
        // A contract-type or municipality link says nothing about a document
        // without one: it must not win over the company's own link.
        [&] { return contratoTipo > 0 ? Dao::GetComplementoPorLink(13, empresa, contratoTipo, 0) : -1; },
        [&] { return municipio > 0 ? Dao::GetComplementoPorLink(14, empresa, 0, municipio) : -1; },
        [&] { return Dao::GetComplementoPorLink(tipoEmpresa, empresa, 0, 0); },
    };
    qint64 chave = -1;
    for (const auto& busca : buscas) {
        chave = busca();
        if (chave > 0)
            break;
    }
    auto complemento = std::make_unique<TPedidoNotaComplemento>();
    // Any result of 0 or below is passed on as -1, not only the -1 that Chave gives for no row.
    complemento->LoadByPk(chave > 0 ? chave : -1);
    return complemento;
}
