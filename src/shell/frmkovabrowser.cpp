#include "frmkovabrowser.h"

#include "kxexception.h"

#include <QDesktopServices>
#include <QUrlQuery>

const QString TFrmKovaBrowser::EnderecoHelpDesk = QStringLiteral("https://suporte.kova-erp.com.br");

std::function<bool(const QUrl& url)> TFrmKovaBrowser::AbreUrl;

void TFrmKovaBrowser::Navegar(const QString& endereco)
{
    const QString texto = endereco.trimmed();
    if (texto.isEmpty())
        throw EKxError(QStringLiteral("-Endereço da página não informado."));
    const QUrl url = QUrl::fromUserInput(texto);
    // Anything else (a local file, another program's scheme) would be run by
    // whatever the desktop associates with it.
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
        throw EKxError(QStringLiteral("-Endereço de página inválido: %1").arg(texto));
    const bool aberto = AbreUrl ? AbreUrl(url) : QDesktopServices::openUrl(url);
    if (!aberto)
        throw EKxError(QStringLiteral("Não foi possível abrir o navegador na página %1.")
                           .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
}

QUrl TFrmKovaBrowser::EnderecoOsWeb(const QString& kovaWeb, const QString& cnpj, const QString& login)
{
    const QString base = kovaWeb.trimmed();
    if (base.isEmpty())
        throw EKxError(QStringLiteral("-O endereço do Kova Web não está configurado (\"KovaWeb\" na seção \"GERAL\" "
                                      "do kova.ini)."));
    QUrl url = QUrl::fromUserInput(base);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("cnpj"), cnpj.trimmed());
    query.addQueryItem(QStringLiteral("user"), login.trimmed());
    query.addQueryItem(QStringLiteral("frm"), QStringLiteral("osti"));
    url.setQuery(query);
    return url;
}
