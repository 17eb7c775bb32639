#pragma once

#include "business.h"

// A dated value of an economic index (ALLVLRINDICE). A monthly index keeps one
// value per month, dated on its first day; any other index one per day.
class TVlrIndice : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_vlrIndice = 1,
        fk_indice,
        data,
        valor,
    };

    Q_INVOKABLE explicit TVlrIndice(QObject* owner = nullptr);
    ~TVlrIndice() override;

    // Refuses a date whose day (or, for a monthly index, whose month) already
    // has another value of the index: "Data ou período já cadastrado!".
    virtual bool ValidaData();
    // Proposes the date after the index's latest value: the next month's
    // first day for a monthly index, the next day otherwise; with no value
    // yet, the current month's first day or today.
    virtual void IndiceChange();

    // Whether the index of that code keeps monthly values.
    static bool IndiceMensal(const QString& indice);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
