#pragma once

// Every area's screens and services, put in place before the shell builds its
// actions from them. The program and the start-up benchmark both start here, so
// that what the benchmark measures is what a user's start pays.
#include "bankfiles.h"
#include "bankfilesscreens.h"
#include "compras.h"
#include "contractsscreens.h"
#include "faturamento.h"
#include "fieldservicescreens.h"
#include "financescreens.h"
#include "fiscalbooksscreens.h"
#include "integrationscreens.h"
#include "invoicingscreens.h"
#include "nfescreens.h"
#include "nfsescreens.h"
#include "payablesscreens.h"
#include "printingscreens.h"
#include "purchasingscreens.h"
#include "receivablesscreens.h"
#include "reportsscreens.h"
#include "registersscreens.h"
#include "salesscreens.h"
#include "stockscreens.h"
#include "taxscreens.h"
#include "vendas.h"
#include "workflowscreens.h"

inline void KovaRegistraAreas()
{
    RegisterWorkflowScreens();
    RegisterRegistersScreens();
    RegisterTaxScreens();
    RegisterStockScreens();
    RegisterFinanceScreens();
    RegisterReceivablesScreens();
    RegisterPayablesScreens();
    RegisterPrintingScreens();
    RegisterNfeScreens();
    RegisterSalesScreens();
    RegisterInvoicingScreens();
    RegisterPurchasingScreens();
    InstalaCompras();
    InstalaVendas();
    InstalaFaturamento();
    RegisterBankfilesScreens();
    InstalaBankfiles();
    RegisterReportsScreens();
    RegisterFiscalbooksScreens();
    RegisterNfseScreens();
    // After the invoicing and sales screens: its reason dialog replaces theirs.
    RegisterContractsScreens();
    RegisterFieldserviceScreens();
    InstalaManutencao();
    RegisterIntegrationScreens();
}
