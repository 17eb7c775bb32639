#pragma once

#include <QString>

// Settings of the PBX dialler, from the company's commercial preferences.
struct TDiscadorLisConfig {
    QString Endereco;  // DiscadorLIS: the dialler's address, https only
    QString Chave;     // ChvLis: its access key
    QString RamalUra;  // RamalUraLis: the URA extension the call goes to

    // The settings of the company's commercial preferences (all empty when
    // the company has none).
    static TDiscadorLisConfig DaEmpresa(qint64 empresa);
    static TDiscadorLisConfig DaSessao();
};

// What one dialling request came to. Atendeu only when the exchange answered
// the request; otherwise Motivo says why, and FaltaConfiguracao tells a
// setting missing (the same for every call) from a fault of this call.
struct TDiscagem {
    bool Atendeu = false;
    bool FaltaConfiguracao = false;
    QString Motivo;
};

// Asks the PBX to call a client and put the call through to its automatic
// attendant (URA). Nothing is shown here: the caller logs the outcome.
class TDiscadorLisHandle final {
public:
    TDiscadorLisHandle();
    explicit TDiscadorLisHandle(const TDiscadorLisConfig& config);

    // The authority to trust instead of the system's (tests).
    QString CaFile;

    // Dials characters 3 to 10 of the phone for the URA extension.
    TDiscagem DiscaParaURA(const QString& fone) const;

    // The reason the settings keep every call from going out; empty when
    // they are complete.
    QString FaltaConfiguracao() const;

    static const QString MsgSemNumero;    // "Informe um numero para discagem."
    static const QString MsgSemRamal;     // "Informe o  Ramal da URA nas Preferencias Comerciais."
    static const QString MsgSemEndereco;  // "Informe a URL do discador do Lis PBX."
    static const QString MsgNaoHttps;

private:
    TDiscadorLisConfig m_config;
};
