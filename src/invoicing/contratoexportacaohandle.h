#pragma once

#include <QString>
#include <QStringList>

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

    static const QString MsgIndisponivel;
};
