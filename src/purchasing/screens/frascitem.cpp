#include "frascitem.h"

#include "frascitemcusto.h"
#include "frascitemprogentrega.h"

#include "frmdescrprodedit.h"
#include "schandle.h"
#include "scdao.h"
#include "scitem.h"
#include "scitemcusto.h"
#include "scitemprogentrega.h"

#include "dm.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "prefcomercial.h"
#include "produto.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QAction>
#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frascitem {

TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& coluna,
                     const QString& tabela, const QString& chave, const QString& mostra)
{
    auto* c = new TKxLocateCode(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetCaption(rotulo);
    c->LocateTable = tabela;
    c->SetLocateKeyField(chave);
    c->SetLocateSearchFields(mostra);
    c->SetLocateDisplayField(mostra);
    c->SetDataSource(ds);
    c->SetDataField(coluna);
    return c;
}

// A quantity as typed: no trailing zeros of the decimals.
QString Quantidade(const QVariant& valor)
{
    QString texto = kxsql::Text(valor).trimmed();
    if (texto.contains(QLatin1Char('.'))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
    }
    return texto;
}

} // namespace frascitem

TFraScItem::TFraScItem(QWidget* owner) : TfraPadraoBusiness(owner)
{
    using frascitem::Busca;
    setObjectName(QStringLiteral("FraScItem"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    TKxDbGridColumn chave = coluna(QStringLiteral("PK_SCITEM"), QString::fromUtf8("Código"), 60);
    chave.Visible = false;
    TKxDbGridColumn sc = coluna(QStringLiteral("FK_SC"), QStringLiteral("SC"), 60);
    sc.Visible = false;
    TKxDbGridColumn alternativo = coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Alternativo"), 110);
    kxdbgItens->Columns() = {coluna(QStringLiteral("NUMEROITEM"), QStringLiteral("Item"), 40),
                             chave,
                             sc,
                             coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 110),
                             coluna(QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("Unidade Fisica"), 90),
                             coluna(QStringLiteral("QUANTSOLICITADA"), QStringLiteral("Quantidade"), 90),
                             coluna(QStringLiteral("FK_SCITEMSTATUS"), QStringLiteral("Status"), 120),
                             alternativo};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || field->IsNull())
            return;
        if (column.Title == QLatin1String("Status"))
            text = DescricaoStatus(field->AsInteger());
        else if (column.Title == QLatin1String("Alternativo"))
            text = AlternativoDoProduto(field->AsString().trimmed());
    };

    pnlEdit->setFixedHeight(110);
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(2, 2, 2, 2);
    FK_SCITEMSTATUS = Busca(pnlEdit, ds, "FK_SCITEMSTATUS", QStringLiteral("Status"), QStringLiteral("FK_SCITEMSTATUS"),
                            QStringLiteral("SCITEMSTATUS"), QStringLiteral("PK_SCITEMSTATUS"),
                            QStringLiteral("DESCRICAO"));
    FK_SCITEMSTATUS->SetReadOnly(true);
    FK_PRODUTO = Busca(pnlEdit, ds, "FK_PRODUTO", QStringLiteral("Produto"), QStringLiteral("FK_PRODUTO"),
                       QStringLiteral("VIEW_FATPRODUTO"), QStringLiteral("PK_PRODUTO"), QStringLiteral("descricao"));
    FK_PRODUTO->SetLocateSearchFields(
        QStringLiteral("descricao;codigoAlternativo;Alternativo_Primario;Alternativo_Secundario"));
    FK_PRODUTO->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    if (TDM* dm = DM())
        if (QAction* cadastro = dm->FindAction(QStringLiteral("ACTCOMTABPROPRO")))
            FK_PRODUTO->SetLocateAction(cadastro);
    QUANTSOLICITADA = new TKxDBEdit(pnlEdit);
    QUANTSOLICITADA->setObjectName(QStringLiteral("QUANTSOLICITADA"));
    QUANTSOLICITADA->SetCaption(QStringLiteral("Qtd. Solicitada"));
    QUANTSOLICITADA->SetDataSource(ds);
    QUANTSOLICITADA->SetDataField(QStringLiteral("QUANTSOLICITADA"));
    FK_UNIDADEFISICA = Busca(pnlEdit, ds, "FK_UNIDADEFISICA", QString::fromUtf8("Unidade Física"),
                             QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FATUNIDADEFISICA"),
                             QStringLiteral("PK_UNIDADEFISICA"), QStringLiteral("DESCRICAO"));
    DESCRICAO = new TKxDBEdit(pnlEdit);
    DESCRICAO->setObjectName(QStringLiteral("DESCRICAO"));
    DESCRICAO->SetCaption(QString::fromUtf8("Descrição Alterada"));
    DESCRICAO->SetDataSource(ds);
    DESCRICAO->SetDataField(QStringLiteral("DESCRICAO"));
    DESCRICAO->SetReadOnly(true);
    btnEditarDescricao = new QPushButton(QString::fromUtf8("(Editar Descrição)"), pnlEdit);
    btnEditarDescricao->setObjectName(QStringLiteral("btnEditarDescricao"));
    grade->addWidget(FK_SCITEMSTATUS, 0, 0);
    grade->addWidget(FK_PRODUTO, 0, 1, 1, 3);
    grade->addWidget(QUANTSOLICITADA, 1, 0);
    grade->addWidget(FK_UNIDADEFISICA, 1, 1);
    grade->addWidget(DESCRICAO, 1, 2);
    grade->addWidget(btnEditarDescricao, 1, 3);
    pnlEdit->setEnabled(false);

    pcItem = new QTabWidget(this);
    pcItem->setObjectName(QStringLiteral("pcItem"));
    tsEntrega = new QWidget;
    tsEntrega->setObjectName(QStringLiteral("tsEntrega"));
    auto* entrega = new QVBoxLayout(tsEntrega);
    entrega->setContentsMargins(0, 0, 0, 0);
    fraEntrega = new TFraSCItemProgEntrega(tsEntrega);
    entrega->addWidget(fraEntrega);
    tsCusto = new QWidget;
    tsCusto->setObjectName(QStringLiteral("tsCusto"));
    auto* custo = new QVBoxLayout(tsCusto);
    custo->setContentsMargins(0, 0, 0, 0);
    fraCusto = new Tfrascitemcusto(tsCusto);
    custo->addWidget(fraCusto);
    pcItem->addTab(tsEntrega, QStringLiteral("Entrega"));
    pcItem->addTab(tsCusto, QStringLiteral("Centro de Custo"));
    if (auto* caixa = qobject_cast<QBoxLayout*>(layout()))
        caixa->addWidget(pcItem, 1);

    FK_PRODUTO->OnExit = [this](QWidget*) { FK_PRODUTOExit(); };
    connect(btnEditarDescricao, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnEditarDescricaoClick();
        });
    });
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TFraScItem::~TFraScItem()
{
    ds->OnStateChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
    FK_PRODUTO->OnExit = nullptr;
}

TScItem* TFraScItem::Itens() const
{
    return qobject_cast<TScItem*>(Business());
}

void TFraScItem::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    TScItem* itens = Itens();
    if (!itens)
        return;
    fraEntrega->SetBusiness(itens->Entrega(), itens->GetInternalDataSet());
    fraCusto->SetBusiness(itens->Custo(), itens->GetInternalDataSet());
    TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    const bool semEntrega =
        preferencias && preferencias->GetFieldAsString(TPrefComercial::prazoEntregaItemEnt).trimmed() == QLatin1String("0");
    pcItem->setTabVisible(pcItem->indexOf(tsEntrega), !semEntrega);
    pcItem->setCurrentWidget(semEntrega ? tsCusto : tsEntrega);
}

void TFraScItem::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    if (editando && FK_PRODUTO->isVisible())
        FK_PRODUTO->setFocus();
}

QString TFraScItem::DescricaoStatus(int status)
{
    if (!m_status.contains(status))
        m_status.insert(status, TSqlComando{QStringLiteral("SELECT DESCRICAO FROM SCITEMSTATUS WHERE PK_SCITEMSTATUS = :S"),
                                            {{QStringLiteral("S"), status}}}
                                    .PrimeiroValor()
                                    .toString()
                                    .trimmed());
    return m_status.value(status);
}

QString TFraScItem::AlternativoDoProduto(const QString& produto)
{
    if (!m_alternativos.contains(produto))
        m_alternativos.insert(produto,
                              TSqlComando{QStringLiteral("SELECT CODIGOALTERNATIVO FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                          {{QStringLiteral("P"), produto}}}
                                  .PrimeiroValor()
                                  .toString()
                                  .trimmed());
    return m_alternativos.value(produto);
}

void TFraScItem::FK_PRODUTOExit()
{
    TScItem* itens = Itens();
    if (!itens || !itens->IsEditing())
        return;
    const QString codigo = itens->GetFieldAsString(TScItem::fk_produto).trimmed();
    if (codigo.isEmpty())
        return;
    TProduto* produto = itens->Produto();
    const bool encontrado = produto && produto->Active() && !produto->IsEmpty();
    if (encontrado && produto->GetFieldAsString(TProduto::prodAtivo).trimmed() != QLatin1String("1")) {
        Mensagem(QStringLiteral("Produto inativo, operação não permitida!"));
        itens->SetFieldNull(TScItem::fk_produto);
        itens->SetFieldNull(TScItem::descricao);
        if (FK_PRODUTO->isVisible() && FK_PRODUTO->isEnabled())
            FK_PRODUTO->setFocus();
        return;
    }
    const TSqlComando comando = TScDAO::SQLSolicitacoesAbertasProduto(codigo);
    const QVector<kxsql::TRow> outras = kxsql::Select(TKxConnection::GetDefault(), comando.Sql, comando.Params);
    // The item's own request is not "another" one.
    const qint64 propria = itens->GetFieldAsLargeInt(TScItem::fk_Sc);
    for (const kxsql::TRow& linha : outras) {
        if (linha.value(0).toLongLong() == propria)
            continue;
        const QString pergunta =
            QStringLiteral("A Solicitação [") + linha.value(0).toString().trimmed() + QStringLiteral("] contém: ") +
            frascitem::Quantidade(linha.value(1)) + QLatin1Char(' ') + linha.value(2).toString().trimmed() +
            QStringLiteral(" Do produto: [") +
            (encontrado ? produto->GetFieldAsString(TProduto::descricaoRed).trimmed() : QString()) +
            QStringLiteral("]\r\nDeseja prosseguir com o cadastro desse item?");
        if (Pergunta(pergunta) != IDYES) {
            ToolNavigator->CancelaSemPerguntar();
            return;
        }
        break;
    }
    if (encontrado && itens->GetFieldAsString(TScItem::descricao).trimmed().isEmpty())
        itens->SetFieldAsString(TScItem::descricao, produto->GetFieldAsString(TProduto::descricao));
    itens->SetFieldAsString(TScItem::descricaoRed,
                            encontrado ? produto->GetFieldAsString(TProduto::descricaoRed) : QString());
}

void TFraScItem::btnEditarDescricaoClick()
{
    TScItem* itens = Itens();
    if (!itens || !itens->IsEditing())
        return;
    QString descricao = itens->GetFieldAsString(TScItem::descricao);
    QString reduzida = itens->GetFieldAsString(TScItem::descricaoRed);
    if (!EditaDescricaoProduto(descricao, reduzida, false))
        return;
    itens->SetFieldAsString(TScItem::descricao, descricao);
    itens->SetFieldAsString(TScItem::descricaoRed, reduzida);
}

void TFraScItem::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavGravar)
        if (TScItem* itens = Itens(); itens && itens->IsEditing())
            TScHandle::AjustaProgramacaoEntrega(*itens);
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}
