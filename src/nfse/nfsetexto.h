#pragma once

#include "kxdataset.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxtextutils.h"

#include <QString>

#include <initializer_list>

// What the cities' fixed-width RPS files share: layouts laid out from a
// table, columns read by name, amounts in whole cents and the company's
// registrations as the cities want them.
namespace nfsetexto {

struct TColuna {
    const char* nome;
    const char* tipo;
    int inicio;
    int fim;
};

inline void AdicionaColunas(TKxColFormatList* registro, std::initializer_list<TColuna> colunas)
{
    for (const TColuna& c : colunas)
        registro->AddCol(QString::fromLatin1(c.nome), QString::fromLatin1(c.tipo), c.inicio, c.fim);
}

inline TKxField* Campo(const TKxDataSet* ds, const char* nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

inline QString Texto(const TKxDataSet* ds, const char* nome)
{
    return Campo(ds, nome)->AsString();
}

// Whole cents of an amount in ten-thousandths, half away from zero.
inline qint64 Centavos(qint64 decimos)
{
    return decimos >= 0 ? (decimos + 50) / 100 : -((-decimos + 50) / 100);
}

// Registrations, tax numbers and codes go to number columns as their digits,
// so a CNPJ stored as "12.345.678/0001-95" is not read as 0.
inline qint64 Digitos(const QString& texto)
{
    const QString d = OnlyDigits(texto);
    return d.isEmpty() ? 0 : d.right(18).toLongLong();
}

// The municipal registration as the city wants it: its first "-" and its
// first "." removed.
inline QString InscricaoMunicipal(QString ccm)
{
    qsizetype i = ccm.indexOf(QLatin1Char('-'));
    if (i >= 0)
        ccm.remove(i, 1);
    i = ccm.indexOf(QLatin1Char('.'));
    if (i >= 0)
        ccm.remove(i, 1);
    return ccm;
}

} // namespace nfsetexto
