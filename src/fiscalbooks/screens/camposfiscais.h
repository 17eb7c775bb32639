#pragma once

// Small builders of the bound fields that the fiscal registers share.
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"

#include <QString>
#include <QWidget>

inline TKxDBEdit* NovoCampoFiscal(QWidget* pai, TKxDataSource* ds, const QString& nome, const QString& titulo,
                                  const QString& campo)
{
    auto* e = new TKxDBEdit(pai);
    e->setObjectName(nome);
    e->SetCaption(titulo);
    e->SetDataSource(ds);
    e->SetDataField(campo);
    return e;
}

inline TKxLocateCode* NovoLocateFiscal(QWidget* pai, TKxDataSource* ds, const QString& nome, const QString& titulo,
                                       const QString& campo, const QString& tabela, const QString& chave,
                                       const QString& busca)
{
    auto* l = new TKxLocateCode(pai);
    l->setObjectName(nome);
    l->SetCaption(titulo);
    l->LocateTable = tabela;
    l->SetLocateKeyField(chave);
    l->SetLocateSearchFields(busca);
    l->SetDataSource(ds);
    l->SetDataField(campo);
    return l;
}
