#include "condpagtohandle.h"

#include "parcelafinanceira.h"

#include "condpagto.h"
#include "condpagtoparcela.h"
#include "feriadohandle.h"
#include "kxexception.h"
#include "kxrounding.h"

namespace condpagtohandle {

QString NumeroParcela(const QString& numero, int posicao)
{
    return numero.trimmed() + QLatin1Char('/') + QStringLiteral("%1").arg(posicao, 2, 10, QLatin1Char('0'));
}

// The base date as the condition's special kind moves it.
QDate BasePorEspecial(const QDate& base, int especial)
{
    switch (especial) {
    case 2: { // next Monday; a Monday moves one week on
        QDate data = base.addDays(1);
        while (data.dayOfWeek() != Qt::Monday)
            data = data.addDays(1);
        return data;
    }
    case 3:
        return base.day() < 16 ? QDate(base.year(), base.month(), 16) : QDate(base.year(), base.month(), 1).addMonths(1);
    case 4:
        return QDate(base.year(), base.month(), 1).addMonths(1);
    default:
        return base;
    }
}

// 1 = Sunday ... 7 = Saturday.
int DiaDaSemana(const QDate& data)
{
    return data.dayOfWeek() % 7 + 1;
}

QChar Desdobramento(QChar flag)
{
    return flag == QLatin1Char('2') || flag == QLatin1Char('3') ? flag : QLatin1Char('1');
}

} // namespace condpagtohandle

std::unique_ptr<TParcelaFinanceiraList>
TCondPagtoHandle::CalculaParcelas(TCondPagto* condicao, const QString& numero, const TKxDecimal& total,
                                  const QDate& dataBase, int diaFixo, int municipio, const TKxDecimal& vlrIPI,
                                  const TKxDecimal& vlrSubst, QChar desdobramentoIPI, QChar desdobramentoSubst,
                                  int especial, int diaSemana, int cliFor)
{
    Q_UNUSED(cliFor);
    const QChar flagIPI = condpagtohandle::Desdobramento(desdobramentoIPI);
    const QChar flagST = condpagtohandle::Desdobramento(desdobramentoSubst);
    auto lista = std::make_unique<TParcelaFinanceiraList>(total);

    TCondPagtoParcela* linhas = condicao->GetParcelas();
    const int linhasCondicao = linhas ? linhas->RecordCount() : 0;
    const int n = especial == 6 ? 1 : linhasCondicao;
    int m = n;
    int parcelaIPI = 0;
    int parcelaST = 0;
    if (flagIPI == QLatin1Char('2'))
        parcelaIPI = ++m;
    if (flagST == QLatin1Char('2'))
        parcelaST = ++m;

    const bool fracionada = condicao->GetFieldAsString(TCondPagto::fracionada) == QLatin1String("1");
    const bool diasDiretos = condicao->GetFieldAsString(TCondPagto::diasDiretos) == QLatin1String("1");
    const bool prorroga = condicao->GetFieldAsString(TCondPagto::prorrogarAntecipar) == QLatin1String("0");
    const TKxDecimal cem = TKxDecimal::FromInt(100);

    TKxDecimal base = total;
    if (flagIPI != QLatin1Char('1'))
        base -= vlrIPI;
    if (flagST != QLatin1Char('1'))
        base -= vlrSubst;
    const QDate inicio = condpagtohandle::BasePorEspecial(dataBase, especial);

    if (linhasCondicao > 0)
        linhas->First();
    for (int i = 1; i <= m; ++i) {
        const bool temLinha = linhasCondicao > 0;
        const TKxDecimal p = especial == 6
            ? cem
            : (temLinha ? linhas->GetFieldAsCurrency(TCondPagtoParcela::percentual) : TKxDecimal(0, 4));
        const int dias = temLinha ? linhas->GetFieldAsInteger(TCondPagtoParcela::dias) : 0;

        TKxDecimal v;
        if (fracionada)
            v = n > 0 ? total.Dividido(TKxDecimal::FromInt(n), 4) : TKxDecimal(0, 4);
        else
            v = base * p / cem;
        if (i == parcelaIPI)
            v = vlrIPI;
        if (i == parcelaST)
            v = vlrSubst;
        if (i == 1 && flagIPI == QLatin1Char('3'))
            v += vlrIPI;
        if (i == 1 && flagST == QLatin1Char('3'))
            v += vlrSubst;

        QDate vencimento = inicio.addDays(dias);
        if (diaFixo > 0) {
            const QDate mes(vencimento.year(), vencimento.month(), 1);
            vencimento = QDate(mes.year(), mes.month(), qMin(diaFixo, mes.daysInMonth()));
        }
        if (diaSemana >= 1 && diaSemana <= 7 && especial != 5) {
            while (condpagtohandle::DiaDaSemana(vencimento) != diaSemana)
                vencimento = vencimento.addDays(prorroga ? 1 : -1);
        }
        if (!diasDiretos)
            vencimento = TFeriadoHandle::AjustaDataFeriado(municipio, !prorroga, vencimento);

        TParcelaFinanceira* parcela = lista->NovaParcela();
        parcela->Numero = condpagtohandle::NumeroParcela(numero, i);
        parcela->Vencimento = vencimento;
        parcela->Valor = v;
        parcela->Percentual = p.Rescaled(4);

        // An extra IPI or ST instalment keeps the last row's days and share.
        if (i != m && temLinha) {
            linhas->Next();
            if (linhas->Eof())
                linhas->Last();
        }
    }
    lista->AjustaValores();
    return lista;
}

std::unique_ptr<TParcelaFinanceiraList> TCondPagtoHandle::MontaParcelas(const QString& numero,
                                                                        const TKxDecimal& total,
                                                                        const QList<QDate>& vencimentos,
                                                                        const QList<TKxDecimal>& percentuais,
                                                                        const QList<TKxDecimal>& valores)
{
    if (percentuais.size() < vencimentos.size() || valores.size() < vencimentos.size())
        throw EKxError(QStringLiteral("-As listas de percentuais e valores das parcelas são menores que a de vencimentos."));
    auto lista = std::make_unique<TParcelaFinanceiraList>(total);
    for (int k = 0; k < vencimentos.size(); ++k) {
        TParcelaFinanceira* parcela = lista->NovaParcela();
        parcela->Numero = condpagtohandle::NumeroParcela(numero, k + 1);
        parcela->Valor = valores[k];
        parcela->Percentual = percentuais[k].Rescaled(4);
        parcela->Vencimento = vencimentos[k];
    }
    return lista;
}
