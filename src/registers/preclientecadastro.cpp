/*
 * Checks and fills the pre-client rows held in memory, and reads a few lookups. The checks scan
 * every row of the contacts or addresses dataset and return a message or an empty string. The flag
 * helpers touch the fields of the current row, and the lookups query the default connection. All
 * members are static.
 */
#include "preclientecadastro.h"

#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxconnection.h"
#include "kxsql.h"

namespace preclientecadastro {

// A flag counts as set only when it trims to exactly "1": " 1 " counts, while null, "0", "" and
// "11" do not.
bool Marcado(const QVariant& valor)
{
    return !valor.isNull() && valor.toString().trimmed() == QLatin1String("1");
}

} // namespace preclientecadastro

QString TPreClienteCadastro::ChecaContatosPadrao(TKxClientDataSet* contatos)
{
    if (!contatos || !contatos->Active())
        return {};
    const int padrao = contatos->FieldByName(QStringLiteral("PADRAO"))->Index();
    int contagem = 0;
    for (int linha = 0; linha < contatos->RecordCount(); ++linha) {
        // The count rises only on marked rows, and the scan stops at the second one; a null or
        // inactive dataset passes with an empty string.
        if (preclientecadastro::Marcado(contatos->ValueAt(linha, padrao)) && ++contagem > 1)
            return QStringLiteral("Existe mais de um contato definido como padrão !!!");
    }
    return {};
}

QString TPreClienteCadastro::ChecaEnderecosPadrao(TKxClientDataSet* enderecos)
{
    using preclientecadastro::Marcado;
    if (!enderecos || !enderecos->Active())
        return {};
    const int padrao = enderecos->FieldByName(QStringLiteral("ENDDEFAULT"))->Index();
    // Kinds are checked in this order, so when both delivery and billing have two defaults, only
    // the delivery message comes back.
    const struct {
        const char* Tipo;
        const char* Coluna;
    } tipos[] = {{"entrega", "ENTREGA"}, {"comercial", "COMERCIAL"}, {"cobranca", "COBRANCA"}, {"faturamento", "FATURAMENTO"}};
    for (const auto& tipo : tipos) {
        const int coluna = enderecos->FieldByName(QString::fromLatin1(tipo.Coluna))->Index();
        int contagem = 0;
        for (int linha = 0; linha < enderecos->RecordCount(); ++linha) {
            // A row counts for a kind only when it is both of that kind and the default; two
            // default rows of different kinds pass.
            if (Marcado(enderecos->ValueAt(linha, coluna)) && Marcado(enderecos->ValueAt(linha, padrao)))
                ++contagem;
        }
        if (contagem > 1)
            return QStringLiteral("Existe mais de um endereco do tipo ") + QString::fromLatin1(tipo.Tipo)
                + QStringLiteral(" definido como padrão !!!");
    }
    return {};
}

QString TPreClienteCadastro::MascaraCelularEntrada()
{
    return QStringLiteral("(99)999999999;0;");
}

QString TPreClienteCadastro::MascaraCelular(const QString& numero)
{
    // The first two characters are taken as the area code. "1187654321" leaves eight digits and
    // takes the old mask, while "11987654321" takes the nine-digit one.
    return numero.mid(2).trimmed().size() == 8 ? QStringLiteral("(99)9999-9999;0;")
                                               : QStringLiteral("(99)99999-9999;0;");
}

void TPreClienteCadastro::MarcaEnderecoUnico(TKxClientDataSet* enderecos)
{
    if (!enderecos || !enderecos->Active())
        return;
    // Each flag is written as "1" through the field, so it lands on the dataset's current row.
    for (const char* campo : {"ENDDEFAULT", "ENTREGA", "COMERCIAL", "FATURAMENTO", "COBRANCA"})
        enderecos->FieldByName(QString::fromLatin1(campo))->SetAsString(QStringLiteral("1"));
}

bool TPreClienteCadastro::EntregaMarcada(TKxClientDataSet* enderecos)
{
    if (!enderecos || !enderecos->Active())
        return false;
    bool ok = false;
    // Text that is not a number, such as an empty value, fails toInt and counts as not marked.
    const int valor = enderecos->FieldByName(QStringLiteral("ENTREGA"))->AsString().trimmed().toInt(&ok);
    return ok && valor > 0;
}

QStringList TPreClienteCadastro::CaptionsFiltros()
{
    QStringList captions;
    // Defaults are filled first, so a kind with no row keeps "Filtro" plus its number.
    for (int n = 1; n <= 10; ++n)
        captions << QStringLiteral("Filtro") + QString::number(n);
    for (const kxsql::TRow& linha :
         kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT DESCRICAO, TIPO FROM ALLFILTRO "
                                                              "WHERE CODIGO = '1' AND TIPO <= 10 ORDER BY TIPO"))) {
        const int tipo = int(kxsql::Key(linha[1]));
        // Kinds outside 1 to 10 would index past the list, so they are skipped.
        if (tipo >= 1 && tipo <= 10)
            captions[tipo - 1] = kxsql::Text(linha[0]).trimmed();
    }
    return captions;
}

QString TPreClienteCadastro::UfDoMunicipio(qint64 municipio)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT FK_UF FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = :M"),
                      {{QStringLiteral("M"), municipio}});
    // Only the first row is read; an unknown municipality gives an empty string.
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}
