#pragma once

#include "business.h"

// The NF-e record of a note (table NFE, keyed by the note's own key): what the
// tax authority answered for it and the XML as sent and as returned. The note
// objects read it to know whether a note may still be changed.
class TNfe : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_pedidonota = 1,
        Id_nfe,
        Numerorecibo,
        Numprotocolorec,
        Protocolocancelamento,
        Textoretorno,
        Xmlnfe,
        Contingencia,
        Xml_Cancelamento,
        DataHrCancel,
    };

    Q_INVOKABLE explicit TNfe(QObject* owner = nullptr);
    ~TNfe() override;

    // Gives the note objects their look-up of a note's NF-e record.
    static void InstalaConsultaNota();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
