#pragma once

#include <QChar>
#include <QString>

#include <functional>
#include <memory>

class TFreeBoleto;

// The rules of one bank for its slips: its checks, its free field of the bar
// code, its our-number digit and its printed texts. A rules object is made
// for one generation and reads and rewrites the slip it is given. The
// operations a bank does not define raise an error; the two checks make the
// checks every bank shares.
class TFreeClasseBanco {
public:
    virtual ~TFreeClasseBanco() = default;

    virtual QString GetCampoLivre(TFreeBoleto& boleto);
    virtual QString GetCampoLivreSantander(TFreeBoleto& boleto);
    virtual QString GetCodigoBanco() = 0;
    virtual QString GetCodigoBancoComDigito() = 0;
    virtual QString FormataAgencCodigoCedente(TFreeBoleto& boleto);
    virtual QChar GetDigitoNossoNum(TFreeBoleto& boleto);
    virtual QChar GetDigitoNossoNumBB(const QString& texto);
    virtual QChar GetDigitoNossoNumSantander(TFreeBoleto& boleto);
    virtual QString GetNumeroBancario(TFreeBoleto& boleto);
    virtual QString GetNumeroBancarioSantander(TFreeBoleto& boleto);
    virtual QString GetNomeBanco() = 0;
    virtual void ChecarDadosIniciais(TFreeBoleto& boleto);
    virtual void ChecarDadosIniciaisSantander(TFreeBoleto& boleto);
    virtual void InicializaDadosPadroes(TFreeBoleto& boleto);

    // The slip being generated, for the operations that read it beside their
    // own argument (Banco do Brasil's digit reads the agreement).
    void AssociaBoleto(TFreeBoleto* boleto) { m_boleto = boleto; }

    using TFabrica = std::function<std::unique_ptr<TFreeClasseBanco>()>;
    // Registers a bank's rules under their class name ("TFreeBanco341").
    static void Registra(const QString& nomeClasse, TFabrica fabrica);
    // The rules of the class of that name; null when none is registered.
    static std::unique_ptr<TFreeClasseBanco> Cria(const QString& nomeClasse);

protected:
    TFreeBoleto* Boleto() const { return m_boleto; }

private:
    TFreeBoleto* m_boleto = nullptr;
};
