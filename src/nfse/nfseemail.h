#pragma once

#include "kxvalues.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The message that takes an issued NFS-e to its client: subject and body.
class TNFSeEmail final {
public:
    TNFSeEmail() = delete;

    struct TDados {
        QString NumeroNfe;
        QString CodigoVerificacao;
        TKxDecimal TotalGeral;
        QString NomeEmpresa;
        QString Cnpj;
        QString Ccm;          // the company's municipal registration; empty: no link paragraph
        QString Link;         // the printable note's address, markers already replaced
        QString Portal;       // the city's NFS-e portal; empty: that line is left out
    };

    static const QString Assunto;    // "Nota Fiscal Eletrônica (NFS-e)"

    // One message as the program's mail sender takes it.
    struct TMensagem {
        QString Para;
        QString Assunto;
        QString Corpo;
        QString Anexo;   // a file name; empty: none
        QString Copia;   // empty: no copy
        bool CopiaUsuario = false;  // the logged user's own address in copy too
        bool Formatada = false;     // HTML in the signature template, with read receipt
    };
    // The mail sender (installed by the screens library over the program's
    // mailer, with the logged user's account); unset, sending is refused.
    static std::function<void(const TMensagem&)> Remetente;

    // One issued note of the list.
    struct TNota {
        QString Numero;       // the RPS's
        QString NumeroNfe;
        QString CodigoVerificacao;
        QString Email;        // the client's
        QString Nome;         // the client's
        QByteArray Xml;
        TKxDecimal TotalGeral;
    };

    // The printable note's address pattern: "LinkNFEletronica" of the general
    // configuration, else the company's own, else the São Paulo print page
    // on the installation's host ("CONSULTAS"); empty when none is set.
    static QString ModeloLink();
    // The note as PDF in the temporary folder, mailed to its client (with a
    // copy to `copia` when given) and the file removed whatever happens. A
    // client without e-mail is skipped: false, and `motivo` says so.
    static bool Envia(const TNota& nota, const QString& modeloLink, const QString& copia, QString* motivo = nullptr);
    // "DiretorioTemporarioPadrao", else the system's temporary folder.
    static QString PastaTemporaria();
    // The file `nome` + ".pdf" in that folder; of the name only letters,
    // digits, "-" and "_" are kept (`padrao` when none is left), so that it
    // never leaves the folder.
    static QString ArquivoTemporario(const QString& nome, const QString& padrao);

    // Lines separated by CR LF.
    static QString Corpo(const TDados& dados);
    // The value as plain text: decimal comma, no thousands, only the
    // decimals needed ("150,5", "300").
    static QString Valor(const TKxDecimal& valor);
};
