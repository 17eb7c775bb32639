#include "despesahandle.h"

#include "despesa.h"
#include "despesaaproprateio.h"

TKxDecimal TDespesaHandle::SomaRateio(TDespesa* despesa)
{
    TDespesaApropRateio* rateio = despesa->GetApropRateio();
    TKxDecimal soma;
    if (!rateio || !rateio->Active() || rateio->IsEmpty())
        return soma;
    TKxDataSet* dados = rateio->GetInternalDataSet();
    dados->DisableControls();
    rateio->PushBookmark();
    try {
        for (rateio->First(); !rateio->Eof(); rateio->Next())
            soma = soma + rateio->GetFieldAsCurrency(TDespesaApropRateio::ValorRateio);
    } catch (...) {
        rateio->PopBookmark();
        dados->EnableControls();
        throw;
    }
    rateio->PopBookmark();
    dados->EnableControls();
    return soma;
}

TKxDecimal TDespesaHandle::ValorRestanteRateio(TDespesa* despesa)
{
    const TKxDecimal valor = despesa->GetFieldAsCurrency(TDespesa::Valor);
    const TKxDecimal soma = SomaRateio(despesa);
    return soma < valor ? valor - soma : TKxDecimal();
}
