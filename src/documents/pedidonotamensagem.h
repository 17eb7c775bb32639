#pragma once

#include "business.h"

#include <QStringList>

// The messages of an order or note (child "Mensagens" of the header), kept
// numbered 1 to n in their order; a message typed or changed by hand is
// marked so that the fiscal-message run keeps it.
class TPedidoNotaMensagem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_pedidonotamensagem = 1,
        fk_menspadrao,
        fk_pedidonota,
        digitado,
        obs,
        mensagem,
        ordem,
    };

    Q_INVOKABLE explicit TPedidoNotaMensagem(QObject* owner = nullptr);
    ~TPedidoNotaMensagem() override;

    // Refills Ordens with every row's `ordem`; the list stays where it was.
    void CarregaOrdens();
    // The order a row should take: with Ordens empty, `ordemAtual` when above
    // 0, else 0; otherwise the current row's `ordem` when it is listed, else
    // the last listed value + 1.
    int ProximaOrdem(int ordemAtual);
    // Numbers the rows 1 to n in their order; a row sharing a standard message
    // with a typed row becomes typed too.
    void Reordena();

    QStringList Ordens;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    virtual void MensagemChange();
};
