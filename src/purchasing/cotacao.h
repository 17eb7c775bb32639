#pragma once

#include "business.h"

class TCotacaoFornecedor;
class TCotacaoItem;

// A purchase quotation: items asked of suppliers, their offers and the
// suppliers taking part. Users change it only while open (status 1); the
// system's own changes run with validation off.
class TCotacao : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_cotacao = 1,
        fk_empresa,
        criacao,
        fk_comprador,
        numero,
        fk_CotacaoStatus,
        Obs,
        EnviarObs,
    };

    enum TStatus : int {
        StatusAberta = 1,
        StatusAtendidaParcial = 2,
        StatusAtendidaTotal = 3,
        StatusLiquidada = 4,
        StatusCancelada = 5,
    };

    Q_INVOKABLE explicit TCotacao(QObject* owner = nullptr);
    ~TCotacao() override;

    TCotacaoItem* Itens() const;
    TCotacaoFornecedor* CotacaoFornecedor() const;
    // Status 5 for a quotation in status 1 or 2; saving is the caller's.
    void Cancelar();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
