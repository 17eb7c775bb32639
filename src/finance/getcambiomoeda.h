#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The day's euro reference rates, read once from the exchange-rate feed when
// the object is made: the feed's date and, per currency, its units per euro.
class TGetCambioMoeda final {
public:
    // Reads the feed from the configured host (https only); `caFile`, when
    // given, is the one authority to trust. A failed read raises its error.
    explicit TGetCambioMoeda(const QString& caFile = QString());
    TGetCambioMoeda(const TGetCambioMoeda&) = delete;
    TGetCambioMoeda& operator=(const TGetCambioMoeda&) = delete;

    // The currency's units per euro; 0 when the feed does not list it. The
    // date is not used: the feed holds one day only.
    double GetCotacao(const QString& data, const QString& moeda) const;
    // The feed's date, "dd/mm/yyyy"; empty when it has none.
    QString GetData() const { return m_data; }

    // Reads an answer of the feed: its date and rates (kept as written).
    void LeFeed(const QByteArray& xml);

    static const QByteArray UserAgent;
    static const QString CaminhoFeed;  // "stats/eurofxref/eurofxref-daily.xml"

private:
    QString m_data;
    QMap<QString, QString> m_taxas;
};
