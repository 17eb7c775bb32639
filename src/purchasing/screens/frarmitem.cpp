#include "frarmitem.h"

#include "rm.h"
#include "rmitem.h"
#include "rmitemcusto.h"
#include "rmitemprogentrega.h"
#include "scdao.h"

#include "config.h"
#include "empresa.h"
#include "estoque.h"
#include "frmdescrprodedit.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "produto.h"
#include "runtimesession.h"
#include "session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frarmitem {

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

TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& coluna)
{
    auto* c = new TKxDBEdit(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetCaption(rotulo);
    c->SetDataSource(ds);
    c->SetDataField(coluna);
    return c;
}

QString Config(const char* nome)
{
    return GetConfigGeral()->GetValue(QString::fromLatin1(nome)).toString().trimmed();
}

} // namespace frarmitem

namespace fri = frarmitem;

// --- delivery lines

TFraRMItemProgEntrega::TFraRMItemProgEntrega(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraRMItemProgEntrega"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 90),
                             coluna(QStringLiteral("QUANTIDADEENTREGUE"), QStringLiteral("Quantidade Entregue"), 120),
                             coluna(QStringLiteral("QUANTIDADETRAMITE"), QStringLiteral("Qtd. Tramite"), 90),
                             coluna(QStringLiteral("DATAPREVENTREGUE"), QStringLiteral("Data Entrega"), 100),
                             coluna(QStringLiteral("DATAFINALIZADO"), QStringLiteral("Data Finalizado"), 100)};
    kxdbgItens->ColumnsChanged();
    pnlEdit->setFixedHeight(60);
    auto* painel = new QHBoxLayout(pnlEdit);
    Quantidade = fri::Edit(pnlEdit, ds, "Quantidade", QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"));
    DataPrevEntregue = fri::Edit(pnlEdit, ds, "DataPrevEntregue", QStringLiteral("Data de Entrega"),
                                 QStringLiteral("DATAPREVENTREGUE"));
    QuantidadeEntregue = fri::Edit(pnlEdit, ds, "QuantidadeEntregue", QStringLiteral("Quantidade Entregue"),
                                   QStringLiteral("QUANTIDADEENTREGUE"));
    QuantidadeEntregue->SetReadOnly(true);
    DataFinalizado =
        fri::Edit(pnlEdit, ds, "DataFinalizado", QStringLiteral("Data Finalizada"), QStringLiteral("DATAFINALIZADO"));
    DataFinalizado->SetReadOnly(true);
    Finalizado = new TKxDbCheckBox(pnlEdit);
    Finalizado->setObjectName(QStringLiteral("Finalizado"));
    Finalizado->setText(QStringLiteral("Finalizado"));
    Finalizado->SetValueChecked(QStringLiteral("1"));
    Finalizado->SetValueUnchecked(QStringLiteral("0"));
    Finalizado->SetDataSource(ds);
    Finalizado->SetDataField(QStringLiteral("FINALIZADO"));
    Finalizado->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Quantidade, DataPrevEntregue, QuantidadeEntregue, DataFinalizado,
                                                      Finalizado})
        painel->addWidget(w);
    painel->addStretch(1);
    pnlEdit->setEnabled(false);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TFraRMItemProgEntrega::~TFraRMItemProgEntrega()
{
    ds->OnStateChange = nullptr;
}

void TFraRMItemProgEntrega::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    if (editando && Quantidade->isVisible())
        Quantidade->setFocus();
}

// --- cost centres

TFraRMItemCusto::TFraRMItemCusto(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraRMItemCusto"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Item"), 70),
                             coluna(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Descrição"), 220),
                             coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade "), 90)};
    kxdbgItens->ColumnsChanged();
    pnlEdit->setFixedHeight(60);
    auto* painel = new QHBoxLayout(pnlEdit);
    FK_CENTROCUSTO = fri::Busca(pnlEdit, ds, "FK_CENTROCUSTO", QStringLiteral("Centro de custo"),
                                QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("CONCENTROCUSTO"),
                                QStringLiteral("PK_CENTROCUSTO"), QStringLiteral("DESCRICAO"));
    FK_CENTROCUSTO->BeforeSearch = [this](QObject*) { FK_CENTROCUSTO->SetLocateWhere(CondicaoCentroCusto()); };
    Quantidade = fri::Edit(pnlEdit, ds, "Quantidade", QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"));
    painel->addWidget(FK_CENTROCUSTO, 2);
    painel->addWidget(Quantidade, 1);
    pnlEdit->setEnabled(false);
    // The centre's code under "Item" and its description under "Descrição".
    kxdbgItens->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || field->IsNull() || column.FieldName != QLatin1String("FK_CENTROCUSTO"))
            return;
        const QVector<kxsql::TRow> linhas = kxsql::Select(
            GetDefaultConnection(),
            QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = :C"),
            {{QStringLiteral("C"), field->AsInteger()}});
        if (!linhas.isEmpty())
            text = kxsql::Text(linhas[0][column.Title == QLatin1String("Item") ? 0 : 1]).trimmed();
    };
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TFraRMItemCusto::~TFraRMItemCusto()
{
    ds->OnStateChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
}

QString TFraRMItemCusto::CondicaoCentroCusto() const
{
    TBusiness* custo = Business();
    QObject* item = custo ? custo->parent() : nullptr;
    auto* rm = item ? qobject_cast<TBusiness*>(item->parent()) : nullptr;
    const qint64 empresa = rm && rm->Active() ? rm->GetFieldAsLargeInt(TRm::fk_empresa) : 0;
    const qint64 matriz = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsLargeInt(TEmpresa::fk_matriz);
    // Both keys are integers: nothing typed reaches the text.
    return QStringLiteral(" fk_empresas in (%1,%2) AND ativo = '1'").arg(empresa).arg(matriz);
}

void TFraRMItemCusto::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    if (editando && FK_CENTROCUSTO->isVisible())
        FK_CENTROCUSTO->setFocus();
}

// --- items

TFraRmItem::TFraRmItem(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraRmItem"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 110),
                             coluna(QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("Unidade Fisica"), 90),
                             coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 90),
                             coluna(QStringLiteral("FK_RMITEMSTATUS"), QStringLiteral("Status"), 120),
                             coluna(QStringLiteral("QUANTATENDIDA"), QStringLiteral("Quantidade Atendida"), 120)};
    const QString mascara = fri::Config("MascaraProduto");
    if (!mascara.isEmpty() && mascara.compare(QLatin1String("Null"), Qt::CaseInsensitive) != 0)
        kxdbgItens->Columns()[0].EditMask = mascara + QStringLiteral(";0;_");
    kxdbgItens->ColumnsChanged();
    kxdbgItens->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || field->IsNull() || column.FieldName != QLatin1String("FK_RMITEMSTATUS"))
            return;
        const QVariant descricao =
            TSqlComando{QStringLiteral("SELECT DESCRICAO FROM RMITEMSTATUS WHERE PK_RMITEMSTATUS = :S"),
                        {{QStringLiteral("S"), field->AsInteger()}}}
                .PrimeiroValor();
        if (descricao.isValid())
            text = descricao.toString().trimmed();
    };

    pnlEdit->setFixedHeight(110);
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(2, 2, 2, 2);
    FK_PRODUTO = fri::Busca(pnlEdit, ds, "FK_PRODUTO", QStringLiteral("Produto"), QStringLiteral("FK_PRODUTO"),
                            QStringLiteral("VIEW_FATPRODUTO"), QStringLiteral("PK_PRODUTO"),
                            QStringLiteral("descricao"));
    FK_PRODUTO->SetLocateWhere(QStringLiteral("produtoServico = 'P' and PRODATIVO='1' "));
    FK_UNIDADEFISICA = fri::Busca(pnlEdit, ds, "FK_UNIDADEFISICA", QStringLiteral("Unidade Física"),
                                  QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FATUNIDADEFISICA"),
                                  QStringLiteral("PK_UNIDADEFISICA"), QStringLiteral("DESCRICAO"));
    QUANTIDADE = fri::Edit(pnlEdit, ds, "QUANTIDADE", QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"));
    FK_RMITEMSTATUS = fri::Busca(pnlEdit, ds, "FK_RMITEMSTATUS", QStringLiteral("Status"),
                                 QStringLiteral("FK_RMITEMSTATUS"), QStringLiteral("RMITEMSTATUS"),
                                 QStringLiteral("PK_RMITEMSTATUS"), QStringLiteral("DESCRICAO"));
    FK_RMITEMSTATUS->SetReadOnly(true);
    DESCRICAO = fri::Edit(pnlEdit, ds, "DESCRICAO", QStringLiteral("Descrição Alterada"), QStringLiteral("DESCRICAO"));
    DESCRICAO->SetReadOnly(true);
    btnEditarDescricao = new QPushButton(QStringLiteral("(Editar Descrição)"), pnlEdit);
    btnEditarDescricao->setObjectName(QStringLiteral("btnEditarDescricao"));
    grade->addWidget(FK_PRODUTO, 0, 0, 1, 3);
    grade->addWidget(FK_RMITEMSTATUS, 0, 3);
    grade->addWidget(QUANTIDADE, 1, 0);
    grade->addWidget(FK_UNIDADEFISICA, 1, 1);
    grade->addWidget(DESCRICAO, 1, 2);
    grade->addWidget(btnEditarDescricao, 1, 3);
    pnlEdit->setEnabled(false);

    lblSaldo = new QLabel(this);
    lblSaldo->setObjectName(QStringLiteral("lblSaldo"));
    lblSaldo->setFixedWidth(400);
    lblSaldo->setWordWrap(true);
    lblSaldo->hide();

    pcItem = new QTabWidget(this);
    pcItem->setObjectName(QStringLiteral("pcItem"));
    tsEntrega = new QWidget;
    tsEntrega->setObjectName(QStringLiteral("tsEntrega"));
    new QVBoxLayout(tsEntrega);
    tsEntrega->layout()->setContentsMargins(0, 0, 0, 0);
    tsCusto = new QWidget;
    tsCusto->setObjectName(QStringLiteral("tsCusto"));
    new QVBoxLayout(tsCusto);
    tsCusto->layout()->setContentsMargins(0, 0, 0, 0);
    pcItem->addTab(tsEntrega, QStringLiteral("Entrega"));
    pcItem->addTab(tsCusto, QStringLiteral("Centro de Custo"));
    pcItem->setTabVisible(pcItem->indexOf(tsCusto), fri::Config("CentroDeCustoPorItemRM") != QLatin1String("0"));
    if (auto* caixa = qobject_cast<QBoxLayout*>(layout())) {
        caixa->addWidget(lblSaldo);
        caixa->addWidget(pcItem, 1);
    }

    FK_PRODUTO->OnExit = [this](QWidget*) { FK_PRODUTOExit(); };
    QUANTIDADE->OnExit = [this](QWidget*) { QUANTIDADEExit(); };
    connect(btnEditarDescricao, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnEditarDescricaoClick();
        });
    });
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TFraRmItem::~TFraRmItem()
{
    ds->OnStateChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
    FK_PRODUTO->OnExit = nullptr;
    QUANTIDADE->OnExit = nullptr;
}

TRmItem* TFraRmItem::Itens() const
{
    return qobject_cast<TRmItem*>(Business());
}

void TFraRmItem::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    CriaSubFrames();
}

void TFraRmItem::CriaSubFrames()
{
    TRmItem* itens = Itens();
    if (!itens)
        return;
    if (!fraEntrega) {
        fraEntrega = new TFraRMItemProgEntrega(tsEntrega);
        tsEntrega->layout()->addWidget(fraEntrega);
        fraCusto = new TFraRMItemCusto(tsCusto);
        tsCusto->layout()->addWidget(fraCusto);
    }
    fraEntrega->SetBusiness(itens->Entrega(), itens->GetInternalDataSet());
    fraCusto->SetBusiness(itens->Custo(), itens->GetInternalDataSet());
    pcItem->setCurrentIndex(0);
}

void TFraRmItem::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    if (editando && FK_PRODUTO->isVisible())
        FK_PRODUTO->setFocus();
}

void TFraRmItem::FK_PRODUTOExit()
{
    TRmItem* itens = Itens();
    if (!itens || !itens->IsEditing())
        return;
    const QString codigo = itens->GetFieldAsString(TRmItem::fk_produto).trimmed();
    if (codigo.isEmpty())
        return;
    if (m_produtos.contains(codigo, Qt::CaseInsensitive) && m_avisado != codigo) {
        m_avisado = codigo;
        CaixaMensagem(QStringLiteral("Atenção, já existe um item com esse Cód. de Produto, Verifique."),
                      QStringLiteral("Atenção"), MB_ICONHAND, MB_OK);
    }
    TProduto* produto = itens->GetProduto();
    const bool encontrado = produto && produto->Active() && !produto->IsEmpty();
    if (encontrado && produto->GetFieldAsString(TProduto::prodAtivo).trimmed() != QLatin1String("1")) {
        Mensagem(QStringLiteral("Produto inativo, operação não permitida!"));
        if (FK_PRODUTO->isVisible() && FK_PRODUTO->isEnabled()) {
            itens->SetFieldNull(TRmItem::fk_produto);
            itens->SetFieldNull(TRmItem::descricao);
            FK_PRODUTO->setFocus();
        }
        return;
    }
    if (encontrado) {
        itens->SetFieldAsString(TRmItem::descricaoRed, produto->GetFieldAsString(TProduto::descricaoRed));
        itens->SetFieldAsString(TRmItem::descricao, produto->GetFieldAsString(TProduto::descricao));
    }
    if (fri::Config("MOSTRASALDOITEMRM") == QLatin1String("1")) {
        QString texto;
        TEstoque::SaldosPorLocal(codigo, false, texto);
        const TSqlComando abertas = TScDAO::SQLSolicitacoesAbertasProduto(codigo);
        if (!kxsql::Select(GetDefaultConnection(), abertas.Sql, abertas.Params).isEmpty())
            texto += QStringLiteral("\r\nJá existem solicitações de compras pendentes para esse produto");
        lblSaldo->setText(texto.trimmed());
        lblSaldo->setVisible(!texto.trimmed().isEmpty());
    }
}

void TFraRmItem::QUANTIDADEExit()
{
    if (fri::Config("MOSTRASALDOITEMRM") == QLatin1String("1"))
        lblSaldo->hide();
}

void TFraRmItem::btnEditarDescricaoClick()
{
    TRmItem* itens = Itens();
    if (!itens || !itens->IsEditing())
        return;
    QString descricao = itens->GetFieldAsString(TRmItem::descricao);
    QString reduzida = itens->GetFieldAsString(TRmItem::descricaoRed);
    if (!EditaDescricaoProduto(descricao, reduzida, false))
        return;
    itens->SetFieldAsString(TRmItem::descricao, descricao);
    itens->SetFieldAsString(TRmItem::descricaoRed, reduzida);
}

void TFraRmItem::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
    if (operation != kxNavNovo && operation != kxNavEditar)
        return;
    // The other items' products, to tell a repeated one.
    m_produtos.clear();
    m_avisado.clear();
    TRmItem* itens = Itens();
    if (!itens || !itens->Active())
        return;
    const qint64 atual = operation == kxNavEditar ? itens->GetFieldAsLargeInt(TRmItem::pk_rmitem) : 0;
    itens->PushBookmark();
    for (itens->First(); !itens->Eof(); itens->Next())
        if (operation == kxNavNovo || itens->GetFieldAsLargeInt(TRmItem::pk_rmitem) != atual)
            m_produtos << itens->GetFieldAsString(TRmItem::fk_produto).trimmed();
    itens->PopBookmark();
}

void TFraRmItem::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    if (operation != kxNavGravar || erroTrans)
        return;
    TRmItem* itens = Itens();
    if (!itens || !itens->Active() || itens->IsEmpty())
        return;
    // The product's group may carry the cost centre of its items.
    const QVariant centro =
        TSqlComando{QStringLiteral("SELECT G.FK_CENTROCUSTO FROM FATPRODUTO P INNER JOIN FATGRUPOPROD G "
                                   "ON (G.PK_GRUPOPROD = P.FK_GRUPOPROD) WHERE P.PK_PRODUTO = :P"),
                    {{QStringLiteral("P"), itens->GetFieldAsString(TRmItem::fk_produto).trimmed()}}}
            .PrimeiroValor();
    if (!centro.isValid() || centro.isNull() || centro.toInt() <= 0)
        return;
    TRmItemCusto* custo = itens->Custo();
    custo->Append();
    custo->SetFieldAsInteger(TRmItemCusto::fk_CentroCusto, centro.toInt());
    custo->SetFieldDecimal(TRmItemCusto::Quantidade, itens->GetFieldAsDecimal(TRmItem::quantidade));
    custo->Post();
}
