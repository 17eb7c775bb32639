#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A city's answer to a sent lote, read with the XML parser whatever envelope
// it came in (SOAP 1.1 or 1.2, the answer as XML or as escaped text inside
// the operation's result): the lote's protocol, the messages, and the
// service e-invoices issued at once by a synchronous send.
struct TNFSeResposta {
    enum TSituacao { srRecusada, srAceita, srEmProcessamento, srEmitida };

    struct TNota {
        QString Numero;
        QString CodigoVerificacao;
        QString DataEmissao;    // as the city wrote it
        QString Competencia;    // the second date the city gives, as written
        QByteArray Xml;         // the issued note's element (CompNfse, else Nfse)
    };

    TSituacao Situacao = srRecusada;
    QString Protocolo;
    // Each message as "code-text", with " (correction)" when the city gives one.
    QStringList Mensagens;
    QList<TNota> Notas;
    QByteArray Xml;             // the answer as received

    QString Mensagem() const { return Mensagens.join(QStringLiteral("; ")); }
    // The first issued note that carries a number; nullptr when none does.
    const TNota* PrimeiraNotaNumerada() const;

    // Raises "XML de retorno vazio." for an empty answer and a refusal for
    // one that is not XML.
    static TNFSeResposta Le(const QByteArray& resposta);
};
