#pragma once

#include "business.h"

// An extra expense of a client (a product, a date and a value) that contract
// billing charges later. Once charged it is kept as it was billed.
class TDespesasExtrasCliente : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_despesasExtrasCliente = 1,
        fk_empresa,
        fk_cliFor,
        fk_produto,
        dataDespesa,
        cobrado,
        valor,
        descricaoRed,
    };

    Q_INVOKABLE explicit TDespesasExtrasCliente(QObject* owner = nullptr);
    ~TDespesasExtrasCliente() override;

    static const QString MsgDespesaCobrada;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;

private:
    void ProdutoChange();
};
