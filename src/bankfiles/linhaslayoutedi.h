#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The kinds of line of a layout (header, detail, trailer...) as the editor's
// grid holds them: 19 rows of code and description, kept in the layout's
// general information as "code - description" lines.
class TLinhasLayoutEDI {
public:
    static constexpr int kLinhas = 19;
    static constexpr int kTamanhoCodigo = 5;

    // Every row empty.
    void Inicia();
    QString Codigo(int linha) const { return m_codigos.at(size_t(linha)); }
    QString Descricao(int linha) const { return m_descricoes.at(size_t(linha)); }
    // The code is cut to its five characters.
    void SetCodigo(int linha, const QString& codigo);
    void SetDescricao(int linha, const QString& descricao);

    // "code - description" with CR LF after each, for the rows that have both,
    // in row order.
    QString GetTextoLinhas() const;
    // The same rows as items of the line list.
    QStringList Itens() const;
    // Line i of the text into row i, split at its first "-"; a line without
    // "-" leaves its row as it was, and lines past the 19th are dropped.
    void CarregaGradeLinhas(const QString& texto);
    // The trimmed text before the first "-" of a line-list item; empty without "-".
    static QString CodigoDaLinha(const QString& item);

private:
    std::array<QString, kLinhas> m_codigos;
    std::array<QString, kLinhas> m_descricoes;
};
