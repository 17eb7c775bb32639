#pragma once

#include <QString>

#include <memory>

// The calls of the two dedicated cheque printers, with their makers'
// answers (1 success, 0 failure, negative codes for refusals). No driver for
// them exists on this platform: the installed device cannot open any port,
// so a layout that names one prints and records nothing. A driver is added
// by giving the cheque process another device.
class TImpressoraCheque {
public:
    virtual ~TImpressoraCheque() = default;

    virtual int BematechIniciaPorta(const QString& porta) = 0;
    virtual int BematechImprimeCheque(const QString& banco, const QString& valor, const QString& favorecido,
                                      const QString& cidade, const QString& data, const QString& mensagem) = 0;

    virtual int ImprecheqAbre(int porta) = 0;
    virtual int ImprecheqCampoCheque(int porta, int campo, const QString& texto) = 0;
    virtual int ImprecheqImprimeCheque(int porta) = 0;
    virtual int ImprecheqFecha(int porta) = 0;

    // The device of this installation.
    static std::unique_ptr<TImpressoraCheque> Instalada();
};
