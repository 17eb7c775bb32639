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
    // A point starts after an empty line with " - "; an entry that begins
    // with a blank continues the point before on a line of its own.
    QString texto = QStringLiteral("Foi(ram) encontrada(s) inconsistência(s), apontada(s) abaixo.\n"
                                   "É necessário resolve-la(s) antes de continuar.");
    for (const QString& entrada : std::as_const(lista)) {
        if (entrada.startsWith(QLatin1Char(' ')))
            texto += QLatin1Char('\n') + entrada;
        else
            texto += QStringLiteral("\n\n - ") + entrada;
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
