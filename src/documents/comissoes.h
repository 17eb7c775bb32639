#pragma once

#include "business.h"

class TComissoesItemNotaLink;
class TComissoesLinkCPag;
class TComissoesLinkCRec;

// A commission line: what a salesman earns on a collected value or a note
// item, and when it is due, as the commission generator writes it and the
// commission payment pays it. Its links to the receivable title it depends
// on, the payable title that pays it and the note item it comes from are
// saved and deleted with it.
class TComissoes : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_comissao = 1,
        fk_produto,
        referencia,
        dataCobranca,
        valorCobranca,
        valorBaseComissao,
        percComissao,
        valorComissao,
        fk_vendedor,
        dataGeracao,
        horaGeracao,  // "HH:MM"
        dataVencimento,
        parcela,
        Meta,
        ValorFixo,
        Fk_GrupoProd,
        fk_itemPedidoNota,
        fk_empresa,
    };

    Q_INVOKABLE explicit TComissoes(QObject* owner = nullptr);
    ~TComissoes() override;

    TComissoesLinkCPag* GetLinkCPag() const;
    TComissoesLinkCRec* GetLinkCRec() const;
    TComissoesItemNotaLink* GetItemNotaLink() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
