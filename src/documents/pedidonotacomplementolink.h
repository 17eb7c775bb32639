#pragma once

#include "business.h"

// What a complement is for (child "PedidoNotaComplementoLink"): the kind
// says whether idLink is a company or a client and for which documents
// (1/2 "SAIDA", 3/4 "ENTRADA", 5/6 "SERVICO", 7/8 "REMESSA", company then
// client), or whether the link is for a product (9 and 10 company, 11 and 12
// client), a contract type (13) or a municipality (14) of a company.
class TPedidoNotaComplementoLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_pedidoNotaComplementoLink = 1,
        fk_pedidoNotaComplemento,
        idLink,
        tipoLink,
        fk_contratotipo,
        fk_municipio,
        fk_produto,
    };

    Q_INVOKABLE explicit TPedidoNotaComplementoLink(QObject* owner = nullptr);
    ~TPedidoNotaComplementoLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
