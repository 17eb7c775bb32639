#pragma once

#include <QDate>
#include <QString>

class TKxClientDataSet;
class TKxConnection;

// Moves chosen parties from the portfolio of one user's sellers to the seller
// of another user: each party gets a link to the destination seller from the
// server's date (carrying the end of the link it leaves), a row in the
// transfer log, and every link it leaves ends the day before. The whole move
// is one transaction: a failure leaves every link and the log as they were.
class TTransferenciaCarteiraHandle final {
public:
    explicit TTransferenciaCarteiraHandle(TKxConnection* conexao = nullptr);

    // The chosen links (not owned): rows with fk_clifor, fk_vendedor,
    // datatermino and pk_vendedorcliente, as the selection query returns them.
    TKxClientDataSet* Vinculos = nullptr;

    // The seller record of a user (the first one); 0 when the user has none.
    static qint64 VendedorDoCooperador(qint64 cooperador);

    static const QString MensagemSemVendedor;  // "-O Cooperador Destino não possui Vendedor cadastrado."

    // Moves every link of Vinculos to the seller of the destination user.
    // Refused ("-" message, nothing written) when that user has no seller.
    // A party the destination seller holds already (open link, or one still
    // valid at the server's date) is skipped: no new link, no log row, and
    // its link to the origin stays as it is.
    void Transferir(qint64 cooperadorDestino);

    // What the last transfer did.
    int Transferidos() const { return m_transferidos; }
    int Ignorados() const { return m_ignorados; }

private:
    TKxConnection* m_conexao;
    int m_transferidos = 0;
    int m_ignorados = 0;
};
