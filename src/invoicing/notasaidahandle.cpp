/*
 * Flattens the status table into one string for a search form: columns 0 and 1 of each row,
 * trimmed, are collected in parallel lists and then joined.
 */
#include "notasaidahandle.h"

#include "notasaidadao.h"

#include "kxdataset.h"

#include <QStringList>

QString TNotaSaidaHandle::ListaStatus()
{
    std::unique_ptr<TKxDataSet> status = TNotaSaidaDAO::GetStatusNotaSaida();
    QStringList chaves;
    QStringList descricoes;
    for (status->First(); !status->Eof(); status->Next()) {
        chaves << status->Fields(0)->AsString().trimmed();
        descricoes << status->Fields(1)->AsString().trimmed();
    }
    return chaves.join(QLatin1Char(',')) + QLatin1Char(';') + descricoes.join(QLatin1Char(','));
}
