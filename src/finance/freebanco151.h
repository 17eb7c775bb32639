#pragma once

#include "freeclassebanco.h"

// The slip rules of Nossa Caixa. The free field carries the account's
// modality digit and two check digits, the second retried until the first
// gives a usable one.
class TFreeBanco151 final : public TFreeClasseBanco {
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

    QChar DigitoModalidade() const { return m_digitoModalidade; }

private:
    QChar m_digitoModalidade;
};
