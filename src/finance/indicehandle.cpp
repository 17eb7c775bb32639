#include "indicehandle.h"

#include "indice.h"
#include "indicedao.h"
#include "itempedidonota.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "pedidonota.h"

namespace indicehandle {

// The index's value on that very day; 0 when there is none.
TKxDecimal ValorNoDia(const QString& codigo, const QDate& data)
{
    if (codigo.trimmed().isEmpty() || !data.isValid())
        return {};
    auto valores = TIndiceDAO::GetValoresPeriodo(codigo, data, data);
    if (valores->IsEmpty() || valores->FieldByName(QStringLiteral("VALOR"))->IsNull())
        return {};
    return valores->FieldByName(QStringLiteral("VALOR"))->AsBCD();
}

} // namespace indicehandle

void TIndiceHandle::ConverteIndice(TItemPedidoNota* itensNota, TPedidoNota* nota, int itemKey, const QDate& data,
                                   TIndice* indice)
{
    if (!indice || !indice->Active() || indice->IsEmpty())
        return;
    const TKxDecimal valor =
        indicehandle::ValorNoDia(indice->GetFieldAsString(TIndice::pk_indice), data);
    if (!(valor > TKxDecimal()))
        return;

    if (itensNota && itensNota->LocatePK(itemKey)) {
        const TKxDecimal descontoUnitario = itensNota->GetDescontoUnitario();
        itensNota->SetFieldDecimal(TItemPedidoNota::vlrUnitario,
                                   itensNota->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario) * valor);
        if (!descontoUnitario.IsZero())
            itensNota->SetDescontoUnitario(descontoUnitario * valor);
        itensNota->CalculaTotaisItem();
    }

    if (nota) {
        // Both values are read before either percentage moves.
        const TKxDecimal desconto = nota->GetValorDesconto();
        const TKxDecimal encargo = nota->GetValorEncargoFinan();
        if (!desconto.IsZero())
            nota->SetValorDesconto(desconto * valor);
        if (!encargo.IsZero())
            nota->SetValorEncargoFinan(encargo * valor);
        for (const int coluna : {int(TPedidoNota::vlrFrete), int(TPedidoNota::vlrOutrasDesp),
                                 int(TPedidoNota::vlrSeguro)})
            nota->SetFieldMoney(coluna, nota->GetFieldAsDecimal(coluna) * valor);
    }
}
