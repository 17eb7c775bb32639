#pragma once

#include "business.h"

class TPedidoNotaComplementoLink;

// A stored set of defaults for a document the program creates by itself
// (payment condition, purpose operation, series, IPI split, the fiscal
// formulas for legal persons, natural persons and services, physical
// operation, carrier, fiscal classification, observation), attached through
// its links (child "PedidoNotaComplementoLink") to companies, clients,
// products, contract types or municipalities.
class TPedidoNotaComplemento : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_pedidoNotaComplemento = 1,
        fk_condPagto,
        fk_operNotaFinalidade,
        fk_serieNota,
        desdobramentoIpi,
        fk_macro,
        fk_operFisica,
        observacao,
        fk_transp,
        fk_macroServico,
        fk_macroPesFisica,
        fk_clasfiscal,
        ativo,
        descricao,
        Padrao,
    };

    Q_INVOKABLE explicit TPedidoNotaComplemento(QObject* owner = nullptr);
    ~TPedidoNotaComplemento() override;

    TPedidoNotaComplementoLink* GetPedidoNotaComplementoLink() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
