#include "malhacontabildao.h"

QString TMalhaContabilDAO::SqlMalhaContabil()
{
    return QStringLiteral("select * from finmalhacontabil");
}

QString TMalhaContabilDAO::SqlMalhaContabilVazia()
{
    return QStringLiteral("select * from finmalhacontabil where pk_malhacontabil = -1");
}

QString TMalhaContabilDAO::SqlMalhaAprop()
{
    return QStringLiteral("select * from finmalhaaprop");
}

QString TMalhaContabilDAO::SqlMalhaApropVazia()
{
    return QStringLiteral("select * from finmalhaaprop where pk_malhaaprop = -1");
}

QString TMalhaContabilDAO::SqlMalhaConfigAprop()
{
    return QStringLiteral("select * from finmalhaconfigaprop");
}

QString TMalhaContabilDAO::SqlMalhaConfigApropVazia()
{
    return QStringLiteral("select * from finmalhaconfigaprop where pk_malhaconfigaprop = -1");
}

QString TMalhaContabilDAO::SqlFormulaValor()
{
    return QStringLiteral("SELECT * FROM FINMALHAFORMULAVALOR");
}

QString TMalhaContabilDAO::SqlFormulaValorVazia()
{
    return QStringLiteral("SELECT * FROM FINMALHAFORMULAVALOR where pk_malhaformulavalor = -1");
}
