// The web services as the session company reaches them: kept apart so that the
// transport itself knows nothing of sessions and companies.
#include "nfewebservice.h"

#include "certificadoa1.h"
#include "nfeconfiguracao.h"
#include "repositoriocertificados.h"
#include "repositorioxmlhandle.h"

#include "config.h"
#include "empresa.h"
#include "kxexception.h"
#include "runtimesession.h"
#include "session.h"

#include <QFileInfo>

// Empty until some caller assigns it; ConfiguracaoDaSessao tests it before calling, so while it is
// unset the settings come back exactly as read.
std::function<void(TNfeConfiguracaoWs&)> TNfeWebService::AjusteSessao;

TNfeConfiguracaoWs TNfeWebService::ConfiguracaoDaSessao()
{
    TSession* sessao = RunTimeSession()->GetSession();
    TEmpresa* empresa = sessao->GetEmpresa();
    // The NF-e settings are those of the preference row the session company points to
    // (Fk_Preferencia), so companies sharing a preference share environment and certificate
    // choice.
    const TNfeConfiguracao nfe = TNfeConfiguracao::Carrega(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia));
    TNfeConfiguracaoWs configuracao;
    configuracao.Uf = empresa->GetFieldAsString(TEmpresa::fk_uf);
    configuracao.Homologacao = TNfeConfiguracao::Homologacao(nfe.AmbienteNFe);
    configuracao.ArquivoCa = sessao->GetConfig()->GetValue(QStringLiteral("ArquivoCaNFe")).toString().trimmed();
    // A blank or whitespace-only setting falls back to the system bundle; when no system bundle is
    // found either, ArquivoCa stays empty.
    if (configuracao.ArquivoCa.isEmpty())
        configuracao.ArquivoCa = ArquivoCaDoSistema();
    configuracao.PastaXml = TRepositorioXmlHandle::PastaXmlNFe();
    // Runs last, after every field including the CA fallback is filled, so the adjustment can
    // override any of them.
    if (AjusteSessao)
        AjusteSessao(configuracao);
    return configuracao;
}

QString TNfeWebService::ArquivoCaDoSistema(const QStringList& candidatos)
{
    static const QStringList padrao = {
        QStringLiteral("/etc/ssl/certs/ca-certificates.crt"),  // Debian, Ubuntu
        QStringLiteral("/etc/pki/tls/certs/ca-bundle.crt"),   // Fedora, RHEL
        QStringLiteral("/etc/ssl/ca-bundle.pem"),             // openSUSE
        QStringLiteral("/etc/ssl/cert.pem"),                  // Alpine
    };
    // An empty list means the defaults; candidates are tried in order and the first that passes
    // wins, so their order is their priority.
    for (const QString& arquivo : candidatos.isEmpty() ? padrao : candidatos) {
        const QFileInfo info(arquivo);
        // The size test rejects a zero-length file, which would exist and be readable yet hold no
        // authorities.
        if (info.isFile() && info.isReadable() && info.size() > 0)
            return arquivo;
    }
    return {};
}

void TNfeWebService::AbreCertificadoDaSessao(TCertificadoA1& certificado)
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    const TNfeConfiguracao nfe = TNfeConfiguracao::Carrega(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia));
    // A name of only spaces counts as none, and the error is raised before the certificate store
    // is opened.
    if (nfe.CertificadoNfe.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Nenhum certificado digital foi escolhido nas configurações da NF-e."));
    TRepositorioCertificados().Abre(nfe.CertificadoNfe, certificado);
}
