#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The lote of one city filled field by field, with its part "RPS", as the
// Fortaleza handle fills it; its XML comes from the city family's writer.
// Fields are named as the family maps them; another name is refused.
class TNFSeDataSet final {
public:
    explicit TNFSeDataSet(const QString& cidade = QStringLiteral("Fortaleza"));

    // Empties the data set for a new lote.
    void Prepara();
    // Opens the lote for inclusion; refused while one is open.
    void Incluir();
    void IncluirParte(const QString& parte);
    void SalvarParte(const QString& parte);
    void Salvar();
    // Sets a field of the open part (or of the lote when no part is open).
    void SetCampo(const QString& nome, const QString& valor);
    QString Campo(const QString& nome) const;
    bool Aberto() const { return m_aberto; }
    QByteArray LoteXml() const;

    static const QString MsgDataSetAberto;

private:
    QString m_cidade;
    QHash<QString, QString> m_lote;
    QHash<QString, QString> m_rps;
    bool m_aberto = false;
    bool m_parteAberta = false;
};
