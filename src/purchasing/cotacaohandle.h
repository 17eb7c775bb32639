#pragma once

class TCotacao;
class TCotacaoItem;
class TCotacaoTomada;

// The rules the quotation objects call from their events.
class TCotacaoHandle final {
public:
    TCotacaoHandle() = delete;

    // The first active default buyer; 0 when there is none.
    static int CompradorPadrao();
    // An item without schedule rows gets one of its whole quantity due today.
    static void GeraEntregaItem(TCotacaoItem& item);
    // An offer without schedule rows gets one of its whole quantity due today.
    static void GeraEntregaTomada(TCotacaoTomada& tomada);
    // The offer's supplier joins the quotation's suppliers when not among them.
    static void IncluiFornecedorCotacao(TCotacaoTomada& tomada);
    // Each supplier's financial charge is shared equally by its offers, which
    // are saved.
    static void RateiaEncargos(TCotacao& cotacao);
};
