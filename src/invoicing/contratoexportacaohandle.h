#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class TKxDataSet;

// The hand-over of records to an outside system (a staging table of XML
// documents in another database). This installation has no such system: a
// kind not active in CONTRATOEXPORTACAO is not exported, and an active one is
// refused so that nobody believes a record went out.
class TContratoExportacaoHandle final {
public:
    TContratoExportacaoHandle() = delete;

    // Whether the export kind is active.
    static bool TipoAtivo(int tipo);
    // Nothing for an inactive kind; an active one refuses. Callers run it
    // after their own work committed, so that work stays.
    static void ExportaRegistro(const QString& raiz, const QStringList& nomes, const QStringList& valores, int tipo);

    // Every kind: its number as "Código", its document name as "Descrição"
    // and ATIVO, with the row key PK_CONTRATOEXPORTACAO. Opened; owned by the caller.
    static std::unique_ptr<TKxDataSet> ListaContratos();
    // Switch one kind by its row key, inside the caller's transaction.
    static void AtivaContrato(qint64 chave);
    static void DesativaContrato(qint64 chave);
    // Writes every row's state in one transaction: a failure changes none.
    struct TEstado {
        qint64 Chave = 0;
        bool Ativo = false;
    };
    static void GravaContratos(const QVector<TEstado>& estados);
    // The document name of a kind ("" for an unknown one).
    static QString NomeTipo(int tipo);

    static const QString MsgIndisponivel;
};
