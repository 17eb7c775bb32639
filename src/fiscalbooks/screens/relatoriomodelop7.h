#pragma once

#include "relatorio.h"

#include <memory>

class TKxClientDataSet;

// The printed inventory book P7: page "MODELO_P7" on landscape A4 over the
// book's table, with the firm's header and the sheet number on every sheet,
// product-group and inventory-group footers summing ValorTotal1 and the
// grand total of ValorTotal (third parties' goods and goods at third parties
// stay out of it).
class TRelatorioModeloP7 final {
public:
    TRelatorioModeloP7() = delete;
    static std::unique_ptr<TRelatorio> Cria(TKxClientDataSet* livro);
    // The sheets, each numbered after "FOLHA:" with its page number plus one.
    static TRelatorioDocumento Gera(const TRelatorio& relatorio);
    // Writes each sheet's number after its "FOLHA:" text, the first sheet
    // numbered `primeira`; the fiscal books number their sheets so.
    static void NumeraFolhas(TRelatorioDocumento& documento, int primeira);
};
