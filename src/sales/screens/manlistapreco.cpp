#include "manlistapreco.h"

#include "dmprecos.h"
#include "frmcomissoestabpreco.h"
#include "frmreajusteprecogrupoprod.h"

#include "errormanagehandle.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace manlistapreco {

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet->State() == dsInsert || dataSet->State() == dsEdit;
}

TKxDecimal Decimal(const TKxField* field)
{
    if (!field || field->IsNull())
        return TKxDecimal(0, 4);
    return field->AsBCD();
}

// A price as a row holds it (the grid reads rows without moving to them).
TKxDecimal Decimal(const QVariant& valor)
{
    if (KxIsNull(valor))
        return TKxDecimal(0, 4);
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal lido;
    return TKxDecimal::TryParse(valor.toString(), &lido) ? lido : TKxDecimal::FromDouble(valor.toDouble(), 4);
}

bool Vazio(const TKxField* field) { return !field || field->IsNull() || field->AsString().trimmed().isEmpty(); }

// Asks a percentage as the adjustment and copy boxes do ("." read as the comma).
bool PedePercentual(const QString& titulo, const QString& prompt, TKxDecimal& percentual)
{
    QString texto = QStringLiteral("0.00");
    if (TDmPrecos::PedeTexto && !TDmPrecos::PedeTexto(titulo, prompt, texto))
        return false;
    percentual = TDmPrecos::LePercentual(texto);
    return true;
}

QString Moeda(double valor) { return FormatByMask(QStringLiteral("#,##0.00"), valor); }

// The commission tables by price table, beside the price tables (not modal).
void AbreComissoes()
{
    auto* tela = new TfrmComissoesTabPreco;
    tela->setAttribute(Qt::WA_DeleteOnClose);
    try {
        tela->CreateForm();
    } catch (...) {
        delete tela;
        throw;
    }
    if (QMdiArea* area = KxMdiArea()) {
        QMdiSubWindow* janela = area->addSubWindow(tela);
        janela->setAttribute(Qt::WA_DeleteOnClose);
        janela->show();
        area->setActiveSubWindow(janela);
    }
    tela->show();
    tela->raise();
}

}  // namespace manlistapreco

TManListaPreco::TManListaPreco(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manlistapreco;
    setObjectName(QStringLiteral("ManListaPreco"));
    SetCaption(QStringLiteral("Listas de preço"));
    qTabPreco = DmPrecos()->qTabPreco;
    qFatPrecoVenda = DmPrecos()->qFatPrecoVenda;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_TABPRECO, DESCRICAO, ICMSINCLUSO FROM FATTABPRECO")});
    LookUpForm1->VisibleColumns = QStringLiteral("PK_TABPRECO,DESCRICAO,ICMSINCLUSO");
    LookUpForm1->TitulosColunas =
        QStringLiteral("PK_TABPRECO\"Código\",DESCRICAO\"Descrição\",ICMSINCLUSO\"ICMS Incluso\"");
    LookUpForm1->ColumnsCaptions = {QStringLiteral("ICMSINCLUSO;0,1;Não,Sim")};
    LookUpForm1->ReturnFromField = QStringLiteral("PK_TABPRECO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    CriaTabela();
    CriaPrecos();
}

TManListaPreco::~TManListaPreco()
{
    qFatPrecoVenda->Close();
    qTabPreco->Close();
}

void TManListaPreco::CriaTabela()
{
    using namespace manlistapreco;
    pnlTabela = new QWidget(KxPagDados);
    pnlTabela->setObjectName(QStringLiteral("pnlTabela"));
    auto* grid = new QGridLayout(pnlTabela);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 4);
    TKxDataSource* fonte = DmPrecos()->dsTabPreco;
    auto edit = [fonte](QWidget* pai, const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(pai);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(fonte);
        e->SetDataField(field);
        return e;
    };
    auto check = [fonte](QWidget* pai, const char* name, const QString& caption, const QString& field) {
        auto* c = new TLabelDbCheckBox(pai);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(caption);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(fonte);
        c->SetDataField(field);
        return c;
    };
    ldbCodigo = edit(pnlTabela, "ldbCodigo", QStringLiteral("Código"), QStringLiteral("PK_TABPRECO"));
    ldbDescricao = edit(pnlTabela, "ldbDescricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    ldbIndice = new TKxLocateCode(pnlTabela);
    ldbIndice->setObjectName(QStringLiteral("ldbIndice"));
    ldbIndice->SetCaption(QStringLiteral("Índice"));
    ldbIndice->LocateTable = QStringLiteral("ALLINDICE");
    ldbIndice->SetLocateKeyField(QStringLiteral("PK_INDICE"));
    ldbIndice->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    ldbIndice->SetDataSource(fonte);
    ldbIndice->SetDataField(QStringLiteral("FK_ALLINDICE"));
    ldbVlrFixoMoeda = edit(pnlTabela, "ldbVlrFixoMoeda", QStringLiteral("Valor Fixo Moeda"), QStringLiteral("VLRFIXOMOEDA"));
    ckIcmsIncluso = check(pnlTabela, "ckIcmsIncluso", QStringLiteral("Preço com ICMS incluso"), QStringLiteral("ICMSINCLUSO"));
    ckCustoInstalacao = check(pnlTabela, "ckCustoInstalacao", QStringLiteral("Incluir custo de instalação"),
                              QStringLiteral("INCLUIRCUSTOINSTALACAO"));
    ckAtivo = check(pnlTabela, "ckAtivo", QStringLiteral("Ativo"), QStringLiteral("ATIVO"));
    ckJurosCondPagto = check(pnlTabela, "ckJurosCondPagto", QStringLiteral("Respeitar juros da Condição de pagamento"),
                             QStringLiteral("INCLUIRJUROSCONDPAGTO"));
    grpCalculada = new QGroupBox(QStringLiteral("Tabela Calculada"), pnlTabela);
    grpCalculada->setObjectName(QStringLiteral("grpCalculada"));
    auto* calculada = new QHBoxLayout(grpCalculada);
    calculada->setContentsMargins(8, 24, 8, 8);
    ldbMargemTabela = edit(grpCalculada, "ldbMargemTabela", QStringLiteral("Margem de Lucro da Tabela de Preço"),
                           QStringLiteral("MARGEMLUCRO"));
    ckCalculado = check(grpCalculada, "ckCalculado", QStringLiteral("Pelo Preço de Custo"), QStringLiteral("CALCULADO"));
    ckCalcPrecoCompra = check(grpCalculada, "ckCalcPrecoCompra", QStringLiteral("Pelo Preço de Compra"),
                              QStringLiteral("CALCPRECOCOMPRA"));
    calculada->addWidget(ldbMargemTabela);
    calculada->addWidget(ckCalculado);
    calculada->addWidget(ckCalcPrecoCompra);
    // The two ways of calculating exclude each other.
    auto exclui = [this](TLabelDbCheckBox* outro, const char* campo) {
        return [this, outro, campo](bool marcado) {
            if (!marcado || !Editando(qTabPreco))
                return;
            TKxField* field = qTabPreco->FieldByName(QString::fromLatin1(campo));
            if (field->AsString() != QLatin1String("0"))
                field->SetAsString(QStringLiteral("0"));
            outro->setChecked(false);
        };
    };
    connect(ckCalculado, &QCheckBox::toggled, this, exclui(ckCalcPrecoCompra, "CALCPRECOCOMPRA"));
    connect(ckCalcPrecoCompra, &QCheckBox::toggled, this, exclui(ckCalculado, "CALCULADO"));

    grid->addWidget(ldbCodigo, 0, 0);
    grid->addWidget(ldbDescricao, 0, 1, 1, 2);
    grid->addWidget(ldbIndice, 0, 3);
    grid->addWidget(ldbVlrFixoMoeda, 1, 0);
    grid->addWidget(ckIcmsIncluso, 1, 1);
    grid->addWidget(ckCustoInstalacao, 1, 2);
    grid->addWidget(ckAtivo, 1, 3);
    grid->addWidget(ckJurosCondPagto, 2, 0, 1, 2);
    grid->addWidget(grpCalculada, 3, 0, 1, 4);

    auto* botoes = new QHBoxLayout;
    auto botao = [this, botoes](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, pnlTabela);
        b->setObjectName(QString::fromLatin1(name));
        botoes->addWidget(b);
        return b;
    };
    btnReajuste = botao("btnReajuste", QStringLiteral("Aplicar Reajuste"));
    btnAjusteGrupo = botao("btnAjusteGrupo", QStringLiteral("Aplicar Ajuste por Grupo"));
    btnCopiar = botao("btnCopiar", QStringLiteral("&Copiar"));
    btnCopiar->setToolTip(QStringLiteral("copiar dados ..."));
    btnComissoes = botao("btnComissoes", QStringLiteral("Comissões"));
    botoes->addStretch(1);
    grid->addLayout(botoes, 4, 0, 1, 4);
    auto protegido = [](std::function<void()> acao) {
        return [acao] {
            KxProtege([&] {
                acao();
            });
        };
    };
    connect(btnReajuste, &QPushButton::clicked, this, protegido([this] { AplicaReajuste(); }));
    connect(btnAjusteGrupo, &QPushButton::clicked, this, protegido([this] {
                if (ChaveAberta() > 0)
                    TFrmReajustePrecoGrupoProd::Executa(ChaveAberta());
                AbreTabela(ChaveAberta());
            }));
    connect(btnCopiar, &QPushButton::clicked, this, protegido([this] { CopiarColar(); }));
    connect(btnComissoes, &QPushButton::clicked, this, protegido([] { manlistapreco::AbreComissoes(); }));

    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlTabela);
}

void TManListaPreco::CriaPrecos()
{
    using namespace manlistapreco;
    auto* area = new QWidget(KxPagDados);
    area->setObjectName(QStringLiteral("pnlPrecos"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(12, 4, 12, 12);
    auto* topo = new QHBoxLayout;
    tnPrecos = new TToolNavigator(area);
    tnPrecos->setObjectName(QStringLiteral("tnPrecos"));
    tnPrecos->SetKxDataSet(qFatPrecoVenda);
    // A price of a saved table is written on its own, with its history.
    tnPrecos->ActionCommit = true;
    tnPrecos->OnBeforeManagerRec = [this](int operation, bool& trap) { tnPrecosBeforeManagerRec(operation, trap); };
    tnPrecos->OnAfterManagerRec = [this](int operation, bool erroTrans) { tnPrecosAfterManagerRec(operation, erroTrans); };
    topo->addWidget(tnPrecos);
    edtLocalizar = new TKxEdit(area);
    edtLocalizar->setObjectName(QStringLiteral("edtLocalizar"));
    edtLocalizar->SetCaption(QStringLiteral("Localizar Produto"));
    btnLocalizar = new QPushButton(QStringLiteral("..."), area);
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    topo->addStretch(1);
    topo->addWidget(edtLocalizar);
    topo->addWidget(btnLocalizar);
    layout->addLayout(topo);
    connect(btnLocalizar, &QPushButton::clicked, this, [this] {
        try {
            LocalizaProduto();
        } catch (const EKxAbort&) {
        } catch (...) {
            KxShowError(std::current_exception());
        }
    });
    edtLocalizar->OnExit = [this](QWidget*) {
        if (!edtLocalizar->text().trimmed().isEmpty())
            LocalizaProduto();
    };

    grdPrecos = new TKxDbGrid(area);
    grdPrecos->setObjectName(QStringLiteral("grdPrecos"));
    grdPrecos->SetDataSource(DmPrecos()->dsFatPrecoVenda);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdPrecos->Columns() = {coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 360),
                            coluna(QStringLiteral("PRECO"), QStringLiteral("Preço"), 120),
                            coluna(QStringLiteral("TOLERANCIAMAX"), QStringLiteral("Preço Max. %"), 90),
                            coluna(QStringLiteral("TOLERANCIAMIN"), QStringLiteral("Preço Min. %"), 90)};
    grdPrecos->ColumnsChanged();
    grdPrecos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPrecos->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!field || !grdPrecos->DataSet() || grdPrecos->MaskRow() < 0)
            return;
        // The field stands on the current price: each row's own value is read from its row.
        const QVariant valor = grdPrecos->DataSet()->ValueAt(grdPrecos->MaskRow(), field->Index());
        const QString nome = field->FieldName().toUpper();
        if (nome == QLatin1String("FK_PRODUTO")) {
            const QString codigo = KxIsNull(valor) ? QString() : valor.toString();
            const QVariant achado = KxLocateInfo(qFatPrecoVenda->Connection(), QStringLiteral("FATPRODUTO"),
                                                 {QStringLiteral("PK_PRODUTO")}, {codigo},
                                                 {QStringLiteral("DESCRICAORED")});
            const QString descricao = achado.isNull() ? QString() : achado.toList().value(0).toString();
            text = codigo.leftJustified(30, QLatin1Char(' ')) + QStringLiteral(" - ") + descricao;
        } else if (nome == QLatin1String("PRECO")) {
            const QString indice = qTabPreco->Active() ? qTabPreco->FieldByName(QStringLiteral("FK_ALLINDICE"))->AsString()
                                                       : QString();
            text = indice + QLatin1Char(' ') + Moeda(RoundByMask(QStringLiteral("0.00"), Decimal(valor)).ToDouble());
        }
    };
    layout->addWidget(grdPrecos, 1);
    // A click on a price starts editing it.
    connect(grdPrecos, &QAbstractItemView::clicked, this, [this] {
        if (tnPrecos->isEnabled() && !Editando(qFatPrecoVenda) && !qFatPrecoVenda->IsEmpty())
            tnPrecos->ButtonClick(nbEditar);
    });

    grpPreco = new QGroupBox(QStringLiteral("Dados"), area);
    grpPreco->setObjectName(QStringLiteral("grpPreco"));
    // The product and its description on a row of their own, the values below: in one
    // row the price was squeezed until "89,90" showed as "9,90".
    auto* linha = new QGridLayout(grpPreco);
    linha->setContentsMargins(8, 24, 8, 8);
    TKxDataSource* fonte = DmPrecos()->dsFatPrecoVenda;
    auto edit = [this, fonte](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpPreco);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(fonte);
        e->SetDataField(field);
        return e;
    };
    ldbProduto = new TKxLocateCode(grpPreco);
    ldbProduto->setObjectName(QStringLiteral("ldbProduto"));
    ldbProduto->SetCaption(QStringLiteral("Produto"));
    ldbProduto->LocateTable = QStringLiteral("FATPRODUTO");
    ldbProduto->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
    ldbProduto->SetLocateSearchFields(QStringLiteral("DESCRICAORED"));
    ldbProduto->SetLocateWhere(QStringLiteral("ConstaListaPrecos = '1'"));
    ldbProduto->SetDataSource(fonte);
    ldbProduto->SetDataField(QStringLiteral("FK_PRODUTO"));
    ldbPreco = edit("ldbPreco", QStringLiteral("Preço"), QStringLiteral("PRECO"));
    ldbToleranciaMin = edit("ldbToleranciaMin", QStringLiteral("% Preço Min."), QStringLiteral("TOLERANCIAMIN"));
    ldbToleranciaMax = edit("ldbToleranciaMax", QStringLiteral("% Preço Max."), QStringLiteral("TOLERANCIAMAX"));
    ldbDescontoMaximo = edit("ldbDescontoMaximo", QStringLiteral("% Desc.Max."), QStringLiteral("DESCONTOMAXIMO"));
    ldbPrecoComImpostos = edit("ldbPrecoComImpostos", QStringLiteral("Preço C/ Imp."), QStringLiteral("PRECOCOMIMPOSTOS"));
    ldbMargemItem = edit("ldbMargemItem", QStringLiteral("Margem de Lucro Item"), QStringLiteral("MARGEMLUCRO"));
    const std::initializer_list<QWidget*> valores{ldbPreco, ldbToleranciaMin, ldbToleranciaMax, ldbDescontoMaximo,
                                                  ldbPrecoComImpostos, ldbMargemItem};
    linha->addWidget(ldbProduto, 0, 0, 1, int(valores.size()));
    int posicao = 0;
    for (QWidget* w : valores)
        linha->addWidget(w, 1, posicao++);
    // Room for the largest price the column holds, and never less than the caption asks.
    for (QWidget* w : {static_cast<QWidget*>(ldbPreco), static_cast<QWidget*>(ldbPrecoComImpostos)})
        w->setMinimumWidth(qMax(w->minimumSizeHint().width(),
                                w->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999,99")) + 16));
    layout->addWidget(grpPreco);
    if (QVBoxLayout* page = KxLayoutDaPagina(KxPagDados))
        page->addWidget(area, 1);
}

void TManListaPreco::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qTabPreco);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlTabela->setEnabled(true);
    grpPreco->setEnabled(false);
    AjustaBotoes();
}

void TManListaPreco::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManListaPreco::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qFatPrecoVenda->Close();
    qTabPreco->Close();
    TFormPadraoSql::closeEvent(event);
}

int TManListaPreco::ChaveEscolhida() const
{
    bool ok = false;
    const int chave = LookUpForm1->GetFieldValue(QStringLiteral("PK_TABPRECO")).trimmed().toInt(&ok);
    return ok ? chave : -1;
}

int TManListaPreco::ChaveAberta() const
{
    TKxField* campo = qTabPreco->Active() ? qTabPreco->FindField(QStringLiteral("PK_TABPRECO")) : nullptr;
    return campo && !campo->IsNull() ? campo->AsInteger() : -1;
}

void TManListaPreco::AbreTabela(int chave)
{
    qFatPrecoVenda->Close();
    qTabPreco->Close();
    qTabPreco->SetParamByName(QStringLiteral("PK_TABPRECO"), chave);
    qTabPreco->Open();
    qFatPrecoVenda->Open();
    ListaProdutos();
    AjustaBotoes();
}

void TManListaPreco::ListaProdutos()
{
    m_produtos.clear();
    if (!qFatPrecoVenda->Active())
        return;
    TKxField* produto = qFatPrecoVenda->FieldByName(QStringLiteral("FK_PRODUTO"));
    for (int row = 0; row < qFatPrecoVenda->RecordCount(); ++row)
        m_produtos.insert(qFatPrecoVenda->ValueAt(row, produto->Index()).toString().trimmed().toUpper());
}

void TManListaPreco::AjustaBotoes()
{
    using namespace manlistapreco;
    const bool tabelaEditando = qTabPreco->Active() && Editando(qTabPreco);
    const bool dados = KxPageControl->currentWidget() == KxPagDados;
    btnReajuste->setEnabled(tabelaEditando);
    btnAjusteGrupo->setEnabled(tabelaEditando);
    btnCopiar->setEnabled(dados);
    // Prices of a saved table are saved one by one, each with its history.
    tnPrecos->setEnabled(dados && qTabPreco->Active() && !tabelaEditando && !qTabPreco->IsEmpty());
    grdPrecos->setEnabled(!Editando(qFatPrecoVenda));
    grpPreco->setEnabled(qFatPrecoVenda->Active() && Editando(qFatPrecoVenda));
}

void TManListaPreco::AplicaReajuste()
{
    using namespace manlistapreco;
    TKxDecimal percentual;
    if (!PedePercentual(QStringLiteral("Percentual de reajuste"),
                        QStringLiteral("Digite o percentual de reajuste de preços: Valores positivos incrementam os "
                                       "preços e valores negativos decrementam."),
                        percentual))
        return;
    if (Editando(qFatPrecoVenda))
        qFatPrecoVenda->Cancel();
    DmPrecos()->ReajustaPrecos(percentual);
}

void TManListaPreco::CopiarColar()
{
    using namespace manlistapreco;
    if (btnCopiar->text() == QLatin1String("&Copiar")) {
        m_tabelaCopiada = ChaveAberta();
        btnCopiar->setText(QStringLiteral("&Colar"));
        btnCopiar->setToolTip(QStringLiteral("colar dados ..."));
        return;
    }
    btnCopiar->setText(QStringLiteral("&Copiar"));
    btnCopiar->setToolTip(QStringLiteral("copiar dados ..."));
    const int origem = m_tabelaCopiada;
    m_tabelaCopiada = 0;
    if (origem <= 0)
        return;
    TKxDecimal percentual;
    if (!PedePercentual(QStringLiteral("Percentual"), QStringLiteral("Digite o percentual que será aplicado sobre a nova lista: "),
                        percentual))
        return;
    if (DmPrecos()->CopiaTabela(origem, percentual)) {
        ListaProdutos();
        AjustaBotoes();
    }
}

void TManListaPreco::LocalizaProduto()
{
    const QString texto = edtLocalizar->text().trimmed().toUpper();
    edtLocalizar->setText(texto);
    if (texto.isEmpty() || !qFatPrecoVenda->Active())
        return;
    if (qFatPrecoVenda->Locate(QStringLiteral("FK_PRODUTO"), texto))
        return;
    std::unique_ptr<TKxDataSet> produtos(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT PK_PRODUTO FROM FATPRODUTO WHERE CONSTALISTAPRECOS = '1' AND UPPER(DESCRICAORED) LIKE :TEXTO "
        "ORDER BY DESCRICAORED")));
    produtos->SetParamByName(QStringLiteral("TEXTO"), QLatin1Char('%') + texto + QLatin1Char('%'));
    produtos->Open();
    for (produtos->First(); !produtos->Eof(); produtos->Next())
        if (qFatPrecoVenda->Locate(QStringLiteral("FK_PRODUTO"), produtos->Fields(0)->AsString()))
            return;
    Mensagem(QStringLiteral("Produto: [") + texto + QStringLiteral("] não localizado!"), 0);
    edtLocalizar->setFocus();
    throw EKxAbort();
}

void TManListaPreco::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        qFatPrecoVenda->Close();
        qTabPreco->Close();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
        AjustaBotoes();
    } else {
        AbreTabela(ChaveEscolhida());
    }
}

bool TManListaPreco::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManListaPreco::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    edtLocalizar->clear();
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        try {
            CheckRequiredControls({ldbCodigo, ldbDescricao, ldbIndice});
        } catch (const EKxAbort&) {
            trap = false;
            return;
        }
        if (qTabPreco->State() == dsInsert &&
            RecordExistsByValues(qTabPreco->Connection(), QStringLiteral("FATTABPRECO"), {QStringLiteral("PK_TABPRECO")},
                                 {qTabPreco->FieldByName(QStringLiteral("PK_TABPRECO"))->AsInteger()})) {
            Mensagem(QStringLiteral("Este código já existe."), 0);
            ldbCodigo->setFocus();
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TManListaPreco::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        qTabPreco->FieldByName(QStringLiteral("ICMSINCLUSO"))->SetAsString(QStringLiteral("1"));
        qFatPrecoVenda->Close();
        qFatPrecoVenda->Open();
        ListaProdutos();
        ldbCodigo->setFocus();
        break;
    case kxNavEditar:
        ldbCodigo->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            break;
        }
        {
            TKxConnection* connection = qTabPreco->Connection() ? qTabPreco->Connection() : TKxConnection::GetDefault();
            if (connection->InTransaction())
                connection->Commit();
        }
        ListaProdutos();
        break;
    case kxNavCancelar:
        AbreTabela(ChaveAberta() > 0 ? ChaveAberta() : ChaveEscolhida());
        break;
    default:
        break;
    }
    AjustaBotoes();
}

void TManListaPreco::tnPrecosBeforeManagerRec(int operation, bool& trap)
{
    using namespace manlistapreco;
    switch (operation) {
    case kxNavNovo:
        m_precoAnterior = TKxDecimal(0, 4);
        m_produtoAnterior.clear();
        break;
    case kxNavEditar:
        m_precoAnterior = Decimal(qFatPrecoVenda->FieldByName(QStringLiteral("PRECO")));
        m_produtoAnterior = qFatPrecoVenda->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString();
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        m_precoAnterior = Decimal(qFatPrecoVenda->FieldByName(QStringLiteral("PRECO")));
        m_produtoAnterior = qFatPrecoVenda->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString();
        break;
    case kxNavGravar: {
        TKxField* produto = qFatPrecoVenda->FieldByName(QStringLiteral("FK_PRODUTO"));
        if (Vazio(produto)) {
            MensagemCampoEmBranco(ldbProduto->Caption());
            ldbProduto->setFocus();
            trap = false;
            return;
        }
        if (Decimal(qFatPrecoVenda->FieldByName(QStringLiteral("MARGEMLUCRO"))).Sign() <= 0 &&
            Vazio(qFatPrecoVenda->FieldByName(QStringLiteral("PRECO")))) {
            MensagemCampoEmBranco(ldbPreco->Caption());
            ldbPreco->setFocus();
            trap = false;
            return;
        }
        if (qFatPrecoVenda->State() == dsInsert && m_produtos.contains(produto->AsString().trimmed().toUpper())) {
            Mensagem(QStringLiteral("Este produto já existe nesta tabela de preços."), 0);
            ldbProduto->setFocus();
            trap = false;
            return;
        }
        TKxConnection* conexao = qFatPrecoVenda->Connection() ? qFatPrecoVenda->Connection() : TKxConnection::GetDefault();
        qFatPrecoVenda->FieldByName(QStringLiteral("DATAALT"))->SetValue(QDateTime(conexao->DATE(), QTime(0, 0)));
        break;
    }
    default:
        break;
    }
}

void TManListaPreco::tnPrecosAfterManagerRec(int operation, bool erroTrans)
{
    using namespace manlistapreco;
    TKxConnection* conexao = qFatPrecoVenda->Connection() ? qFatPrecoVenda->Connection() : TKxConnection::GetDefault();
    const bool editado = operation == kxNavDeletar || (operation == kxNavGravar && !m_produtoAnterior.isEmpty());
    if ((operation == kxNavGravar || operation == kxNavDeletar) && !erroTrans) {
        // The price, its history and the product's change date go in together.
        try {
            if (editado) {
                DmPrecos()->RegistraHistoricoPreco(true, m_produtoAnterior, m_precoAnterior, ChaveAberta());
                DmPrecos()->AtualizaDataAlteracaoProduto(m_produtoAnterior);
            } else {
                DmPrecos()->AtualizaDataAlteracaoProduto(qFatPrecoVenda->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString());
            }
            if (conexao->InTransaction())
                conexao->Commit();
        } catch (...) {
            if (conexao->InTransaction())
                conexao->Rollback();
            ListaProdutos();
            AjustaBotoes();
            throw;
        }
        m_produtoAnterior.clear();
        ListaProdutos();
    } else if (operation == kxNavGravar && erroTrans) {
        MensagemErroGravar();
    }
    AjustaBotoes();
    if (Editando(qFatPrecoVenda) && (operation == kxNavNovo || operation == kxNavEditar))
        ldbProduto->setFocus();
}
