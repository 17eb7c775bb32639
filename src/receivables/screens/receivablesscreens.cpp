#include "receivablesscreens.h"

#include "frmaprovacaotitulos.h"
#include "frmcontrolechequeterceiro.h"
#include "frmgestaoorcamento.h"
#include "frmcpagchequeterceiro.h"
#include "frmcrecchequeterceiro.h"
#include "frmrelatoriotitulosporconsultora.h"
#include "frmregistroonlineboletos.h"
#include "frmenviacobrancalis.h"
#include "frmcobrancaemail.h"
#include "manconsdesprecfixas.h"
#include "mancrec.h"
#include "screenregistry.h"

void RegisterReceivablesScreens()
{
    TScreenRegistry::Register<TmanCRec>();
    TScreenRegistry::Register<TFrmCRecChequeTerceiro>();
    TScreenRegistry::Register<TFrmCPagChequeTerceiro>();
    TScreenRegistry::Register<TFrmControleChequeTerceiro>();
    TScreenRegistry::Register<TFrmRelatorioTitulosPorConsultora>();
    TScreenRegistry::Register<TFrmRegistroOnLineBoletos>();
    TScreenRegistry::Register<TFrmEnviaCobrancaLis>();
    TScreenRegistry::Register<TFrmCobrancaEmail>();
    TScreenRegistry::Register<TFrmAprovacaoTitulos>();
    TScreenRegistry::Register<TFrmGestaoOrcamento>();
    TScreenRegistry::Register<TmanConsDespRecFixas>();
}
