#include "fracotacaotomada.h"

#include "cotacao.h"
#include "cotacaofacade.h"
#include "cotacaofornecedor.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"
#include "cotacaotomadavalores.h"
#include "frmconsultacotacoesitemnnf.h"
#include "frminformacoesfornecedorcotacao.h"

#include "classiffiscal.h"
#include "dcmetamanager.h"
#include "dm.h"
#include "erpinfo.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "produto.h"

#include <QAction>
#include <QGridLayout>
#include <QPushButton>

namespace fracotacaotomada {

TKxDecimal Decimal(const QVariant& valor)
{
    TKxDecimal d;
    if (valor.isNull() || !TKxDecimal::TryParse(valor.toString().trimmed(), &d))
        return TKxDecimal();
    return d;
}

// A value typed as people write it here: "1.234,50".
TKxDecimal DecimalDigitado(QString texto)
{
    texto = texto.trimmed().remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    TKxDecimal d;
    if (texto.isEmpty() || !TKxDecimal::TryParse(texto, &d))
        return TKxDecimal();
    return d;
}

QString ComMascara(TKxField* campo, const TKxDecimal& valor, const QString& dominio)
{
    const QString mascara = GetMetaManager() ? GetMetaManager()->GetDomainMask(dominio) : QString();
    if (!mascara.isEmpty() && TKxField::MaskFormatter)
        return TKxField::MaskFormatter(campo, valor.ToString(), mascara);
    return KxFormatDecimal(valor);
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

} // namespace fracotacaotomada

namespace fct = fracotacaotomada;

TFraCotacaoTomada::TFraCotacaoTomada(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraCotacaoTomada"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    TKxDbGridColumn encargo = coluna(QStringLiteral("ENCARGOFINAN"), QStringLiteral("Encargo"), 70);
    encargo.Visible = false;
    TKxDbGridColumn icms = coluna(QStringLiteral("ALIQICMS"), QStringLiteral("AliqIcms"), 70);
    icms.Visible = false;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_CLIFOR"), QStringLiteral("Fornecedor"), 80),
                             coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade "), 80),
                             coluna(QStringLiteral("DESCONTO"), QStringLiteral("Desconto"), 70),
                             coluna(QStringLiteral("VALORUNITARIO"), QString::fromUtf8("Valor Unitário"), 90),
                             coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Total Liquido"), 100),
                             encargo,
                             icms};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field)
            return;
        if (column.Title == QLatin1String("Total Liquido")) {
            const std::optional<TKxDecimal> total = TotalLiquidoLinha(kxdbgItens->MaskRow());
            text = total ? fct::ComMascara(field, *total, QStringLiteral("VALOR_PADRAO")) : QString();
        } else if (column.Title == QLatin1String("Desconto") && !text.isEmpty()) {
            const QVariant valor = kxdbgItens->DataSet()->ValueAt(kxdbgItens->MaskRow(), field->Index());
            if (!valor.isNull())
                text = fct::ComMascara(field, fct::Decimal(valor), QStringLiteral("DECIMAL"));
        }
    };

    pnlEdit->setFixedHeight(150);
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(2, 2, 2, 2);
    const auto edit = [this](const char* nome, const QString& legenda, const QString& campo) {
        auto* e = new TKxDBEdit(pnlEdit);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(legenda);
        e->SetDataSource(ds);
        e->SetDataField(campo);
        return e;
    };
    FK_CLIFOR = new TKxLocateCode(pnlEdit);
    FK_CLIFOR->setObjectName(QStringLiteral("FK_CLIFOR"));
    FK_CLIFOR->SetCaption(QStringLiteral("Fornecedor"));
    FK_CLIFOR->LocateTable = QStringLiteral("ALLCLIFOR");
    FK_CLIFOR->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
    FK_CLIFOR->SetLocateSearchFields(QStringLiteral("NOME"));
    FK_CLIFOR->SetLocateDisplayField(QStringLiteral("NOME"));
    FK_CLIFOR->SetLocateWhere(QStringLiteral("FORNECEDOR = '1'"));
    FK_CLIFOR->SetDataSource(ds);
    FK_CLIFOR->SetDataField(QStringLiteral("FK_CLIFOR"));
    if (TDM* dm = DM())
        if (QAction* cadastro = dm->FindAction(QStringLiteral("actCliFor")))
            FK_CLIFOR->SetLocateAction(cadastro);
    Quantidade = edit("Quantidade", QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"));
    ValorUnitario = edit("ValorUnitario", QString::fromUtf8("Valor Unitário"), QStringLiteral("VALORUNITARIO"));
    Desconto = edit("Desconto", QStringLiteral("% Desconto"), QStringLiteral("DESCONTO"));
    AliqIcms = edit("AliqIcms", QStringLiteral("Aliq. ICMS"), QStringLiteral("ALIQICMS"));
    ValorIpi = new TKxEdit(pnlEdit);
    ValorIpi->setObjectName(QStringLiteral("ValorIpi"));
    ValorIpi->SetCaption(QStringLiteral("Valor IPI"));
    ValorIpi->setReadOnly(true);
    ValorDesc = new TKxEdit(pnlEdit);
    ValorDesc->setObjectName(QStringLiteral("ValorDesc"));
    ValorDesc->SetCaption(QStringLiteral("Valor Desc"));
    FK_CONDPAGTO = new TKxLocateCode(pnlEdit);
    FK_CONDPAGTO->setObjectName(QStringLiteral("FK_CONDPAGTO"));
    FK_CONDPAGTO->SetCaption(QString::fromUtf8("Condição de Pagamento"));
    FK_CONDPAGTO->LocateTable = QStringLiteral("FATCONDPAGTO");
    FK_CONDPAGTO->SetLocateKeyField(QStringLiteral("PK_CONDPAGTO"));
    FK_CONDPAGTO->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_CONDPAGTO->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    FK_CONDPAGTO->SetDataSource(ds);
    FK_CONDPAGTO->SetDataField(QStringLiteral("FK_CONDPAGTO"));
    Vencedor = new TKxDbCheckBox(pnlEdit);
    Vencedor->setObjectName(QStringLiteral("Vencedor"));
    Vencedor->setText(QStringLiteral("Vencedor"));
    Vencedor->SetValueChecked(QStringLiteral("1"));
    Vencedor->SetValueUnchecked(QStringLiteral("0"));
    Vencedor->SetDataSource(ds);
    Vencedor->SetDataField(QStringLiteral("VENCEDOR"));
    Vencedor->setEnabled(false);
    IPIINCLUSO = new TKxDbCheckBox(pnlEdit);
    IPIINCLUSO->setObjectName(QStringLiteral("IPIINCLUSO"));
    IPIINCLUSO->setText(QStringLiteral("IPI Incluso"));
    IPIINCLUSO->SetValueChecked(QStringLiteral("1"));
    IPIINCLUSO->SetValueUnchecked(QStringLiteral("0"));
    IPIINCLUSO->SetDataSource(ds);
    IPIINCLUSO->SetDataField(QStringLiteral("IPIINCLUSO"));
    grade->addWidget(FK_CLIFOR, 0, 0, 1, 3);
    grade->addWidget(FK_CONDPAGTO, 0, 3, 1, 2);
    grade->addWidget(Quantidade, 1, 0);
    grade->addWidget(ValorUnitario, 1, 1);
    grade->addWidget(Desconto, 1, 2);
    grade->addWidget(ValorDesc, 1, 3);
    grade->addWidget(AliqIcms, 1, 4);
    grade->addWidget(ValorIpi, 2, 0);
    grade->addWidget(IPIINCLUSO, 2, 1);
    grade->addWidget(Vencedor, 2, 2);

    // The award and consultation buttons stay usable outside the edit panel.
    auto* botoes = new QWidget(this);
    botoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto* linha = new QHBoxLayout(botoes);
    linha->setContentsMargins(2, 0, 2, 0);
    btnVencedor = fct::Botao(botoes, "btnVencedor", QStringLiteral("Vencedor"));
    btnMenorPrecoItem = fct::Botao(botoes, "btnMenorPrecoItem", QString::fromUtf8("Escolhe Menor Preço do Item"));
    btnInfFornecedor = fct::Botao(botoes, "btnInfFornecedor", QStringLiteral("Inf. do Fornecedor"));
    btnUltimasCotacoes = fct::Botao(botoes, "btnUltimasCotacoes", QString::fromUtf8("Últimas Cotações"));
    for (QPushButton* b : {btnVencedor, btnMenorPrecoItem, btnInfFornecedor, btnUltimasCotacoes})
        linha->addWidget(b);
    linha->addStretch(1);
    if (auto* caixa = qobject_cast<QBoxLayout*>(layout()))
        caixa->addWidget(botoes);

    const auto liga = [this](QPushButton* b, void (TFraCotacaoTomada::*metodo)()) {
        connect(b, &QPushButton::clicked, this, [this, metodo] {
            KxProtege([&] {
                (this->*metodo)();
            });
        });
    };
    liga(btnVencedor, &TFraCotacaoTomada::btnVencedorClick);
    liga(btnMenorPrecoItem, &TFraCotacaoTomada::btnMenorPrecoItemClick);
    liga(btnInfFornecedor, &TFraCotacaoTomada::btnInfFornecedorClick);
    liga(btnUltimasCotacoes, &TFraCotacaoTomada::btnUltimasCotacoesClick);
    Desconto->OnExit = [this](QWidget*) { DescontoExit(); };
    ValorDesc->OnExit = [this](QWidget*) { ValorDescExit(); };
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    ds->OnDataChange = [this](TKxDataSource*, TKxField*) { AtualizaValores(); };
    dsStateChange();
}

TFraCotacaoTomada::~TFraCotacaoTomada()
{
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
    Desconto->OnExit = nullptr;
    ValorDesc->OnExit = nullptr;
}

TCotacaoTomada* TFraCotacaoTomada::Tomadas() const
{
    return qobject_cast<TCotacaoTomada*>(Business());
}

TCotacaoItem* TFraCotacaoTomada::Item() const
{
    TCotacaoTomada* tomadas = Tomadas();
    return tomadas ? qobject_cast<TCotacaoItem*>(tomadas->parent()) : nullptr;
}

TKxDecimal TFraCotacaoTomada::AliqIpiProduto()
{
    TCotacaoItem* item = Item();
    if (!item || !item->Active() || item->IsEmpty())
        return TKxDecimal();
    TProduto* produto = item->GetProduto();
    if (!produto || !produto->Active() || produto->IsEmpty())
        return TKxDecimal();
    TClassifFiscal* classe = produto->GetClassifFiscal();
    if (!classe || !classe->Active() || classe->IsEmpty())
        return TKxDecimal();
    return classe->GetFieldAsDecimal(TClassifFiscal::ipientrada);
}

TKxDecimal TFraCotacaoTomada::PercDescGeral(int fornecedor)
{
    TCotacaoFornecedor* termos = m_cotacao ? m_cotacao->CotacaoFornecedor() : nullptr;
    if (!termos || !termos->Active() || termos->IsEmpty() || fornecedor == 0)
        return TKxDecimal();
    TKxDecimal percentual;
    termos->PushBookmark();
    try {
        for (termos->First(); !termos->Eof(); termos->Next())
            if (termos->GetFieldAsInteger(TCotacaoFornecedor::fk_CliFor) == fornecedor) {
                percentual = termos->GetFieldAsDecimal(TCotacaoFornecedor::PercDescGeral);
                break;
            }
    } catch (...) {
        termos->PopBookmark();
        throw;
    }
    termos->PopBookmark();
    return percentual;
}

std::optional<TKxDecimal> TFraCotacaoTomada::TotalLiquidoLinha(int linha)
{
    TKxClientDataSet* dados = DataSetItens();
    if (!dados || linha < 0)
        return std::nullopt;
    const auto valor = [&](const char* campo) {
        TKxField* f = dados->FieldByName(QString::fromLatin1(campo));
        return f ? fct::Decimal(dados->ValueAt(linha, f->Index())) : TKxDecimal();
    };
    TKxField* fornecedor = dados->FieldByName(QStringLiteral("FK_CLIFOR"));
    const int cliFor = fornecedor ? dados->ValueAt(linha, fornecedor->Index()).toInt() : 0;
    TKxField* incluso = dados->FieldByName(QStringLiteral("IPIINCLUSO"));
    const bool ipiIncluso = incluso && dados->ValueAt(linha, incluso->Index()).toString().trimmed() == QLatin1String("1");
    return TCotacaoTomadaValores::TotalLiquido(valor("QUANTIDADE"), valor("VALORUNITARIO"), valor("DESCONTO"),
                                               valor("ENCARGOFINAN"), AliqIpiProduto(), ipiIncluso,
                                               PercDescGeral(cliFor));
}

void TFraCotacaoTomada::AtualizaValores()
{
    TCotacaoTomada* tomadas = Tomadas();
    if (!tomadas || !tomadas->Active() || tomadas->IsEmpty()) {
        ValorIpi->setText(QStringLiteral("0"));
        ValorDesc->setText(QStringLiteral("0"));
        return;
    }
    const TKxDecimal aliq = AliqIpiProduto();
    const TKxDecimal unitario = tomadas->GetFieldAsDecimal(TCotacaoTomada::ValorUnitario);
    if (aliq.IsZero()) {
        IPIINCLUSO->setVisible(false);
        if (tomadas->IsEditing() && tomadas->GetFieldAsString(TCotacaoTomada::ipiIncluso) != QLatin1String("0"))
            tomadas->SetFieldAsString(TCotacaoTomada::ipiIncluso, QStringLiteral("0"));
    } else {
        IPIINCLUSO->setVisible(true);
    }
    ValorIpi->setText(TCotacaoTomadaValores::TextoValorIpi(unitario, aliq));
    if (!ValorDesc->hasFocus())
        ValorDesc->setText(TCotacaoTomadaValores::TextoValorDesconto(
            unitario, tomadas->GetFieldAsDecimal(TCotacaoTomada::Desconto)));
}

void TFraCotacaoTomada::DescontoExit()
{
    AtualizaValores();
}

void TFraCotacaoTomada::ValorDescExit()
{
    TCotacaoTomada* tomadas = Tomadas();
    if (!tomadas || !tomadas->IsEditing() || ValorDesc->text().trimmed().isEmpty())
        return;
    const TKxDecimal unitario = tomadas->GetFieldAsDecimal(TCotacaoTomada::ValorUnitario);
    if (unitario.IsZero())
        return;
    tomadas->SetFieldDecimal(TCotacaoTomada::Desconto,
                             TCotacaoTomadaValores::PercentualDesconto(fct::DecimalDigitado(ValorDesc->text()), unitario));
}

void TFraCotacaoTomada::btnVencedorClick()
{
    TCotacaoTomada* tomadas = Tomadas();
    if (!tomadas || !tomadas->Active() || tomadas->IsEmpty())
        return;
    TCotacaoFacade::DefineVencedor(*tomadas);
}

void TFraCotacaoTomada::btnMenorPrecoItemClick()
{
    TCotacaoTomada* tomadas = Tomadas();
    if (!m_cotacao || !tomadas)
        return;
    TCotacaoFacade::EscolheMenorPrecoItem(*m_cotacao);
    tomadas->First();
}

void TFraCotacaoTomada::btnUltimasCotacoesClick()
{
    TCotacaoItem* item = Item();
    TCotacaoTomada* tomadas = Tomadas();
    if (!m_cotacao || !item || !item->Active() || item->IsEmpty())
        return;
    const int fornecedor =
        tomadas && tomadas->Active() && !tomadas->IsEmpty() ? tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor) : 0;
    TFrmConsultaCotacoesItemNNF::Executa(RunTimeSession()->GetERPInfo()->IdEmpresa, m_cotacao->PKValue().toLongLong(),
                                         item->GetFieldAsString(TCotacaoItem::fk_produto).trimmed(), fornecedor);
}

void TFraCotacaoTomada::btnInfFornecedorClick()
{
    TCotacaoItem* itens = Item();
    TCotacaoTomada* tomadas = Tomadas();
    if (!m_cotacao || !m_cotacao->IsEditing() || !itens || !tomadas)
        return;
    // Back to the same item and offer afterwards, the offer as it was being edited.
    const QVariant item = itens->PKValue();
    const QVariant oferta = tomadas->PKValue();
    const bool editando = tomadas->IsEditing();
    TFrmInformacoesFornecedorCotacao::Executa(*m_cotacao->CotacaoFornecedor(), *m_cotacao, 1);
    if (item.isValid())
        itens->LocatePK(item);
    if (!itens->IsEditing() && itens->Active() && !itens->IsEmpty())
        itens->Edit();
    if (oferta.isValid() && !tomadas->IsEditing())
        tomadas->LocatePK(oferta);
    if (editando && !tomadas->IsEditing() && tomadas->Active() && !tomadas->IsEmpty())
        tomadas->Edit();
}

void TFraCotacaoTomada::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    TCotacaoItem* item = Item();
    const bool itemEditando = item && item->IsEditing();
    btnVencedor->setEnabled(itemEditando);
    btnMenorPrecoItem->setEnabled(itemEditando);
    btnInfFornecedor->setEnabled(m_cotacao && m_cotacao->IsEditing());
    AtualizaValores();
}

void TFraCotacaoTomada::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    TCotacaoTomada* tomadas = Tomadas();
    if (!tomadas) {
        TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
        return;
    }
    switch (operation) {
    case kxNavNovo: {
        // The offers the item had before this one.
        m_instantaneo.clear();
        const qint64 item = Item() ? Item()->PKValue().toLongLong() : 0;
        if (tomadas->Active() && !tomadas->IsEmpty()) {
            tomadas->PushBookmark();
            try {
                for (tomadas->First(); !tomadas->Eof(); tomadas->Next())
                    m_instantaneo << qMakePair(tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor), item);
            } catch (...) {
                tomadas->PopBookmark();
                throw;
            }
            tomadas->PopBookmark();
        }
        break;
    }
    case kxNavEditar:
        m_instantaneo.clear();
        break;
    case kxNavGravar: {
        const int fornecedor = tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor);
        const qint64 item = Item() ? Item()->PKValue().toLongLong() : 0;
        if (m_instantaneo.contains(qMakePair(fornecedor, item)) &&
            Pergunta(QString::fromUtf8("Atenção, Fornecedor já informado para esse item.\nDeseja informá-lo novamente?")) !=
                IDYES) {
            trap = true;
            if (FK_CLIFOR->isVisible() && FK_CLIFOR->isEnabled())
                FK_CLIFOR->setFocus();
            return;
        }
        break;
    }
    case kxNavDeletar:
        m_fornecedorExcluido =
            tomadas->Active() && !tomadas->IsEmpty() ? tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor) : 0;
        break;
    default:
        break;
    }
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}

void TFraCotacaoTomada::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    TCotacaoTomada* tomadas = Tomadas();
    if (!tomadas || erroTrans)
        return;
    if (operation == kxNavNovo && tomadas->IsEditing()) {
        if (TCotacaoItem* item = Item())
            tomadas->SetFieldDecimal(TCotacaoTomada::Quantidade, item->GetFieldAsDecimal(TCotacaoItem::Quantidade));
        tomadas->SetFieldAsString(TCotacaoTomada::ipiIncluso, QStringLiteral("1"));
        if (FK_CLIFOR->isVisible() && FK_CLIFOR->isEnabled())
            FK_CLIFOR->setFocus();
    } else if (operation == kxNavGravar) {
        m_instantaneo.clear();
    } else if (operation == kxNavDeletar && m_fornecedorExcluido != 0 && m_cotacao) {
        // The supplier's terms go with its offer; a new offer brings them back.
        const int fornecedor = std::exchange(m_fornecedorExcluido, 0);
        TCotacaoHandle::ExcluiFornecedorCotacao(*m_cotacao, fornecedor);
    }
}
