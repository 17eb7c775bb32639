#pragma once

#include "business.h"

// One stock lot as the lot register keeps it by hand: number, product,
// place, warranty, packaging and classification, with its supplier and the
// asset values the register also edits. Its balance comes from its
// movements, never from here.
class TManControleLote : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_ProdCtrlLote = 1,
        NumeroLote,
        Fk_Produto,
        Fk_LocalEstoque,
        DataGarantia,
        TipoEmbalagem,
        Classificacao,
        NumLoteInterno,
        Fk_CliFor,
        QtdeDisponivel,
        Observacao,
        DataEntrada,
        ValorOriginal,
        ValorMensal,
        ValorResidual,
        DefinidoManual,
        DataBaixa,
        DtInicioDeprec,
        CtaContabil,
    };

    Q_INVOKABLE explicit TManControleLote(QObject* owner = nullptr);
    ~TManControleLote() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    bool Validate() override;
};
