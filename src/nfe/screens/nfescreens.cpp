#include "nfescreens.h"

#include "frmconfignfesefaz.h"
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
}
