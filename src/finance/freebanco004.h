#pragma once

#include "freebanco033.h"

// The slip rules of Banco do Nordeste: Santander's, with an eight-digit our
// number and the bank's own bar code and line (built by the generation).
class TFreeBanco004 final : public TFreeBanco033 {
public:
    QString GetCodigoBanco() override;
    QString GetCodigoBancoComDigito() override;
    QString FormataAgencCodigoCedente(TFreeBoleto& boleto) override;
    QString GetNumeroBancario(TFreeBoleto& boleto) override;
    QString GetNomeBanco() override;
    void ChecarDadosIniciais(TFreeBoleto& boleto) override;
};
