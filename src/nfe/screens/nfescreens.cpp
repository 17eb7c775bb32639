#include "nfescreens.h"

#include "frmconfignfesefaz.h"
#include "frminutilizarnfesefaz.h"
#include "frmselectcertificate.h"
#include "screenregistry.h"

void RegisterNfeScreens()
{
    TScreenRegistry::Register<TFrmConfigNFeSefaz>();
    TScreenRegistry::Register<TfrmSelectCertificate>();
    TScreenRegistry::Register<TFrmInutilizarNFeSefaz>();
}
