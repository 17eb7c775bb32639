#pragma once

#include <QDate>
#include <QString>

class TNfe;

// A copy of every authorised NF-e and of its cancellation event, filed in the
// program's data folder by company and month of emission, so that DANFE
// reprints and e-mails need not ask the authority again. No state: class
// operations only. The company is always the session company.
class TRepositorioXmlHandle final {
public:
    TRepositorioXmlHandle() = delete;

    // <data folder>/RepositorioXML/Empresa_<company>/<MMYYYY>, created when missing.
    static QString PastaMes(const QDate& data);
    // Files the XML as <key>-nfe.xml in the month of `emissao`, replacing an
    // earlier file whole (written under a temporary name and renamed).
    static void SalvaXml(const QString& chave, const QString& xml, const QDate& emissao);
    // The filed XML of a note; empty when the note has no key or no file.
    static QString CarregaXml(qint64 pkNota);
    // Copies the cancellation event the web service left in the NF-e XML
    // folder into the month folder; nothing when that file is missing.
    static void CopiaCancelamento(TNfe& nfe, const QDate& emissao);

    // Where the web services leave the authority's event files.
    static QString PastaXmlNFe();
};
