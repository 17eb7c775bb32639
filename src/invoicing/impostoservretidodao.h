#pragma once

#include "calcimpostosretservicoshandle.h"

class TKxDataSet;
class TNota;

// Statements over ImpostoAcum and ImpostoRetido, on the default connection in
// the caller's transaction.
class TImpostoServRetidoDAO final {
public:
    TImpostoServRetidoDAO() = delete;

    // The month's accumulations of live notes of the note's direction, of its
    // company group and of its client's CNPJ root; GetImpostosNaoRetidos only
    // those no live note has retained yet.
    static void GetImpostosAcumulados(TNota* nota, TImpostoRetidoAcumArray& acumulados, const QDate& inicio,
                                      const QDate& fim);
    static void GetImpostosNaoRetidos(TNota* nota, TImpostoRetidoAcumArray& acumulados, const QDate& inicio,
                                      const QDate& fim);
    static void CarregaImpostosAcum(TKxDataSet* query, TImpostoRetidoAcumArray& acumulados);
    // The new row's key goes back into the entry.
    static void InsereImpostoAcum(TNota* nota, TImpostoRetidoAcum& acumulado);
    static void InsereImpostoRetido(TNota* nota, const TImpostoRetidoAcum& acumulado);
};
