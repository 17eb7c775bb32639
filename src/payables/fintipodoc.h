#pragma once

#include "business.h"

class TFinTipoDocParcelas;

// A financial document kind (FINTIPODOC): what kind of document a title, a
// settlement, a cheque or a bank movement is, and how money of that kind
// behaves. Its code is typed on the register (a new row is offered the next
// generated one); a row marked fixed cannot be changed. Its instalment
// thresholds are the child "FinTipoDocParcelas".
class TFinTipoDoc : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_tipodoc = 1,
        tipo,
        descricao,
        ativo,
        formapagto,
        fechamentoagrupado,
        fk_contacorrente,
        integrapdv,
        contasreceber,
        contaspagar,
        fixo,
        taxaoperadora,
        diapagoperadora,
        qtddiasparacred,
        geramovtoctacorr,
        cartaocredito,
        tef,
        parceladoloja,
        cartaodeb,
        dinheiro,
        cheque,
    };

    Q_INVOKABLE explicit TFinTipoDoc(QObject* owner = nullptr);
    ~TFinTipoDoc() override;

    TFinTipoDocParcelas* GetParcelas() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
