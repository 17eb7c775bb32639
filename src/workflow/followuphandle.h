#pragma once

#include <QString>

#include <memory>

class TKxConnection;
class TKxDataSet;

// The follow-ups of one document: listed newest first and added by the
// logged user. A document is named by its origin ("CR" receivables, ...),
// its kind and its key; follow-ups written before origins were recorded
// belong to every origin of their kind and key.
class TFollowUpHandle final {
public:
    TFollowUpHandle() = delete;

    // PK_FOLLOWUP, DATA, HORA, USUARIO, OBS.
    static std::unique_ptr<TKxDataSet> Lista(const QString& origem, int tipoDocumento, qint64 chave);
    // The new follow-up's key; one transaction (the caller's when one is open).
    static qint64 Adiciona(const QString& origem, int tipoDocumento, qint64 chave, qint64 cliFor,
                           const QString& texto, TKxConnection* connection = nullptr);
};
