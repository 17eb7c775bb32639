#pragma once

#include "checkacess.h"
#include "kxvalues.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QAction;
class TGRXMLReader;
class TKxConnection;

// Authorisations: a user asks colleagues (as workflow tasks) to let him carry
// out an activity on documents his rights or limits do not cover; a colleague
// grants it; the operation finds the grant the next time it is tried.
//
// The object holds the request being built or read as an XML property tree
// (Documento): under ROOT, SOLICITACAO_AUTORIZACAO, AUTORIZACAO_RETORNO,
// ATIVIDADE, TIPO_DOC, ID_SOLICITANTE, TIPO_SOLICITANTE, COMENTARIOS,
// TIPO_ALCADA, ID_AUTORIZADOR and DOCS with one "ID_DOC_<key>" child per
// document (ID_DOC, VALOR_DOC, NUM_DOC, INFO_DOC, CONFIRMA). A document is
// named by (document kind of wftipodoc, document key).
//
// Screens. The checker opens its three screens through the hooks of `Telas`,
// which the screens' area installs; a hook left empty behaves as the user
// cancelling (the opener answers false and nothing is written):
//   Telas.Solicitacao(checker)      request screen over Documento; it lists
//       Destinatarios(), lets the user untick documents (RemoveDocumento) and
//       pick addressees, then calls EnviaParaDestinatarios; true when sent.
//   Telas.Autorizacao(checker)      grant screen; it calls ConcedeAutorizacao
//       with the documents kept; true when the grant was made.
//   Telas.Retorno(checker, action)  return screen with the activity's action;
//       true when the user confirmed that the activity is complete.
// A hook may raise; the exception reaches the opener's caller.
class TCheckAutorizacao final {
public:
    // Nil: the default connection.
    explicit TCheckAutorizacao(TKxConnection* connection = nullptr);
    ~TCheckAutorizacao();
    TCheckAutorizacao(const TCheckAutorizacao&) = delete;
    TCheckAutorizacao& operator=(const TCheckAutorizacao&) = delete;

    QString ClassName() const { return QStringLiteral("TCheckAutorizacao"); }

    struct TTelas {
        std::function<bool(TCheckAutorizacao& checker)> Solicitacao;
        std::function<bool(TCheckAutorizacao& checker)> Autorizacao;
        std::function<bool(TCheckAutorizacao& checker, QAction* action)> Retorno;
    };
    static TTelas Telas;

    // One document of the request, as read from Documento.
    struct TDocumento {
        qint64 IdDoc = 0;
        TKxDecimal Valor;
        QString NumDoc;
        QString InfoDoc;
        bool Confirma = true;
    };

    // --- the request document
    TGRXMLReader* Documento() const { return m_documento.get(); }
    void NovaSolicitacao(const QString& atividade, int tipoDoc, const QString& comentarios, int tipoAlcada);
    // Adding a key twice keeps one entry.
    void AdicionaDocumento(qint64 idDoc, const QString& numDoc, const TKxDecimal& valor, const QString& infoDoc);
    void RemoveDocumento(qint64 idDoc);
    // A task's parameters text, as the task list loads it.
    void CarregaParametros(const QString& xml);
    QVector<TDocumento> Documentos() const;
    bool EhSolicitacao() const;
    bool EhRetorno() const;
    QString Atividade() const;
    int TipoDoc() const;
    int TipoAlcada() const;
    qint64 IdSolicitante() const;
    qint64 IdAutorizador() const;
    QString Comentarios() const;
    void SetComentarios(const QString& comentarios);

    // --- screens (see the class comment)
    bool EnviaSolicitacao();
    bool Autorizar();
    bool Retorno(QAction* action);

    // --- steps the screens call
    // Who may be asked: the users who may use the activity and, when the
    // request names a kind of limit in use, whose level covers every document
    // value. Never the requester himself.
    void Destinatarios(TListaNomeChave& lista);
    // Sends the request to each user (the requester himself is skipped), with
    // these comments; the number of requests sent.
    int EnviaParaDestinatarios(const QList<qint64>& usuarios, const QString& comentarios);
    // Grants the documents kept (the others leave Documento), addressed to
    // the requester, and sends him the grant notice. Refused ("-...") when no
    // document is kept, when the logged user may not use the activity, or when
    // a value lies outside his own limit of the request's kind.
    void ConcedeAutorizacao(const QList<qint64>& mantidos, const QString& comentarios);

    // --- writes; lists are comma-separated texts
    void GravaAutorizacao(const QString& celulas, const QString& usuarios, const QString& documentos,
                          const QString& atividade, int tipoDoc, const QString& valores);
    void GravaSolicitacao(int destinatario, qint64 idDestinatario, const QString& documentos, const QString& valores,
                          qint64 idAtividade, int tipoDoc);
    // Refused when addressed to the requester himself.
    void EnviaTarefaSolicitacao(int destinatario, qint64 idDestinatario, const QString& comentarios);
    void EnviaTarefaConcessao(int destinatario, qint64 idDestinatario, const QString& comentarios);
    // Uses up the grant items of the documents.
    void BaixaAutorizacoes(const QString& documentos, const QString& atividade, int tipoDoc);
    // Deletes the grants and requests of the document, in the caller's transaction.
    void ExcluiAutorizacoes(qint64 idDoc, int tipoDoc);

    // --- questions about the logged user
    bool Autorizado(qint64 idDoc, int tipoDoc, const QString& atividade, double valor);
    bool Solicitado(qint64 idDoc, int tipoDoc, const QString& atividade, const TKxDecimal& valor);
    void DocumentosAutorizados(QList<qint64>& lista, int tipoDoc, const QString& atividade);
    void GetDestinatarios(TListaNomeChave& usuarios, TListaNomeChave& celulas, const QString& atividade, int tipoDoc,
                          const QString& documentos);

private:
    TKxConnection* Connection() const;
    qint64 Logado() const;
    qint64 IdAtividadeDe(const QString& atividade) const;
    void PreparaTarefa(const QString& titulo, int destinatario, qint64 idDestinatario, const QString& comentarios);

    // Nil: whatever the default connection is at each call.
    QPointer<TKxConnection> m_connection;
    std::unique_ptr<TGRXMLReader> m_documento;
};

// The program-wide checker, created on first use on the default connection.
TCheckAutorizacao* CheckAutorizacao();
void FreeCheckAutorizacao();
