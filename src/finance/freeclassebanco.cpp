#include "freeclassebanco.h"

#include "freebanco001.h"
#include "freebanco004.h"
#include "freebanco033.h"
#include "freebanco104.h"
#include "freebanco151.h"
#include "freebanco237.h"
#include "freebanco341.h"
#include "freebanco356.h"
#include "freebanco399.h"
#include "freebanco409.h"
#include "freebanco422.h"
#include "freebanco745.h"
#include "freeboleto.h"
#include "kxexception.h"

#include <QHash>
#include <QMutex>

namespace {

struct TRegistro {
    QMutex trava;
    QHash<QString, TFreeClasseBanco::TFabrica> fabricas;
};

template <class T>
void RegistraBanco(TRegistro& r, const char* nome)
{
    r.fabricas.insert(QLatin1String(nome), [] { return std::unique_ptr<TFreeClasseBanco>(new T); });
}

// The twelve banks the program knows are there before anyone asks.
TRegistro& Registro()
{
    static TRegistro* registro = [] {
        auto* r = new TRegistro;
        RegistraBanco<TFreeBanco001>(*r, "TFreeBanco001");
        RegistraBanco<TFreeBanco004>(*r, "TFreeBanco004");
        RegistraBanco<TFreeBanco033>(*r, "TFreeBanco033");
        RegistraBanco<TFreeBanco104>(*r, "TFreeBanco104");
        RegistraBanco<TFreeBanco151>(*r, "TFreeBanco151");
        RegistraBanco<TFreeBanco237>(*r, "TFreeBanco237");
        RegistraBanco<TFreeBanco341>(*r, "TFreeBanco341");
        RegistraBanco<TFreeBanco356>(*r, "TFreeBanco356");
        RegistraBanco<TFreeBanco399>(*r, "TFreeBanco399");
        RegistraBanco<TFreeBanco409>(*r, "TFreeBanco409");
        RegistraBanco<TFreeBanco422>(*r, "TFreeBanco422");
        RegistraBanco<TFreeBanco745>(*r, "TFreeBanco745");
        return r;
    }();
    return *registro;
}

[[noreturn]] void NaoDefinida(TFreeClasseBanco& banco, const char* operacao)
{
    throw EKxError(QStringLiteral("A operação %1 não está definida para o banco %2.")
                       .arg(QLatin1String(operacao), banco.GetCodigoBanco()));
}

void ChecagemComum(const TFreeBoleto& boleto)
{
    if (boleto.NossoNumero.isEmpty())
        throw EKxError(QStringLiteral("NossoNúmero não informado!"));
    if (!boleto.Vencimento.isValid())
        throw EKxError(QStringLiteral("Data de vencimento não informada!"));
    if (boleto.Valor.IsZero())
        throw EKxError(QStringLiteral("Valor do boleto não informado!"));
    if (boleto.Instrucoes.size() > 5)
        throw EKxError(QStringLiteral("Instruções não pode ter mais de 5 linhas"));
}

}  // namespace

void TFreeClasseBanco::Registra(const QString& nomeClasse, TFabrica fabrica)
{
    TRegistro& r = Registro();
    QMutexLocker guarda(&r.trava);
    r.fabricas.insert(nomeClasse, std::move(fabrica));
}

std::unique_ptr<TFreeClasseBanco> TFreeClasseBanco::Cria(const QString& nomeClasse)
{
    TRegistro& r = Registro();
    TFabrica fabrica;
    {
        QMutexLocker guarda(&r.trava);
        fabrica = r.fabricas.value(nomeClasse);
    }
    if (!fabrica)
        return nullptr;
    return fabrica();
}

QString TFreeClasseBanco::GetCampoLivre(TFreeBoleto&)
{
    NaoDefinida(*this, "GetCampoLivre");
}

QString TFreeClasseBanco::GetCampoLivreSantander(TFreeBoleto&)
{
    NaoDefinida(*this, "GetCampoLivreSantander");
}

QString TFreeClasseBanco::FormataAgencCodigoCedente(TFreeBoleto&)
{
    NaoDefinida(*this, "FormataAgencCodigoCedente");
}

QChar TFreeClasseBanco::GetDigitoNossoNum(TFreeBoleto&)
{
    NaoDefinida(*this, "GetDigitoNossoNum");
}

QChar TFreeClasseBanco::GetDigitoNossoNumBB(const QString&)
{
    NaoDefinida(*this, "GetDigitoNossoNumBB");
}

QChar TFreeClasseBanco::GetDigitoNossoNumSantander(TFreeBoleto&)
{
    NaoDefinida(*this, "GetDigitoNossoNumSantander");
}

QString TFreeClasseBanco::GetNumeroBancario(TFreeBoleto&)
{
    NaoDefinida(*this, "GetNumeroBancario");
}

QString TFreeClasseBanco::GetNumeroBancarioSantander(TFreeBoleto&)
{
    NaoDefinida(*this, "GetNumeroBancarioSantander");
}

void TFreeClasseBanco::ChecarDadosIniciais(TFreeBoleto& boleto)
{
    ChecagemComum(boleto);
}

void TFreeClasseBanco::ChecarDadosIniciaisSantander(TFreeBoleto& boleto)
{
    ChecagemComum(boleto);
}

void TFreeClasseBanco::InicializaDadosPadroes(TFreeBoleto&)
{
    NaoDefinida(*this, "InicializaDadosPadroes");
}
