#include "colunasretorno.h"

#include "kxcolformatlist.h"
#include "kxfieldvalue.h"
#include "kxmessagesink.h"

#include <QDateTime>
#include <QVariant>

namespace colunasretorno {

TKxDecimal Dinheiro(TKxColFormatList* r, const QString& nome)
{
    if (r->IndexOfCol(nome) < 0)
        return TKxDecimal(0, 2);
    const QVariant v = r->ColByName(nome)->Value();
    if (KxIsNull(v))
        return TKxDecimal(0, 2);
    if (v.canConvert<TKxDecimal>() && v.typeId() != QMetaType::QString)
        return v.value<TKxDecimal>().Rescaled(2);
    return TKxDecimal(r->ColByName(nome)->AsCurrency(), 4).Rescaled(2);
}

QDate Data(TKxColFormatList* r, const QString& nome)
{
    if (r->IndexOfCol(nome) < 0)
        return QDate();
    const QVariant v = r->ColByName(nome)->Value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate();
}

QString Texto(TKxColFormatList* r, const QString& nome)
{
    return r->IndexOfCol(nome) < 0 ? QString() : r->ColByName(nome)->AsString();
}

}  // namespace colunasretorno
