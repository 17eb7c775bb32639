#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The web pages the program opens (the help-desk portal, the web service-order
// system, the tax authority's pages) go to the desktop's own browser: there is
// no browser inside the program. Only http and https addresses are opened.
class TFrmKovaBrowser final {
public:
    // Opens the address in the desktop's browser. A blank address or one of
    // another kind is refused; a browser that cannot be started is an error.
    static void Navegar(const QString& endereco);

    // The web service-order system's address ("KovaWeb" of "kova.ini") with
    // the session company's CNPJ and the user's login. The user's password is
    // never put into an address: the web system asks for it itself.
    static QUrl EnderecoOsWeb(const QString& kovaWeb, const QString& cnpj, const QString& login);

    // The maker's help-desk portal.
    static const QString EnderecoHelpDesk;

    // Where the addresses go; tests put a recorder in its place. Nil: the
    // desktop's browser.
    static std::function<bool(const QUrl& url)> AbreUrl;
};
