#pragma once

#include "business.h"

#include <QDate>

class TContratoItem;

// The charge rows of a contract item: one per billing, kept inactive when the
// billing was undone.
class TContratoItemCobranca : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_contratoItemCobranca = 1,
        fk_ItemCobranca,
        dataCobranca,
        valorcobrado,
        numeroParcela,
        ativo,
        fk_pedidoNota,
    };

    Q_INVOKABLE explicit TContratoItemCobranca(QObject* owner = nullptr);
    ~TContratoItemCobranca() override;

    // Raises "-Objeto Parent Contrato Item não encontrado !" outside an item.
    TContratoItem* GetContratoItem() const;
    // The reference date of the last active billing (its date on the item's
    // due day, or the month's last day when shorter) and its key; without one,
    // the item's start on its due day and key 0.
    QDate UltimaCobranca(qint64* chave = nullptr);
    // The highest instalment among the active rows, plus 1.
    int ProximaParcela();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
