#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The fixed-width data-import layouts (ALLCONFIGURACAOIMPORTACAO and its
// fields): which field catalogue each kind of import offers, the captions of
// the kinds, and the layout printed as a table.
class TConfiguracaoImportacaoLayout final {
public:
    TConfiguracaoImportacaoLayout() = delete;

    struct TTipo {
        int Chave;
        QString Texto;  // "1 - Clientes"
    };
    // The kinds the layout screen offers, in its order.
    static const QVector<TTipo>& Tipos();
    // The catalogue kind (TIPOTABELA) of the fields offered for a kind; empty
    // when none is.
    static QString TipoTabela(int tipoImportacao);
    // The caption of a kind in the search list ("" for one that has none).
    static QString CaptionPesquisa(int tipoImportacao);

    struct TCampo {
        QString Descricao;
        int Posicao = 0;
        int Tamanho = 0;
        int Decimais = 0;
    };
    // The layout as the lines of its printed table, joined by CR LF, with the
    // colour and style tags of the memo reports; empty without fields.
    static QString TextoLayout(const QString& descricao, const QVector<TCampo>& campos);
    // The same, as RTF.
    static QString RtfLayout(const QString& descricao, const QVector<TCampo>& campos);

    // A layout's description and its fields in position order, from the database.
    static QString CarregaLayout(qint64 chave, QVector<TCampo>& campos);
};
