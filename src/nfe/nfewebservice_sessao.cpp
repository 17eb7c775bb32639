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

std::function<void(TNfeConfiguracaoWs&)> TNfeWebService::AjusteSessao;

TNfeConfiguracaoWs TNfeWebService::ConfiguracaoDaSessao()
{
    TSession* sessao = RunTimeSession()->GetSession();
    TEmpresa* empresa = sessao->GetEmpresa();
    const TNfeConfiguracao nfe = TNfeConfiguracao::Carrega(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia));
    TNfeConfiguracaoWs configuracao;
    configuracao.Uf = empresa->GetFieldAsString(TEmpresa::fk_uf);
    configuracao.Homologacao = TNfeConfiguracao::Homologacao(nfe.AmbienteNFe);
    configuracao.ArquivoCa = sessao->GetConfig()->GetValue(QStringLiteral("ArquivoCaNFe")).toString().trimmed();
    configuracao.PastaXml = TRepositorioXmlHandle::PastaXmlNFe();
    if (AjusteSessao)
        AjusteSessao(configuracao);
    return configuracao;
}

void TNfeWebService::AbreCertificadoDaSessao(TCertificadoA1& certificado)
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    const TNfeConfiguracao nfe = TNfeConfiguracao::Carrega(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia));
    if (nfe.CertificadoNfe.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Nenhum certificado digital foi escolhido nas configurações da NF-e."));
    TRepositorioCertificados().Abre(nfe.CertificadoNfe, certificado);
}
