#pragma once

#include "freeclassebanco.h"

// The slip rules of Santander. The generation uses its Santander forms (the
// twelve-digit our number, printed with thirteen); Banco do Nordeste shares
// its free fields and digits.
class TFreeBanco033 : public TFreeClasseBanco {
public:
    QString GetCampoLivre(TFreeBoleto& boleto) override;
    QString GetCampoLivreSantander(TFreeBoleto& boleto) override;
    QString GetCodigoBanco() override;
    QString GetCodigoBancoComDigito() override;
    QString FormataAgencCodigoCedente(TFreeBoleto& boleto) override;
    QChar GetDigitoNossoNum(TFreeBoleto& boleto) override;
    QChar GetDigitoNossoNumSantander(TFreeBoleto& boleto) override;
    QString GetNumeroBancario(TFreeBoleto& boleto) override;
    QString GetNumeroBancarioSantander(TFreeBoleto& boleto) override;
    QString GetNomeBanco() override;
    void ChecarDadosIniciais(TFreeBoleto& boleto) override;
    void ChecarDadosIniciaisSantander(TFreeBoleto& boleto) override;
    void InicializaDadosPadroes(TFreeBoleto& boleto) override;
};
