#pragma once

#include "business.h"

class TMensCfop;

// A CFOP (nature of operation) with the standard messages it prints on notes
// per tax situation and route (child "Mensagens").
class TFatCfop : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_Cfop = 1,
        descricao,
        servico,
        atualizaPrecoCompra,
        atualizaPrecoCusto,
        calcComissao,
        opercompravenda,
        atualizaPrecoMedio,
    };

    Q_INVOKABLE explicit TFatCfop(QObject* owner = nullptr);
    ~TFatCfop() override;

    TMensCfop* GetMensagens() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
