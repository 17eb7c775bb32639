#pragma once

#include "freeclassebanco.h"

// The slip rules of HSBC: the our number is the agreement followed by the
// number, ten digits, with the bank's own digit.
class TFreeBanco399 final : public TFreeClasseBanco {
public:
    QString GetCampoLivre(TFreeBoleto& boleto) override;
    QString GetCodigoBanco() override;
    QString GetCodigoBancoComDigito() override;
    QString GetNomeBanco() override;
    QString FormataAgencCodigoCedente(TFreeBoleto& boleto) override;
    QChar GetDigitoNossoNum(TFreeBoleto& boleto) override;
    QString GetNumeroBancario(TFreeBoleto& boleto) override;
    void InicializaDadosPadroes(TFreeBoleto& boleto) override;

    // Weights 2 to 7 from the right; 11 less the remainder, "0" for 10 and
    // 11 and for a text that is not a number.
    static QChar GetDigitoNossoNumero_HSBC(const QString& texto);
};
