#include "manautomacaomacro.h"

#include "descricoesgrade.h"
#include "dmfatfis.h"
#include "dmprod.h"
#include "frmadicprodautomacaomacro.h"
#include "frmreplautomacaomacro.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace manautomacaomacro {

bool Editando(const TKxDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

QVariant Chave(TKxDataSet* automacao)
{
    if (!automacao->Active() || automacao->IsEmpty())
        return QVariant();
    return automacao->FieldByName(QStringLiteral("PK_AUTOMACAOMACRO"))->Value();
}

}  // namespace manautomacaomacro

TManAutomacaoMacro::TManAutomacaoMacro(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManAutomacaoMacro"));
    SetCaption(QStringLiteral("Automação de Fórmulas Fiscais"));
    qAutomacaoMacro = DmFatFis()->qAutomacaoMacro;
    qAutomacaoMacroAdj = DmFatFis()->qAutomacaoMacroAdj;
    qSelProdutoAutomacaoMacro = DmProd()->qSelProdutoAutomacaoMacro;
    qSelProdAutomacao = DmProd()->qSelProdAutomacao;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_AUTOMACAOMACRO AS CODIGO, DESCRICAO FROM FATAUTOMACAOMACRO")});
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO");
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\"");
    LookUpForm1->ReturnFromField = QStringLiteral("CODIGO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* ds = DmFatFis()->dsAutomacaoMacro;
    grpCabecalho = new QGroupBox(KxPagDados);
    grpCabecalho->setObjectName(QStringLiteral("grpCabecalho"));
    auto* header = new QHBoxLayout(grpCabecalho);
    header->setContentsMargins(12, 20, 12, 8);
    edtCodigo = new TLabelDBEdit(grpCabecalho);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(ds);
    edtCodigo->SetDataField(QStringLiteral("PK_AUTOMACAOMACRO"));
    edtCodigo->setReadOnly(true);
    edtDescricao = new TLabelDBEdit(grpCabecalho);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetCaption(QStringLiteral("Descrição"));
    edtDescricao->SetDataSource(ds);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    edtDescricao->OnExit = [this](QWidget*) {
        if (manautomacaomacro::Editando(qAutomacaoMacro) && ToolNavigator1->UltimaOperacao() != kxNavCancelar
            && qAutomacaoMacro->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Descrição"));
            throw EKxAbort();
        }
    };
    header->addWidget(edtCodigo, 1);
    header->addWidget(edtDescricao, 4);

    pgcAutomacao = new QTabWidget(KxPagDados);
    pgcAutomacao->setObjectName(QStringLiteral("pgcAutomacao"));
    CriaDefinicoes();
    CriaProdutos();
    connect(pgcAutomacao, &QTabWidget::currentChanged, this, [this] {
        KxProtege([&] {
            if (pgcAutomacao->currentWidget() == tsProdutos)
                RecarregaProdutos();
            AtualizaBotoes();
        });
    });
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(grpCabecalho);
        layout->addWidget(pgcAutomacao, 1);
    }
}

TManAutomacaoMacro::~TManAutomacaoMacro() = default;

void TManAutomacaoMacro::CriaDefinicoes()
{
    TKxDataSource* ds = DmFatFis()->dsAutomacaoMacroAdj;
    tsDefinicoes = new QWidget(pgcAutomacao);
    tsDefinicoes->setObjectName(QStringLiteral("tsDefinicoes"));
    pgcAutomacao->addTab(tsDefinicoes, QStringLiteral("Definições"));
    auto* layout = new QVBoxLayout(tsDefinicoes);
    tnAdj = new TToolNavigator(tsDefinicoes);
    tnAdj->setObjectName(QStringLiteral("tnAdj"));
    tnAdj->SetKxDataSet(qAutomacaoMacroAdj);
    tnAdj->SetDataSetDBMestre(qAutomacaoMacro);
    tnAdj->OnBeforeManagerRec = [this](int operation, bool& trap) { tnAdjBeforeManagerRec(operation, trap); };
    tnAdj->OnAfterManagerRec = [this](int operation, bool erroTrans) { tnAdjAfterManagerRec(operation, erroTrans); };
    layout->addWidget(tnAdj);
    grdRegras = new TKxDbGrid(tsDefinicoes);
    grdRegras->setObjectName(QStringLiteral("grdRegras"));
    grdRegras->SetDataSource(ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdRegras->Columns() = {coluna(QStringLiteral("FK_OPERNOTA"), QStringLiteral("Operação Nota"), 120),
                            coluna(QStringLiteral("FK_UF"), QStringLiteral("Origem"), 60),
                            coluna(QStringLiteral("FK_UFDESTINO"), QStringLiteral("Destino"), 60),
                            coluna(QStringLiteral("FK_MACROPF"), QStringLiteral("Fórmula Pessoa Física"), 160),
                            coluna(QStringLiteral("FK_MACROPJ"), QStringLiteral("Fórmula Pessoa Jurídica"), 160)};
    grdRegras->ColumnsChanged();
    const QString formulas = QStringLiteral("SELECT PK_MACRO, DESCRICAO FROM FATMACRO");
    m_descricoes = new TDescricoesGrade(
        grdRegras, {{QStringLiteral("Operação Nota"), QStringLiteral("SELECT PK_OPERNOTA, DESCRICAO FROM FATOPERNOTA")},
                    {QStringLiteral("Fórmula Pessoa Física"), formulas},
                    {QStringLiteral("Fórmula Pessoa Jurídica"), formulas}});
    grdRegras->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grdRegras, 1);

    grpRegra = new QGroupBox(tsDefinicoes);
    grpRegra->setObjectName(QStringLiteral("grpRegra"));
    auto* g = new QGridLayout(grpRegra);
    auto busca = [this, ds](const char* name, const QString& caption, const char* field, const char* tabela,
                            const char* chave, const char* descricao) {
        auto* l = new TKxLocateCode(grpRegra);
        l->setObjectName(QString::fromLatin1(name));
        l->SetCaption(caption);
        l->LocateTable = QString::fromLatin1(tabela);
        l->SetLocateKeyField(QString::fromLatin1(chave));
        l->SetLocateSearchFields(QString::fromLatin1(descricao));
        l->SetDataSource(ds);
        l->SetDataField(QString::fromLatin1(field));
        return l;
    };
    lcOperNota = busca("lcOperNota", QStringLiteral("Operação de Nota"), "FK_OPERNOTA", "FATOPERNOTA", "PK_OPERNOTA",
                       "DESCRICAO");
    lcOperNota->LocateListFields = QStringLiteral("SENTIDO");
    lcOperNota->OnExit = [this](QWidget*) { GuardaSentido(); };
    lcUf = busca("lcUf", QStringLiteral("UF Origem"), "FK_UF", "ALLUF", "PK_UF", "ESTADO");
    lcUfDestino = busca("lcUfDestino", QStringLiteral("UF Destino"), "FK_UFDESTINO", "ALLUF", "PK_UF", "ESTADO");
    lcMacroPF = busca("lcMacroPF", QStringLiteral("Fórmula Fiscal Pessoa Física"), "FK_MACROPF", "FATMACRO", "PK_MACRO",
                      "DESCRICAO");
    lcMacroPJ = busca("lcMacroPJ", QStringLiteral("Fórmula Fiscal Pessoa Jurídica"), "FK_MACROPJ", "FATMACRO",
                      "PK_MACRO", "DESCRICAO");
    lcMacroPF->OnEnter = [this](QWidget*) { FiltraFormulas(lcMacroPF); };
    lcMacroPJ->OnEnter = [this](QWidget*) { FiltraFormulas(lcMacroPJ); };
    g->addWidget(lcOperNota, 0, 0, 1, 2);
    g->addWidget(lcUf, 0, 2);
    g->addWidget(lcUfDestino, 0, 3);
    g->addWidget(lcMacroPF, 1, 0, 1, 2);
    g->addWidget(lcMacroPJ, 1, 2, 1, 2);
    layout->addWidget(grpRegra);

    auto* replica = new QHBoxLayout;
    replica->addWidget(new QLabel(QStringLiteral("Replicar esta configuração para :"), tsDefinicoes));
    btnVariasOrigens = new QPushButton(QStringLiteral("Várias Origens"), tsDefinicoes);
    btnVariasOrigens->setObjectName(QStringLiteral("btnVariasOrigens"));
    btnVariosDestinos = new QPushButton(QStringLiteral("Vários Destinos"), tsDefinicoes);
    btnVariosDestinos->setObjectName(QStringLiteral("btnVariosDestinos"));
    replica->addWidget(btnVariasOrigens);
    replica->addWidget(btnVariosDestinos);
    replica->addStretch(1);
    layout->addLayout(replica);
    for (QPushButton* botao : {btnVariasOrigens, btnVariosDestinos}) {
        const bool origens = botao == btnVariasOrigens;
        connect(botao, &QPushButton::clicked, this, [this, origens] {
            KxProtege([&] {
                ReplicaRegra(origens, TfrmReplAutomacaoMacro::Executa(this));
            });
        });
    }
}

void TManAutomacaoMacro::CriaProdutos()
{
    tsProdutos = new QWidget(pgcAutomacao);
    tsProdutos->setObjectName(QStringLiteral("tsProdutos"));
    pgcAutomacao->addTab(tsProdutos, QStringLiteral("Produtos"));
    auto* layout = new QVBoxLayout(tsProdutos);
    grpBotoesProdutos = new QGroupBox(tsProdutos);
    grpBotoesProdutos->setObjectName(QStringLiteral("grpBotoesProdutos"));
    auto* b = new QHBoxLayout(grpBotoesProdutos);
    btnAdicionarProdutos = new QPushButton(QStringLiteral("&Adicionar Produtos"), grpBotoesProdutos);
    btnAdicionarProdutos->setObjectName(QStringLiteral("btnAdicionarProdutos"));
    btnExcluirProdutos = new QPushButton(QStringLiteral("&Excluir Produtos"), grpBotoesProdutos);
    btnExcluirProdutos->setObjectName(QStringLiteral("btnExcluirProdutos"));
    b->addWidget(btnAdicionarProdutos);
    b->addWidget(btnExcluirProdutos);
    b->addStretch(1);
    layout->addWidget(grpBotoesProdutos);
    grdProdutos = new TKxDbGrid(tsProdutos);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    grdProdutos->SetDataSource(DmProd()->dsSelProdutoAutomacaoMacro);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdProdutos->Columns() = {coluna(QStringLiteral("PK_PRODUTO"), QStringLiteral("Código Produto"), 140),
                              coluna(QStringLiteral("DESCRICAORED"), QStringLiteral("Descrição"), 320)};
    grdProdutos->ColumnsChanged();
    grdProdutos->SetCheckField(true);
    grdProdutos->OnAfterSelect = [this](TKxDbGrid*) { AtualizaBotoes(); };
    layout->addWidget(grdProdutos, 1);
    connect(btnAdicionarProdutos, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            TFrmAdicProdAutomacaoMacro dialogo(this);
            if (dialogo.exec() == QDialog::Accepted)
                AdicionaProdutos(dialogo.Selecionados());
            else
                RecarregaProdutos();
        });
    });
    connect(btnExcluirProdutos, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            ExcluiProdutos();
        });
    });
}

void TManAutomacaoMacro::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qAutomacaoMacro);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpCabecalho->setEnabled(false);
    grpRegra->setEnabled(false);
    grpBotoesProdutos->setEnabled(false);
    grdProdutos->setEnabled(false);
    AtualizaBotoes();
}

void TManAutomacaoMacro::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManAutomacaoMacro::FormDestroy()
{
    Fecha();
    TFormPadraoSql::FormDestroy();
}

void TManAutomacaoMacro::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    Fecha();
    TFormPadraoSql::closeEvent(event);
}

int TManAutomacaoMacro::ChaveEscolhida() const
{
    bool ok = false;
    const int chave = LookUpForm1->GetFieldValue(QStringLiteral("CODIGO")).trimmed().toInt(&ok);
    return ok ? chave : -1;
}

bool TManAutomacaoMacro::EditandoAutomacao() const
{
    return manautomacaomacro::Editando(qAutomacaoMacro);
}

void TManAutomacaoMacro::Fecha()
{
    qSelProdutoAutomacaoMacro->Close();
    qSelProdAutomacao->Close();
    qAutomacaoMacroAdj->Close();
    qAutomacaoMacro->Close();
}

void TManAutomacaoMacro::AbreAutomacao()
{
    Fecha();
    m_descricoes->Recarrega();
    const int chave = ChaveEscolhida();
    qAutomacaoMacro->SetParamByName(QStringLiteral("PK_AUTOMACAOMACRO"), chave);
    qAutomacaoMacro->Open();
    if (!qAutomacaoMacroAdj->Active()) {
        qAutomacaoMacroAdj->SetParamByName(QStringLiteral("PK_AUTOMACAOMACRO"), chave);
        qAutomacaoMacroAdj->Open();
    }
    RecarregaProdutos();
    pgcAutomacao->setCurrentWidget(tsDefinicoes);
}

void TManAutomacaoMacro::RecarregaProdutos()
{
    const QVariant chave = manautomacaomacro::Chave(qAutomacaoMacro);
    qSelProdutoAutomacaoMacro->Close();
    qSelProdutoAutomacaoMacro->SetParamByName(QStringLiteral("PK_AUTOMACAOMACRO"), chave.isNull() ? QVariant(-1) : chave);
    qSelProdutoAutomacaoMacro->Open();
    grdProdutos->SelectAllRows(false);
    AtualizaBotoes();
}

void TManAutomacaoMacro::AtualizaBotoes()
{
    const bool editando = EditandoAutomacao();
    btnAdicionarProdutos->setEnabled(editando);
    btnExcluirProdutos->setEnabled(editando && grdProdutos->SelectedCount() > 0);
    const bool regras = qAutomacaoMacroAdj->Active() && !qAutomacaoMacroAdj->IsEmpty()
        && qAutomacaoMacroAdj->State() == dsBrowse;
    btnVariasOrigens->setEnabled(editando && regras);
    btnVariosDestinos->setEnabled(editando && regras);
}

void TManAutomacaoMacro::GuardaSentido()
{
    TKxField* operacao = qAutomacaoMacroAdj->Active() ? qAutomacaoMacroAdj->FindField(QStringLiteral("FK_OPERNOTA"))
                                                      : nullptr;
    m_sentido.clear();
    if (!operacao || operacao->IsNull())
        return;
    std::unique_ptr<TKxDataSet> q(
        TKxDataSet::CreateQuery(QStringLiteral("SELECT SENTIDO FROM FATOPERNOTA WHERE PK_OPERNOTA = :PK_OPERNOTA")));
    q->SetParamByName(QStringLiteral("PK_OPERNOTA"), operacao->Value());
    q->Open();
    if (!q->IsEmpty())
        m_sentido = q->Fields(0)->AsString().trimmed().toUpper();
}

void TManAutomacaoMacro::FiltraFormulas(TKxLocateCode* formula)
{
    if (m_sentido.isEmpty())
        GuardaSentido();
    // Only the active formulas of the operation's direction.
    formula->SetLocateWhere(QStringLiteral("MacroAtiva = '1' and ") +
                            (m_sentido == QLatin1String("S") ? QStringLiteral("Saida = '1'")
                                                              : QStringLiteral("Entrada = '1'")));
}

void TManAutomacaoMacro::ReplicaRegra(bool origens, const QStringList& estados)
{
    if (estados.isEmpty() || !qAutomacaoMacroAdj->Active() || qAutomacaoMacroAdj->IsEmpty())
        return;
    const int colunas = qAutomacaoMacroAdj->FieldCount();
    QVariantList modelo;
    QList<int> comparadas;
    for (int i = 0; i < colunas; ++i) {
        TKxField* field = qAutomacaoMacroAdj->Fields(i);
        modelo << field->Value();
        if (!field->FieldName().startsWith(QLatin1String("PK_"), Qt::CaseInsensitive))
            comparadas << i;
    }
    const int estado = qAutomacaoMacroAdj->FieldByName(origens ? QStringLiteral("FK_UF") : QStringLiteral("FK_UFDESTINO"))
                           ->Index();
    const TKxBookmark atual = qAutomacaoMacroAdj->GetBookmark();
    for (const QString& uf : estados) {
        modelo[estado] = uf;
        bool existe = false;
        for (int row = 0; row < qAutomacaoMacroAdj->RecordCount() && !existe; ++row) {
            existe = true;
            for (int i : comparadas) {
                const QVariant a = qAutomacaoMacroAdj->ValueAt(row, i);
                const QVariant b = modelo.at(i);
                if (a.isNull() != b.isNull() || a.toString().trimmed() != b.toString().trimmed()) {
                    existe = false;
                    break;
                }
            }
        }
        if (existe)
            continue;
        qAutomacaoMacroAdj->Append();
        for (int i : comparadas)
            qAutomacaoMacroAdj->Fields(i)->SetValue(modelo.at(i));
        qAutomacaoMacroAdj->Post();
    }
    if (atual)
        qAutomacaoMacroAdj->GotoBookmark(atual);
    AtualizaBotoes();
}

void TManAutomacaoMacro::AdicionaProdutos(const QStringList& produtos)
{
    if (!EditandoAutomacao())
        return;
    const QVariant chave = manautomacaomacro::Chave(qAutomacaoMacro);
    if (!produtos.isEmpty()) {
        if (!qSelProdAutomacao->Active())
            qSelProdAutomacao->Open();
        for (const QString& produto : produtos) {
            if (!qSelProdAutomacao->Locate(QStringLiteral("PK_PRODUTO"), produto))
                continue;
            qSelProdAutomacao->Edit();
            qSelProdAutomacao->FieldByName(QStringLiteral("FK_AUTOMACAOMACRO"))->SetValue(chave);
            qSelProdAutomacao->Post();
        }
        ToolNavigator1->ButtonClick(nbGravar);
    }
    RecarregaProdutos();
}

void TManAutomacaoMacro::ExcluiProdutos()
{
    if (!EditandoAutomacao() || grdProdutos->SelectedCount() == 0)
        return;
    if (Pergunta(QStringLiteral("Confirma exclusão dos produtos da tabela de automação das fórmulas fiscais ?")) != IDYES)
        return;
    for (const TKxBookmark marca : grdProdutos->SelectedBookmarks()) {
        qSelProdutoAutomacaoMacro->GotoBookmark(marca);
        qSelProdutoAutomacaoMacro->Edit();
        qSelProdutoAutomacaoMacro->FieldByName(QStringLiteral("FK_AUTOMACAOMACRO"))->Clear();
        qSelProdutoAutomacaoMacro->Post();
    }
    ToolNavigator1->ButtonClick(nbGravar);
    RecarregaProdutos();
}

void TManAutomacaoMacro::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagDados) {
        AbreAutomacao();
    } else {
        Fecha();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    }
    AtualizaBotoes();
}

bool TManAutomacaoMacro::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManAutomacaoMacro::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar: {
        const QVariant chave = manautomacaomacro::Chave(qAutomacaoMacro);
        if (!chave.isNull()
            && RecordExistsByValues(manautomacaomacro::Conexao(qAutomacaoMacro), QStringLiteral("FATPRODUTO"),
                                    {QStringLiteral("FK_AUTOMACAOMACRO")}, {chave})) {
            Mensagem(QStringLiteral("Este registro não pode ser excluído !!! Já cadastrado no PRODUTO !!!"), 0);
            trap = false;
            break;
        }
        trap = ConfirmaExclusao();
        break;
    }
    case kxNavGravar:
        grdProdutos->setEnabled(false);
        if (qAutomacaoMacro->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Descrição"));
            if (qAutomacaoMacroAdj->State() == dsInsert)
                tnAdj->ButtonClick(nbCancelar);
            edtDescricao->setFocus();
            trap = false;
            break;
        }
        {
            TKxField* descricao = qAutomacaoMacro->FieldByName(QStringLiteral("DESCRICAO"));
            if (descricao->AsString() != descricao->AsString().trimmed().toUpper())
                descricao->SetAsString(descricao->AsString().trimmed().toUpper());
        }
        break;
    default:
        break;
    }
}

void TManAutomacaoMacro::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manautomacaomacro;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpCabecalho->setEnabled(true);
        grpBotoesProdutos->setEnabled(true);
        grdProdutos->setEnabled(true);
        edtDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
        } else {
            TKxConnection* connection = Conexao(qAutomacaoMacro);
            if (operation == kxNavGravar) {
                // The product bindings go in the automation's own transaction.
                auto aplica = [this] {
                    for (TKxDataSet* produtos : {qSelProdAutomacao, qSelProdutoAutomacaoMacro})
                        if (produtos->Active())
                            produtos->ApplyChanges();
                };
                if (connection->InTransaction()) {
                    aplica();
                    connection->Commit();
                } else {
                    TKxTransacao transacao(connection);
                    aplica();
                    transacao.Commit();
                }
            } else if (connection->InTransaction()) {
                connection->Commit();
            }
        }
        if (!Editando(qAutomacaoMacro)) {
            grpCabecalho->setEnabled(false);
            grpBotoesProdutos->setEnabled(false);
        }
        break;
    case kxNavCancelar:
        grpCabecalho->setEnabled(false);
        grpRegra->setEnabled(false);
        grpBotoesProdutos->setEnabled(false);
        grdProdutos->setEnabled(false);
        break;
    default:
        break;
    }
    AtualizaBotoes();
}

void TManAutomacaoMacro::tnAdjBeforeManagerRec(int operation, bool& trap)
{
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        struct TObrigatorio {
            const char* coluna;
            QString caption;
            TKxLocateCode* controle;
        };
        const TObrigatorio obrigatorios[] = {
            {"FK_OPERNOTA", QStringLiteral("Operação de Nota"), lcOperNota},
            {"FK_UF", QStringLiteral("UF Origem"), lcUf},
            {"FK_UFDESTINO", QStringLiteral("UF Destino"), lcUfDestino},
            {"FK_MACROPF", QStringLiteral("Fórmula Fiscal Pessoa Física"), lcMacroPF},
            {"FK_MACROPJ", QStringLiteral("Fórmula Fiscal Pessoa Jurídica"), lcMacroPJ},
        };
        for (const TObrigatorio& o : obrigatorios) {
            TKxField* field = qAutomacaoMacroAdj->FieldByName(QString::fromLatin1(o.coluna));
            if (!field->IsNull() && !field->AsString().trimmed().isEmpty())
                continue;
            MensagemCampoEmBranco(o.caption);
            o.controle->setFocus();
            trap = false;
            break;
        }
        break;
    }
    default:
        break;
    }
}

void TManAutomacaoMacro::tnAdjAfterManagerRec(int operation, bool erroTrans)
{
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpRegra->setEnabled(true);
        grdProdutos->setEnabled(true);
        lcOperNota->setFocus();
        break;
    case kxNavGravar:
        if (erroTrans)
            MensagemErroGravar();
        grpRegra->setEnabled(manautomacaomacro::Editando(qAutomacaoMacroAdj));
        break;
    case kxNavCancelar:
        grpRegra->setEnabled(false);
        break;
    default:
        break;
    }
    AtualizaBotoes();
}
