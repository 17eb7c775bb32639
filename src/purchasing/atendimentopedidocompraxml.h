#pragma once

#include "kxvalues.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// One item of the supplier's NF-e as the receipt of purchase orders reads it.
struct TItemXml {
    int NumeroItem = 0;        // the order item number (nItemPed)
    QString NumeroPedido;      // the order number (xPed), at least six digits
    TKxDecimal Quantidade;
    QString Unidade;
    TKxDecimal ValorUnitario;
};
using TItensXml = QList<TItemXml>;

// What the receipt of purchase orders takes from a supplier's NF-e XML: the
// access key, the note number and date, the supplier by its CNPJ/CPF and, per
// item, the order item and what arrived. A file of another company, or one
// that is no NF-e, is refused before anything is kept.
class TAtendimentoPedidoCompraXml final {
public:
    static const QString MsgOutraEmpresa;

    // Reads the file; on a refusal the earlier reading stays as it was.
    void CarregaXml(const QString& arquivo);
    void CarregaConteudo(const QByteArray& conteudo);
    bool Carregado() const { return !Chave.isEmpty(); }
    void Limpa();

    QString Chave;
    QString NumeroNota;
    qint64 Fornecedor = 0;
    QDate DataEmissao;
    QString NumeroPedido;
    TItensXml Itens;
    QByteArray Conteudo;

    // The order number as the orders keep it: padded with zeros on the left
    // to six characters, a longer number kept whole.
    static QString NumeroPedidoXml(const QString& xPed);
    // The party with the CNPJ/CPF (digits), stored with or without its mask; 0 when none.
    static qint64 CliForPorDocumento(const QString& documento);
};
