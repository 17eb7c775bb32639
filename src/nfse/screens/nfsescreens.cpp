#include "nfsescreens.h"

#include "frmnfeeletronicaconsultannf.h"
#include "frmnfeeletronicaimportnnf.h"
#include "frmnfeeletronicannf.h"
#include "screenregistry.h"

void RegisterNfseScreens()
{
    TScreenRegistry::Register<TfrmNFEEletronicaNNF>();
    TScreenRegistry::Register<TfrmNFEEletronicaImportNNF>();
    TScreenRegistry::Register<TfrmNFEEletronicaConsultaNNF>();
}
