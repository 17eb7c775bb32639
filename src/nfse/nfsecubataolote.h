#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// Cubatão's RPS as XML. The city's provider publishes no schema of its
// message that could be found, so the XML is the batch's own record, group by
// group, with the batch's keys as element names: one RPS, its receivable
// titles and its service. It is checked here for what the batch's layout
// fixes (every key known, the ones the city needs present, amounts, dates and
// CPF/CNPJ well formed), not against a city schema; it is not sent.
class TNFSeCubataoLote final {
public:
    TNFSeCubataoLote() = delete;

    // The XML of one RPS from the batch's groups (keys in upper case). Refuses
    // a key outside the layout, a missing required value and a malformed one,
    // naming it and the city.
    static QByteArray Lote(const QHash<QString, QString>& lote, const QHash<QString, QString>& rps,
                           const QList<QHash<QString, QString>>& faturas,
                           const QList<QHash<QString, QString>>& servicos, const QString& cidade);
};
