#pragma once

#include "business.h"

// Where the services of an outgoing note were rendered (child
// "NotaEndPrestServico"): one row on the note's key.
class TNotaEndPrestServico : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_pedidoNota = 1,
        cep,
        endereco,
        numero,
        complemento,
        pontoReferencia,
        bairro,
        fk_municipio,
        fk_uf,
    };

    Q_INVOKABLE explicit TNotaEndPrestServico(QObject* owner = nullptr);
    ~TNotaEndPrestServico() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
