#include "nfsescreens.h"

#include "frmnfeeletronicaconsultannf.h"
#include "frmnfeeletronicaimportnnf.h"
#include "frmnfeeletronicannf.h"
#include "frmnfseabrasf.h"
#include "frmretornonfseabrasf.h"
#include "notasaidafacade.h"
#include "frmnfsecubataonnf.h"
#include "frmnotaeletronicabarueri.h"
#include "frmretornonotaeletronicabarueri.h"
#include "screenregistry.h"

void RegisterNfseScreens()
{
    TScreenRegistry::Register<TfrmNFEEletronicaNNF>();
    TScreenRegistry::Register<TfrmNFEEletronicaImportNNF>();
    TScreenRegistry::Register<TfrmNFEEletronicaConsultaNNF>();
    TScreenRegistry::Register<TFrmNFSeAbrasf>();
    TScreenRegistry::Register<TFrmRetornoNFSeAbrasf>();
    TNotaSaidaFacade::Hooks.EnviaNFSe = &TFrmNFSeAbrasf::EnviaAutomatico;
    TScreenRegistry::Register<TFrmNotaEletronicaBarueri>();
    TScreenRegistry::Register<TFrmRetornoNotaEletronicaBarueri>();
    TScreenRegistry::Register<TFrmNFSeCubataoNNF>();
}
