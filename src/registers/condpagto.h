#pragma once

#include "business.h"

class TCondPagtoParcela;

// A payment condition: in how many instalments, after how many days and in
// which shares an order or note is paid. Orders, notes, clients and
// complements point to it; the note instalments are built from its rows.
class TCondPagto : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_condPagto = 1,
        descricao,
        diasDiretos,         // "1": due dates stay as computed, no holiday shift
        prorrogarAntecipar,  // "0": a date that must move goes forward; else back
        juros,
        fk_condpagtoEspec,
        fk_InstrucaoCobranca,
        fracionada,          // "1": equal parts instead of the rows' percentages
        DiaFixo,
    };

    Q_INVOKABLE explicit TCondPagto(QObject* owner = nullptr);
    ~TCondPagto() override;

    // The instalment rows, by ascending `dias`; empty for a condition without
    // rows, so a reader never assumes a first one.
    TCondPagtoParcela* GetParcelas() const;
    // True when a due date that must move goes forward.
    bool Prorroga();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
