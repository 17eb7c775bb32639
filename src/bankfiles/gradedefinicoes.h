#pragma once

#include <QPair>
#include <QString>
#include <QVector>

class TKxConnection;

// The company-level macro values of a bank-file profile: one row per macro of
// the layout's EDI type whose TAG holds "I", in macro order, and the profile's
// "Definicoes" text of "macro=value" lines.
class TGradeDefinicoes {
public:
    struct TLinha {
        QString Macro;
        QString Conteudo;
    };
    // (MACRO, TAG) pairs.
    using TMacros = QVector<QPair<QString, QString>>;

    // The macros of an EDI type, by MACRO; none for a type of 0 or less.
    static TMacros MacrosDoTipo(TKxConnection* conexao, int tipo);

    // One row for each macro whose TAG holds "I", values empty.
    void Monta(const TMacros& macros);
    void Limpa() { m_linhas.clear(); }
    // Empties the values, then writes each "name=value" line's value into the
    // row of that exact name; names without a row are dropped.
    void CarregaDefinicoes(const QString& texto);
    // macro + "=" + value + CR LF for every row, in row order.
    QString GetDefinicoes() const;
    // A new layout type: the values of the macros that remain are kept.
    void TrocaMacros(const TMacros& macros);

    const QVector<TLinha>& Linhas() const { return m_linhas; }
    int Count() const { return int(m_linhas.size()); }
    void SetConteudo(int linha, const QString& valor) { m_linhas[linha].Conteudo = valor; }

private:
    QVector<TLinha> m_linhas;
};
