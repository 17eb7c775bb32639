/*
 * Puts the workflow screens into the screen registry and installs the authorisation screens, in
 * this fixed order, each time it is called.
 */
#include "workflowscreens.h"

#include "autorizacaotelas.h"
#include "frmocorrenciatipo.h"
#include "frmwfprocesso.h"
#include "mancelulamanager.h"
#include "manocorrenciamap.h"

#include "screenregistry.h"
#include "frmcategoriatarefa.h"

void RegisterWorkflowScreens()
{
    TScreenRegistry::Register<TmanCelulaManager>();
    TScreenRegistry::Register<TFrmOcorrenciaTipo>();
    TScreenRegistry::Register<TFrmWfProcesso>();
    TScreenRegistry::Register<TmanOcorrenciaMap>();
    TAutorizacaoTelas::Instala();
    TScreenRegistry::Register<TFrmCategoriaTarefa>();
}
