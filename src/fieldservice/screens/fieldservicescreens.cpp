#include "fieldservicescreens.h"

#include "mantecnicos.h"
#include "manconsequipamentos.h"
#include "mancontratoservico.h"
#include "manequipamento.h"
#include "manmotivocontratoservico.h"
#include "manosatendinterrupmot.h"
#include "manquestionario.h"
#include "mansaidaequipamento.h"
#include "manentradaequipamento.h"
#include "manprefaturamento.h"

#include "dmcontrat.h"
#include "dmman.h"
#include "screenregistry.h"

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
    TScreenRegistry::Register<TManPreFaturamento>();
}

void InstalaManutencao()
{
    // One of each per program, made with the others at start.
    DmMan();
    DMContrat();
}
