#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QWidget;
class TCertificadoA1;
struct TNfeConfiguracaoWs;

// What the note screens call to send a note's NF-e, fetch its return and
// preview its DANFE.

// The sending screen for this one note, modal; nothing shows when another
// workstation holds the sending lock (its holder is told).
void ExecutaEnvioNFe(qint64 pkNota);
// The return screen for this one note, modal.
void ExecutaRetornoNFe(qint64 pkNota);
// The DANFE of the note built as it would be sent, shown in a preview; nothing
// is stored and no sending lock is needed.
void VisualizaDanfeNFe(qint64 pkNota);

// How the NF-e screens reach the authority and ask the user for a date; the
// defaults use the session company's settings and certificate. Tests put the
// loopback authority and scripted answers here.
struct TNfeTelasSefaz {
    static std::function<TNfeConfiguracaoWs()> Configuracao;
    static std::function<void(TCertificadoA1& certificado)> AbreCertificado;
    // The input box captioned and prompted "Emissao", offering today; false when cancelled.
    static std::function<bool(QWidget* parent, QString* texto)> PedeEmissao;

    // A typed emission date (dd/mm/aaaa); raises a refusal naming the text
    // when it is not a date.
    static QDate LeData(const QString& texto);
};
