/*
 * Static helpers for the pre-billing summary: the billing period picked from the dates given, and
 * text padded to the print's fixed widths.
 */
#include "prefaturamento.h"

void TPreFaturamento::PeriodoCobranca(QDate& inicio, QDate& fim, const QDate& padrao, const QDate& inicioInformado,
                                      const QDate& fimInformado, const QDate& ultimoFaturamento)
{
    // Example: a last billing on the 10th starts the period on the 11th, whatever start was typed.
    inicio = ultimoFaturamento.isValid() ? ultimoFaturamento.addDays(1) : inicioInformado;
    if (!inicio.isValid())
        inicio = padrao;
    fim = fimInformado.isValid() ? fimInformado : padrao;
}

void TPreFaturamento::Campo10(const QString& texto, QString& campo)
{
    campo = AlinhaDireita(texto, 10);
}

QString TPreFaturamento::AlinhaDireita(const QString& texto, int largura)
{
    return texto.rightJustified(largura, QLatin1Char(' '));
}
