#include "fraecflistaitem.h"

#include "ecflista.h"
#include "ecflistadao.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"

#include <QGridLayout>

TfraECFListaItem::TfraECFListaItem(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraECFListaItem"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("PK_ECFLISTA"), QStringLiteral("Código"), 70),
                             coluna(QStringLiteral("CODMFD"), QStringLiteral("Código da Máquina"), 160),
                             coluna(QStringLiteral("CODFISCALMFD"), QStringLiteral("Código Fiscal"), 110),
                             coluna(QStringLiteral("NUMEROPRIMEIROMAPA"), QStringLiteral("Número Primeiro Mapa"), 150)};
    kxdbgItens->ColumnsChanged();
    auto* grade = new QGridLayout(pnlEdit);
    const auto edit = [this](const char* nome, const char* campo, const QString& titulo) {
        auto* e = new TKxDBEdit(pnlEdit);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(titulo);
        e->SetDataSource(ds);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    codmfd = edit("codmfd", "CODMFD", QStringLiteral("Série da MFD"));
    codfiscalmfd = edit("codfiscalmfd", "CODFISCALMFD", QStringLiteral("Código Fiscal da MFD"));
    numeroprimeiromapa = edit("numeroprimeiromapa", "NUMEROPRIMEIROMAPA", QStringLiteral("Número Primeiro Mapa"));
    numeroMaquina = edit("numeroMaquina", "NUMEROMAQUINA", QStringLiteral("Nr.Equipamento na Loja"));
    grade->addWidget(codmfd, 0, 0);
    grade->addWidget(codfiscalmfd, 0, 1);
    grade->addWidget(numeroprimeiromapa, 1, 0);
    grade->addWidget(numeroMaquina, 1, 1);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    dsStateChange();
}

TfraECFListaItem::~TfraECFListaItem()
{
    ds->OnStateChange = nullptr;
}

void TfraECFListaItem::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavGravar && trap && Business()) {
        TBusiness* maquina = Business();
        const int pk = maquina->GetFieldAsInteger(TECFLista::pk_ecflista);
        const QVariant mapa = maquina->FieldOf(TECFLista::numeroprimeiromapa)->Value();
        const QString erro = TECFListaDAO::ValidaMaquina(mapa.isNull() ? QString() : mapa.toString(),
                                                         maquina->GetFieldAsString(TECFLista::codmfd),
                                                         maquina->FieldOf(TECFLista::pk_ecflista)->Value().isNull()
                                                             ? 0
                                                             : pk);
        if (!erro.isEmpty()) {
            Mensagem(erro, 0);
            if (erro == QLatin1String("Código Inválido"))
                codmfd->setFocus();
            trap = false;
            return;
        }
    }
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}

void TfraECFListaItem::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    // A new machine starts with no first map, not with a map "0".
    if (operation == kxNavNovo && Business() && Business()->IsEditing())
        Business()->SetFieldNull(TECFLista::numeroprimeiromapa);
}

void TfraECFListaItem::dsStateChange()
{
    const TDataSetState estado = ds->State();
    pnlEdit->setEnabled(estado == dsEdit || estado == dsInsert);
}
