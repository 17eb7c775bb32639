#pragma once

#include <QString>
#include <QVector>

// The item editors' per-document product buffer: last purchase value and
// balance per product and physical operation, and a stock place per physical
// operation. Emptied whenever the editor shows another document.
class TProdutoBufferHandle final {
public:
    struct TProdutoOper {
        QString pk_produto;
        QString pk_operFisica;
        qint64 vlrUltimaCompra = 0;  // ten-thousandths
        double saldo = 0;
    };
    struct TOperLocal {
        QString pk_operFisica;
        int pk_localEstoque = 0;
    };

    TProdutoBufferHandle() = default;

    void Limpa();
    void SetDocumento(qint64 documento);
    qint64 Documento() const { return m_documento; }

    QVector<TProdutoOper> Produtos;
    QVector<TOperLocal> Locais;

private:
    qint64 m_documento = 0;
};
