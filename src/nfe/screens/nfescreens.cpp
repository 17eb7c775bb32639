#include "nfescreens.h"

#include "frmbrowsernfe.h"
#include "frmcancelarnfseabrasf.h"
#include "frmcce.h"
#include "frmmdfe.h"
#include "frmmanifesto.h"
#include "frmconfignfesefaz.h"
#include "frmenviaxmlnfesefaz.h"
#include "frmimprimedanfe.h"
#include "frminfonfesped.h"
#include "frmnotasaidaconsultanfe.h"
#include "frmocorrenciacartacorrecao.h"
#include "frmtresvelnfe.h"
#include "frmenvianfesped.h"
#include "frmretornonfesped.h"
#include "frminutilizarnfesefaz.h"
#include "frmselectcertificate.h"
#include "screenregistry.h"

#include "certificadoa1.h"
#include "eventodestinatario.h"
#include "kxexception.h"
#include "manifestohandle.h"
#include "nfewebservice.h"

namespace nfescreens {

// The recipient's events of other screens go out as the manifest screen's do.
QString EnviaEventoDestinatario(const QString& chave, const QString& evento, const QString& justificativa)
{
    const QHash<QString, int> eventos{{QStringLiteral("210200"), TManifestoHandle::Confirmacao},
                                      {QStringLiteral("210210"), TManifestoHandle::Ciencia},
                                      {QStringLiteral("210220"), TManifestoHandle::Desconhecimento},
                                      {QStringLiteral("210240"), TManifestoHandle::NaoRealizada}};
    if (!eventos.contains(evento))
        throw EKxError(QStringLiteral("-Evento %1 não é uma manifestação do destinatário.").arg(evento));
    std::unique_ptr<TCertificadoA1> certificado;
    std::unique_ptr<TNfeWebService> servico = TFrmManifesto::CriaServico(certificado);
    const TNfeResposta resposta =
        TManifestoHandle::EnviaManifesto(*servico, chave, eventos.value(evento), justificativa);
    if (resposta.Eventos.isEmpty())
        return resposta.cStat + QStringLiteral(" - ") + resposta.xMotivo;
    const TNfeEventoRetorno& retorno = resposta.Eventos.first();
    QString texto = retorno.cStat + QStringLiteral(" - ") + retorno.xMotivo;
    if (!retorno.nProt.isEmpty())
        texto += QStringLiteral("\r\nProtocolo: ") + retorno.nProt;
    return texto;
}

} // namespace nfescreens

void RegisterNfeScreens()
{
    TEventoDestinatario::Envia = nfescreens::EnviaEventoDestinatario;
    TScreenRegistry::Register<TFrmConfigNFeSefaz>();
    TScreenRegistry::Register<TfrmSelectCertificate>();
    TScreenRegistry::Register<TFrmInutilizarNFeSefaz>();
    TScreenRegistry::Register<TFrmEnviaNfeSped>();
    TScreenRegistry::Register<TFrmRetornoNfeSped>();
    TScreenRegistry::Register<TFrmImprimeDanfe>();
    TScreenRegistry::Register<TFrmEnviaXmlNfeSefaz>();
    TScreenRegistry::Register<TFrmTresvelNFe>();
    TScreenRegistry::Register<TFrmOcorrenciaCartaCorrecao>();
    TScreenRegistry::Register<TFrmCCe>();
    TScreenRegistry::Register<TFrmInfoNFeSped>();
    TScreenRegistry::Register<TFrmBrowserNFe>();
    TScreenRegistry::Register<TFrmNotaSaidaConsultaNFE>();
    TScreenRegistry::Register<TFrmCancelarNFSeAbrasf>();
    TScreenRegistry::Register<TFrmMDFe>();
    TScreenRegistry::Register<TFrmManifesto>();
}
