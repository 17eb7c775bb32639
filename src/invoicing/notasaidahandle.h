#pragma once

#include "notahandle.h"

#include <QString>

class TEntidadeCustom;
class TNota;
class TfinCRec;

// Processes of outgoing notes, as class methods. None starts or commits a
// transaction: billing and cancelling hold them in theirs.
class TNotaSaidaHandle final : public TNotaHandle {
public:
    TNotaSaidaHandle() = delete;

    // The note statuses for a search form's option list: the keys joined by
    // ",", then ";", then the descriptions joined by ",", in the table's
    // order ("1,2;Digitada,Emitida"); ";" when there is none.
    static QString ListaStatus();

    // --- Receivable titles ------------------------------------------------

    // One title per instalment, with the withheld taxes deducted and recorded,
    // the apportionment, and the settlements of titles absorbed by deductions
    // or paid through a card operator. `regeracao`: the titles of a note
    // already billed are made again.
    static void GeraTitulos(TNota* nota, bool regeracao);
    // Complement notes: the complemented value spread over the instalments.
    static void GeraTitulosComplemento(TNota* nota);
    // A tax row on the new title, when the amount is not 0.
    static void GravaImpostoTitulo(TfinCRec* titulo, int imposto, const TKxDecimal& valor);

    // --- Income tax accumulated per client and day ------------------------

    static void GravaImpostoRendaAcum(TNota* nota);
    static TKxDecimal GetIrAcumuladoDia(TNota* nota);
    static TKxDecimal GetIrPendente(TNota* nota);
    static bool IrPendenteAcimaMinimo(TNota* nota);
    static void RetemImpostoRendaAcum(TNota* nota);
    static void AtualizaBaseIrAcumulado(TNota* nota);
    static void EstornaImpostoRendaAcum(int pkNota);
};
