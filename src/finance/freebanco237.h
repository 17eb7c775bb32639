#pragma once

#include "freeclassebanco.h"

// The slip rules of Bradesco; the our number is held with its check digit as the twelfth character.
class TFreeBanco237 final : public TFreeClasseBanco {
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
