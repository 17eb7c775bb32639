/*
 * Implements the charge rows of a contract item over ContratoItemCobranca, a detail of the item
 * through fk_ItemCobranca, ordered by dataCobranca then ativo. UltimaCobranca scans the rows for
 * the latest active charge date and moves it to the item's due day through NoVencimento.
 * ProximaParcela gives the next instalment number. Both scans run inside a TBusinessPosicao guard
 * on this object, and the item calls UltimaCobranca while it works out its next dates before a
 * post.
 */
#include "contratoitemcobranca.h"

#include "contratoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "businessguards.h"
#include "kxexception.h"

namespace contratoitemcobranca {

// The date on the due day, or on the month's last day when it is shorter.
QDate NoVencimento(const QDate& data, int dia)
{
    // For example, due day 31 in a 30-day month gives the 30th, and in a 28-day February it gives
    // the 28th.
    return QDate(data.year(), data.month(), qMin(dia, data.daysInMonth()));
}

} // namespace contratoitemcobranca

TContratoItemCobranca::TContratoItemCobranca(QObject* owner)
    : TBusiness(owner)
{
}

TContratoItemCobranca::~TContratoItemCobranca() = default;

void TContratoItemCobranca::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoItemCobranca"));
    info->KeyField = QStringLiteral("pk_ContratoItemCobranca");
    info->MasterField = QStringLiteral("fk_ItemCobranca");
    SetOrderField(QStringLiteral("dataCobranca;ativo"));
    AddFields({QStringLiteral("pk_contratoItemCobranca"), QStringLiteral("fk_ItemCobranca"),
               QStringLiteral("dataCobranca"), QStringLiteral("valorcobrado"), QStringLiteral("numeroParcela"),
               QStringLiteral("ativo"), QStringLiteral("fk_pedidoNota")});
}

TContratoItem* TContratoItemCobranca::GetContratoItem() const
{
    auto* item = qobject_cast<TContratoItem*>(parent());
    if (!item)
        throw EKxError(QStringLiteral("-Objeto Parent Contrato Item não encontrado !"));
    return item;
}

QDate TContratoItemCobranca::UltimaCobranca(qint64* chave)
{
    TContratoItem* item = GetContratoItem();
    const int dia = item->GetFieldAsInteger(TContratoItem::diaVencimentoFatura);
    const QDate inicio = item->GetFieldAsDateTime(TContratoItem::dataInicioValidade).date();
    QDate encontrada;
    qint64 chaveEncontrada = 0;
    if (Active() && !IsEmpty()) {
        TBusinessPosicao posicao(this);
        Last();
        // The loop counts RecordCount rows back from the last one instead of testing for the
        // start. Every row is checked, so the result does not depend on the sort order.
        for (int resta = RecordCount(); resta > 0; --resta, Prior()) {
            const QDate data = GetFieldAsDateTime(dataCobranca).date();
            // Inactive rows and blank dates are skipped. The latest date wins, and on equal dates
            // the row met first from the end keeps its key.
            if (GetFieldAsBoolean(ativo) && data.isValid() && (!encontrada.isValid() || data > encontrada)) {
                encontrada = data;
                chaveEncontrada = GetFieldAsLargeInt(pk_contratoItemCobranca);
            }
        }
    }
    if (chave)
        *chave = chaveEncontrada;
    // A due day of 0 or less returns the item's start unchanged, but the key has already been
    // written by then.
    if (dia <= 0)
        return inicio;
    if (encontrada.isValid())
        return contratoitemcobranca::NoVencimento(encontrada, dia);
    // With no active charge, the item's start is moved to the due day of its own month. For
    // example, a start on the 10th with due day 5 gives the 5th, which is earlier than the start.
    return inicio.isValid() ? contratoitemcobranca::NoVencimento(inicio, dia) : inicio;
}

int TContratoItemCobranca::ProximaParcela()
{
    // Inactive rows are ignored, so the number of an undone charge is reused. For example, active
    // 1 and 2 with an inactive 3 give 3; a closed or empty object gives 1.
    int maior = 0;
    if (Active() && !IsEmpty()) {
        TBusinessPosicao posicao(this);
        for (First(); !Eof(); Next()) {
            if (GetFieldAsBoolean(ativo))
                maior = qMax(maior, GetFieldAsInteger(numeroParcela));
        }
    }
    return maior + 1;
}
