#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class TKxDataSet;

// Registers and notes send their changes to the outside order system as small
// XML documents posted into its staging table (TNotaSaidaIntegDAO). Each kind
// is switched in CONTRATOEXPORTACAO (key = kind, STATUS "1" active): an
// inactive kind writes nothing and opens no connection; an active one without
// a staging database named is refused, so nobody believes a record went out.
class TContratoExportacaoHandle final {
public:
    TContratoExportacaoHandle() = delete;

    // Whether the export kind is active.
    static bool TipoAtivo(int tipo);
    // Posts one document of root `raiz` when the kind is active: one child per
    // value, in order, named by `nomes`. Callers run it after their own work
    // committed, so that work stays; errors reach the caller.
    static void ExportaRegistro(const QString& raiz, const QStringList& nomes, const QStringList& valores, int tipo);
    // One "MateriaPrima" document per row of an open product-tree data set
    // (FK_PRODUTO, FK_PRODUTOFILHO, QUANTIDADE), with the component's
    // descriptions and weights.
    static void ExportaMateriaPrima(TKxDataSet* arvore);
    // The price of a product for a client; 0 when it has none.
    static double GetPrecoCliente(const QString& produto, qint64 cliente);

    // The document's bytes: UTF-8, indented, one empty child per value with
    // the value in its attribute "value".
    static QByteArray MontaDocumento(const QString& raiz, const QStringList& nomes, const QStringList& valores);
    // The values of a "NotaVenda": the client key of "codcli" becomes the
    // client's reference (empty when it has none); the other values go as
    // they are, so an order or note number is never taken for a party key.
    static QStringList TraduzNotaVenda(const QStringList& nomes, const QStringList& valores);

    // Every kind (PK_CONTRATOEXPORTACAO, STATUS, DESCRICAO), opened; owned by the caller.
    static std::unique_ptr<TKxDataSet> GetExportacoes();
    // Switch one kind, inside the caller's transaction.
    static void Ativa(int tipo);
    static void Desativa(int tipo);
    // Writes every kind's state in one transaction: a failure changes none.
    struct TEstado {
        int Tipo = 0;
        bool Ativo = false;
    };
    static void GravaContratos(const QVector<TEstado>& estados);
    // The document name of a kind ("" for an unknown one).
    static QString NomeTipo(int tipo);

    static const QString MsgIndisponivel;
};
