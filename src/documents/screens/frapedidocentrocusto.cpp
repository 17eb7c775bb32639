#include "frapedidocentrocusto.h"

#include "empresa.h"
#include "formulafiscal.h"
#include "itemcentrocusto.h"
#include "itempedidonota.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxmessages.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "notaentrada.h"
#include "pedidoentrada.h"
#include "pedidonota.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace frapedidocentrocusto {

const TKxDecimal kCem = TKxDecimal::FromInt(100);

QString Valor(const TKxDecimal& valor)
{
    return KxFormatDecimal(RoundValue(valor));
}

// An empty text reads as nothing; an unreadable one is refused.
std::optional<TKxDecimal> Le(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return std::nullopt;
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(texto.trimmed(), &valor))
        throw EKxError(QString::fromUtf8("-Valor inválido: ") + texto);
    return valor;
}

TKxEdit* Exibe(QWidget* pai, QGridLayout* grade, int linha, int coluna, const char* nome, const QString& legenda,
               bool editavel)
{
    auto* edit = new TKxEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(legenda);
    edit->setAlignment(Qt::AlignRight);
    edit->setReadOnly(!editavel);
    grade->addWidget(edit, linha, coluna);
    return edit;
}

} // namespace frapedidocentrocusto

TFraPedidoCentroCusto::TFraPedidoCentroCusto(QWidget* owner) : TfraPadraoBusiness(owner)
{
    using namespace frapedidocentrocusto;
    setObjectName(QStringLiteral("FraPedidoCentroCusto"));
    kxdbgItens->setObjectName(QStringLiteral("dbg"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Centro de Custo "), 260),
                             coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade   "), 90),
                             coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("% Rateio"), 80)};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field)
            return;
        if (column.Title == QLatin1String("Centro de Custo ")) {
            TKxDecimal chave;
            if (TKxDecimal::TryParse(text, &chave) && FK_CENTROCUSTO->LocalizaValor(text.trimmed().toLongLong())) {
                const QVariant codigo = FK_CENTROCUSTO->GetDataSet()->FieldByName(QStringLiteral("CODIGO"))->AsString();
                text = codigo.toString().trimmed() + QStringLiteral(" - ") +
                       FK_CENTROCUSTO->GetDataSet()->FieldByName(QStringLiteral("DESCRICAO_CUSTO"))->AsString();
            } else {
                text.clear();
            }
        } else if (column.Title == QLatin1String("% Rateio")) {
            TKxDecimal q;
            const TKxDecimal qtde = QtdeItem();
            if (TKxDecimal::TryParse(text, &q) && q > TKxDecimal() && qtde > TKxDecimal())
                text = Valor((q * kCem).Dividido(qtde, 10));
            else
                text.clear();
        }
    };

    pnlEdit->setFixedHeight(130);
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(4, 20, 4, 4);
    lkCC = new QPushButton(QStringLiteral("Tabelas de Rateio"), pnlEdit);
    lkCC->setObjectName(QStringLiteral("lkCC"));
    lkCC->setVisible(false);
    FK_CENTROCUSTO = new TKxLocateCode(pnlEdit);
    FK_CENTROCUSTO->setObjectName(QStringLiteral("FK_CENTROCUSTO"));
    FK_CENTROCUSTO->SetCaption(QStringLiteral("Centro Custo"));
    FK_CENTROCUSTO->LocateTable = QStringLiteral("VIEWAPROP_EM_CCUSTO");
    FK_CENTROCUSTO->SetLocateKeyField(QStringLiteral("PK_CentroCusto"));
    FK_CENTROCUSTO->SetLocateSearchFields(QStringLiteral("Descricao_custo"));
    FK_CENTROCUSTO->LocateListFields = QStringLiteral("codigo");
    FK_CENTROCUSTO->SetDataSource(ds);
    FK_CENTROCUSTO->SetDataField(QStringLiteral("FK_CENTROCUSTO"));
    FK_CENTROCUSTO->BeforeSearch = [this](QObject*) { FK_CENTROCUSTOBeforeSearch(); };
    Quantidade = new TKxDBEdit(pnlEdit);
    Quantidade->setObjectName(QStringLiteral("Quantidade"));
    Quantidade->SetCaption(QStringLiteral("Qtde. Custo"));
    Quantidade->SetDataSource(ds);
    Quantidade->SetDataField(QStringLiteral("QUANTIDADE"));
    Quantidade->OnExit = [this](QWidget*) { QuantidadeExit(); };
    grade->addWidget(FK_CENTROCUSTO, 0, 0, 1, 2);
    grade->addWidget(lkCC, 0, 2);
    grade->addWidget(Quantidade, 1, 0);
    PercRateio = Exibe(pnlEdit, grade, 1, 1, "PercRateio", QStringLiteral("% Percentual"), true);
    lblVlrRateio = Exibe(pnlEdit, grade, 1, 2, "lblVlrRateio", QStringLiteral("Valor Rateio"), true);
    PercRateio->OnExit = [this](QWidget*) {
        if (!PercRateioExit())
            throw EKxAbort();
    };
    lblVlrRateio->OnExit = [this](QWidget*) {
        if (!lblVlrRateioExit())
            throw EKxAbort();
    };
    QtdeTotal = Exibe(pnlEdit, grade, 2, 0, "QtdeTotal", QStringLiteral("Quantidade Total"), false);
    TotalRateio = Exibe(pnlEdit, grade, 2, 1, "TotalRateio", QStringLiteral("Total Geral Rateio"), false);
    Diferenca = Exibe(pnlEdit, grade, 2, 2, "Diferenca", QString::fromUtf8("Diferença em Qtde."), false);
    PercTotal = Exibe(pnlEdit, grade, 2, 3, "PercTotal", QStringLiteral("% Rateio"), false);

    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    ds->OnDataChange = [this](TKxDataSource*, TKxField*) { dsDataChange(); };
    connect(lkCC, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            TLookUpForm busca(this);
            busca.SetSQL({QStringLiteral("SELECT Descricao,fk_ApropFinan,PK_RateioCC FROM FATRATEIOCC"),
                          QStringLiteral("Where FK_ApropFinan = :PK_ApropFinan")});
            TKxSearchParam& aprop = busca.Parameters().ParamByName(QStringLiteral("PK_ApropFinan"));
            aprop.DataType = ftInteger;
            aprop.Value = ApropFinanItem();
            busca.ReturnFromField = QStringLiteral("PK_RateioCC");
            busca.Execute();
            if (!busca.Cancelado)
                lkCCAfterExecute(busca.ValorSelecionado.trimmed().toInt());
        });
    });

    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (empresa && empresa->Active() && !empresa->IsEmpty()) {
        const QVariant semAprop =
            TSqlComando{QStringLiteral("SELECT CentroCustoSemAprop FROM FinPreferencia WHERE Pk_Preferencia = :PREF"),
                        {{QStringLiteral("PREF"), empresa->GetFieldAsInteger(TEmpresa::fk_finPreferencia)}}}
                .PrimeiroValor();
        m_semAprop = semAprop.toString().trimmed() == QLatin1String("1");
    }
    if (m_semAprop) {
        FK_CENTROCUSTO->LocateTable = QStringLiteral("VIEW_CENTRO_CUSTO");
        FK_CENTROCUSTO->SetLocateKeyField(QStringLiteral("PK_CENTROCUSTO"));
        FK_CENTROCUSTO->SetLocateSearchFields(QStringLiteral("DESCRICAO_CUSTO;Apelido"));
    }
}

TFraPedidoCentroCusto::~TFraPedidoCentroCusto()
{
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

void TFraPedidoCentroCusto::SetCentroCustos(TItemCentroCusto* centroCustos)
{
    m_centroCustos = centroCustos;
    SetBusiness(centroCustos, ToolNavigator->DataSetDBMestre());
    if (!centroCustos)
        return;
    centroCustos->CentroCustoSemAprop = m_semAprop;
    // Apportionment tables serve purchases only.
    TPedidoNota* documento = nullptr;
    try {
        documento = GetDocumento();
    } catch (const EKxError&) {
    }
    lkCC->setVisible(qobject_cast<TNotaEntrada*>(documento) || qobject_cast<TPedidoEntrada*>(documento));
    MostraTotais();
}

void TFraPedidoCentroCusto::SetDataSetMestre(TKxDataSet* dataSet)
{
    ToolNavigator->SetDataSetDBMestre(dataSet);
}

TItemPedidoNota* TFraPedidoCentroCusto::GetItem() const
{
    auto* item = m_centroCustos ? qobject_cast<TItemPedidoNota*>(m_centroCustos->parent()) : nullptr;
    if (!item)
        throw EKxError(QStringLiteral("-Objeto Parent Item Pedido não encontrado."));
    return item;
}

TPedidoNota* TFraPedidoCentroCusto::GetDocumento() const
{
    auto* documento = qobject_cast<TPedidoNota*>(GetItem()->GetParentBusiness());
    if (!documento)
        throw EKxError(QStringLiteral("-Objeto Parent Pedido não encontrado."));
    return documento;
}

TKxDecimal TFraPedidoCentroCusto::QtdeItem() const
{
    return m_centroCustos ? GetItem()->GetFieldAsDecimal(TItemPedidoNota::quantidade) : TKxDecimal();
}

TKxDecimal TFraPedidoCentroCusto::TotalItem() const
{
    return m_centroCustos ? GetItem()->GetFieldAsDecimal(TItemPedidoNota::totalBruto) : TKxDecimal();
}

int TFraPedidoCentroCusto::ApropFinanItem() const
{
    TFormulaFiscal* formula = GetItem()->GetFormulaFiscal();
    return formula && !formula->IsEmpty() ? formula->GetFieldAsInteger(TFormulaFiscal::fk_apropFinan) : 0;
}

bool TFraPedidoCentroCusto::PercRateioExit()
{
    using namespace frapedidocentrocusto;
    const std::optional<TKxDecimal> percentual = Le(PercRateio->text());
    if (!percentual || !m_centroCustos)
        return true;
    if (*percentual > kCem) {
        CaixaMensagem(QStringLiteral("Percentual não pode ultrapassar a 100% !"), QString::fromUtf8("Atenção"),
                      MB_ICONEXCLAMATION, MB_OK);
        return false;
    }
    if (m_centroCustos->IsEditing()) {
        m_centroCustos->SetFieldDecimal(TItemCentroCusto::quantidade,
                                        RoundQuantity((*percentual * QtdeItem()).Dividido(kCem, 10)));
        lblVlrRateio->setText(Valor((*percentual * TotalItem()).Dividido(kCem, 10)));
    }
    return true;
}

void TFraPedidoCentroCusto::QuantidadeExit()
{
    using namespace frapedidocentrocusto;
    if (!m_centroCustos || !m_centroCustos->IsEditing())
        return;
    const TKxDecimal q = m_centroCustos->GetFieldAsDecimal(TItemCentroCusto::quantidade);
    const TKxDecimal qtde = QtdeItem();
    if (q <= TKxDecimal() || qtde <= TKxDecimal())
        return;
    PercRateio->setText(Valor((q * kCem).Dividido(qtde, 10)));
    lblVlrRateio->setText(Valor((q * TotalItem()).Dividido(qtde, 10)));
}

bool TFraPedidoCentroCusto::lblVlrRateioExit()
{
    using namespace frapedidocentrocusto;
    const QString percentualTexto = PercRateio->text().trimmed();
    if (!percentualTexto.isEmpty()) {
        const std::optional<TKxDecimal> percentual = Le(percentualTexto);
        if (percentual && !percentual->IsZero())
            return true;
    }
    const std::optional<TKxDecimal> valor = Le(lblVlrRateio->text());
    const TKxDecimal total = TotalItem();
    if (!valor || !m_centroCustos || total <= TKxDecimal())
        return true;
    const TKxDecimal percentual = (*valor * kCem).Dividido(total, 10);
    if (percentual > kCem) {
        CaixaMensagem(QStringLiteral("Valor informado não pode ultrapassar o valor do item!"),
                      QString::fromUtf8("Atenção"), MB_ICONEXCLAMATION, MB_OK);
        return false;
    }
    PercRateio->setText(Valor(percentual));
    lblVlrRateio->setText(Valor(*valor));
    if (m_centroCustos->IsEditing())
        m_centroCustos->SetFieldDecimal(TItemCentroCusto::quantidade,
                                        RoundQuantity((QtdeItem() * percentual).Dividido(kCem, 10)));
    return true;
}

void TFraPedidoCentroCusto::lkCCAfterExecute(int rateio)
{
    if (!m_centroCustos || rateio <= 0)
        return;
    const TKxDecimal qtde = QtdeItem();
    std::unique_ptr<TKxDataSet> linhas =
        TSqlComando{QStringLiteral("SELECT FK_CENTROCUSTO, PERCRATEIO FROM FATRATEIOCCADJ WHERE FK_RATEIOCC = :RATEIO"),
                    {{QStringLiteral("RATEIO"), rateio}}}
            .CriaQuery();
    linhas->Open();
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        TKxDecimal percentual;
        TKxDecimal::TryParse(linhas->FieldByName(QStringLiteral("PERCRATEIO"))->AsString(), &percentual);
        m_centroCustos->Append();
        m_centroCustos->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto,
                                          linhas->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsInteger());
        m_centroCustos->SetFieldDecimal(TItemCentroCusto::quantidade,
                                        RoundQuantity((percentual * qtde).Dividido(frapedidocentrocusto::kCem, 10)));
        m_centroCustos->Post();
    }
}

void TFraPedidoCentroCusto::FK_CENTROCUSTOBeforeSearch()
{
    if (!m_centroCustos)
        return;
    int empresa = 0;
    try {
        empresa = GetDocumento()->GetFieldAsInteger(TPedidoNota::fk_empresa);
    } catch (const EKxError&) {
    }
    int matriz = 0;
    if (TEmpresa* sessao = RunTimeSession()->GetSession()->GetEmpresa(); sessao && sessao->Active() && !sessao->IsEmpty())
        matriz = sessao->GetFieldAsInteger(TEmpresa::fk_matriz);
    QString filtro = QStringLiteral(" fk_empresas In (") + QString::number(empresa) + QLatin1Char(',') +
                     QString::number(matriz) + QStringLiteral(") ");
    if (!m_semAprop)
        filtro += QStringLiteral("AND pk_apropfinan = ") + QString::number(ApropFinanItem());
    FK_CENTROCUSTO->SetLocateWhere(filtro);
}

void TFraPedidoCentroCusto::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando || ds->State() == dsBrowse);
    FK_CENTROCUSTO->setEnabled(editando);
    Quantidade->setEnabled(editando);
    PercRateio->setReadOnly(!editando);
    lblVlrRateio->setReadOnly(!editando);
}

void TFraPedidoCentroCusto::dsDataChange()
{
    if (!m_centroCustos || !m_centroCustos->Active() || m_mostrando)
        return;
    FK_CENTROCUSTO->Localiza();
    if (ds->State() == dsBrowse)
        MostraTotais();
}

void TFraPedidoCentroCusto::MostraTotais()
{
    using namespace frapedidocentrocusto;
    if (!m_centroCustos || !m_centroCustos->Active() || m_mostrando)
        return;
    m_mostrando = true;
    const auto fim = qScopeGuard([this] { m_mostrando = false; });
    const TKxDecimal qtde = QtdeItem();
    const TKxDecimal total = TotalItem();
    const TKxDecimal q = m_centroCustos->IsEmpty() ? TKxDecimal()
                                                   : m_centroCustos->GetFieldAsDecimal(TItemCentroCusto::quantidade);
    const TKxDecimal percentual =
        q > TKxDecimal() && qtde > TKxDecimal() ? (q * kCem).Dividido(qtde, 10) : TKxDecimal();
    const TKxDecimal soma = m_centroCustos->GetQuantidadeTotal();
    QtdeTotal->setText(KxFormatDecimal(RoundValue(qtde)));
    PercRateio->setText(Valor(percentual));
    lblVlrRateio->setText(Valor((total * percentual).Dividido(kCem, 10)));
    TotalRateio->setText(Valor(soma));
    Diferenca->setText(Valor(qtde - soma));
    PercTotal->setText(soma > TKxDecimal() && qtde > TKxDecimal() ? Valor((soma * kCem).Dividido(qtde, 10))
                                                                  : QStringLiteral("0"));
}

void TFraPedidoCentroCusto::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}

void TFraPedidoCentroCusto::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    // The list proposes the quantity still free.
    if (operation == kxNavNovo)
        QuantidadeExit();
    else if (operation == kxNavGravar || operation == kxNavDeletar || operation == kxNavCancelar)
        MostraTotais();
}
