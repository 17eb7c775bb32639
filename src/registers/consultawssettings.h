#pragma once

#include <QString>

#include <functional>

// Addresses of the outside look-up services (postal codes and the company
// registry), kept in "kova.ini", section "CONSULTAS". Both are empty until an
// administrator sets them; a look-up without its address says the service is
// not configured. Only https addresses are used.
class TConsultaWsSettings final {
public:
    // Where the values come from (the program's "kova.ini", installed by the
    // screens library at start); unset, every address is empty.
    static std::function<QString(const QString& key)> Source;

    // Base address of the postal-code service; its page "web_cep.php" is added.
    static QString EnderecoCep();
    // Base address of the company-registry service; "/v1/cnpj/" + CNPJ is added.
    static QString EnderecoCnpj();

    static const QString Secao;     // "CONSULTAS"
    static const QString ChaveCep;  // "CepWebService"
    static const QString ChaveCnpj; // "CnpjWebService"

    // Base address of the gateway that registers bank slips on line; its
    // pages "/cob/index.php?" and "/cob/itau.php?" are added.
    static QString EnderecoRegistroBoleto();
    static const QString ChaveRegistroBoleto; // "RegistroBoletoWebService"

    // Host of the daily euro exchange-rate feed; its fixed path is added.
    static QString EnderecoCambio();
    static const QString ChaveCambio; // "CambioWebService"
    // Base address of the pages of the monthly economic indices; each page
    // is the index code in lower case + ".htm".
    static QString EnderecoIndices();
    static const QString ChaveIndices; // "IndicesWebService"

    // Base address of the São Paulo city's NFS-e pages; the print page's path
    // and query are added. Empty: slip e-mails carry no link of that city.
    static QString EnderecoNFSeSaoPaulo();
    static const QString ChaveNFSeSaoPaulo; // "NFSeSaoPauloWebService"
    // The city's NFS-e portal, quoted in the NFS-e e-mails; empty: that line
    // is left out.
    static QString EnderecoPortalNFSe();
    static const QString ChavePortalNFSe; // "NFSePortal"
};
