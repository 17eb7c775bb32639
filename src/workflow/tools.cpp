#include "tools.h"

#include <QCoreApplication>

namespace tools {

QStringList& Override()
{
    static QStringList arguments;
    return arguments;
}

bool& Overridden()
{
    static bool value = false;
    return value;
}

}  // namespace tools

QStringList TTools::Argumentos()
{
    if (tools::Overridden())
        return tools::Override();
    return QCoreApplication::arguments();
}

void TTools::SetArgumentos(const QStringList& arguments)
{
    tools::Override() = arguments;
    tools::Overridden() = true;
}

bool TTools::TemParametro(const QString& texto) const
{
    for (const QString& argument : Argumentos())
        if (argument.toUpper().contains(texto))
            return true;
    return false;
}

bool TTools::ModoDesenvolvimento() const
{
    return TemParametro(QStringLiteral("-DESENV"));
}
