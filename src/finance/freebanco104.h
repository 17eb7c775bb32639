/*
 * Declares Caixa's slip class, which overrides the bank hooks of TFreeClasseBanco for validation,
 * defaults, free field, our-number digit and printed forms, and keeps no state of its own.
 */
#pragma once

#include "freeclassebanco.h"

// The slip rules of Caixa.
class TFreeBanco104 final : public TFreeClasseBanco {
public:
    QString GetCampoLivre(TFreeBoleto& boleto) override;
    QString GetCodigoBanco() override;
    QString GetCodigoBancoComDigito() override;
    QString GetNomeBanco() override;
    QString FormataAgencCodigoCedente(TFreeBoleto& boleto) override;
    QChar GetDigitoNossoNum(TFreeBoleto& boleto) override;
    QString GetNumeroBancario(TFreeBoleto& boleto) override;
    void ChecarDadosIniciais(TFreeBoleto& boleto) override;
    void InicializaDadosPadroes(TFreeBoleto& boleto) override;
};
