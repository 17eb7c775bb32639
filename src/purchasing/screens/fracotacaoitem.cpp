#include "fracotacaoitem.h"

#include "fracotacaoitemprogentrega.h"
#include "fracotacaotomada.h"
#include "fracotacaotomadaprog.h"
#include "frmselecionafornecedorcotacao.h"

#include "cotacao.h"
#include "cotacaobufferhandle.h"
#include "cotacaofacade.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"
#include "cotacaoitemprogentrega.h"
#include "cotacaotomadaprog.h"

#include "dm.h"
#include "frmdescrprodedit.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "produto.h"
#include "sqlcomando.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

const QString TFraCotacaoItem::MsgItemEmTramite =
    QString::fromUtf8("Atenção, esse ítem não pode ser editado pois está em trâmite");

namespace fracotacaoitem {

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

QGroupBox* Painel(QWidget* pai, const char* nome, const QString& titulo, QWidget* conteudo)
{
    auto* g = new QGroupBox(titulo, pai);
    g->setObjectName(QString::fromLatin1(nome));
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(2, 2, 2, 2);
    conteudo->setParent(g);
    l->addWidget(conteudo);
    return g;
}

} // namespace fracotacaoitem

TFraCotacaoItem::TFraCotacaoItem(QWidget* owner)
    : TfraPadraoBusiness(owner), m_buffer(std::make_unique<TCotacaoBufferHandle>())
{
    using fracotacaoitem::Busca;
    setObjectName(QStringLiteral("FraCotacaoItem"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("NUMEROITEM"), QStringLiteral("Item"), 40),
                             coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 100),
                             coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 80),
                             coluna(QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("Unidade"), 60),
                             coluna(QStringLiteral("FK_COTACAOITEMSTATUS"), QStringLiteral("Status"), 110),
                             coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Alternativo"), 100)};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field)
            return;
        if (column.Title == QLatin1String("Status"))
            text = DescricaoStatus(text.trimmed().toInt());
        else if (column.Title == QLatin1String("Alternativo"))
            text = AlternativoDoProduto(text.trimmed());
    };

    pnlEdit->setFixedHeight(90);
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(2, 2, 2, 2);
    FK_PRODUTO = Busca(pnlEdit, ds, "FK_PRODUTO", QStringLiteral("Produto"), QStringLiteral("FK_PRODUTO"),
                       QStringLiteral("VIEW_FATPRODUTO"), QStringLiteral("PK_PRODUTO"), QStringLiteral("Descricao"));
    FK_PRODUTO->SetLocateSearchFields(
        QStringLiteral("Descricao;CodigoAlternativo;Alternativo_Primario;Alternativo_Secundario"));
    if (TDM* dm = DM())
        if (QAction* cadastro = dm->FindAction(QStringLiteral("ACTCOMTABPROPRO")))
            FK_PRODUTO->SetLocateAction(cadastro);
    FK_UNIDADEFISICA = Busca(pnlEdit, ds, "FK_UNIDADEFISICA", QStringLiteral("Unidade"),
                             QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FATUNIDADEFISICA"),
                             QStringLiteral("PK_UNIDADEFISICA"), QStringLiteral("DESCRICAO"));
    QUANTIDADE = new TKxDBEdit(pnlEdit);
    QUANTIDADE->setObjectName(QStringLiteral("QUANTIDADE"));
    QUANTIDADE->SetCaption(QStringLiteral("Quantidade"));
    QUANTIDADE->SetDataSource(ds);
    QUANTIDADE->SetDataField(QStringLiteral("QUANTIDADE"));
    FK_COTACAOITEMSTATUS = Busca(pnlEdit, ds, "FK_COTACAOITEMSTATUS", QStringLiteral("Status"),
                                 QStringLiteral("FK_COTACAOITEMSTATUS"), QStringLiteral("COTACAOITEMSTATUS"),
                                 QStringLiteral("PK_COTACAOITEMSTATUS"), QStringLiteral("DESCRICAO"));
    FK_COTACAOITEMSTATUS->SetReadOnly(true);
    DESCRICAO = new TKxDBEdit(pnlEdit);
    DESCRICAO->setObjectName(QStringLiteral("DESCRICAO"));
    DESCRICAO->SetCaption(QString::fromUtf8("Descrição Alterada"));
    DESCRICAO->SetDataSource(ds);
    DESCRICAO->SetDataField(QStringLiteral("DESCRICAO"));
    DESCRICAO->SetReadOnly(true);
    btnEditarDescricao = new QPushButton(QString::fromUtf8("(Editar Descrição)"), pnlEdit);
    btnEditarDescricao->setObjectName(QStringLiteral("btnEditarDescricao"));
    grade->addWidget(FK_PRODUTO, 0, 0, 1, 3);
    grade->addWidget(FK_COTACAOITEMSTATUS, 0, 3);
    grade->addWidget(QUANTIDADE, 1, 0);
    grade->addWidget(FK_UNIDADEFISICA, 1, 1);
    grade->addWidget(DESCRICAO, 1, 2);
    grade->addWidget(btnEditarDescricao, 1, 3);
    pnlEdit->setEnabled(false);

    actFornecedores = new QAction(QStringLiteral("Fornecedores"), this);
    actFornecedores->setObjectName(QStringLiteral("actFornecedores"));
    actEscolheMenorPreco = new QAction(QString::fromUtf8("Escolhe Menor Preço"), this);
    actEscolheMenorPreco->setObjectName(QStringLiteral("actEscolheMenorPreco"));
    ToolNavigator->addAction(actFornecedores);
    ToolNavigator->addAction(actEscolheMenorPreco);

    // The item's schedule beside the items, the offers and the supplier's
    // schedule under them.
    fraEntrega = new TFraCotacaoItemProgEntrega;
    fraTomada = new TFraCotacaoTomada;
    fraTomadaProg = new TFraCotacaoTomadaProg;
    auto* caixa = qobject_cast<QBoxLayout*>(layout());
    auto* baixo = new QWidget(this);
    baixo->setObjectName(QStringLiteral("pnlTomada"));
    auto* linha = new QHBoxLayout(baixo);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(fracotacaoitem::Painel(baixo, "gbTomada", QString::fromUtf8("Preço por Fornecedor"), fraTomada), 3);
    auto* direita = new QVBoxLayout;
    direita->addWidget(fracotacaoitem::Painel(baixo, "gbEntrega", QStringLiteral("Entrega do Item"), fraEntrega));
    direita->addWidget(fracotacaoitem::Painel(baixo, "gbTomadaProg",
                                              QStringLiteral("Possibilidade de Entrega do Fornecedor"), fraTomadaProg));
    linha->addLayout(direita, 2);
    if (caixa)
        caixa->addWidget(baixo, 2);

    const auto liga = [this](QAction* a, void (TFraCotacaoItem::*metodo)()) {
        connect(a, &QAction::triggered, this, [this, metodo] {
            KxProtege([&] {
                (this->*metodo)();
            });
        });
    };
    liga(actFornecedores, &TFraCotacaoItem::actFornecedoresExecute);
    liga(actEscolheMenorPreco, &TFraCotacaoItem::actEscolheMenorPrecoExecute);
    connect(btnEditarDescricao, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnEditarDescricaoClick();
        });
    });
    FK_PRODUTO->OnExit = [this](QWidget*) { FK_PRODUTOExit(); };
    ds->OnStateChange = [this](TKxDataSource*) { AtualizaEstado(); };
    AtualizaEstado();
}

TFraCotacaoItem::~TFraCotacaoItem()
{
    ds->OnStateChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
    FK_PRODUTO->OnExit = nullptr;
}

TCotacaoItem* TFraCotacaoItem::Itens() const
{
    return qobject_cast<TCotacaoItem*>(Business());
}

void TFraCotacaoItem::SetCotacao(TCotacao* cotacao)
{
    m_cotacao = cotacao;
    fraTomada->SetCotacao(cotacao);
    SetBusiness(cotacao->Itens(), cotacao->GetInternalDataSet());
}

void TFraCotacaoItem::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    TCotacaoItem* itens = Itens();
    if (!itens)
        return;
    fraEntrega->SetBusiness(itens->Entrega(), itens->GetInternalDataSet());
    fraTomada->SetBusiness(itens->Tomada(), itens->GetInternalDataSet());
    fraTomadaProg->SetBusiness(itens->Tomada()->EntregaReal(), itens->Tomada()->GetInternalDataSet());
}

void TFraCotacaoItem::AtualizaEstado()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    const bool cotacaoEditando = m_cotacao && m_cotacao->IsEditing();
    TCotacaoItem* itens = Itens();
    const bool temItens = itens && itens->Active() && !itens->IsEmpty();
    const bool pode = cotacaoEditando && (!editando || temItens);
    actFornecedores->setEnabled(pode);
    actEscolheMenorPreco->setEnabled(pode);
    if (editando && FK_PRODUTO->isVisible() && FK_PRODUTO->isEnabled())
        FK_PRODUTO->setFocus();
}

QString TFraCotacaoItem::DescricaoStatus(int status)
{
    if (!m_status.contains(status))
        m_status.insert(status, TSqlComando{QStringLiteral("SELECT DESCRICAO FROM COTACAOITEMSTATUS "
                                                           "WHERE PK_COTACAOITEMSTATUS = :S"),
                                            {{QStringLiteral("S"), status}}}
                                    .PrimeiroValor()
                                    .toString()
                                    .trimmed());
    return m_status.value(status);
}

QString TFraCotacaoItem::AlternativoDoProduto(const QString& produto)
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

void TFraCotacaoItem::FK_PRODUTOExit()
{
    TCotacaoItem* itens = Itens();
    if (!itens || !itens->IsEditing() || itens->GetFieldAsString(TCotacaoItem::fk_produto).trimmed().isEmpty())
        return;
    if (!itens->GetFieldAsString(TCotacaoItem::descricao).trimmed().isEmpty())
        return;
    TProduto* produto = itens->GetProduto();
    if (!produto || !produto->Active() || produto->IsEmpty())
        return;
    itens->SetFieldAsString(TCotacaoItem::descricaoRed, produto->GetFieldAsString(TProduto::descricaoRed));
    itens->SetFieldAsString(TCotacaoItem::descricao, produto->GetFieldAsString(TProduto::descricao));
}

void TFraCotacaoItem::btnEditarDescricaoClick()
{
    TCotacaoItem* itens = Itens();
    if (!itens || !itens->IsEditing())
        return;
    QString descricao = itens->GetFieldAsString(TCotacaoItem::descricao);
    QString reduzida = itens->GetFieldAsString(TCotacaoItem::descricaoRed);
    if (!EditaDescricaoProduto(descricao, reduzida, false))
        return;
    itens->SetFieldAsString(TCotacaoItem::descricao, descricao);
    itens->SetFieldAsString(TCotacaoItem::descricaoRed, reduzida);
}

void TFraCotacaoItem::actEscolheMenorPrecoExecute()
{
    if (!m_cotacao)
        return;
    TCotacaoFacade::EscolheMenorPreco(*m_cotacao);
    if (TCotacaoItem* itens = Itens()) {
        itens->First();
        itens->Tomada()->First();
    }
}

void TFraCotacaoItem::actFornecedoresExecute()
{
    TCotacaoItem* itens = Itens();
    if (!m_cotacao || !itens || !itens->Active() || itens->IsEmpty())
        return;
    TFrmSelecionaFornecedorCotacao::Executa(*m_cotacao, *m_buffer);
    itens->Tomada()->First();
}

void TFraCotacaoItem::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavEditar)
        if (TCotacaoItem* itens = Itens(); itens && itens->Active() && !itens->IsEmpty() &&
                                          !TCotacaoHandle::ItemSemTramite(itens->PKValue().toLongLong())) {
            Mensagem(MsgItemEmTramite);
            trap = true;
            return;
        }
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}
