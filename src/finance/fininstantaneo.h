#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <utility>

class TKxDataSet;

// The fields a posting changes on a row, as they were before it, so that a
// failed posting leaves the row in memory as it found it: a second attempt
// must not add the first one's amounts again.
class TfinInstantaneo final {
public:
    TfinInstantaneo(TKxDataSet* ds, const QStringList& campos);
    // Never throws: the failure being reported matters more than this one.
    void Restaura();

private:
    TKxDataSet* m_ds;
    QVector<std::pair<QString, QVariant>> m_valores;
};
