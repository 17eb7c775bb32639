#pragma once

#include "itemnota.h"

class TNotaSaida;
class TPrefComercial;

// The items of an outgoing note: priced from the note's price table, checked
// against its delivery address, cost centres and the table's price limits.
class TItemNotaSaida : public TItemNota {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TItemNotaSaida(QObject* owner = nullptr);
    ~TItemNotaSaida() override;

    // The owning note; refused when the items have none.
    TNotaSaida* GetNotaSaida() const;
    // The unit price from the note's price table, while the item is edited.
    void AtualizaPrecoTabela();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void AntesGravar() override;
    void VerificaContextoFiscal() override;
    bool ValidaQuantidade() override;
    void ProdutoChange() override;
    void QuantidadeChange() override;
    void VlrUnitarioChange() override;

private:
    // The discount and price limits of the note's price table.
    void VerificaTabelaPreco(TPrefComercial* preferencias);
};
