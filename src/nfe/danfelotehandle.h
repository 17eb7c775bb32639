#pragma once

#include "kxvalues.h"

#include <QByteArray>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

class TDanfe;
class TKxDataSet;

// One authorised note of the DANFE and XML lists (the row of the authorised
// notes' query).
struct TDanfeNota {
    qint64 PkNota = 0;
    QString Numero;
    qint64 PkCliFor = 0;
    QString Nome;
    qint64 FkTransp = 0;
    QString IdNfe;
    QString Protocolo;
    QByteArray Xml;          // as stored with the note's NF-e record
    QString Cancel;          // the cancelling protocol, "0" when none
    QString Contingencia;
    QDate Emissao;
    TKxDecimal Total;
    int Parcelas = 0;

    bool Cancelada() const;
    // The current row of the list.
    static TDanfeNota DaLista(TKxDataSet* lista);
};

// The settings the DANFE printing and e-mail read, from the session
// company's commercial preferences and the general configuration.
struct TDanfeOpcoes {
    QString TipoDanfe;            // "1" portrait, else landscape
    QString PathLogoDanfe;
    QString MsgEmailNFe;
    QString AssuntoNFe;
    bool CopiarEmailDanfe = false;
    bool AnexarBoletos = false;
    QString RelAdicionalDanfe;
    QString PastaTemporaria;      // DiretorioTemporarioPadrao; empty = the system's temporary folder
    int Empresa = 0;

    static TDanfeOpcoes DaSessao();
};

// What the DANFE printing, the batch e-mail and the XML export share. The
// note's XML is never edited: what the authority signed is what is drawn,
// attached and saved.
class TDanfeLoteHandle final {
public:
    TDanfeLoteHandle() = delete;

    // Characters 2 to 6 of the note number (765432 gives 65432, 12 gives 2).
    static QString NomeLote(const QString& numero);
    // The nine-digit note number inside the access key (characters 26 to 34).
    static QString NumeroCurto(const QString& chave);

    // The XML the repository filed for the note; the stored one when none.
    static QByteArray XmlDaNota(const TDanfeNota& nota);
    // Loads the note's XML into the DANFE with its orientation and logo, and
    // the phrase across it: "SEM VALOR FISCAL" for a test note; a voided note
    // carries "NF-E CANCELADA" (production) or "SEM VALOR FISCAL / NF-E
    // CANCELADA" (test) whatever its environment.
    static void Prepara(TDanfe& danfe, const TDanfeNota& nota, const TDanfeOpcoes& opcoes);
    // The environment written in the XML (tpAmb), empty when absent.
    static QString Ambiente(const QByteArray& xml);
    static bool EmContingenciaScan(const QByteArray& xml);

    // The bank slips of the note the slip sender left in the company's
    // temporary folder (number + instalment in two digits + ".pdf"), those present.
    static QStringList Boletos(const TDanfeNota& nota, const TDanfeOpcoes& opcoes);
    // The cancellation event the web service left for the note; empty when none.
    static QString ArquivoCancelamento(const TDanfeNota& nota);
    // <NomeCliente>, <NumeroNF>, <ChaveNFe>, <DtEmissao>, <ValorTotalNF>, in any letter case.
    static QString SubstituiTags(const QString& texto, const TDanfeNota& nota);

    // The user's mail port as a number; a refusal unless it is 1 to 65535.
    static int PortaEmail(const QString& texto);

    // The folder where the files of one run go; the system's when none.
    static QString PastaTemporaria(const TDanfeOpcoes& opcoes);
    // The extra report of the preferences as a PDF for the note, in that
    // folder: the report's file name without its ".kr" + "_" + the note's
    // number + ".pdf". "" (nothing made) when no report is named or the
    // report host builds none of that name.
    static QString RelatorioAdicional(const TDanfeOpcoes& opcoes, const TDanfeNota& nota, const QString& pasta);
};

// Writes the files of one run into a folder. A name that an earlier note of
// the same run already wrote (two series with the same number) is never
// written again: the second note is reported as a failure.
class TGravacaoArquivos final {
public:
    explicit TGravacaoArquivos(const QString& pasta) : m_pasta(pasta) {}
    // Writes the content under a temporary name and renames it; false (and
    // nothing written) when the run already wrote that name. Raises when the
    // file cannot be written.
    bool Grava(const QString& nome, const QByteArray& conteudo);
    // Copies a file in, under the same rule.
    bool Copia(const QString& origem, const QString& nome);
    QString Caminho(const QString& nome) const;
    bool JaGravado(const QString& nome) const;

private:
    QString m_pasta;
    QSet<QString> m_gravados;
};

// Saves the XML of notes into a folder ("Salvar em Arquivo"): the note as
// "S_NFe"/"E_NFe" + number, its correction letters and its cancellation
// event. Returns the log lines.
class TExportaXmlNfe final {
public:
    explicit TExportaXmlNfe(const QString& pasta) : m_arquivos(pasta) {}
    // False when the note's file name was already written in this run.
    bool Exporta(const TDanfeNota& nota, QStringList* log);

private:
    TGravacaoArquivos m_arquivos;
};
