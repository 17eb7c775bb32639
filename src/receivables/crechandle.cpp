#include "crechandle.h"

#include "crecdao.h"
#include "kxdataset.h"
#include "kxfield.h"

#include <QStringList>

void TCRecHandle::ListaSituacoes(QString& lista)
{
    std::unique_ptr<TKxDataSet> situacoes = TCRecDAO::Situacoes();
    QStringList chaves;
    QStringList textos;
    for (situacoes->First(); !situacoes->Eof(); situacoes->Next()) {
        chaves << situacoes->FieldByName(QStringLiteral("PK_SITUACAO"))->AsString();
        textos << situacoes->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    }
    lista = chaves.join(QLatin1Char(',')) + QLatin1Char(';') + textos.join(QLatin1Char(','));
}
