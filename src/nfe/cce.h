#pragma once

#include "business.h"

// A correction letter of an authorised NF-e (table CCE): the text the clerk
// typed, its place in the note's sequence of letters, and what the authority
// answered. The sequence is taken when the letter is first saved, inside the
// save's own transaction, from the note's highest letter: letters made one
// after the other in one sitting never share a number.
class TCCe : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_CCe = 1,
        Fk_PedidoNota,
        Seq,
        Mensagem,
        DataHora,
        Xml,
        IdEvento,
        Situacao,
    };

    // The authority allows this many letters for one note.
    static constexpr int MaximoCartas = 20;

    Q_INVOKABLE explicit TCCe(QObject* owner = nullptr);
    ~TCCe() override;

    // The note's highest sequence + 1, read in the caller's transaction.
    static int ProximaSequencia(qint64 pkNota);
    // A letter whose event is registered is never sent again.
    bool Registrada();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
