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

void RegisterNfeScreens()
{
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
