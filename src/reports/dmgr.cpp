#include "dmgr.h"

#include "grmetadata.h"
#include "kxmessagesink.h"

#include <QCoreApplication>
#include <QPointer>

TDMGR::TDMGR(QObject* owner)
    : QObject(owner)
    , Meta(new TGRMetaData(this))
{
}

TDMGR::~TDMGR() = default;

bool TDMGR::ShowInconsistencies(QStringList& lista)
{
    if (lista.isEmpty())
        return false;
    QString texto = QStringLiteral("Foi(ram) encontrada(s) inconsistência(s), apontada(s) abaixo.\n"
                                   "É necessário resolve-la(s) antes de continuar.\n");
    for (const QString& entrada : std::as_const(lista)) {
        if (entrada.startsWith(QLatin1Char(' ')))
            texto += entrada;
        else
            texto += QLatin1Char('\n') + entrada;
    }
    lista.clear();
    Mensagem(texto);
    return true;
}

TDMGR* DMGR()
{
    static QPointer<TDMGR> instance;
    if (!instance)
        instance = new TDMGR(QCoreApplication::instance());
    return instance;
}
