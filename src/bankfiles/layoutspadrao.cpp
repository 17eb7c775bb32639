#include "layoutspadrao.h"

#include "kxconnection.h"
#include "kxsql.h"

namespace layoutspadrao {

struct TLinha {
    int banco;
    TLayoutsPadrao::TServico servico;
    qint64 envio;
    qint64 retorno;
};

// The rows of db/9600_bankfiles_layouts_cnab400.sql (collection) and
// db/9670_bankfiles_layouts_pagfor.sql (supplier payments).
const TLinha kLayouts[] = {
    {1, TLayoutsPadrao::Cobranca, 9601, 9602},   {33, TLayoutsPadrao::Cobranca, 9603, 9604},
    {104, TLayoutsPadrao::Cobranca, 9605, 9606}, {237, TLayoutsPadrao::Cobranca, 9607, 9608},
    {341, TLayoutsPadrao::Cobranca, 9609, 9610}, {1, TLayoutsPadrao::Pagamento, 9671, 9672},
    {33, TLayoutsPadrao::Pagamento, 9673, 9674}, {104, TLayoutsPadrao::Pagamento, 9675, 9676},
    {237, TLayoutsPadrao::Pagamento, 9677, 9678}, {341, TLayoutsPadrao::Pagamento, 9679, 9680},
};

}  // namespace layoutspadrao

std::optional<TLayoutsPadrao::TPar> TLayoutsPadrao::DoBanco(TKxConnection* conexao, int banco, TServico servico)
{
    for (const layoutspadrao::TLinha& l : layoutspadrao::kLayouts) {
        if (l.banco != banco || l.servico != servico)
            continue;
        const auto linhas = kxsql::Select(conexao ? conexao : TKxConnection::GetDefault(),
                                          QStringLiteral("SELECT COUNT(*) FROM ALLEDILAYOUT WHERE PK_EDILAYOUT IN "
                                                         "(:ENVIO, :RETORNO)"),
                                          {{QStringLiteral("ENVIO"), l.envio}, {QStringLiteral("RETORNO"), l.retorno}});
        if (linhas.isEmpty() || kxsql::Key(linhas[0][0]) != 2)
            return std::nullopt;
        return TPar{l.envio, l.retorno};
    }
    return std::nullopt;
}
