/*
 * Registers each field-service screen type with the screen registry, and holds the start-up step
 * that creates the maintenance and contract data modules and hooks two services. The first hook is
 * a plain function pointer: service orders take the items of the requisitions served for them
 * through TManOSLocacao. The second is an install call on the processing-order handle.
 */
#include "fieldservicescreens.h"

#include "mantecnicos.h"
#include "manconsequipamentos.h"
#include "mancontratoservico.h"
#include "manequipamento.h"
#include "manliberacaoprecontrato.h"
#include "manmotivocontratoservico.h"
#include "manosatendinterrupmot.h"
#include "manprecliente.h"
#include "manquestionario.h"
#include "manrelcontratoserviconelmoda.h"
#include "mansaidaequipamento.h"
#include "manentradaequipamento.h"
#include "manos.h"
#include "manrelos.h"
#include "manliberacaoospreventiva.h"
#include "mantrocaequipamento.h"
#include "manprefaturamento.h"
#include "manosmanutencaotela.h"
#include "manchamadotecnico.h"

#include "atendimentormhandle.h"
#include "dmcontrat.h"
#include "manoslocacao.h"
#include "dmman.h"
#include "osbeneficiamentohandle.h"
#include "screenregistry.h"

// Adds each screen class to TScreenRegistry by its type, one call per screen, nineteen in all.
void RegisterFieldserviceScreens()
{
    TScreenRegistry::Register<TmanTecnicos>();
    TScreenRegistry::Register<TManOSAtendInterrupMot>();
    TScreenRegistry::Register<TManMotivoContratoServico>();
    TScreenRegistry::Register<TmanQuestionario>();
    TScreenRegistry::Register<TmanEquipamento>();
    TScreenRegistry::Register<TmanConsEquipamentos>();
    TScreenRegistry::Register<TmanSaidaEquipamento>();
    TScreenRegistry::Register<TManContratoServico>();
    TScreenRegistry::Register<TmanEntradaEquipamento>();
    TScreenRegistry::Register<TmanOS>();
    TScreenRegistry::Register<TManRelOS>();
    TScreenRegistry::Register<TManLiberacaoOSPreventiva>();
    TScreenRegistry::Register<TManLiberacaoPreContrato>();
    TScreenRegistry::Register<TManRelContratoServicoNelmoda>();
    TScreenRegistry::Register<TManPreCliente>();
    TScreenRegistry::Register<TmanTrocaEquipamento>();
    TScreenRegistry::Register<TManPreFaturamento>();
    TScreenRegistry::Register<TmanOSManutencao>();
    TScreenRegistry::Register<TmanChamadoTecnico>();
}

// The hook takes the address of TManOSLocacao::GeraItensOS as a plain pointer. That member must
// therefore be static, or otherwise free of an object, and must match the signature of the
// handle's GeraItensOS.
void InstalaManutencao()
{
    // One of each per program, made with the others at start.
    DmMan();
    // Both data-module calls discard their results and are made only for their effect.
    DMContrat();
    // The requisitions served for a service order bring their items into it.
    TAtendimentoRMHandle::GeraItensOS = &TManOSLocacao::GeraItensOS;
    // The notes make and follow the processing service orders.
    TOsBeneficiamentoHandle::Instala();
}
