/*
 * Test helpers for the layout-driven imports: GravaLayout stores a one-record layout in
 * ALLEDILAYOUT under a key, LinhaFixa lays values out at that layout's columns, and
 * GravaArquivoTeste writes the lines into a folder in Windows-1252 with CR LF. Passing one
 * TColunaLayout vector to both GravaLayout and LinhaFixa keeps the stored positions and the
 * written lines in step. A test stores the layout, writes the file, then hands the path and the
 * same key to a handle's reader.
 */
#pragma once

// Layouts and files of the layout-driven imports, written by the tests into
// their own folders.

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxsql.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

// Tag carries the leading '#'; Inicio and Fim are 1-based inclusive positions.
struct TColunaLayout {
    const char* Tag;
    int Inicio;
    int Fim;
};

// Stores an EDI layout of one record ("1") with the columns given.
inline void GravaLayout(qint64 chave, const QVector<TColunaLayout>& colunas, int tamLinha = 0)
{
    TKxFormatText f;
    TKxClientDataSet* info = f.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("Importação"));
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(tamLinha);
    info->Post();
    // Every column goes on record "1" with format "C" and no decimals, and its Descricao is the
    // tag without '#'.
    TKxClientDataSet* c = f.Colunas();
    for (const TColunaLayout& col : colunas) {
        c->Append();
        c->FieldByName(QStringLiteral("Linha"))->SetAsString(QStringLiteral("1"));
        c->FieldByName(QStringLiteral("Descricao"))->SetAsString(QLatin1String(col.Tag).mid(1));
        c->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(col.Inicio);
        c->FieldByName(QStringLiteral("Fim"))->SetAsInteger(col.Fim);
        c->FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(col.Fim - col.Inicio + 1);
        c->FieldByName(QStringLiteral("Formato"))->SetAsString(QStringLiteral("C"));
        c->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QLatin1String(col.Tag));
        c->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(0);
        c->Post();
    }
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (:K, :D, :L)"),
                {{QStringLiteral("K"), chave},
                 {QStringLiteral("D"), QStringLiteral("Layout %1").arg(chave)},
                 {QStringLiteral("L"), f.GetDefinicao()}});
}

// A line of fixed columns: each value at its column, padded with blanks.
inline QString LinhaFixa(const QVector<TColunaLayout>& colunas, const QVector<QPair<const char*, QString>>& valores)
{
    // Values are placed in the order given: for each one, every column with the same tag pads the
    // line with blanks up to Fim and overwrites its span. The line stops at the farthest Fim
    // reached, so columns past it are simply absent.
    QString linha;
    for (const auto& v : valores) {
        for (const TColunaLayout& c : colunas) {
            if (qstrcmp(c.Tag, v.first) != 0)
                continue;
            if (linha.size() < c.Fim)
                linha = linha.leftJustified(c.Fim, u' ');
            // The value is padded or cut to the column width: a 31-character value in the 30-wide
            // description at 11..40 keeps its first 30.
            linha.replace(c.Inicio - 1, c.Fim - c.Inicio + 1, v.second.leftJustified(c.Fim - c.Inicio + 1, u' ', true));
        }
    }
    return linha;
}

// The lines in Windows-1252 with CR LF.
inline QString GravaArquivoTeste(const QString& pasta, const QString& nome, const QStringList& linhas)
{
    QDir().mkpath(pasta);
    const QString caminho = QDir(pasta).filePath(nome);
    QFile f(caminho);
    // Each line is followed by CR LF, the last one included, so an empty list yields an empty
    // file.
    f.open(QIODevice::WriteOnly);
    for (const QString& l : linhas)
        f.write(KxCp1252Encode(l) + "\r\n");
    return caminho;
}
