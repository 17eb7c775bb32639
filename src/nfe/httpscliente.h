#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class TCertificadoA1;

// One HTTPS request to a fiscal authority (the state's NF-e services, a
// city's NFS-e services): the server's certificate is checked against the CA
// bundle given, the company's A1 goes as client certificate straight from
// memory, TLS 1.2 or later, and an answer past the size limit is dropped
// unread. Transport failures raise naming the authority and the address.
class THttpsCliente final {
public:
    struct TPedido {
        QString Url;
        QList<QByteArray> Cabecalhos;   // "Content-Type: ..." lines
        QByteArray Corpo;
        QString ArquivoCa;              // PEM bundle; required
        int SegundosConexao = 15;
        int SegundosTotal = 60;
        qint64 TamanhoMaximo = 4 * 1024 * 1024;
        // Who answers, as the messages name it ("a SEFAZ", "a prefeitura").
        QString Autoridade;
    };
    struct TResposta {
        long Http = 0;
        QByteArray Corpo;
    };

    THttpsCliente() = delete;

    // The certificate must be loaded.
    static TResposta Post(const TCertificadoA1& certificado, const TPedido& pedido);
};
