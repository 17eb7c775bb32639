#pragma once

#include "relatoriodocumento.h"

#include <QString>

class TKxClientDataSet;

// The printed production and stock control book P3: landscape sheets, each
// product starting on a sheet of its own, with the firm's header, the
// product's unit and classification, its movements with the running stock and
// a footer with the period's totals.
class TRelatorioModeloP3 final {
public:
    TRelatorioModeloP3() = delete;

    struct TCabecalho {
        QString Firma, InscEst, Cnpj, DataIni, DataFim;
        bool GrupoInventario = false;  // prints the inventory group of each product
    };

    // The sheets of every product of the movement data, numbered after "FOLHA:".
    static TRelatorioDocumento Gera(TKxClientDataSet* movimento, const TCabecalho& cabecalho);
    // "." after the second and fifth characters, "/" after the eighth and
    // "-" after the twelfth, as far as the text reaches.
    static QString CnpjPontuado(const QString& cnpj);
};
