#pragma once

#include "nota.h"

class TConhecimentoTransporteNotaLink;
class TItemNotaEntrada;

// An incoming note: status, entry date, own issue and XML origin, with the
// notes a freight bill carried (child "ConhecimentoTransp"). Its number is the
// supplier's, kept in six digits and unique per supplier and series.
class TNotaEntrada : public TNota {
    Q_OBJECT
public:
    enum TColumnNotaEntrada : int {
        pk_pedidoNotaEntrada = notaUltimaColuna + 1,
        fk_NotaEntradaStatus,
        DataEntrada,
        emissaoPropria,
        ImportXml,
    };

    // Whatever item class is given, the items are incoming-note items.
    Q_INVOKABLE explicit TNotaEntrada(QObject* owner = nullptr);
    ~TNotaEntrada() override;

    TItemNotaEntrada* GetItems() const;
    TConhecimentoTransporteNotaLink* GetConhecimentoTransp() const;

    // Whether the note may be edited in its status (validation on).
    bool EdicaoPermitida();

    // Processes of areas above this one run before the note is written when
    // installed: the supplier-product links and the sums of an import note.
    struct THooks {
        std::function<void(TNotaEntrada* nota)> GravaFornecedorProduto;
        std::function<void(TNotaEntrada* nota)> TotalizaImportacao;
    };
    static THooks Hooks;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    bool ValidaNumero() override;
    void CliForChange() override;
    void NumeroChange() override;
};
