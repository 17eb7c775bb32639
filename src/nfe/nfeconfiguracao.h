#pragma once

#include "repositoriocertificados.h"

#include <QString>

// The NF-e settings kept in a row of the commercial preferences
// (FATPREFERENCIA), as the settings screen edits them. Values are stored as
// the columns hold them ("1"/"2" and the like).
struct TNfeConfiguracao {
    QString AmbienteNFe;      // "2" homologation, "1" production (see Homologacao)
    QString TipoDanfe;        // "1" portrait, "2" landscape
    QString PathLogoDanfe;
    QString MsgEmailNFe;
    QString AssuntoNFe;
    QString CopiarEmailDanfe;  // "1" / "0"
    QString VersaoNFe;         // "vm40" / "vm30"
    QString UtilizaDescricaoRedNf;
    QString RelAdicionalDanfe;
    QString CertificadoNfe;  // holder's name of the chosen certificate
    QString SerialCert;      // serial of the MDF-e certificate
    // Kept in the general configuration (one for every company): the PEM
    // bundle of the authorities the tax authority's server must chain to.
    QString ArquivoCaNFe;
    // The city's NFS-e password as typed, for the session company's row;
    // empty keeps the stored one. It is stored encrypted under the
    // installation's key (TCofreSegredos) and never shown back.
    QString SenhaNFSe;

    // Only an explicit "1" sends to production: a company without the
    // setting (a new database, a blank column) works in homologation until an
    // administrator chooses production.
    static bool Homologacao(const QString& ambienteNFe);
    static QString RotuloAmbiente(const QString& ambienteNFe);

    // Raises a refusal when the preference row does not exist.
    static TNfeConfiguracao Carrega(int pkPreferencia);
    // Writes every column, the general configuration's CA bundle and a typed
    // NFS-e password, in one transaction of its own. Moving the company from homologation to
    // production is refused unless the logged user is an administrator.
    void Grava(int pkPreferencia) const;
    // Whether the session company has an NFS-e password stored.
    static bool SenhaNFSeGravada();
    // Whether that password cannot be opened with this installation's key
    // (it must be typed again).
    static bool SenhaNFSeIlegivel();

    // Imports an A1 file (.pfx/.p12) into the user's certificate store, as
    // the store's "Instalar" does (refusals included), and makes it the
    // certificate the company signs its NF-e with (CERTIFICADONFE), where the
    // sending looks for it. The password goes only to the store.
    static TRepositorioCertificados::TInfo InstalaCertificadoNFe(int pkPreferencia, const QString& arquivoPfx,
                                                                 const QString& senha,
                                                                 TRepositorioCertificados repositorio = {});

    // Clears the sending lock, whoever holds it.
    static void LiberaSemaforoEnvio();
};
