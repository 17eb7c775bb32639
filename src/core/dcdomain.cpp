/*
 * Maps data type names to positions in a fixed list of seven names and back, for a screen that
 * offers them by position.
 */
#include "dcdomain.h"

#include <QStringList>

namespace {

const QStringList& DcDataTypeNameList()
{
    static const QStringList names = {
        QStringLiteral("CHAR"),     QStringLiteral("VARCHAR"), QStringLiteral("INT"),   QStringLiteral("FLOAT"),
        QStringLiteral("DATETIME"), QStringLiteral("TEXT"),    QStringLiteral("IMAGE"),
    };
    return names;
}

} // namespace

TDCDomain::TDCDomain(TGRObject* boss) : TDCObjectChild(boss) {}

int DataTypeIndex(const QString& name)
{
    // For example " varchar" becomes "VARCHAR" at position 1; an unknown name and CHAR both give
    // 0.
    const int index = DcDataTypeNameList().indexOf(name.trimmed().toUpper());
    return index < 0 ? 0 : index;
}

QString DataTypeName(int position)
{
    return DcDataTypeNameList().value(position);
}

QString DataTypeNames()
{
    return DcDataTypeNameList().join(QLatin1Char('\n'));
}
