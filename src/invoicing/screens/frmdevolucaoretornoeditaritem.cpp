#include "frmdevolucaoretornoeditaritem.h"

#include "retornodevolucaohandle.h"

#include "automacaofiscal.h"
#include "config.h"
#include "formlauncher.h"
#include "frapedidocentrocusto.h"
#include "frmdescrprodedit.h"
#include "frmpedidoconsomeprog.h"
#include "itemcentrocusto.h"
#include "itemnota.h"
#include "itemnotalink.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "nota.h"
#include "notasaida.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmdevolucaoretornoeditaritem {


TKxDBEdit* Edit(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(legenda);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

TKxLocateCode* Busca(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo,
                     const char* tabela, const char* chave, const char* exibe)
{
    auto* busca = new TKxLocateCode(pai);
    busca->setObjectName(QString::fromLatin1(nome));
    busca->SetCaption(legenda);
    busca->SetDataSource(ds);
    busca->SetDataField(QString::fromLatin1(campo));
    busca->LocateTable = QString::fromLatin1(tabela);
    busca->SetLocateKeyField(QString::fromLatin1(chave));
    busca->SetLocateSearchFields(QString::fromLatin1(exibe));
    return busca;
}

} // namespace frmdevolucaoretornoeditaritem

namespace fdre = frmdevolucaoretornoeditaritem;

std::function<bool(TFraDevolucaoRetornoEditarItem*, QString&, double&)> TFraDevolucaoRetornoEditarItem::EscolhePedido =
    [](TFraDevolucaoRetornoEditarItem* frame, QString& produto, double& valor) {
        TFrmPedidoConsomeProg escolha(frame);
        escolha.CliFor = frame->Nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
        escolha.NotaSaida = qobject_cast<TNotaSaida*>(frame->Nota) != nullptr;
        escolha.CreateForm();
        KxExecModal(&escolha);
        if (escolha.Pedido <= 0)
            return false;
        frame->Pedido = escolha.Pedido;
        frame->ItemPedido = escolha.ItemPedido;
        produto = escolha.Produto;
        valor = escolha.VlrUnitario;
        return true;
    };

TFraDevolucaoRetornoEditarItem::TFraDevolucaoRetornoEditarItem(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraDevolucaoRetornoEditarItem"));
    auto* layout = pnlEdit->layout() ? qobject_cast<QVBoxLayout*>(pnlEdit->layout()) : new QVBoxLayout(pnlEdit);
    pgc = new QTabWidget(pnlEdit);
    pgc->setObjectName(QStringLiteral("pgc"));
    tbsItem = new QWidget;
    tbsItem->setObjectName(QStringLiteral("tbsItem"));
    tbsCentroCusto = new QWidget;
    tbsCentroCusto->setObjectName(QStringLiteral("tbsCentroCusto"));
    pgc->addTab(tbsItem, QStringLiteral("Item"));
    pgc->addTab(tbsCentroCusto, QStringLiteral("Centro de Custo"));
    if (layout)
        layout->addWidget(pgc);

    auto* grade = new QGridLayout(tbsItem);
    FK_PRODUTO = fdre::Busca(tbsItem, "FK_PRODUTO", QStringLiteral("Produto"), ds, "FK_PRODUTO", "FatProduto",
                             "pk_produto", "Descricao");
    DESCRICAO = fdre::Edit(tbsItem, "DESCRICAO", QStringLiteral("Descrição"), ds, "DESCRICAO");
    btEditDescri = new QPushButton(QStringLiteral("(Editar Descrição)"), tbsItem);
    btEditDescri->setObjectName(QStringLiteral("btEditDescri"));
    QTDPEDIDA = fdre::Edit(tbsItem, "QTDPEDIDA", QStringLiteral("Quantidade"), ds, "QUANTIDADE");
    VLRUNITARIO = fdre::Edit(tbsItem, "VLRUNITARIO", QStringLiteral("Vlr. Unitário"), ds, "VLRUNITARIO");
    FK_Macro = fdre::Busca(tbsItem, "FK_Macro", QStringLiteral("F.Fiscal"), ds, "FK_MACRO", "FatMacro", "pk_macro",
                           "Descricao");
    Fk_OperFisica = fdre::Busca(tbsItem, "Fk_OperFisica", QStringLiteral("Operação Física"), ds, "FK_OPERFISICA",
                                "FatOperFisica", "pk_operFisica", "Descricao");
    btnPedido = new QPushButton(QStringLiteral("Pedido"), tbsItem);
    btnPedido->setObjectName(QStringLiteral("btnPedido"));
    grade->addWidget(FK_PRODUTO, 0, 0, 1, 2);
    grade->addWidget(btnPedido, 0, 2);
    grade->addWidget(DESCRICAO, 1, 0, 1, 2);
    grade->addWidget(btEditDescri, 1, 2);
    grade->addWidget(QTDPEDIDA, 2, 0);
    grade->addWidget(VLRUNITARIO, 2, 1);
    grade->addWidget(FK_Macro, 3, 0);
    grade->addWidget(Fk_OperFisica, 3, 1);
    grade->setRowStretch(4, 1);

    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    FK_Macro->BeforeSearch = [this](QObject*) { KxProtege([this] { FK_MacroBeforeSearch(); }); };
    connect(btEditDescri, &QPushButton::clicked, this, [this] { KxProtege([this] { btEditDescriClick(); }); });
    connect(btnPedido, &QPushButton::clicked, this, [this] { KxProtege([this] { btnPedidoClick(); }); });
}

TFraDevolucaoRetornoEditarItem::~TFraDevolucaoRetornoEditarItem() = default;

TItemNota* TFraDevolucaoRetornoEditarItem::Itens() const
{
    return Nota ? Nota->GetItems() : nullptr;
}

void TFraDevolucaoRetornoEditarItem::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    pgc->setCurrentIndex(0);
    TItemNota* itens = Itens();
    if (!itens)
        return;
    if (!fraCentroCusto) {
        fraCentroCusto = new TFraPedidoCentroCusto(tbsCentroCusto);
        (new QVBoxLayout(tbsCentroCusto))->addWidget(fraCentroCusto);
    }
    fraCentroCusto->SetCentroCustos(itens->GetCentroCustos());
    fraCentroCusto->SetDataSetMestre(itens->GetInternalDataSet());

    m_visiveis.clear();
    if (itens->Active()) {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            TItemNotaLink* links = itens->GetItemNotaLink();
            if (!links || !links->Active())
                continue;
            for (links->First(); !links->Eof(); links->Next())
                if (links->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest) == ItemDevolvido)
                    m_visiveis.insert(itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
        }
    }
    TKxDataSet* dados = itens->GetInternalDataSet();
    dados->SetFiltered(false);
    dados->OnFilterRecord = [this](TKxClientDataSet* conjunto) {
        TKxField* chave = conjunto->FieldByName(QStringLiteral("PK_ITEMPEDIDONOTA"));
        return chave && m_visiveis.contains(chave->AsLargeInt());
    };
    dados->SetFiltered(true);
    dados->First();
    dsStateChange();
}

void TFraDevolucaoRetornoEditarItem::dsStateChange()
{
    TKxDataSet* dados = Itens() ? Itens()->GetInternalDataSet() : nullptr;
    const bool editando = dados && (dados->State() == dsEdit || dados->State() == dsInsert);
    tbsItem->setEnabled(editando);
    tbsCentroCusto->setEnabled(editando);
    btnPedido->setEnabled(editando);
    if (editando && FK_PRODUTO->isVisible() && FK_PRODUTO->isEnabled())
        FK_PRODUTO->setFocus();
}

void TFraDevolucaoRetornoEditarItem::btEditDescriClick()
{
    TItemNota* itens = Itens();
    if (!itens)
        return;
    QString descricao = itens->GetFieldAsString(TItemPedidoNota::descricao);
    QString reduzida = itens->GetFieldAsString(TItemPedidoNota::descricaoRed);
    if (!EditaDescricaoProduto(descricao, reduzida, false))
        return;
    itens->SetFieldAsString(TItemPedidoNota::descricao, descricao);
    itens->SetFieldAsString(TItemPedidoNota::descricaoRed, reduzida);
}

void TFraDevolucaoRetornoEditarItem::FK_MacroBeforeSearch()
{
    TItemNota* itens = Itens();
    if (!itens)
        return;
    itens->CarregaMacros();
    TAutomacaoFiscal* automacao = itens->GetAutomacaoFiscal();
    const QStringList permitidas = automacao ? automacao->GetMacros() : QStringList();
    if (permitidas.isEmpty()) {
        FK_Macro->SetLocateWhere(QStringLiteral("0<>0"));
        return;
    }
    QStringList aspas;
    for (const QString& macro : permitidas)
        aspas << QLatin1Char('\'') + QString(macro).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    FK_Macro->SetLocateWhere(QStringLiteral("pk_macro in (") + aspas.join(QLatin1Char(',')) + QStringLiteral(") "));
}

void TFraDevolucaoRetornoEditarItem::btnPedidoClick()
{
    TItemNota* itens = Itens();
    if (!itens || !Nota || !EscolhePedido)
        return;
    QString produto;
    double valor = 0;
    if (!EscolhePedido(this, produto, valor))
        return;
    if (!produto.trimmed().isEmpty())
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, produto.trimmed());
    itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, valor);
}

void TFraDevolucaoRetornoEditarItem::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavNovo) {
        Pedido = 0;
        ItemPedido = 0;
    }
    TItemNota* itens = Itens();
    if (operation == kxNavGravar && itens && qobject_cast<TNotaSaida*>(Nota) &&
        !TRetornoDevolucaoHandle::TemSaldoEstoque(itens->GetFieldAsString(TItemPedidoNota::fk_produto),
                                                  itens->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica),
                                                  itens->GetFieldAsDecimal(TItemPedidoNota::quantidade))) {
        Mensagem(QStringLiteral("Atenção, O Item não tem Saldo suficiente em estoque, Verifique."));
        trap = false;
        return;
    }
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}

void TFraDevolucaoRetornoEditarItem::PreencheNovo()
{
    TItemNota* itens = Itens();
    const TRetornoDevolucaoHandle::TItemDevolvido devolvido = TRetornoDevolucaoHandle::ItemDevolvido(ItemDevolvido);
    itens->SetFieldAsString(TItemPedidoNota::consumo, QStringLiteral("0"));
    itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, Nota->GetFieldAsInteger(TPedidoNota::fk_operNota));
    if (devolvido.Encontrado) {
        if (!devolvido.Cfop.isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::fk_cfop, devolvido.Cfop);
        itens->SetFieldAsString(TItemPedidoNota::sitTributaria, devolvido.SitTributaria);
        if (!devolvido.Formula.isEmpty()) {
            itens->SetFieldAsString(TItemPedidoNota::fk_macro, devolvido.Formula);
            const QString operFisica = TRetornoDevolucaoHandle::OperFisicaDaFormula(devolvido.Formula);
            if (!operFisica.isEmpty())
                itens->SetFieldAsString(TItemPedidoNota::Fk_OperFisica, operFisica);
        }
    }
    itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, TKxDecimal());
    m_inserido = itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    m_visiveis.insert(m_inserido);
}

// A product saved here is tied to the returned item; the return wizard
// gives the links their quantities when it builds the note.
void TFraDevolucaoRetornoEditarItem::LigaAoDevolvido()
{
    TItemNota* itens = Itens();
    if (!itens || itens->IsEmpty())
        return;
    TItemNotaLink* links = itens->GetItemNotaLink();
    if (links->Active())
        for (links->First(); !links->Eof(); links->Next())
            if (links->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest) == ItemDevolvido)
                return;
    links->Append();
    links->SetFieldAsInteger(TItemNotaLink::fk_itemNotaDest, ItemDevolvido);
    links->SetFieldAsString(TItemNotaLink::materialTransformado, QStringLiteral("1"));
    links->Post();
}

void TFraDevolucaoRetornoEditarItem::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    if (erroTrans)
        return;
    switch (operation) {
    case kxNavNovo:
        PreencheNovo();
        break;
    case kxNavEditar:
        m_inserido = -1;
        break;
    case kxNavGravar:
        LigaAoDevolvido();
        if (Pedido > 0 && ItemPedido > 0)
            TRetornoDevolucaoHandle::VinculaPedido(Nota, Pedido, ItemPedido);
        Pedido = 0;
        ItemPedido = 0;
        m_inserido = -1;
        break;
    default:
        break;
    }
}

bool TFraDevolucaoRetornoEditarItem::Encerra()
{
    TItemNota* itens = Itens();
    if (!itens)
        return false;
    TKxDataSet* dados = itens->GetInternalDataSet();
    const bool algum = dados->Active() && !dados->IsEmpty();
    dados->SetFiltered(false);
    dados->OnFilterRecord = nullptr;
    return algum;
}

TFrmDevolucaoRetornoEditarItem::TFrmDevolucaoRetornoEditarItem(TNota* nota, qint64 item, int modo, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDevolucaoRetornoEditarItem"));
    setWindowTitle(QStringLiteral("Material Transformado"));
    resize(820, 560);
    auto* layout = new QVBoxLayout(this);
    PnlFrames = new QWidget(this);
    PnlFrames->setObjectName(QStringLiteral("PnlFrames"));
    auto* painel = new QVBoxLayout(PnlFrames);
    painel->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PnlFrames, 1);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, [this] { KxProtege([this] { OKClick(); }); });

    m_frame = new TFraDevolucaoRetornoEditarItem(PnlFrames);
    painel->addWidget(m_frame);
    m_frame->Nota = nota;
    m_frame->ItemDevolvido = item;
    m_frame->Modo = modo;
    m_frame->SetFormErros(this);
    // Items are added only below a note being edited.
    if (!nota->IsEditing())
        nota->Edit();
    m_frame->SetBusiness(nota->GetItems(), nota->GetInternalDataSet());
}

TFrmDevolucaoRetornoEditarItem::~TFrmDevolucaoRetornoEditarItem() = default;

void TFrmDevolucaoRetornoEditarItem::OKClick()
{
    if (m_frame->ToolNavigator && m_frame->ToolNavigator->Buttons(nbGravar) &&
        m_frame->ToolNavigator->Buttons(nbGravar)->isEnabled())
        m_frame->ToolNavigator->ButtonClick(nbGravar);
    accept();
}

bool TFrmDevolucaoRetornoEditarItem::Encerra()
{
    return m_frame->Encerra();
}

bool TFrmDevolucaoRetornoEditarItem::Executa(TNota* nota, qint64 item, int modo)
{
    TFrmDevolucaoRetornoEditarItem editor(nota, item, modo, KxMainWindow());
    KxExecModal(&editor);
    return editor.Encerra();
}
