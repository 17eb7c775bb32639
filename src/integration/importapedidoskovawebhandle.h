#pragma once

#include <QString>

#include <QDate>

#include <functional>
#include <memory>
#include <optional>

class TKxDataSet;

// Orders of the web sales front end (tables CFE and CFEITEM of the company
// database) become sales orders whose operation and formula come from the
// fiscal automation of their products for the client's state. Each order is
// saved in its own transaction with its CFE row marked imported (STATUS 2); a
// failed order leaves nothing behind and the next one is still imported.
class TImportaPedidosKovaWebHandle final {
public:
    // One row of the fiscal automation: the operation and the formula
    // (FATMACRO) with its physical operation.
    struct TAutomacao {
        int FkOperNota = 0;
        QString FkMacro;
        QString FkOperFisica;
    };

    // Where each step is written (the screen's log memo).
    std::function<void(const QString& linha)> Log;

    // Imports one order; answers whether it was saved.
    bool ImportaPedido(qint64 chave);

    // The automation of a product for a destination state; none when the
    // product has no row for that state.
    static std::optional<TAutomacao> GetAutomacaoFiscal(const QString& produto, const QString& uf);
    // The state of the client's default billing address; "SP" when it has none.
    static QString GetUFDestino(qint64 cliFor);

    // The waiting orders (STATUS 0) issued on or after the date:
    // ID, NUMERO, PK_CLIFOR, CLIENTE, DATAEMIS, TOTAL.
    static QString SqlPedidosDisponiveis();
    // Those orders, opened; owned by the caller.
    static std::unique_ptr<TKxDataSet> PedidosDisponiveis(const QDate& desde);

private:
    void Escreve(const QString& linha);
};
