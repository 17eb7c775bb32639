#pragma once

#include "business.h"

class TGrupoLoteRegistroImagens;
class TItemNotaGrupoLoteRegistro;
class TItemPedidoGrupoLoteRegistro;

// One registration (serial number) of a lot group: status 1 free, 2 tied to
// a document (with its warranty date), 3 void. It may carry its seller, the
// document that created it and pictures.
class TGrupoLoteRegistro : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_GrupoLoteRegistro = 1,
        Registro,
        fk_GrupoLote,
        Descricao,
        fk_produtoLoteRegistroStatus,
        fk_vendedor,
        Fk_Doc,
        DataGarantia,
    };

    Q_INVOKABLE explicit TGrupoLoteRegistro(QObject* owner = nullptr);
    ~TGrupoLoteRegistro() override;

    TItemNotaGrupoLoteRegistro* ItensNota() const;
    TItemPedidoGrupoLoteRegistro* ItensPedido() const;
    TGrupoLoteRegistroImagens* Imagens() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
