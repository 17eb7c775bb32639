#pragma once

#include "business.h"
#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The municipal service e-invoice of an outgoing note (table
// NOTAELETRONICA): the RPS sent and what the city returned for it.
class TNotaEletronica : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_notaeletronica = 1,
        fk_pedidonota,
        fk_cooperador_envio,
        fk_cooperador_retorno,
        dtemissaonfe,
        hremissaonfe,
        codverificacao,
        dtvenctoimposto,
        vlrcredito,
        vlrisslido,
        issretido,
        cancelado,
        dtleitura,
        hrleitura,
        dttransmissao,
        hrtransmissao,
        numeronfe,
        ProtocoloLote,
    };

    Q_INVOKABLE explicit TNotaEletronica(QObject* owner = nullptr);
    ~TNotaEletronica() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// The service e-invoice of outgoing notes: the query of the status screen,
// the link to the city's printable invoice and the invoice number in the
// city's answer.
class TNFEEletronicaConsultaDAO final {
public:
    TNFEEletronicaConsultaDAO() = delete;

    // The company's notes with their service e-invoice; an empty number or
    // series and an invalid date leave that filter out. Every value is bound.
    static TSqlComando SqlNotaEletronica(int empresa, const QString& numero, const QString& serie, const QDate& de,
                                         const QDate& ate);

    // The printable invoice's address: `modelo` (the general setting, else
    // the company's, else the default page) with every @CCM, @NF and @COD replaced.
    static QString Link(const QString& modelo, const QString& ccm, const QString& numeroNfe, const QString& codigo);
    static QString LinkPadrao();

    // The invoice number in the city's answer (the first element of local
    // name "Numero", whatever its prefix); empty when none or not XML.
    static QString NumeroNFSe(const QByteArray& xml);
    // The invoice number in the city's answer kept with the note; empty
    // when the note has none.
    static QString NumeroNFSeDaNota(qint64 pedidoNota);
};
