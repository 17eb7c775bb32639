/*
 * Describes the fixed-width import layouts. It holds the fixed list of import kinds with their
 * captions, and maps a kind to its field-catalogue kind through a switch and to its search caption
 * through paired tables. A layout's fields can be rendered as a styled text table or as RTF.
 * CarregaLayout reads a layout's description and fields from the default connection, and that
 * field list is the input TextoLayout and RtfLayout take.
 */
#include "configuracaoimportacaolayout.h"

#include "kxconnection.h"
#include "kxsql.h"
#include "kxtextutils.h"

#include <algorithm>

const QVector<TConfiguracaoImportacaoLayout::TTipo>& TConfiguracaoImportacaoLayout::Tipos()
{
    // A function-local static, built once on the first call and then shared by reference; kinds 8
    // and 9 are absent, so the list jumps from 7 to 10.
    static const QVector<TTipo> tipos = {
        {1, QStringLiteral("1 - Clientes")},
        {2, QStringLiteral("2 - Fornecedores")},
        {3, QStringLiteral("3 - Produtos")},
        {4, QStringLiteral("4 - Vendedores")},
        {5, QStringLiteral("5 - Transportadoras")},
        {6, QString::fromUtf8("6 - Árvore de Produtos")},
        {7, QString::fromUtf8("7 - Dados da Folha Pagto. em Contas à Pagar")},
        {10, QString::fromUtf8("10 - Títulos em Contas à Pagar")},
        {11, QString::fromUtf8("11 - Títulos em Contas à Receber")},
        {12, QString::fromUtf8("12 - Baixa de Títulos em Contas à Pagar")},
        {13, QString::fromUtf8("13 - Baixa de Títulos em Contas à Receber")},
    };
    return tipos;
}

QString TConfiguracaoImportacaoLayout::TipoTabela(int tipoImportacao)
{
    // Several kinds share one catalogue: 1, 2, 4 and 5 all give "CF". Kinds 15 to 20 have cases
    // here although Tipos does not list them; any other value, 8 or 0 for instance, gives an empty
    // string.
    switch (tipoImportacao) {
    case 1:
    case 2:
    case 4:
    case 5:
        return QStringLiteral("CF");
    case 3:
        return QStringLiteral("PD");
    case 6:
        return QStringLiteral("AP");
    case 7:
    case 10:
    case 12:
    case 15:
        return QStringLiteral("CP");
    case 11:
    case 13:
    case 16:
        return QStringLiteral("CR");
    case 17:
        return QStringLiteral("BP");
    case 18:
        return QStringLiteral("BR");
    case 19:
        return QStringLiteral("RF");
    case 20:
        return QStringLiteral("DF");
    default:
        return {};
    }
}

QString TConfiguracaoImportacaoLayout::CaptionPesquisa(int tipoImportacao)
{
    // The keys and captions are paired in order; the last key has no caption.
    static const int chaves[] = {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13};
    static const char* const captions[] = {"CLIENTE",       "FORNECEDOR",     "PRODUTO",
                                           "VENDEDOR",      "TRANPORTADORA",  "ARVORE_DE_PRODUTO",
                                           "CONTAS_PAGAR",  "CONTAS_RECEBER", "BAIXA_TITULOS_CONTAS_PAGAR",
                                           "BAIXA_TITULOS_CONTAS_RECEBER"};
    // The loop bound is the caption count, so 12, at index 9, gives "BAIXA_TITULOS_CONTAS_PAGAR"
    // and 13 is never compared.
    for (int i = 0; i < int(std::size(captions)); ++i)
        if (chaves[i] == tipoImportacao)
            return QString::fromLatin1(captions[i]);
    return {};
}

QString TConfiguracaoImportacaoLayout::TextoLayout(const QString& descricao, const QVector<TCampo>& campos)
{
    if (campos.isEmpty())
        return {};
    // Sorted on a copy so the caller's order stays; the stable sort keeps two fields at the same
    // position in the order they came.
    QVector<TCampo> ordenados = campos;
    std::stable_sort(ordenados.begin(), ordenados.end(),
                     [](const TCampo& a, const TCampo& b) { return a.Posicao < b.Posicao; });
    const QString tab = QStringLiteral("\\tab\\b0 ");
    QStringList linhas;
    linhas << QStringLiteral("\\cfBLUE\\ul\\b \\f1 ") + descricao;
    // The heading's second line carries the style tags and no text.
    linhas << QStringLiteral("\\cfBLUE\\ul\\b \\f1 ");
    QString cabecalho = QStringLiteral("\\cfBLACK\\ul\\b0 \\f1 ") + PadRight(QStringLiteral("Campos"), 35);
    for (const char* titulo : {"Início", "Fim", "Tamanho", "Decimal", "Máscara"})
        cabecalho += tab + PadRight(QString::fromUtf8(titulo), 7);
    linhas << cabecalho;
    for (const TCampo& campo : ordenados) {
        QString linha = QStringLiteral("\\cfBLACK\\ulnone\\b0 ") + PadRight(campo.Descricao, 35);
        // The end column is the last position the field covers: a field at 10 with size 5 ends at
        // 14. The mask column is left blank on every row.
        for (const QString& valor : {QString::number(campo.Posicao), QString::number(campo.Posicao + campo.Tamanho - 1),
                                     QString::number(campo.Tamanho), QString::number(campo.Decimais), QString()})
            linha += tab + PadRight(valor, 7);
        linhas << linha;
    }
    return linhas.join(QStringLiteral("\r\n"));
}

QString TConfiguracaoImportacaoLayout::RtfLayout(const QString& descricao, const QVector<TCampo>& campos)
{
    const QString texto = TextoLayout(descricao, campos);
    // An empty table yields an empty string, not an RTF document with no text.
    return texto.isEmpty() ? QString() : TextToRTF(texto);
}

QString TConfiguracaoImportacaoLayout::CarregaLayout(qint64 chave, QVector<TCampo>& campos)
{
    // Cleared first, so an unknown key leaves the caller with no fields as well as an empty
    // description.
    campos.clear();
    const QVector<kxsql::TRow> layout =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT DESCRICAO FROM ALLCONFIGURACAOIMPORTACAO WHERE PK_CONFIGIMPORTACAO = :C"),
                      {{QStringLiteral("C"), chave}});
    if (layout.isEmpty())
        return {};
    // Fields come ordered by start position, with ties broken by catalogue key; the LEFT JOIN
    // keeps a layout field whose catalogue row is missing.
    for (const kxsql::TRow& r : kxsql::Select(
             GetDefaultConnection(),
             QStringLiteral("SELECT C.DESCRICAO, A.POSICAOINICIAL, A.TAMANHO, A.CASADECIMAL "
                            "FROM ALLCONFIGURACAOIMPORTACAOADJ A LEFT JOIN ALLCAMPOSIMPORTACAODADOS C "
                            "ON C.PK_CAMPOSIMPORTACAO = A.FK_CAMPOSIMPORTACAO WHERE A.FK_CONFIGIMPORTACAO = :C "
                            "ORDER BY A.POSICAOINICIAL, A.FK_CAMPOSIMPORTACAO"),
             {{QStringLiteral("C"), chave}}))
        campos << TCampo{kxsql::Text(r.value(0)).trimmed(), r.value(1).toInt(), r.value(2).toInt(), r.value(3).toInt()};
    return kxsql::Text(layout.first().value(0)).trimmed();
}
