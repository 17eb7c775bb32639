#pragma once

#include "entidadecustom.h"

#include <QDate>
#include <QString>

// A fixed-expense template (FINCPAGAUTO): rent, a contract or a loan that
// recurs, from which its series of payable titles is generated. The checks
// and defaults read and write the validation data set, the row the screen is
// editing. A quantity of 999 marks an individual template, whose value is
// asked at each generation and which makes one title per run.
class TfinCPagAuto : public TEntidadeCustom {
public:
    static constexpr int ParcelasIndividual = 999;
    static constexpr int TipoDocModelo = 100;
    // The value an individual template keeps until the generation asks for
    // one: the smallest the money column stores.
    static TKxDecimal ValorIndividual() { return TKxDecimal(1, 4); }

    // Index "R$" and the session company's finance-preference defaults, only
    // while the row is being inserted or edited.
    void ValoresPadrao();
    // "mm/yyyy" that, with the due day, makes a real date.
    bool MesAnoValido(const QString& mesAno);
    // The due day of the row in the month "mm/yyyy"; null when it does not read.
    QDate DataInicial(const QString& mesAno);
    // The base date plus (parcela - 1) steps of the periodicity, each counted
    // from the base date; null for an instalment below 1.
    static QDate DataParcela(int parcela, const QString& periodicidade, const QDate& base);
    // True when no title the template generated is in a situation other than
    // pending (cancelled ones count against).
    bool PodeExcluir();
    static bool PodeExcluir(qint64 modelo);

protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;
};
