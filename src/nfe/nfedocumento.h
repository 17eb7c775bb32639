#pragma once

#include "nfeleiaute.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

// Our in-memory NF-e: the builder sets fields by their layout names
// ("vBC_N15", "infCpl_Z03") as text, inside the note, its items and the
// repeated parts ("NREF", "DUP", "YA", "UB"); posting the note writes the XML.
// Names outside the layout are refused with their name, so a typo in the
// builder fails loudly instead of losing a value.
class TNfeDocumento final {
public:
    struct TValor {
        QString Texto;
        bool Forcado = false;  // written as an empty tag when the text is empty
    };
    using TValores = QHash<const TNfeCampo*, TValor>;
    struct TParte {
        QString Grupo;
        TValores Valores;
    };
    // The note itself or one item: its own fields and its repeated parts, in
    // the order they were posted.
    struct TRegistro {
        TValores Valores;
        QVector<TParte> Partes;
    };

    TNfeDocumento();

    // Empties everything, the last XML included.
    void Limpa();
    void IniciaNota();
    // Writes the XML of the note into LoteNFe and returns it; raises, naming
    // the field or group, when the note cannot be written.
    QByteArray GravaNota();
    void IniciaItem();
    void GravaItem();
    void IniciaParte(const QString& grupo);
    void GravaParte(const QString& grupo);
    void IniciaDuplicata() { IniciaParte(QStringLiteral("DUP")); }
    void GravaDuplicata() { GravaParte(QStringLiteral("DUP")); }

    // The field of that name in whatever is open: the part when the field
    // belongs to its group, else the item when it is an item's field, else the note.
    void SetCampo(const QString& nome, const QString& texto);
    QString Campo(const QString& nome) const;
    void ForcaTag(const QString& nome, bool forcado = true);

    // The XML of the last posted note (empty before a post or after a failed one).
    const QByteArray& LoteNFe() const { return m_lote; }

    const TRegistro& Nota() const { return m_nota; }
    const QVector<TRegistro>& Itens() const { return m_itens; }

    // Element path of a repeated part ("DUP" is "cobr/dup"); empty for an unknown group.
    static QByteArray CaminhoDaParte(const QString& grupo);

private:
    TValores* Destino(const TNfeCampo& campo);

    bool m_notaAberta = false;
    bool m_itemAberto = false;
    TRegistro m_nota;
    QVector<TRegistro> m_itens;
    TRegistro m_item;
    bool m_parteAberta = false;
    TParte m_parte;
    bool m_parteDoItem = false;
    QByteArray m_lote;
};
