#pragma once

#include <QString>
#include <QVector>

#include <memory>
#include <optional>

class TKxConnection;

// The collection (CNAB) profiles as the receivables see them: the company's
// profiles, one profile's flags, sequences and accounts, and its next our
// number. The profiles belong to the bank-file area, which receivables cannot
// link: that area installs the real service at start.
class TPerfilCnabServico {
public:
    struct TPerfil {
        int Chave = 0;
        QString Descricao;
        int NroBanco = 0;
    };
    // What the bank-slip engine reads of a profile.
    struct TDados {
        int Chave = 0;
        int NroBanco = 0;
        bool ConcatFk_CliFor = false;
        bool ForcarDigitoSantander = false;
        bool ValidarNnFinCRec = false;
        int ArqSequencia = 0;
        qint64 NossoNumeroSequencia = 0;
    };
    // An account of the profile: by key, or by its code in the account list.
    struct TConta {
        int FK_ContaCorrente = 0;
        QString CodContaExterno;
    };

    virtual ~TPerfilCnabServico() = default;

    virtual QVector<TPerfil> PerfisDaEmpresa(TKxConnection* conexao, int empresa) = 0;
    // Empty when the profile does not exist.
    virtual std::optional<TDados> Dados(TKxConnection* conexao, int perfil) = 0;
    virtual QVector<TConta> Contas(TKxConnection* conexao, int perfil) = 0;
    // The next our number of the profile, taken inside the caller's
    // transaction (one of its own when none is open): the profile row stays
    // locked until the caller commits, so a committed number never repeats
    // and a rolled-back one is handed out again.
    virtual qint64 ProximoNossoNumero(TKxConnection* conexao, int perfil) = 0;

    // The installed service; refuses when the bank-file area is not installed.
    static TPerfilCnabServico& Instancia();
    static bool Instalado();
    static void Instala(std::unique_ptr<TPerfilCnabServico> servico);
};
