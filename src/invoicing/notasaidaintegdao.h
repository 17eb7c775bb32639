#pragma once

#include <QString>

#include <functional>
#include <memory>

class TKxConnection;

// The staging table ZIZIRAR of the outside order system, where it posts its
// orders (kind 10) and this system posts the documents of its registers and
// notes (kinds 20 to 70). The table lives in a database of its own, reached
// on a connection of its own with the values of "kova.ini", section
// "INTEGRACAO"; every statement binds its values.
class TNotaSaidaIntegDAO final {
public:
    TNotaSaidaIntegDAO() = delete;

    // Where the connection values come from (the program's "kova.ini",
    // installed by the screens library at start); unset, nothing is configured.
    static std::function<QString(const QString& key)> Source;
    static const QString Secao;         // "INTEGRACAO"
    static const QString ChaveServidor; // "Servidor": blank for an embedded file
    static const QString ChaveBanco;    // "Banco"
    static const QString ChaveUsuario;  // "Usuario"
    static const QString ChaveSenha;    // "Senha"

    // Whether a staging database is named.
    static bool Configurada();
    // A new connection to the staging database, open; refuses with
    // MsgNaoConfigurada when none is named.
    static std::unique_ptr<TKxConnection> AbreConexao();
    static const QString MsgNaoConfigurada;

    // The kind of the outside system's orders.
    static constexpr int ContratoPedido = 10;

    // Rows posted and not yet read, orders only (Origem 1, Contrato 10).
    static QString SqlPendentes();
    // Posts one document: :AGORA, :CONTRATO, :XML; Origem 1.
    static QString SqlInsereXML();
    // Marks one waiting order read (Origem 0, :AGORA), matched by its exact
    // text :XML, Origem 1 and Contrato 10: another order that contains it
    // stays waiting.
    static QString SqlMarcaLido();
    // Deletes one waiting order, matched as SqlMarcaLido does.
    static QString SqlExcluiXML();
    // The party of an order's reference :REFERENCIA, on the company database.
    static QString SqlCliForPorReferencia();
};
