#pragma once

#include "pedidonota.h"

class TItemNota;
class TNotaLink;

// The columns of TNota's own table in their order (after the header's).
#define KOVA_NOTA_COLUMNS(FIRST, NEXT)                                                                          \
    FIRST(pk_pedidoNota) NEXT(fk_serieNota) NEXT(viaTransport) NEXT(caracEspecie) NEXT(caracPlaca)             \
    NEXT(caracMarca) NEXT(caracNumero) NEXT(caracVolumes) NEXT(dataEmissao) NEXT(horaEmissao) NEXT(razaosocial) \
    NEXT(cnpj_cpf) NEXT(fk_transp) NEXT(Id_Nfe) NEXT(NumeroRecibo) NEXT(NumProtocoloRec)                      \
    NEXT(ProtocoloCancelamento) NEXT(TextoRetorno) NEXT(Chv_NFeOrigem) NEXT(XMLNFe)

// A note (invoice): the order/note header with the note table (series,
// transport, issue date, the party's name and document, electronic-note
// identifiers) and the notes it refers to (child "NotaLink").
class TNota : public TPedidoNota {
    Q_OBJECT
public:
    // Positions of the note table's columns; the key and the carrier repeat
    // the header's columns of the same name.
    enum TColumnNota : int {
        pk_pedidoNotaNota = pedidoNotaUltimaColuna + 1,
        fk_serieNota,
        viaTransport,
        caracEspecie,
        caracPlaca,
        caracMarca,
        caracNumero,
        caracVolumes,
        dataEmissao,
        horaEmissao,
        razaosocial,
        cnpj_cpf,
        fk_transpNota,
        Id_Nfe,
        NumeroRecibo,
        NumProtocoloRec,
        ProtocoloCancelamento,
        TextoRetorno,
        Chv_NFeOrigem,
        // The supplier's NF-e XML a note was read from, as received.
        XMLNFe,
        notaUltimaColuna = XMLNFe
    };

    TNota(QObject* owner, const TClasseItem& classeItem);
    ~TNota() override;

    TItemNota* GetItems() const;
    TNotaLink* GetNotaLinks() const;

    // The status rule's refusal.
    static const QString MsgStatusNaoPermite;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    void CliForChange() override;
    // The document model of the note's series ("55" for NF-e).
    QString ModeloSerie();
};
