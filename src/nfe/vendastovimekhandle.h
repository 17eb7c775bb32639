#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Business events recorded for one client firm's own system, which reads the
// INTEGRACAO table. Rows are written only when the session company is that
// firm: its CNPJ equals the general setting CnpjIntegracaoCliente. With the
// setting empty (as every installation starts) the calls do nothing. Rows go
// into the caller's transaction.
class TVendasTovimekHandle final {
public:
    TVendasTovimekHandle() = delete;

    // An authorised outgoing note (row of type "1"). False when the session
    // company is not the client firm and nothing was written.
    static bool RegistraNotaSaida(qint64 nota, const QString& numero, const QString& arquivoXml, const QDate& emissao,
                                  const QString& serie);

    // An outgoing note cancelled (row of type "2": key, number, series and
    // the cancelling date). False when nothing was written.
    static bool RegistraCancelamentoNota(qint64 nota, const QString& numero, const QDate& cancelamento,
                                         const QString& serie);
    // A receivable title's settlement (row of type "3": the title's origin
    // document, the caller's key and "0") or its undoing ("1"). False when
    // nothing was written.
    static bool RegistraBaixaTitulo(qint64 origemId, qint64 titulo, bool estorno);

    // A sales order released (row of type "4", number and "0") or its release
    // reversed (number and "1"). False when nothing was written.
    static bool RegistraPedido(const QString& numero, bool estorno);
    // A released order's key (row of type "5"). False when nothing was written.
    static bool RegistraPedidoLiberado(qint64 pedido);

    // Whether a company with this CNPJ (formatted or not) is the client firm.
    static bool EmpresaIntegrada(const QString& cnpjEmpresa);
    // One row of the type, when the session company is the client firm.
    static bool Registra(const QString& tipo, const QString& conteudo);
    // The values joined with "|"; one holding a blank, a control character, a
    // double quote or "|" goes between double quotes with its quotes doubled.
    static QString Conteudo(const QStringList& valores);
};
