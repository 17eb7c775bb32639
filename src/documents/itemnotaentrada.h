#pragma once

#include "itemnota.h"

class TNotaEntrada;

// The items of an incoming note: bought in the product's purchase unit, with
// import data and the cost-centre rule of purchases.
class TItemNotaEntrada : public TItemNota {
    Q_OBJECT
public:
    enum TColumnEntrada : int {
        pk_itemPedidoNotaEntrada = itemNotaUltimaColuna + 1,
        VlrAdicionalMarinha,
        ViaTransporte,
        FormaImport,
        CnpjAdquirente,
        UfAdquirente,
        NUMDI,
        DATADI,
        LOCALDESEMB,
        CODEXPORTADOR,
        DATADESEMB,
        UFDESEMB,
    };

    Q_INVOKABLE explicit TItemNotaEntrada(QObject* owner = nullptr);
    ~TItemNotaEntrada() override;

    // The cost-centre rule applies; a process building items may switch it off.
    bool ExigeCentroCusto = true;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void AntesGravar() override;
    bool ValidaQuantidade() override;
    void ProdutoChange() override;
    bool ImportadoXml() override;

private:
    // The formula's cost centre, when its appropriation allows it.
    void AtualizaCentroCustoFormula();
};
