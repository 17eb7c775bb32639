#pragma once

#include <QDate>
#include <QString>
#include <QUrl>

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

// The DANFE printing screen for this one note, modal, on its list with the
// note selected ("Imprimir DANFE" of the note screens).
void ImprimeDanfeNota(qint64 pkNota, const QDate& emissao);
// The NF-e information screen of the note, modal; the flag is carried and not used.
void ExecutaInfoNFe(qint64 pkNota, bool flag);
// The correction letters of the note, modal ("Carta Correção - CC-e").
void ExecutaCCe(qint64 pkNota);
// The service e-invoice of an outgoing note, modal ("Nota Fiscal Eletrônica").
void ExecutaConsultaNotaEletronica(const QString& numero, const QString& serie, qint64 pkNota);
// The MDF-e screen, modal, on the note's manifest: the one that already
// carries it, or a new one filled from it ("MDF-e (Transporte)").
void ExecutaMDFeNota(qint64 pkNota);
// "Cancelar NFS-e" of an outgoing note, modal.
void ExecutaCancelarNFSe(qint64 pkNota);

// How the NF-e screens reach the authority and ask the user for a date; the
// defaults use the session company's settings and certificate. Tests put the
// loopback authority and scripted answers here.
struct TNfeTelasSefaz {
    static std::function<TNfeConfiguracaoWs()> Configuracao;
    static std::function<void(TCertificadoA1& certificado)> AbreCertificado;
    // The input box captioned and prompted "Emissao", offering today; false when cancelled.
    static std::function<bool(QWidget* parent, QString* texto)> PedeEmissao;
    // A folder chosen by the user (empty when cancelled), and a page, file or
    // folder handed to the desktop.
    static std::function<QString(QWidget* parent, const QString& titulo)> EscolhePasta;
    static std::function<void(const QUrl& endereco)> AbreUrl;
    // Save and open dialogs: the chosen file, empty when cancelled.
    static std::function<QString(QWidget* parent, const QString& proposto, const QString& filtro)> SalvaArquivo;
    static std::function<QString(QWidget* parent, const QString& filtro)> AbreArquivo;

    // A typed emission date (dd/mm/aaaa); raises a refusal naming the text
    // when it is not a date.
    static QDate LeData(const QString& texto);
};
