#include "prefaturamento.h"

void TPreFaturamento::PeriodoCobranca(QDate& inicio, QDate& fim, const QDate& padrao, const QDate& inicioInformado,
                                      const QDate& fimInformado, const QDate& ultimoFaturamento)
{
    inicio = ultimoFaturamento.isValid() ? ultimoFaturamento.addDays(1) : inicioInformado;
    if (!inicio.isValid())
        inicio = padrao;
    fim = fimInformado.isValid() ? fimInformado : padrao;
}

void TPreFaturamento::Campo10(const QString& texto, QString& campo)
{
    campo = texto.rightJustified(10, QLatin1Char(' '));
}
