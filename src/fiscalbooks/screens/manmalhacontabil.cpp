#include "manmalhacontabil.h"

#include "dmfinctbe.h"
#include "errormanagehandle.h"
#include "frmformulalibctbelist.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxdblookupcombobox.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "malhacontabilfacade.h"
#include "tools.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const char kSqlPesquisa[] =
    "SELECT PK_MALHACONTABIL AS \"Código\", DESCRICAO as \"Descrição\",ATIVA FROM FINMALHACONTABIL";
const char kSqlFormulasFiscais[] = "select pk_macro as pk_operfisica, descricao from fatmacro where macroativa=1";

struct TToken {
    const char* token;
    const char* caption;
};

const TToken kTokens[] = {
    {"@CLIFOR", "@CLIFOR > Código do cliente ou fornecedor"},
    {"@DESCRICAO", "@DESCRICAO > Descrição do documento"},
    {"@GRUPOPRODUTO", "@GRUPOPRODUTO > Grupo do Produto "},
    {"@DOCTOBAIXA", "@DOCTOBAIXA > ID do documento de baixa"},
    {"@DOCTO", "@DOCTO > Número do documento"},
    {"@DESCRDED", "@DESCRDED > Descrição das Deduções"},
    {"@DESCRACR", "@DESCRACR > Descrição dos Acréscimos"},
    {"@BANCO", "@BANCO > Código do Banco"},
    {"@DATA", "@DATA > Data do documento"},
    {"@CAPROP", "@CAPROP > Código da Apropriação"},
    {"@APROP", "@APROP > Descrição da Apropriação"},
    {"@CCCUSTO", "@CCCUSTO > Código do Centro de Custo"},
    {"@CCUSTO", "@CCUSTO > Descrição do Centro de Custo"},
    {"@NOMEBANCO", "@NOMEBANCO > Nome do Banco"},
    {"@IMPRETIDOS", "@IMPRETIDOS > Total dos impostos retidos"},
    {"@OBS", "@OBS > Observação do documento"},
    {"@FORDEST", "@FORDEST > Empresa destino"},
};

template <class F>
void Protegido(F acao)
{
    try {
        acao();
    } catch (const EKxAbort&) {
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

TKxDBLookupComboBox* Lookup(QWidget* pai, const char* nome, TKxDataSource* fonte, const char* campo,
                            TKxDataSource* lista, const char* chave, const char* mostra)
{
    auto* combo = new TKxDBLookupComboBox(pai);
    combo->setObjectName(QString::fromLatin1(nome));
    combo->SetDataSource(fonte);
    combo->SetDataField(QString::fromLatin1(campo));
    combo->KeyField = QString::fromLatin1(chave);
    combo->ListField = QString::fromLatin1(mostra);
    combo->SetListSource(lista);
    return combo;
}

}  // namespace

TManMalhaContabil::TManMalhaContabil(QWidget* parent)
    : TManMalhaContabil(parent, false)
{
}

TManMalhaContabil::TManMalhaContabil(QWidget* parent, bool fiscal)
    : TFormPadraoSql(parent)
    , Dm(DmFinCtbe())
    , m_fiscal(fiscal)
{
    setObjectName(fiscal ? QStringLiteral("ManMalhaEstoque") : QStringLiteral("ManMalhaContabil"));
    SetCaption(fiscal ? QStringLiteral("Configuração da Malha Contábil por Fórmula Fiscal")
                      : QStringLiteral("Configuração da Malha Contábil Financeira"));
    qApropTipo = TKxDataSet::CreateQuery(QStringLiteral("SELECT PK_APROPFINAN, APELIDO, DESCRICAO, TIPO FROM FINAPROPFINAN"), this);
    qTipoDoc = TKxDataSet::CreateQuery(QStringLiteral("SELECT PK_TIPODOC, DESCRICAO FROM FINTIPODOC"), this);
    qGrupoProd = TKxDataSet::CreateQuery(QStringLiteral("SELECT PK_GRUPOPROD, DESCRICAO FROM FATGRUPOPROD"), this);
    dsApropTipo = new TKxDataSource(this);
    dsApropTipo->SetDataSet(qApropTipo);
    dsTipoDoc = new TKxDataSource(this);
    dsTipoDoc->SetDataSet(qTipoDoc);
    dsGrupoProd = new TKxDataSource(this);
    dsGrupoProd->SetDataSet(qGrupoProd);
    Monta();
}

TManMalhaContabil::~TManMalhaContabil()
{
    Protegido([this] { AbreDados(false); });
    // The data module outlives the screen: its own handlers come back.
    for (auto it = m_scrollsAnteriores.crbegin(); it != m_scrollsAnteriores.crend(); ++it)
        it->first->AfterScroll = it->second;
}

TKxDataSet* TManMalhaContabil::Linhas() const
{
    return m_fiscal ? Dm->qFinMalhaConfigOpeFisica : Dm->qFinMalhaConfigAprop;
}

TKxDataSet* TManMalhaContabil::Itens() const
{
    return m_fiscal ? Dm->qFinMalhaOpeFisica : Dm->qFinMalhaAprop;
}

QString TManMalhaContabil::CampoItem() const
{
    return m_fiscal ? QStringLiteral("FK_OPERFISICA") : QStringLiteral("FK_APROPFINAN");
}

bool TManMalhaContabil::Editando(TKxDataSet* dataSet) const
{
    return dataSet->State() == dsInsert || dataSet->State() == dsEdit;
}

void TManMalhaContabil::Monta()
{
    lkfMalhaCtb = new TLookUpForm(KxPagPesquisa);
    lkfMalhaCtb->setObjectName(QStringLiteral("lkfMalhaCtb"));
    lkfMalhaCtb->ReturnFromField = QStringLiteral("Código");
    lkfMalhaCtb->AgregateForm = true;
    lkfMalhaCtb->AutoExec = false;
    lkfMalhaCtb->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfMalhaCtb);

    QVBoxLayout* pagina = KxLayoutDaPagina(KxPagDados);
    PanelTopo = new QWidget(KxPagDados);
    auto* topo = new QHBoxLayout(PanelTopo);
    topo->setContentsMargins(4, 16, 4, 0);
    edtCodigo = new TLabelDBEdit(PanelTopo);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(Dm->dsFinMalha);
    edtCodigo->SetDataField(QStringLiteral("PK_MALHACONTABIL"));
    edtCodigo->SetReadOnly(true);
    edtCodigo->setMaximumWidth(90);
    edtDescricao = new TLabelDBEdit(PanelTopo);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetCaption(QStringLiteral("Descrição da Malha"));
    edtDescricao->SetDataSource(Dm->dsFinMalha);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    chkAtiva = new TLabelDbCheckBox(PanelTopo);
    chkAtiva->setObjectName(QStringLiteral("chkAtiva"));
    chkAtiva->setText(QStringLiteral("Ativa"));
    chkAtiva->SetValueChecked(QStringLiteral("1"));
    chkAtiva->SetValueUnchecked(QStringLiteral("0"));
    chkAtiva->SetDataSource(Dm->dsFinMalha);
    chkAtiva->SetDataField(QStringLiteral("ATIVA"));
    topo->addWidget(edtCodigo);
    topo->addWidget(edtDescricao, 1);
    topo->addWidget(chkAtiva);
    pagina->addWidget(PanelTopo);

    auto* corpo = new QHBoxLayout;
    pagina->addLayout(corpo, 1);

    // Left: the rows of the mesh.
    GrupoApro = new QGroupBox(m_fiscal ? QStringLiteral("Fórmulas Fiscais da Malha")
                                       : QStringLiteral(" Apropriações da malha "), KxPagDados);
    auto* esquerda = new QVBoxLayout(GrupoApro);
    TabTipo = new QTabBar(GrupoApro);
    TabTipo->setObjectName(QStringLiteral("TabTipo"));
    TabTipo->addTab(QStringLiteral("Debitos"));
    TabTipo->addTab(QStringLiteral("Creditos"));
    TabTipo->setVisible(!m_fiscal);
    esquerda->addWidget(TabTipo);
    GridApro = new TKxDbGrid(GrupoApro);
    GridApro->setObjectName(QStringLiteral("GridApro"));
    GridApro->SetCheckField(true);
    GridApro->Columns() = {TKxDbGridColumn::SomenteLeitura(CampoItem(), m_fiscal ? QStringLiteral("Código") : QStringLiteral("Apropriação"), 90),
                           TKxDbGridColumn::SomenteLeitura(CampoItem(), QStringLiteral("Descrição"), 200),
                           TKxDbGridColumn::SomenteLeitura(m_fiscal ? QStringLiteral("FK_GRUPOPROD") : QStringLiteral("FK_TIPODOC"),
                                                           m_fiscal ? QStringLiteral("Grupo") : QStringLiteral("Tipo de Docto"), 120)};
    GridApro->ColumnsChanged();
    GridApro->SetDataSource(m_fiscal ? Dm->dsFinMalhaOpeFisica : Dm->dsFinMalhaAprop);
    GridApro->OnBeforeMask = [this](TKxField* field, QColor&, QString& texto, bool, const TKxDbGridColumn& coluna) {
        const int linha = GridApro->MaskRow();
        TKxDataSet* itens = Itens();
        if (linha < 0 || !itens->Active())
            return;
        const QVariant item = itens->ValueAt(linha, itens->FieldByName(CampoItem())->Index());
        TKxDataSet* lista = m_fiscal ? Dm->qSelOperFisica : Dm->qSelApropFinan;
        const QString chave = m_fiscal ? QStringLiteral("PK_OPERFISICA") : QStringLiteral("PK_APROPFINAN");
        auto busca = [&](const QString& campo) {
            if (!lista->Active() || KxIsNull(item))
                return QString();
            const QVariant valor = lista->Lookup(chave, item, campo);
            return KxIsNull(valor) ? QString() : valor.toString();
        };
        if (coluna.Title == QLatin1String("Apropriação"))
            texto = busca(QStringLiteral("APELIDO"));
        else if (coluna.Title == QLatin1String("Código"))
            texto = KxIsNull(item) ? QString() : item.toString();
        else if (coluna.Title == QLatin1String("Descrição"))
            texto = busca(QStringLiteral("DESCRICAO"));
        else {
            TKxDataSet* fonte = m_fiscal ? qGrupoProd : qTipoDoc;
            const QVariant ref = itens->ValueAt(linha, field->Index());
            const QVariant desc = fonte->Active() && !KxIsNull(ref)
                                      ? fonte->Lookup(m_fiscal ? QStringLiteral("PK_GRUPOPROD") : QStringLiteral("PK_TIPODOC"), ref, QStringLiteral("DESCRICAO"))
                                      : QVariant();
            texto = KxIsNull(desc) ? QString() : desc.toString();
        }
    };
    GridApro->OnAfterSelect = [this](TKxDbGrid*) { AtualizaBotoes(); };
    esquerda->addWidget(GridApro, 1);
    auto* localizar = new QHBoxLayout;
    edtLocalizar = new QLineEdit(GrupoApro);
    edtLocalizar->setObjectName(QStringLiteral("edtLocalizar"));
    btnLocalizar = new QPushButton(QStringLiteral("..."), GrupoApro);
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    btnLocalizar->setToolTip(QStringLiteral("localizar cheque"));
    btnLocalizar->setMaximumWidth(30);
    localizar->addWidget(new QLabel(m_fiscal ? QStringLiteral("Localizar Form. Fiscal") : QStringLiteral("Localizar Apropriação"), GrupoApro));
    localizar->addWidget(edtLocalizar, 1);
    localizar->addWidget(btnLocalizar);
    esquerda->addLayout(localizar);
    auto* lookups = new QGridLayout;
    TKxDataSource* fonteItens = m_fiscal ? Dm->dsFinMalhaOpeFisica : Dm->dsFinMalhaAprop;
    if (m_fiscal) {
        lkpAprop = Lookup(GrupoApro, "lkpAprop", fonteItens, "FK_OPERFISICA", Dm->DsSelOperFisica, "PK_OPERFISICA", "DESCRICAO");
        lkpTipoDoc = Lookup(GrupoApro, "lkpTipoDoc", fonteItens, "FK_GRUPOPROD", dsGrupoProd, "PK_GRUPOPROD", "DESCRICAO");
        lkpApropPadrao = nullptr;
        lookups->addWidget(new QLabel(QStringLiteral("Fórmula Fiscal"), GrupoApro), 0, 0);
        lookups->addWidget(lkpAprop, 0, 1);
        lookups->addWidget(new QLabel(QStringLiteral("Grupo de Produto"), GrupoApro), 1, 0);
        lookups->addWidget(lkpTipoDoc, 1, 1);
    } else {
        lkpAprop = Lookup(GrupoApro, "lkpAprop", fonteItens, "FK_APROPFINAN", dsApropTipo, "PK_APROPFINAN", "APELIDO");
        lkpTipoDoc = Lookup(GrupoApro, "lkpTipoDoc", fonteItens, "FK_TIPODOC", dsTipoDoc, "PK_TIPODOC", "DESCRICAO");
        lkpApropPadrao = Lookup(GrupoApro, "lkpApropPadrao", fonteItens, "FK_APROPFINANDEFAULT", Dm->dsSelApropFinan,
                                "PK_APROPFINAN", "APELIDO");
        lookups->addWidget(new QLabel(QStringLiteral("Apropriação"), GrupoApro), 0, 0);
        lookups->addWidget(lkpAprop, 0, 1);
        lookups->addWidget(new QLabel(QStringLiteral("Tipo de Documento"), GrupoApro), 1, 0);
        lookups->addWidget(lkpTipoDoc, 1, 1);
        lookups->addWidget(new QLabel(QStringLiteral("Apropriação Padrão"), GrupoApro), 2, 0);
        lookups->addWidget(lkpApropPadrao, 2, 1);
    }
    esquerda->addLayout(lookups);
    if (m_fiscal) {
        // The fiscal rows' source starts no edit by itself: entering or
        // leaving either look-up puts the current row in edit.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
            auto dentro = [this](QWidget* w) {
                return w && (w == lkpAprop || w == lkpTipoDoc || lkpAprop->isAncestorOf(w) || lkpTipoDoc->isAncestorOf(w));
            };
            if (!dentro(antes) && !dentro(agora))
                return;
            TKxDataSet* itens = Itens();
            if (itens->Active() && !itens->IsEmpty() && !Editando(itens))
                Protegido([itens] { itens->Edit(); });
        });
    }
    auto* botoes = new QHBoxLayout;
    auto botao = [this, botoes](const char* nome, const QString& caption, void (TManMalhaContabil::*metodo)()) {
        auto* b = new QPushButton(caption, GrupoApro);
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, metodo] { Protegido([this, metodo] { (this->*metodo)(); }); });
        return b;
    };
    btnAdicionar = botao("btnAdicionar", QStringLiteral("&Adicionar"), &TManMalhaContabil::AdicionarClick);
    btnExcluir = botao("btnExcluir", QStringLiteral("&Excluir"), &TManMalhaContabil::ExcluirClick);
    btnCopiar = botao("btnCopiar", QStringLiteral("&Copiar"), &TManMalhaContabil::CopiaApropriacao);
    esquerda->addLayout(botoes);
    connect(btnLocalizar, &QPushButton::clicked, this, [this] { Protegido([this] { LocalizarClick(); }); });
    corpo->addWidget(GrupoApro, 1);

    // Right: the ledger lines of the current row.
    GrupoCta = new QGroupBox(m_fiscal ? QStringLiteral("Definições dos lançamentos contábeis da Fórmula Fiscal")
                                      : QStringLiteral(" Definições dos lançamentos contábeis da apropriação "),
                             KxPagDados);
    auto* direita = new QVBoxLayout(GrupoCta);
    tnContas = new TKxToolNavigator(GrupoCta);
    tnContas->setObjectName(QStringLiteral("tnContas"));
    direita->addWidget(tnContas);
    GridCta = new TKxDbGrid(GrupoCta);
    GridCta->setObjectName(QStringLiteral("GridCta"));
    GridCta->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("TIPOLANCAMENTO"), QStringLiteral("Tipo"), 40),
                          TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_ORIGEMCONTA"), QStringLiteral("Orig. Conta"), 120),
                          TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_FORMULAVALOR"), QStringLiteral("Fórmula"), 120),
                          TKxDbGridColumn::SomenteLeitura(QStringLiteral("CONTACONTABILFIXA"), QStringLiteral("Conta fixa/default"), 110),
                          TKxDbGridColumn::SomenteLeitura(QStringLiteral("ATIVO"), QStringLiteral("Ativo"), 40)};
    GridCta->ColumnsChanged();
    GridCta->SetDataSource(m_fiscal ? Dm->dsFinMalhaConfigOpeFisica : Dm->dsFinMalhaConfigAprop);
    GridCta->OnBeforeMask = [this](TKxField* field, QColor&, QString& texto, bool, const TKxDbGridColumn&) {
        const int linha = GridCta->MaskRow();
        TKxDataSet* linhas = Linhas();
        if (linha < 0 || !linhas->Active())
            return;
        const QVariant valor = linhas->ValueAt(linha, field->Index());
        const QString nome = field->FieldName().toUpper();
        if (nome == QLatin1String("TIPOLANCAMENTO"))
            texto = valor.toString() == QLatin1String("C") ? QStringLiteral("CR")
                    : valor.toString() == QLatin1String("D") ? QStringLiteral("DB") : QString();
        else if (nome == QLatin1String("ATIVO"))
            texto = valor.toString() == QLatin1String("1") ? QStringLiteral("Sim") : QStringLiteral("Não");
        else if (nome == QLatin1String("FK_ORIGEMCONTA") || nome == QLatin1String("FK_FORMULAVALOR")) {
            TKxDataSet* lista = nome == QLatin1String("FK_ORIGEMCONTA") ? Dm->qSelOrigemConta : Dm->qSelFormula;
            const QString chave = nome == QLatin1String("FK_ORIGEMCONTA") ? QStringLiteral("PK_MALHAORIGEMCONTA")
                                                                          : QStringLiteral("PK_MALHAFORMULAVALOR");
            const QVariant desc = lista->Active() && !KxIsNull(valor) ? lista->Lookup(chave, valor, QStringLiteral("DESCRICAO")) : QVariant();
            texto = KxIsNull(desc) ? QString() : desc.toString();
        }
    };
    GridCta->OnRowTextColor = [this](int linha) {
        TKxDataSet* linhas = Linhas();
        if (!linhas->Active())
            return QColor();
        const QVariant tipo = linhas->ValueAt(linha, linhas->FieldByName(QStringLiteral("TIPOLANCAMENTO"))->Index());
        return tipo.toString() == QLatin1String("C") ? QColor(Qt::blue) : QColor();
    };
    direita->addWidget(GridCta, 1);
    TabProvisao = new QTabBar(GrupoCta);
    TabProvisao->setObjectName(QStringLiteral("TabProvisao"));
    TabProvisao->addTab(QStringLiteral("Baixa"));
    if (!m_fiscal)
        TabProvisao->addTab(QStringLiteral("Provisão"));
    direita->addWidget(TabProvisao);

    PanelLinha = new QWidget(GrupoCta);
    PanelLinha->setObjectName(QStringLiteral("PanelLinha"));
    auto* linha = new QGridLayout(PanelLinha);
    auto* tipo = new QGroupBox(QStringLiteral("Tipo do lançamento"), PanelLinha);
    auto* layTipo = new QHBoxLayout(tipo);
    rgTipo = new QButtonGroup(this);
    for (const auto& [caption, id] : {std::pair{"Crédito", 0}, std::pair{"Débito", 1}}) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), tipo);
        rgTipo->addButton(r, id);
        layTipo->addWidget(r);
    }
    chkAtivo = new TLabelDbCheckBox(PanelLinha);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    chkAtivo->setText(QStringLiteral("Configuração ativa"));
    chkAtivo->SetValueChecked(QStringLiteral("1"));
    chkAtivo->SetValueUnchecked(QStringLiteral("0"));
    chkAtivo->SetDataSource(m_fiscal ? Dm->dsFinMalhaConfigOpeFisica : Dm->dsFinMalhaConfigAprop);
    chkAtivo->SetDataField(QStringLiteral("ATIVO"));
    linha->addWidget(tipo, 0, 0);
    linha->addWidget(chkAtivo, 0, 1);
    auto* origem = new QGroupBox(QStringLiteral("Origem da Conta Contábil"), PanelLinha);
    auto* layOrigem = new QGridLayout(origem);
    rgOrigem = new QButtonGroup(this);
    const QVector<QPair<QString, int>> origens =
        m_fiscal ? QVector<QPair<QString, int>>{{QStringLiteral("Cliente / Receita"), 1}, {QStringLiteral("Fornecedor / Despesa"), 2},
                                                {QStringLiteral("Banco"), 3}, {QStringLiteral("Fixa"), 4}}
                 : QVector<QPair<QString, int>>{{QStringLiteral("Cliente / Receita"), 1}, {QStringLiteral("Fornecedor / Desp."), 2},
                                                {QStringLiteral("Fornecedor Tranfer."), 6}, {QStringLiteral("Banco / C.Corrente"), 3},
                                                {QStringLiteral("Centro Custo"), 5}, {QStringLiteral("Apropriação"), 7},
                                                {QStringLiteral("Fixa"), 4}};
    const int colunas = m_fiscal ? 2 : 3;
    for (int i = 0; i < origens.size(); ++i) {
        auto* r = new QRadioButton(origens[i].first, origem);
        rgOrigem->addButton(r, origens[i].second);
        layOrigem->addWidget(r, i / colunas, i % colunas);
    }
    linha->addWidget(origem, 1, 0, 1, 2);
    TKxDataSource* fonteLinhas = m_fiscal ? Dm->dsFinMalhaConfigOpeFisica : Dm->dsFinMalhaConfigAprop;
    edtConta = new TLabelDBEdit(PanelLinha);
    edtConta->setObjectName(QStringLiteral("edtConta"));
    edtConta->SetCaption(QStringLiteral("Conta fixa/default"));
    edtConta->SetDataSource(fonteLinhas);
    edtConta->SetDataField(QStringLiteral("CONTACONTABILFIXA"));
    edtHistorico = new TLabelDBEdit(PanelLinha);
    edtHistorico->setObjectName(QStringLiteral("edtHistorico"));
    edtHistorico->SetCaption(QStringLiteral("Histórico contábil"));
    edtHistorico->SetDataSource(fonteLinhas);
    edtHistorico->SetDataField(QStringLiteral("HISTORICO"));
    linha->addWidget(edtConta, 2, 0);
    linha->addWidget(edtHistorico, 2, 1);
    PopupHistorico = nullptr;
    if (!m_fiscal) {
        edtHistorico->setToolTip(QStringLiteral("Clique com o botão direito para ajuda"));
        PopupHistorico = new QMenu(edtHistorico);
        for (const TToken& t : kTokens) {
            QAction* item = PopupHistorico->addAction(QString::fromUtf8(t.caption));
            const QString token = QString::fromLatin1(t.token);
            connect(item, &QAction::triggered, this, [this, token] { InsereToken(token); });
        }
        edtHistorico->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edtHistorico, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupHistorico->exec(edtHistorico->mapToGlobal(p)); });
    }
    auto* formula = new QGroupBox(QStringLiteral("Fórmula para valor do lançamento"), PanelLinha);
    auto* layFormula = new QHBoxLayout(formula);
    lkpFormula = Lookup(formula, "lkpFormula", fonteLinhas, "FK_FORMULAVALOR", Dm->dsSelFormula,
                        "PK_MALHAFORMULAVALOR", "DESCRICAO");
    btnFormulas = new QPushButton(QStringLiteral("Fórmulas"), formula);
    btnFormulas->setObjectName(QStringLiteral("btnFormulas"));
    layFormula->addWidget(lkpFormula, 1);
    layFormula->addWidget(btnFormulas);
    linha->addWidget(formula, 3, 0, 1, 2);
    chkRateio = nullptr;
    chkIgnorarZero = nullptr;
    if (!m_fiscal) {
        auto check = [this, linha, fonteLinhas](const char* nome, const QString& caption, const char* campo, int coluna) {
            auto* c = new TLabelDbCheckBox(PanelLinha);
            c->setObjectName(QString::fromLatin1(nome));
            c->setText(caption);
            c->SetValueChecked(QStringLiteral("1"));
            c->SetValueUnchecked(QStringLiteral("0"));
            c->SetDataSource(fonteLinhas);
            c->SetDataField(QString::fromLatin1(campo));
            linha->addWidget(c, 4, coluna);
            return c;
        };
        chkRateio = check("chkRateio", QStringLiteral("Gerar Rateio de C.C."), "GERARRATEIOCC", 0);
        chkIgnorarZero = check("chkIgnorarZero", QStringLiteral("Ignorar erro de Valor zero na liberação"), "IGNORARVALORZERO", 1);
    }
    direita->addWidget(PanelLinha);
    corpo->addWidget(GrupoCta, 1);

    connect(rgTipo, &QButtonGroup::idClicked, this, [this](int id) {
        if (Editando(Linhas()))
            Linhas()->FieldByName(QStringLiteral("TIPOLANCAMENTO"))->SetValue(id == 0 ? QStringLiteral("C") : QStringLiteral("D"));
    });
    connect(rgOrigem, &QButtonGroup::idClicked, this, [this](int id) { Protegido([this, id] { OrigemMudou(id); }); });
    connect(btnFormulas, &QPushButton::clicked, this, [this] { Protegido([this] { FormulasClick(); }); });
    connect(TabTipo, &QTabBar::currentChanged, this, [this] { Protegido([this] { FiltraTipoAprop(); }); });
    connect(TabProvisao, &QTabBar::currentChanged, this,
            [this](int indice) { Protegido([this, indice] { Dm->SetProvisao(indice == 1); MostraLinha(); }); });

    Salvar = new QAction(QStringLiteral("Salvar"), this);
    Salvar->setObjectName(QStringLiteral("Salvar"));
    Carregar = new QAction(QStringLiteral("Carregar"), this);
    Carregar->setObjectName(QStringLiteral("Carregar"));
    connect(Salvar, &QAction::triggered, this, [this] {
        Protegido([this] { TMalhaContabilFacade::SalvarMalha(EscolheArquivo(true)); });
    });
    connect(Carregar, &QAction::triggered, this, [this] {
        Protegido([this] {
            const QString arquivo = EscolheArquivo(false);
            for (TKxDataSet* ds : {Dm->qFinMalha, Dm->qFinMalhaAprop, Dm->qFinMalhaConfigAprop})
                ds->DisableControls();
            try {
                TMalhaContabilFacade::AbrirMalha(arquivo);
            } catch (...) {
                for (TKxDataSet* ds : {Dm->qFinMalha, Dm->qFinMalhaAprop, Dm->qFinMalhaConfigAprop})
                    ds->EnableControls();
                throw;
            }
            for (TKxDataSet* ds : {Dm->qFinMalha, Dm->qFinMalhaAprop, Dm->qFinMalhaConfigAprop})
                ds->EnableControls();
        });
    });

    EscolheArquivo = [this](bool salvar) {
        const QString nome = QStringLiteral("MalhaContabil.mct");
        return salvar ? QFileDialog::getSaveFileName(this, QString(), nome)
                      : QFileDialog::getOpenFileName(this, QStringLiteral("Abrir Malha Contábil"), nome);
    };
    EscolheChaves = [this](bool& cancelado) {
        TLookUpForm busca(this);
        busca.CheckBoxes = true;
        busca.ReturnFromField = m_fiscal ? QStringLiteral("PK_OPERFISICA") : QStringLiteral("PK_APROPFINAN");
        busca.SetSQL({m_fiscal ? QString::fromLatin1(kSqlFormulasFiscais)
                               : QStringLiteral("SELECT PK_APROPFINAN, APELIDO, DESCRICAO, TIPO FROM FINAPROPFINAN")});
        busca.Execute();
        cancelado = busca.Cancelado;
        return busca.Selecionados;
    };
    AbreFormulas = [this] {
        TfrmFormulaLibCtbeList lista(this);
        lista.exec();
    };
}

void TManMalhaContabil::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(Dm->qFinMalha);
    tnContas->SetKxDataSet(Linhas());
    tnContas->SetDataSetDBMestre(Dm->qFinMalha);
    tnContas->OnAfterManagerRec = [this](int operacao, bool) {
        if (operacao == kxNavNovo) {
            TKxDataSet* linhas = Linhas();
            linhas->FieldByName(QStringLiteral("PROVISAO"))->SetValue(QString::number(TabProvisao->currentIndex()));
            linhas->FieldByName(QStringLiteral("TIPOLANCAMENTO"))->SetValue(QStringLiteral("C"));
            linhas->FieldByName(QStringLiteral("FK_ORIGEMCONTA"))->SetValue(1);
            linhas->FieldByName(QStringLiteral("ATIVO"))->SetValue(QStringLiteral("1"));
        }
        HabilitaPaineis();
    };
    const TTools tools;
    const bool arquivos = !m_fiscal && (tools.TemParametro(QStringLiteral("-IMPORT")) || tools.ModoDesenvolvimento());
    for (QAction* acao : {Salvar, Carregar}) {
        ToolNavigator1->addAction(acao);
        acao->setVisible(arquivos);
    }
    for (TKxDataSet* ds : {Dm->qFinMalha, Linhas(), Itens()}) {
        auto anterior = ds->AfterScroll;
        m_scrollsAnteriores.append({ds, anterior});
        // Guarded: with two mesh screens open, one may close before the other.
        ds->AfterScroll = [tela = QPointer<TManMalhaContabil>(this), anterior](TKxClientDataSet* d) {
            if (anterior)
                anterior(d);
            if (!tela)
                return;
            tela->MostraLinha();
            tela->AtualizaBotoes();
        };
    }
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaPaineis();
}

void TManMalhaContabil::FormActivate()
{
    TFormPadraoSql::FormActivate();
    Protegido([this] {
        lkfMalhaCtb->SetSQL({QString::fromUtf8(kSqlPesquisa)});
        lkfMalhaCtb->Execute();
    });
}

void TManMalhaContabil::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    Protegido([this] { AbreDados(false); });
    TFormPadraoSql::closeEvent(event);
}

void TManMalhaContabil::AbreDados(bool abrir)
{
    QList<TKxDataSet*> conjuntos;
    if (m_fiscal)
        conjuntos = {Dm->qFinMalha, Dm->qFinMalhaOpeFisica, Dm->qFinMalhaConfigOpeFisica, Dm->qSelOperFisica,
                     Dm->qFatOperFisica, Dm->qSelOrigemConta, Dm->qSelFormula};
    else
        conjuntos = {Dm->qFinMalha, Dm->qFinMalhaAprop, Dm->qFinMalhaConfigAprop, Dm->qSelApropFinan,
                     Dm->qSelOrigemConta, Dm->qSelFormula};
    for (auto it = conjuntos.crbegin(); it != conjuntos.crend(); ++it)
        (*it)->Close();
    for (TKxDataSet* ds : {qApropTipo, qTipoDoc, qGrupoProd})
        ds->Close();
    if (!abrir)
        return;
    bool ok = false;
    const qint64 escolhida = lkfMalhaCtb->GetFieldValue(QStringLiteral("Código")).trimmed().toLongLong(&ok);
    const QVariant chave = ok ? escolhida : qint64(-1);
    for (TKxDataSet* ds : {Dm->qFinMalha, Itens(), Linhas()})
        ds->SetParamByName(QStringLiteral("PK_MALHACONTABIL"), chave);
    if (m_fiscal) {
        for (TKxDataSet* ds : {Dm->qSelOperFisica, Dm->qFatOperFisica})
            ds->SetCommandText(QString::fromLatin1(kSqlFormulasFiscais));
        Dm->SetProvisao(false);
    }
    Itens()->SetIndexFieldNames(CampoItem());
    for (TKxDataSet* ds : conjuntos)
        ds->Open();
    for (TKxDataSet* ds : {qApropTipo, qTipoDoc, qGrupoProd})
        ds->Open();
    if (m_fiscal) {
        Dm->FiltraConfigOpeFisica(true);
    } else {
        Dm->FiltraConfigAprop(true);
        FiltraTipoAprop();
    }
    MostraLinha();
}

void TManMalhaContabil::FiltraTipoAprop()
{
    if (m_fiscal)
        return;
    const QString tipo = TabTipo->currentIndex() == 0 ? QStringLiteral("D") : QStringLiteral("C");
    qApropTipo->OnFilterRecord = [this, tipo](TKxClientDataSet*) {
        return qApropTipo->FieldByName(QStringLiteral("TIPO"))->AsString() == tipo;
    };
    if (qApropTipo->Active()) {
        qApropTipo->SetFiltered(false);
        qApropTipo->SetFiltered(true);
        lkpAprop->ReloadList();
    } else {
        qApropTipo->SetFiltered(true);
    }
    Dm->SetTipoAprop(tipo);
    // The rows were filtered before the appropriation list opened.
    if (Dm->qFinMalhaAprop->Active())
        Dm->qFinMalhaAprop->Refresh();
    AtualizaBotoes();
}

void TManMalhaContabil::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    AbreDados(KxPageControl->currentWidget() == KxPagDados);
    HabilitaPaineis();
}

void TManMalhaContabil::HabilitaPaineis()
{
    const bool malha = Editando(Dm->qFinMalha);
    PanelTopo->setEnabled(malha);
    const bool linha = Linhas()->Active() && Editando(Linhas());
    PanelLinha->setEnabled(linha);
    TabProvisao->setEnabled(!linha);
    AtualizaBotoes();
    MostraLinha();
}

void TManMalhaContabil::AtualizaBotoes()
{
    const bool malha = Editando(Dm->qFinMalha);
    btnAdicionar->setEnabled(malha);
    btnCopiar->setEnabled(malha);
    lkpAprop->setEnabled(malha);
    lkpTipoDoc->setEnabled(malha);
    btnExcluir->setEnabled(malha && GridApro->SelectedCount() > 0);
}

// The radio groups and the account edit follow the current line.
void TManMalhaContabil::MostraLinha()
{
    TKxDataSet* linhas = Linhas();
    const bool tem = linhas->Active() && !linhas->IsEmpty();
    const QString tipo = tem ? linhas->FieldByName(QStringLiteral("TIPOLANCAMENTO"))->AsString() : QString();
    for (QAbstractButton* b : rgTipo->buttons())
        b->setChecked(false);
    if (tipo == QLatin1String("C") || tipo == QLatin1String("D"))
        rgTipo->button(tipo == QLatin1String("C") ? 0 : 1)->setChecked(true);
    const int origem = tem ? linhas->FieldByName(QStringLiteral("FK_ORIGEMCONTA"))->AsInteger() : 0;
    rgOrigem->setExclusive(false);
    for (QAbstractButton* b : rgOrigem->buttons())
        b->setChecked(rgOrigem->id(b) == origem);
    rgOrigem->setExclusive(true);
    const bool fixa = origem == 4;
    edtConta->setEnabled(fixa);
    QPalette cores = edtConta->palette();
    cores.setColor(QPalette::Base, palette().color(fixa ? QPalette::Base : QPalette::Button));
    edtConta->setPalette(cores);
}

void TManMalhaContabil::OrigemMudou(int codigo)
{
    TKxDataSet* linhas = Linhas();
    if (Editando(linhas))
        linhas->FieldByName(QStringLiteral("FK_ORIGEMCONTA"))->SetValue(codigo);
    MostraLinha();
}

void TManMalhaContabil::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap || m_fiscal)
        return;
    if (operation == kxNavDeletar) {
        Mensagem(QStringLiteral("Operação não permitida!"));
        trap = false;
    } else if (operation == kxNavGravar) {
        try {
            CheckRequiredControls({edtDescricao});
        } catch (const EKxAbort&) {
            trap = false;
        }
    }
}

void TManMalhaContabil::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        Dm->qFinMalha->FieldByName(QStringLiteral("ATIVA"))->SetValue(QStringLiteral("1"));
        edtDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (!erroTrans) {
            TKxConnection* conexao = Dm->qFinMalha->Connection();
            if (conexao && conexao->InTransaction())
                conexao->Commit();
        }
        break;
    default:
        break;
    }
    HabilitaPaineis();
}

void TManMalhaContabil::AdicionarClick()
{
    bool cancelado = false;
    const QStringList chaves = EscolheChaves(cancelado);
    if (cancelado)
        return;
    TKxDataSet* itens = Itens();
    for (const QString& chave : chaves) {
        itens->Append();
        if (m_fiscal)
            itens->FieldByName(CampoItem())->SetValue(chave);
        else
            itens->FieldByName(CampoItem())->SetValue(chave.toLongLong());
        itens->Post();
    }
    AtualizaBotoes();
}

void TManMalhaContabil::ExcluirClick()
{
    if (Pergunta(m_fiscal ? QStringLiteral("Confirma a exclusão da(s) operação(ões) física(s) da malha contábil?")
                          : QStringLiteral("Confirma a exclusão da(s) apropriação(ões) da malha contábil?")) != IDYES)
        return;
    TKxDataSet* itens = Itens();
    const QVector<TKxBookmark> marcados = GridApro->SelectedBookmarks();
    GridApro->SelectAllRows(false);
    for (TKxBookmark marca : marcados) {
        if (!itens->BookmarkValid(marca))
            continue;
        itens->GotoBookmark(marca);
        itens->Delete();
    }
    AtualizaBotoes();
}

void TManMalhaContabil::CopiaApropriacao()
{
    TKxDataSet* itens = Itens();
    if (!itens->Active() || itens->IsEmpty())
        return;
    TKxDataSet* linhas = Linhas();
    const QString pkItem = m_fiscal ? QStringLiteral("PK_MALHAOPEFISICA") : QStringLiteral("PK_MALHAAPROP");
    const QString fkItem = m_fiscal ? QStringLiteral("FK_MALHAOPEFISICA") : QStringLiteral("FK_MALHAAPROP");
    const TKxBookmark origem = itens->GetBookmark();
    QVector<QPair<QString, QVariant>> valores;
    for (int i = 0; i < itens->FieldCount(); ++i) {
        TKxField* campo = itens->Fields(i);
        if (campo->FieldName().compare(pkItem, Qt::CaseInsensitive) != 0)
            valores << qMakePair(campo->FieldName(), campo->Value());
    }
    itens->Append();
    for (const auto& [nome, valor] : valores)
        itens->FieldByName(nome)->SetValue(valor);
    itens->Post();
    const QVariant copia = itens->FieldByName(pkItem)->Value();
    itens->GotoBookmark(origem);

    // The lines of the source row, both tabs.
    m_fiscal ? Dm->FiltraConfigOpeFisica(false) : Dm->FiltraConfigAprop(false);
    linhas->DisableControls();
    try {
        QVector<QVector<QPair<QString, QVariant>>> copias;
        const QString pkLinha = linhas->PKField() ? linhas->PKField()->FieldName() : QString();
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            QVector<QPair<QString, QVariant>> linha;
            for (int i = 0; i < linhas->FieldCount(); ++i) {
                TKxField* campo = linhas->Fields(i);
                if (campo->FieldName().compare(pkLinha, Qt::CaseInsensitive) != 0)
                    linha << qMakePair(campo->FieldName(), campo->Value());
            }
            copias << linha;
        }
        for (const auto& linha : copias) {
            linhas->Append();
            for (const auto& [nome, valor] : linha)
                linhas->FieldByName(nome)->SetValue(valor);
            linhas->FieldByName(fkItem)->SetValue(copia);
            linhas->Post();
        }
    } catch (...) {
        m_fiscal ? Dm->FiltraConfigOpeFisica(true) : Dm->FiltraConfigAprop(true);
        linhas->EnableControls();
        throw;
    }
    m_fiscal ? Dm->FiltraConfigOpeFisica(true) : Dm->FiltraConfigAprop(true);
    linhas->First();
    linhas->EnableControls();
}

void TManMalhaContabil::LocalizarClick()
{
    const QString texto = edtLocalizar->text().trimmed();
    TKxDataSet* lista = m_fiscal ? Dm->qSelOperFisica : Dm->qSelApropFinan;
    const QString rotulo = m_fiscal ? QStringLiteral("Fórmula Fiscal") : QStringLiteral("apropriação");
    QVariant chave;
    if (lista->Active()) {
        if (m_fiscal) {
            if (lista->Locate(QStringLiteral("PK_OPERFISICA"), texto, loCaseInsensitive))
                chave = texto;
        } else if (lista->Locate(QStringLiteral("APELIDO"), texto, loCaseInsensitive)) {
            chave = lista->FieldByName(QStringLiteral("PK_APROPFINAN"))->Value();
        }
    }
    if (!chave.isValid()) {
        Mensagem(QStringLiteral("Código de ") + rotulo + QStringLiteral(" inexistente!"));
        return;
    }
    if (!Itens()->Locate(CampoItem(), m_fiscal ? QVariant(lista->FieldByName(QStringLiteral("PK_OPERFISICA"))->Value()) : chave,
                         m_fiscal ? loCaseInsensitive : 0))
        Mensagem(QStringLiteral("Código de ") + rotulo + QStringLiteral(" não encontrado na malha atual!"));
}

void TManMalhaContabil::FormulasClick()
{
    try {
        AbreFormulas();
    } catch (...) {
        Dm->qSelFormula->Close();
        Dm->qSelFormula->Open();
        throw;
    }
    Dm->qSelFormula->Close();
    Dm->qSelFormula->Open();
    lkpFormula->ReloadList();
}

void TManMalhaContabil::InsereToken(const QString& token)
{
    edtHistorico->insert(token);
}

TManMalhaEstoque::TManMalhaEstoque(QWidget* parent)
    : TManMalhaContabil(parent, true)
{
}
