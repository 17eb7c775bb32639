#pragma once

#include <QDate>
#include <QString>

// The statements of the shipping manifests: the searches of the manifest
// screen and the manifests of a departure period.
class TRomaneioDAO final {
public:
    TRomaneioDAO() = delete;
    // The manifests (not the collection orders) for the search page.
    static QString SqlPesquisaRomaneios();
    // The collection orders for the search page.
    static QString SqlPesquisaColetas();
    // The outgoing notes a manifest of the carrier may take: in status 2,
    // carried by it and in no manifest yet.
    static QString SqlNotasDisponiveis(qint64 transportadora);
    // The same search narrowed to one note: a row when the note may join.
    static QString SqlNotaDisponivel(qint64 transportadora, qint64 nota);
    // The condition on PEDIDONOTA of the notes the manifest's code field
    // accepts: those the search offers, and the manifest's own.
    static QString CondicaoNotaAceita(qint64 transportadora, qint64 romaneio);
    // The manifests that left between the two dates.
    static QString SqlRomaneiosPeriodo(const QDate& inicial, const QDate& final);

    // The printout's company header.
    static QString SqlEmpresa(qint64 empresa);
    // The parties of the manifest's notes, with the note's delivery address
    // and the party's default contact.
    static QString SqlClientesRomaneio(qint64 romaneio);
    // One row per item of each note of the manifest.
    static QString SqlProdutosRomaneio(qint64 romaneio);
    // The carrier with its own default address and the departure's data; no
    // row for a manifest without notes.
    static QString SqlTransportadoraRomaneio(qint64 romaneio);
};
