#include "cobrancaemailtexto.h"

#include "kxfieldvalue.h"

bool TCobrancaEmailTexto::Vencido(const QDate& hoje, const QDate& vencimento)
{
    return vencimento.isValid() && hoje > vencimento;
}

QString TCobrancaEmailTexto::Substitui(const QString& texto, const QString& cliente, const QString& numTitulo,
                                       const QDate& vencimento, const TKxDecimal& valor)
{
    QString r = texto;
    r.replace(QStringLiteral("<Cliente>"), cliente, Qt::CaseInsensitive);
    r.replace(QStringLiteral("<NumTitulo>"), numTitulo, Qt::CaseInsensitive);
    r.replace(QStringLiteral("<DtVencto>"), vencimento.toString(QStringLiteral("dd/MM/yyyy")), Qt::CaseInsensitive);
    r.replace(QStringLiteral("<VlrTitulo>"), KxFormatDecimal(valor.Rescaled(2)), Qt::CaseInsensitive);
    return r;
}
