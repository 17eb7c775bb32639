#pragma once

#include <QtGlobal>

#include <optional>

class TKxConnection;

// The layouts the program ships for a bank (base rows of ALLEDILAYOUT): the
// remittance and return pair a new profile of that bank starts from, so that
// a company writes its first file without designing a layout.
class TLayoutsPadrao final {
public:
    TLayoutsPadrao() = delete;

    enum TServico { Cobranca, Pagamento };

    struct TPar {
        qint64 Envio = 0;
        qint64 Retorno = 0;
    };

    // The shipped pair of the bank for the service; none when the program
    // ships none or the database no longer has both rows.
    static std::optional<TPar> DoBanco(TKxConnection* conexao, int banco, TServico servico);
};
