#pragma once

#include <QDateTime>
#include <QString>

class TKxConnection;

// The processes over workflow processes. A follow-up is a contact with a
// client recorded against a document; the workflow records one when a user
// takes over a stage of a sales process.
class TWfProcessoHandle final {
public:
    TWfProcessoHandle() = delete;

    // The history of a follow-up recorded without one.
    static constexpr int HistoricoPadrao = 8;
    // The document kind of the link row: a sales order.
    static constexpr int TipoDocPedido = 210;

    // Writes the follow-up (the logged user, the history, the text, today and
    // the time now, the client and, when one is given, the next-contact date)
    // and its link to the document, both or neither: inside the connection's
    // open transaction, which is left to the caller, or else in one of its own.
    // Database errors reach the caller. Nil connection: the default one.
    static void RegistraFollowUp(qint64 idDoc, qint64 idCliFor, int historico, const QDateTime& proximoContato,
                                 const QString& texto, TKxConnection* connection = nullptr);

    // The document reference of a workflow task about a document.
    static QString MontaReferencia(qint64 idDoc, const QString& numDoc, const QString& cliente,
                                   const QString& atividade, qint64 idCliFor, int tag);
};
